/*
 * Defines the class info that names Object as Task's parent class.
 */
#include "core/Task.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Task, &Object::kClassInfo);

} // namespace tessaly2
