#pragma once
// What the board squares need of a player's token (the token itself is the
// game scene's, drawn by the token renderer): its player, whether it is on a
// walk, the two moves by which a square rearranges its tokens, and the two
// steps that follow a placement. The board squares hold tokens by plain
// pointer; a token keeps itself on the square it stands on.
// Game thread only.

#include "scene/Sprite.h"

#include <cstdint>

namespace korvane {

class GamePlayer;

class BoardToken : public tessaly2::Sprite {
    TESSALY2_CLASS_INFO
public:
    // The player whose token this is; null for none.
    virtual GamePlayer* getPlayer() const = 0;
    // While the token walks a path (its walk target is set).
    virtual bool isWalking() const = 0;
    // A blocking move to the point over "TOKEN_SPEED" ms with smoothstep
    // easing.
    virtual void slideTo(int32_t x, int32_t y) = 0;
    // A pause of "TOKEN_SPEED" ms, then a glide to the point.
    virtual void settleTo(int32_t x, int32_t y) = 0;
    // The depth scale from the token's height on the board.
    virtual void updateScale() = 0;
    // Paints the token's own image from its parts.
    virtual void composeImage() = 0;

    // The token's height on the board: its scale x "TOKEN_HEIGHT", truncated.
    int32_t getStackHeight() const;
};

} // namespace korvane
