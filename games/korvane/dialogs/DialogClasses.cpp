#include "dialogs/DialogClasses.h"
#include "dialogs/DialogBonus.h"
#include "dialogs/DialogKorvane.h"
#include "dialogs/DialogQuestionTimeAttack.h"
#include "rules/GameClasses.h"

#include "core/ObjectFactory.h"

namespace korvane {

void registerDialogClasses()
{
    tessaly2::ObjectFactory::registerCreator("DialogKorvane", &DialogKorvane::create);
    tessaly2::ObjectFactory::registerCreator("DialogQuestionTimeAttack", &DialogQuestionTimeAttack::create);
    tessaly2::ObjectFactory::registerCreator("DialogBonus", &DialogBonus::create);
}

} // namespace korvane
