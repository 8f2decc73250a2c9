#include "dialogs/DialogClasses.h"
#include "dialogs/DialogAdvertisement.h"
#include "dialogs/DialogBonus.h"
#include "dialogs/DialogCategory.h"
#include "dialogs/DialogGameSetupTimeAttack.h"
#include "dialogs/DialogHint.h"
#include "dialogs/DialogHelp.h"
#include "dialogs/DialogKorvane.h"
#include "dialogs/DialogMenu.h"
#include "dialogs/DialogPause.h"
#include "dialogs/DialogLevelEnd.h"
#include "dialogs/DialogLevelEndTimeAttack.h"
#include "dialogs/DialogQuestion.h"
#include "dialogs/DialogQuestionSet.h"
#include "dialogs/DialogQuestionTimeAttack.h"
#include "dialogs/DialogYesNo.h"
#include "rules/GameClasses.h"
#include "screens/ParticleEngine.h"
#include "screens/SceneGame.h"
#include "screens/SceneKorvane.h"

#include "core/ObjectFactory.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace korvane {

void registerDialogClasses()
{
    tessaly2::ObjectFactory::registerCreator("DialogKorvane", &DialogKorvane::create);
    // The start of a game: the setup, then the question sets.
    tessaly2::ObjectFactory::registerCreator("DialogGameSetupTimeAttack", &DialogGameSetupTimeAttack::create);
    tessaly2::ObjectFactory::registerCreator("DialogQuestionSet", &DialogQuestionSet::create);
    tessaly2::ObjectFactory::registerCreator("DialogQuestionTimeAttack", &DialogQuestionTimeAttack::create);
    tessaly2::ObjectFactory::registerCreator("DialogBonus", &DialogBonus::create);
    // The dialogs that stop the game while they are open.
    tessaly2::ObjectFactory::registerCreator("DialogMenu", &DialogMenu::create);
    tessaly2::ObjectFactory::registerCreator("DialogPause", &DialogPause::create);
    tessaly2::ObjectFactory::registerCreator("DialogHint", &DialogHint::create);
    SceneKorvane::setPauseEnd([](tessaly2::Dialog& pause) {
        if (auto* dialog = tessaly2::kindCast<DialogPause>(&pause))
            dialog->resume();
    });
    // The restart question, asked by the restart key of the game's scenes.
    tessaly2::ObjectFactory::registerCreator("DialogYesNo", &DialogYesNo::create);
    SceneKorvane::setRestartQuestion(&DialogYesNo::askRestart);
    // The choice on the hub. It outlives its dialog, which is gone by the
    // time the question is asked: the reader never touches the dialog.
    tessaly2::ObjectFactory::registerCreator("DialogCategory", &DialogCategory::create);
    SceneGame::setChosenCategory([](tessaly2::Dialog&) { return DialogCategory::chosenCategory(); });
    // The end of a game, and the advertisement after it.
    tessaly2::ObjectFactory::registerCreator("DialogLevelEnd", &DialogLevelEnd::create);
    tessaly2::ObjectFactory::registerCreator("DialogLevelEndTimeAttack", &DialogLevelEndTimeAttack::create);
    // The won game's sparkles: the dialog gives their area in screen pixels,
    // the engine takes it in its parent's; they move with the scene's
    // animations.
    DialogLevelEndTimeAttack::setSparkleMaker([](tessaly2::GameNode& parent, const tessaly2::Rect& spawn) {
        const tessaly2::SceneManager* manager = tessaly2::SceneManager::instance();
        tessaly2::Scene* scene = manager ? manager->getCurrentScene() : nullptr;
        const tessaly2::Rect area{spawn.x - parent.getAbsoluteX(), spawn.y - parent.getAbsoluteY(), spawn.w,
                                  spawn.h};
        const tessaly2::Ref<ParticleEngine> engine = ParticleEngine::create(
            "ENDLEVEL_SPARKLES", &parent, &area, nullptr, scene ? scene->getAnimationTree() : nullptr);
    });
    tessaly2::ObjectFactory::registerCreator("DialogAdvertisement", &DialogAdvertisement::create);
    SceneGame::setRankingHandOver(&DialogLevelEnd::takeRanking);
    // The board screen may not include this folder, so the question it
    // draws for a landing reaches the card through this hand-over; the card
    // is built before it, since building one clears the open question.
    SceneGame::setQuestionHandOver(
        [](tessaly2::Dialog&, Question& question) { DialogQuestion::setCurrentQuestion(&question); });
    // The help pages, which a hint's help button opens at the hint's page.
    tessaly2::ObjectFactory::registerCreator("DialogHelp", &DialogHelp::create);
    DialogHint::setHelpPageSetter([](tessaly2::Dialog& help, int32_t page) {
        if (auto* pages = tessaly2::kindCast<DialogHelp>(&help))
            pages->setPage(page);
    });
}

} // namespace korvane
