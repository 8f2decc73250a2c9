#include "gui/GuiClasses.h"

#include "core/ObjectFactory.h"
#include "gui/Label.h"
#include "gui/ToolTip.h"
#include "gui/ToolTipLabel.h"

namespace tessaly2 {

void registerGuiClasses()
{
    ObjectFactory::registerCreator("Label", &Label::create);
    ObjectFactory::registerCreator("ToolTipLabel", &ToolTipLabel::create);
    ObjectFactory::registerCreator("ToolTip", &ToolTip::create);
}

} // namespace tessaly2
