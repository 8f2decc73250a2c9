#include "gui/GuiClasses.h"

#include "core/ObjectFactory.h"
#include "gui/Button.h"
#include "gui/FullScreenHandler.h"
#include "gui/Slider.h"
#include "gui/Switch.h"

namespace tessaly2 {

void registerGuiClasses()
{
    ObjectFactory::registerCreator("Button", &Button::create);
    ObjectFactory::registerCreator("Switch", &Switch::create);
    ObjectFactory::registerCreator("FullScreenHandler", &FullScreenHandler::create);
    ObjectFactory::registerCreator("Slider", &Slider::create);
}

} // namespace tessaly2
