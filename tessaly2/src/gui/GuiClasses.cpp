#include "gui/GuiClasses.h"

#include "core/ObjectFactory.h"
#include "gui/Label.h"

namespace tessaly2 {

void registerGuiClasses()
{
    ObjectFactory::registerCreator("Label", &Label::create);
}

} // namespace tessaly2
