/*
 * Defines the class info of the markup handlers' base, deriving from Object's.
 */
#include "gui/MarkupTag.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(MarkupTag, &Object::kClassInfo);

} // namespace tessaly2
