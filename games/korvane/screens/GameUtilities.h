#pragma once
// Small helpers that the screens and dialogs share: colours as text, moving
// a sprite's anchor without moving its picture, the smoothstep curve of the
// position animations, an image by its id, a blocking step of a node's modifier queue, and the
// one-shot sparkle of the wedge piece.
// Game thread only, but for the two colour conversions, which run anywhere.

#include "core/Ref.h"

#include <cstdint>
#include <string>

namespace tessaly2 {
class GameNode;
class Modifier;
class Sprite;
class Surface;
} // namespace tessaly2

namespace korvane {

// "#" and the value in lower-case hexadecimal without leading zeros.
std::string colorToText(int32_t color);
// "#" and hexadecimal digits, or else a decimal number (leading white space
// and a sign allowed); reading stops at the first other character, and no
// digit at all reads 0.
int32_t textToColor(const std::string& text);

// Sets the anchor type (0-8) and moves the node by the change of the anchor
// offset, each truncated towards zero, so that the picture stays where it
// was. The anchor the sprite already has changes nothing.
void setAnchorInPlace(tessaly2::Sprite& sprite, int32_t anchorType);

// (3 - 2t) t^2 in single precision: 0 at 0, 1 at 1, flat at both ends. The
// straight curve is the engine's easeLinear.
float easeSmoothstep(float t);

// The image of that id in the resource section; null without a resource
// manager, or when the resource is missing or no image.
tessaly2::Ref<tessaly2::Surface> findImage(const std::string& id, const std::string& section);

// Sets the modifier's blocking option, keeping its others, and hands it
// back: a node's queue then runs what follows only once it has finished.
tessaly2::Modifier* blocking(tessaly2::Modifier* modifier);

// One sparkle (an additive sprite of the image "SPARKLE_<variant>_CHILD" or
// "_ADULT" of "scenegame", 14 frames stacked) centred on (x, y): it plays its
// frames once, forwards or backwards at random, while drifting to (toX, toY),
// and then removes itself. With a delay it waits hidden first. It is drawn
// just beneath `sibling`; nothing happens when the sibling has no parent.
void spawnSparkle(tessaly2::GameNode& sibling, int32_t x, int32_t y, int32_t toX, int32_t toY, int32_t variant,
                  bool child, int32_t delay, int32_t frameTime);

} // namespace korvane
