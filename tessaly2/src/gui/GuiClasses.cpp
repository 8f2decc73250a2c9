#include "gui/GuiClasses.h"

#include "core/ObjectFactory.h"

namespace tessaly2 {

void registerGuiClasses()
{
}

} // namespace tessaly2
