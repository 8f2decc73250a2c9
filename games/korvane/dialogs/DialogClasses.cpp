#include "dialogs/DialogClasses.h"
#include "dialogs/DialogGameSetupTimeAttack.h"
#include "dialogs/DialogKorvane.h"
#include "dialogs/DialogQuestionSet.h"
#include "rules/GameClasses.h"

#include "core/ObjectFactory.h"

namespace korvane {

void registerDialogClasses()
{
    tessaly2::ObjectFactory::registerCreator("DialogKorvane", &DialogKorvane::create);
    // The start of a game: the setup, then the question sets.
    tessaly2::ObjectFactory::registerCreator("DialogGameSetupTimeAttack", &DialogGameSetupTimeAttack::create);
    tessaly2::ObjectFactory::registerCreator("DialogQuestionSet", &DialogQuestionSet::create);
}

} // namespace korvane
