#include "gui/GuiClasses.h"

#include "core/ObjectFactory.h"
#include "gui/InputLabel.h"
#include "gui/Label.h"
#include "gui/ToolTip.h"
#include "gui/ToolTipLabel.h"
#include "gui/StyleLabel.h"

namespace tessaly2 {

void registerGuiClasses()
{
    ObjectFactory::registerCreator("Label", &Label::create);
    ObjectFactory::registerCreator("ToolTipLabel", &ToolTipLabel::create);
    ObjectFactory::registerCreator("ToolTip", &ToolTip::create);
    ObjectFactory::registerCreator("StyleLabel", &StyleLabel::create);
    ObjectFactory::registerCreator("InputLabel", &InputLabel::create);
}

} // namespace tessaly2
