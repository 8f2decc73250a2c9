#include "rules/GameConstants.h"

#include "core/ConstantRegistry.h"

namespace korvane {

GameConstants gameConstants;

static_assert(sizeof(gameConstantTable) / sizeof(gameConstantTable[0]) == 58);

void loadGameConstants()
{
    const tessaly2::ConstantRegistry* registry = tessaly2::ConstantRegistry::instance();
    GameConstants loaded;
    if (registry) {
        for (const GameConstantEntry& entry : gameConstantTable) {
            if (entry.integer)
                loaded.*entry.integer = registry->getInteger(entry.key);
            else
                loaded.*entry.real = registry->getFloat(entry.key);
        }
    }
    gameConstants = loaded;
}

} // namespace korvane
