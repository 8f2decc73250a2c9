#pragma once
#include "low/Base.h"
#include "Base.h"
