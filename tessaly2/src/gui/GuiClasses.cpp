#include "gui/GuiClasses.h"

#include "core/ObjectFactory.h"
#include "gui/InputLabel.h"
#include "gui/Label.h"

namespace tessaly2 {

void registerGuiClasses()
{
    ObjectFactory::registerCreator("Label", &Label::create);
    ObjectFactory::registerCreator("InputLabel", &InputLabel::create);
}

} // namespace tessaly2
