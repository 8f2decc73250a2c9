#include "dialogs/DialogClasses.h"
#include "dialogs/DialogBonus.h"
#include "dialogs/DialogGameSetupTimeAttack.h"
#include "dialogs/DialogKorvane.h"
#include "dialogs/DialogQuestion.h"
#include "dialogs/DialogQuestionSet.h"
#include "dialogs/DialogQuestionTimeAttack.h"
#include "rules/GameClasses.h"
#include "screens/SceneGame.h"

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
    // The board screen may not include this folder, so the question it
    // draws for a landing reaches the card through this hand-over; the card
    // is built before it, since building one clears the open question.
    SceneGame::setQuestionHandOver(
        [](tessaly2::Dialog&, Question& question) { DialogQuestion::setCurrentQuestion(&question); });
}

} // namespace korvane
