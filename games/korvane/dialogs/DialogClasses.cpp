#include "dialogs/DialogClasses.h"
#include "dialogs/DialogBonus.h"
#include "dialogs/DialogCategory.h"
#include "dialogs/DialogGameSetupTimeAttack.h"
#include "dialogs/DialogHelp.h"
#include "dialogs/DialogKorvane.h"
#include "dialogs/DialogQuestionSet.h"
#include "dialogs/DialogQuestionTimeAttack.h"
#include "dialogs/DialogYesNo.h"
#include "rules/GameClasses.h"
#include "screens/SceneGame.h"
#include "screens/SceneKorvane.h"

#include "core/ObjectFactory.h"

namespace korvane {

void registerDialogClasses()
{
    tessaly2::ObjectFactory::registerCreator("DialogKorvane", &DialogKorvane::create);
    // The start of a game: the setup, then the question sets.
    tessaly2::ObjectFactory::registerCreator("DialogGameSetupTimeAttack", &DialogGameSetupTimeAttack::create);
    tessaly2::ObjectFactory::registerCreator("DialogQuestionSet", &DialogQuestionSet::create);
    tessaly2::ObjectFactory::registerCreator("DialogQuestionTimeAttack", &DialogQuestionTimeAttack::create);
    tessaly2::ObjectFactory::registerCreator("DialogBonus", &DialogBonus::create);
    // The restart question, asked by the restart key of the game's scenes.
    tessaly2::ObjectFactory::registerCreator("DialogYesNo", &DialogYesNo::create);
    SceneKorvane::setRestartQuestion(&DialogYesNo::askRestart);
    // The choice on the hub. It outlives its dialog, which is gone by the
    // time the question is asked: the reader never touches the dialog.
    tessaly2::ObjectFactory::registerCreator("DialogCategory", &DialogCategory::create);
    SceneGame::setChosenCategory([](tessaly2::Dialog&) { return DialogCategory::chosenCategory(); });
    tessaly2::ObjectFactory::registerCreator("DialogHelp", &DialogHelp::create);
}

} // namespace korvane
