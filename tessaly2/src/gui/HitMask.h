#pragma once
// The hit test that the buttons and switches share, and its pixel tests.
// Each pixel test reads the surface by its own rows and width and answers
// false outside it, so a mask or an image smaller than its widget is no hit
// there instead of a read past its end. Game thread only (the surface is
// locked for the read).

#include "core/Ref.h"

#include <cstdint>

namespace tessaly2 {

class Node;
class Sprite;
class Surface;

// The image that the key "hitmask" names in the section "section" names,
// or none.
Ref<Surface> readHitMask(const Node& data);

// Screen coordinates. Inside the widget's natural frame, whose corner is its
// anchored position cut toward zero; then, with a mask, where the mask hits;
// else, with a threshold of 0 or more, where the image's alpha is above it.
bool isWidgetHit(const Sprite& widget, Surface* mask, int32_t threshold, int32_t x, int32_t y);
// The blue byte of the mask's pixel at (x, y) is above 128.
bool isMaskHit(Surface& mask, int32_t x, int32_t y);
// The alpha of the image's pixel at (x, y), from its top-left corner (frame
// 0 of a stacked image), is above the threshold.
bool isAlphaHit(Surface& image, int32_t x, int32_t y, int32_t threshold);

} // namespace tessaly2
