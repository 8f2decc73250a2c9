#include "gui/GuiClasses.h"

#include "core/ObjectFactory.h"
#include "gui/Button.h"

namespace tessaly2 {

void registerGuiClasses()
{
    ObjectFactory::registerCreator("Button", &Button::create);
}

} // namespace tessaly2
