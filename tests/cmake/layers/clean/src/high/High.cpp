#include "high/High.h"
  #  include "../low/Base.h"
#include "low/Low.h"
// Generated into the build tree: not a file of the source tree.
#include "generated/Version.h"
