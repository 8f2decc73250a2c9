#include "rules/GameConstants.h"

#include "core/ConstantRegistry.h"

namespace korvane {

GameConstants s_gameConstants;

static_assert(sizeof(kGameConstantTable) / sizeof(kGameConstantTable[0]) == 58);

void loadGameConstants()
{
    const tessaly2::ConstantRegistry* registry = tessaly2::ConstantRegistry::instance();
    GameConstants loaded;
    if (registry) {
        for (const GameConstantEntry& entry : kGameConstantTable) {
            if (entry.integer)
                loaded.*entry.integer = registry->getInteger(entry.key);
            else
                loaded.*entry.real = registry->getFloat(entry.key);
        }
    }
    s_gameConstants = loaded;
}

} // namespace korvane
