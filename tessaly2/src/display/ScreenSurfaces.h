#pragma once
// The display's pool of surfaces of the screen's size (graphics/SurfacePool.h),
// for the veils, buffered dialogs and transition pictures that cover the
// screen: reused, they cost no allocation, clearing of fresh pages or
// unmapping in the frame that opens or closes them. Game thread only.

#include "core/Ref.h"
#include "graphics/Surface.h"

#include <cstdint>

namespace tessaly2 {

// A cleared 32-bit surface as createSurface32 makes it, nobody else's; one
// of the display's size comes from the pool, and is left as its last user
// left it when `cleared` is false (for a caller that writes every pixel).
// Null when memory runs out.
Ref<Surface> createScreenSurface32(int32_t width, int32_t height, bool cleared = true);
// Readies one more pooled surface of the display's size ahead of its first
// use; false when the pool is full or there is no display.
bool prepareScreenSurface();
// Lets the pooled surfaces go; those in use live on with their holders.
void releaseScreenSurfaces();

} // namespace tessaly2
