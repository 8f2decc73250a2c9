#include "Helper.h"
#include "high/High.h"
