#include "dialogs/DialogMenu.h"

#include "dialogs/DialogQuestionSet.h"
#include "dialogs/DialogYesNo.h"
#include "dialogs/GameScenes.h"
#include "rules/KorvanePlayer.h"
#include "rules/QuestionManager.h"
#include "screens/SceneKorvane.h"

#include "core/ObjectFactory.h"
#include "gui/Button.h"
#include "portal/PortalContext.h"
#include "scene/Scene.h"
#include "sound/SoundManager.h"

namespace korvane {

using tessaly2::Button;
using tessaly2::GameNode;
using tessaly2::kindCast;

TESSALY2_DEFINE_CLASS_INFO(DialogMenu, &DialogKorvane::kClassInfo);

namespace {

// Seen, clickable and offered input together, or none of the three.
void offer(Button* button, bool offered)
{
    if (!button)
        return;
    button->setEnabled(offered);
    button->setVisible(offered);
    button->setListenerEnabled(offered);
}

// A dialog of the game scene's cache opened over the menu, which stays.
tessaly2::Dialog* openOverMenu(const char* definition)
{
    tessaly2::Scene* game = getGameScene();
    tessaly2::Dialog* dialog = game ? game->getDialog(false, "", definition) : nullptr;
    if (dialog)
        game->openDialog(dialog);
    return dialog;
}

} // namespace

DialogMenu::DialogMenu(tessaly2::Node& data) : DialogKorvane(data)
{
    bind("BUTTON_AMPLIVA", this, &onAmpliva);
    bind("BUTTON_HELP", this, &onHelp);
    bind("BUTTON_RESUME", this, &closeOnClick);
    bind("BUTTON_QUESTIONSET", this, &onQuestionSet);
    bind("BUTTON_NEW", this, &onNewGame);
    const auto sound = [](DialogMenu* dialog, GameNode& source) { updateSoundButtons(dialog, &source); };
    const auto hints = [](DialogMenu* dialog, GameNode& source) { updateHintButtons(dialog, &source); };
    m_soundOn = kindCast<Button>(bind(kSoundOn, this, sound));
    m_soundOff = kindCast<Button>(bind(kSoundOff, this, sound));
    m_hintsOn = kindCast<Button>(bind(kHintsOn, this, hints));
    m_hintsOff = kindCast<Button>(bind(kHintsOff, this, hints));
}

DialogMenu::~DialogMenu() = default;

tessaly2::Object* DialogMenu::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<DialogMenu>(entry);
}

void DialogMenu::show()
{
    holdGameFlow();
    DialogKorvane::show();
    updateSoundButtons(this, nullptr);
    updateHintButtons(this, nullptr);
    // Over a question too, where the base leaves the period running. Only
    // a later hide that covers the board alone starts it again, so the
    // rest of that question is not counted as play: the usage report's
    // figures have always been taken so.
    if (tessaly2::PortalContext* portal = tessaly2::PortalContext::instance())
        portal->getPlayTimer().stopPlayPeriod();
    fadeIn();
}

void DialogMenu::updateSoundButtons(DialogMenu* dialog, GameNode* source)
{
    const tessaly2::SoundManager* sound = tessaly2::SoundManager::instance();
    bool muted = sound && sound->isMuted();
    if (source) {
        muted = !muted;
        if (auto* game = kindCast<SceneKorvane>(getGameScene()))
            game->setSoundMuted(muted);
    }
    if (!dialog)
        return;
    offer(dialog->m_soundOn, muted);
    offer(dialog->m_soundOff, !muted);
}

void DialogMenu::updateHintButtons(DialogMenu* dialog, GameNode* source)
{
    KorvanePlayer* player = QuestionManager::currentProfile();
    bool shown = player ? player->showHints : true;
    if (source && player) {
        shown = !shown;
        player->setShowHints(shown);
    }
    if (!dialog)
        return;
    offer(dialog->m_hintsOn, !shown);
    offer(dialog->m_hintsOff, shown);
}

void DialogMenu::onAmpliva(DialogMenu*, GameNode&)
{
    sendGoAmplivaCommand();
}

void DialogMenu::onHelp(DialogMenu*, GameNode&)
{
    openOverMenu("DIALOG_HELP");
}

void DialogMenu::onNewGame(DialogMenu*, GameNode&)
{
    // Over the menu, which keeps the game held: a no leaves both as they were.
    if (tessaly2::Scene* game = getGameScene())
        DialogYesNo::askRestart(*game);
}

void DialogMenu::onQuestionSet(DialogMenu*, GameNode&)
{
    tessaly2::Scene* game = getGameScene();
    auto* sets = game ? kindCast<DialogQuestionSet>(game->getDialog(false, "", "DIALOG_QUESTIONSET")) : nullptr;
    if (!sets)
        return;
    sets->setOpenedBySetup(false);
    game->openDialog(sets);
}

} // namespace korvane
