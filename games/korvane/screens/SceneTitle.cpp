#include "screens/SceneTitle.h"

#include "core/ObjectFactory.h"
#include "core/PlayerProfiles.h"
#include "core/ResourceManager.h"
#include "core/TextConvert.h"
#include "display/DisplayWindow.h"
#include "display/ScreenSurfaces.h"
#include "gui/Label.h"
#include "platform/Clock.h"
#include "portal/PortalContext.h"
#include "rules/GameApplication.h"
#include "rules/KorvanePlayer.h"
#include "scene/AlphaTransition.h"
#include "scene/ModifierCycle.h"
#include "scene/ModifierFade.h"
#include "scene/SceneManager.h"
#include "scene/Sprite.h"
#include "screens/GameUtilities.h"
#include "screens/SceneGame.h"
#include "sound/SoundSample.h"

#include <cmath>

namespace korvane {

using namespace tessaly2;

TESSALY2_DEFINE_CLASS_INFO(SceneTitle, &Scene::kClassInfo);

namespace {

// The start button's pulse: up and down in a second each, a fifth of a
// second at either end, for as long as the scene is shown.
constexpr int32_t kPulseRampMs = 1000;
constexpr int32_t kPulseHoldMs = 200;
constexpr int32_t kPlayTextFadeMs = 500;

std::string hostParameter(const std::string& key, const std::string& fallback)
{
    const GameApplication* game = GameApplication::current();
    return game ? game->getParameter(key, fallback) : fallback;
}

void setCursor(int32_t shape)
{
    if (DisplayWindow* display = DisplayWindow::instance())
        display->setCursorShape(shape);
}

} // namespace

SceneTitle::SceneTitle(const Node& data) : Scene(data)
{
}

Object* SceneTitle::create(Abstract& entry)
{
    return tessaly2::createFromNode<SceneTitle>(entry);
}

void SceneTitle::load()
{
    Scene::load();
    m_startButton = findComponent("BUTTON_START");
    m_loadingBar = kindCast<Sprite>(findComponent("LOADING_BAR"));
    m_playText = kindCast<Sprite>(findComponent("PLAY_TEXT"));
    m_linkLabel = kindCast<Label>(findComponent("VANTU_URL"));
    showProgress(0.0);
    if (m_linkLabel) {
        m_linkLabel->setText(toWideString(hostParameter("localURL", kDefaultLinkText)));
        // The label's own colour is the default, so that without the
        // parameter it keeps the colour of its definition.
        m_linkLabel->setColor(textToColor(hostParameter("localURLColor", colorToText(m_linkLabel->getTextColor()))));
    }
}

void SceneTitle::showProgress(double progress)
{
    if (!m_loadingBar)
        return;
    // A progress that is no number, or out of range, would make a width
    // beyond any int.
    const double share = std::isnan(progress) ? 0.0 : std::fmin(std::fmax(progress, 0.0), 1.0);
    const int32_t left = m_loadingBar->getX() - static_cast<int32_t>(m_loadingBar->getAnchorPoint().x);
    m_loadingBar->setClipRect(Rect{left, m_loadingBar->getY(),
                                   static_cast<int32_t>(share * m_loadingBar->getWidth()),
                                   m_loadingBar->getHeight()});
}

void SceneTitle::update(int32_t elapsedMs)
{
    (void)elapsedMs;
    if (m_loaded) {
        if (m_startRequested) {
            goToGame();
            m_startRequested = false;
        } else {
            prepareAhead();
        }
        return;
    }
    ResourceManager* resources = ResourceManager::instance();
    if (resources)
        resources->wakeLoader();
    // Finished once the loader may run and has nothing left to load.
    if (resources && resources->isLoadingFinished()) {
        showLoaded();
        return;
    }
    platform::sleepMs(kLoadingSleepMs);
    showProgress(resources ? resources->getProgress() : 0.0);
}

void SceneTitle::showLoaded()
{
    m_loaded = true;
    setCursor(CursorShape::Hand);
    if (m_loadingBar)
        m_loadingBar->clearClipRect();
    if (m_startButton)
        m_startButton->addModifier(new ModifierCycle(0, 255, kPulseRampMs, kPulseRampMs, kPulseHoldMs, kPulseHoldMs, -1));
    if (m_playText)
        m_playText->addModifier(new ModifierFade(0, 255, kPlayTextFadeMs));
    if (const ResourceManager* resources = ResourceManager::instance()) {
        Ref<Object> sound = resources->getResource("SOUND_VANTU", "default");
        if (SoundSample* sample = kindCast<SoundSample>(sound.get()))
            sample->play(255, 128, false);
    }
    // Once a run: a later visit to the title finds loading done already.
    if (PortalContext* portal = PortalContext::instance())
        portal->getPlayTimer().markLoadingDone();
}

void SceneTitle::prepareAhead()
{
    // The first frames after loading are the first to present the title,
    // which touches the display's and the window's buffers: the readying
    // waits until they are past.
    if (m_preparedAhead || ++m_framesLoaded <= kFramesBeforePreparing || prepareScreenSurface())
        return;
    SceneManager* manager = SceneManager::instance();
    auto* game = kindCast<SceneGame>(manager ? manager->getScene("SCENE_GAME") : nullptr);
    m_preparedAhead = !game || !game->prepareAhead();
}

bool SceneTitle::onLeftButtonUp(int32_t, int32_t, uint32_t)
{
    if (m_loaded)
        goToGame();
    else
        m_startRequested = true;
    return false;
}

void SceneTitle::goToGame()
{
    // The hand invites the click on the title only; a click kept from the
    // loading would otherwise leave it over the board.
    setCursor(CursorShape::Arrow);
    if (PlayerProfiles* profiles = PlayerProfiles::instance()) {
        if (profiles->players().empty()) {
            profiles->addPlayer(new KorvanePlayer("webplayer"));
            profiles->save();
        }
    }
    SceneManager* manager = SceneManager::instance();
    if (Scene* game = manager ? manager->getScene("SCENE_GAME") : nullptr)
        manager->requestScene(game, new AlphaTransition());
}

} // namespace korvane
