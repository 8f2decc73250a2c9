#include "core/Abstract.h"

namespace tessaly2 {

// The value model's records form their own family: Abstract lists no base.
TESSALY2_DEFINE_CLASS_INFO(Abstract);

} // namespace tessaly2
