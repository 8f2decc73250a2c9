#include "gui/GuiClasses.h"

#include "core/ObjectFactory.h"
#include "gui/Label.h"
#include "gui/StyleLabel.h"

namespace tessaly2 {

void registerGuiClasses()
{
    ObjectFactory::registerCreator("Label", &Label::create);
    ObjectFactory::registerCreator("StyleLabel", &StyleLabel::create);
}

} // namespace tessaly2
