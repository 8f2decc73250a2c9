/*
 * Registers the token's class as a kind of sprite and works out its height from its current scale.
 */
#include "screens/BoardToken.h"

#include "rules/GameConstants.h"

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(BoardToken, &tessaly2::Sprite::kClassInfo);

int32_t BoardToken::getStackHeight() const
{
    return static_cast<int32_t>(getScale() * static_cast<float>(s_gameConstants.tokenHeight));
}

} // namespace korvane
