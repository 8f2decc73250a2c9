#include "rules/GameConstants.h"

#include "core/ConstantRegistry.h"
#include "core/Value.h"

namespace korvane {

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
                loaded.*entry.integer = tessaly2::Value::bounded(registry->getInteger(entry.key));
            else
                loaded.*entry.real = tessaly2::Value::bounded(registry->getFloat(entry.key));
        }
    }
    s_gameConstants = loaded;
}

} // namespace korvane
