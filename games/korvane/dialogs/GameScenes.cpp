/*
 * Finds the scene manager, the dialog library and the portal context through their instances at
 * each call and keeps none of them, so the functions can be called before these exist or after
 * they are gone. A missing one gives null, an empty address or no change of scene.
 */
#include "dialogs/GameScenes.h"

#include "portal/PortalContext.h"
#include "rules/GameApplication.h"
#include "scene/DialogLibrary.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/Transition.h"

namespace korvane {

namespace {

std::string advertisementAddress()
{
    const tessaly2::PortalContext* portal = tessaly2::PortalContext::instance();
    return portal ? portal->getAdUrl() : std::string();
}

} // namespace

tessaly2::Scene* getGameScene()
{
    const tessaly2::SceneManager* manager = tessaly2::SceneManager::instance();
    return manager ? manager->getScene("SCENE_GAME") : nullptr;
}

void returnToTitle()
{
    tessaly2::SceneManager* manager = tessaly2::SceneManager::instance();
    if (!manager)
        return;
    // Without a library the transition is null, and the title scene is requested all the same.
    const tessaly2::DialogLibrary* library = tessaly2::DialogLibrary::instance();
    tessaly2::Transition* transition =
        library ? library->createDialogOfKind<tessaly2::Transition>("TRANSITION_DEFAULT") : nullptr;
    manager->requestScene(manager->getScene("SCENE_TITLE"), transition);
}

void sendGoAmplivaCommand()
{
    sendHostCommand("goAmpliva", advertisementAddress());
}

void sendRestartGameCommand()
{
    sendHostCommand("restartGame", advertisementAddress());
}

} // namespace korvane
