// A bare name found in another folder of the same layer.
#include "Helper.h"
#include "high/High.h"
#include "src/low/Low.h"
