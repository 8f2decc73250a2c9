/*
 * Defines the line type's class info, with Object as its parent.
 */
#include "gui/StyleLabelLine.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(StyleLabelLine, &Object::kClassInfo);

} // namespace tessaly2
