/*
 * Ties the names that stand for widgets in data files to their create functions, so that the
 * object factory can build each one from its entry.
 */
#include "gui/GuiClasses.h"

#include "core/ObjectFactory.h"
#include "gui/InputLabel.h"
#include "gui/Label.h"
#include "gui/ToolTip.h"
#include "gui/ToolTipLabel.h"
#include "gui/StyleLabel.h"
#include "gui/Button.h"
#include "gui/FullScreenHandler.h"
#include "gui/Slider.h"
#include "gui/Switch.h"

namespace tessaly2 {

void registerGuiClasses()
{
    // Only the addresses of the creators are passed, so no widget is made here, and the order of
    // the lines does not matter.
    ObjectFactory::registerCreator("Label", &Label::create);
    ObjectFactory::registerCreator("ToolTipLabel", &ToolTipLabel::create);
    ObjectFactory::registerCreator("ToolTip", &ToolTip::create);
    ObjectFactory::registerCreator("StyleLabel", &StyleLabel::create);
    ObjectFactory::registerCreator("InputLabel", &InputLabel::create);
    ObjectFactory::registerCreator("Button", &Button::create);
    ObjectFactory::registerCreator("Switch", &Switch::create);
    ObjectFactory::registerCreator("FullScreenHandler", &FullScreenHandler::create);
    ObjectFactory::registerCreator("Slider", &Slider::create);
}

} // namespace tessaly2
