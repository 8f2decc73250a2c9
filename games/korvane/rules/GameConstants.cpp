#include "rules/GameConstants.h"

#include "core/ConstantRegistry.h"
#include "core/Value.h"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

constexpr int32_t kLimit = tessaly2::Value::kBoundedLimit;

float boundedFloat(float value)
{
    return std::isnan(value) ? 0.0f : std::clamp(value, -float{kLimit}, float{kLimit});
}

} // namespace

GameConstants s_gameConstants;

static_assert(sizeof(kGameConstantTable) / sizeof(kGameConstantTable[0]) == 58);

void loadGameConstants()
{
    const tessaly2::ConstantRegistry* registry = tessaly2::ConstantRegistry::instance();
    GameConstants loaded;
    if (registry) {
        for (const GameConstantEntry& entry : kGameConstantTable) {
            // Positions, times and counts: held as every number of a
            // definition is (Value::kBoundedLimit), so that the board and
            // the dialogs can add and multiply them.
            if (entry.integer)
                loaded.*entry.integer = std::clamp(registry->getInteger(entry.key), -kLimit, kLimit);
            else
                loaded.*entry.real = boundedFloat(registry->getFloat(entry.key));
        }
    }
    s_gameConstants = loaded;
}

} // namespace korvane
