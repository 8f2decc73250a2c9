#include "dialogs/DialogClasses.h"
#include "dialogs/DialogKorvane.h"
#include "rules/GameClasses.h"

#include "core/ObjectFactory.h"

namespace korvane {

void registerDialogClasses()
{
    tessaly2::ObjectFactory::registerCreator("DialogKorvane", &DialogKorvane::create);
}

} // namespace korvane
