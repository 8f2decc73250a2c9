#pragma once
// The pixel tests behind the widgets' hit tests. Each reads the surface by
// its own rows and width and answers false outside it, so a mask or an image
// smaller than its widget is no hit there instead of a read past its end.
// Game thread only (the surface is locked for the read).

#include <cstdint>

namespace tessaly2 {

class Surface;

// The blue byte of the mask's pixel at (x, y) is above 128.
bool isMaskHit(Surface& mask, int32_t x, int32_t y);
// The alpha of the image's pixel at (x, y), from its top-left corner, is
// above the threshold.
bool isAlphaHit(Surface& image, int32_t x, int32_t y, int32_t threshold);

} // namespace tessaly2
