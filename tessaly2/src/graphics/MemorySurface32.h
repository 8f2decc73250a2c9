#pragma once
// A 32-bit ARGB surface that owns its pixels; rows follow each other
// without gaps (pitch = width x 4).

#include "graphics/Surface.h"

namespace tessaly2 {

class MemorySurface32 : public Surface {
    TESSALY2_CLASS_INFO
public:
    MemorySurface32() = default;
    ~MemorySurface32() override;

    int32_t pixelIndex(int32_t x, int32_t y) const override { return getPitch() / 4 * y + x; }
    bool lock() override
    {
        noteLocked(0);
        return true;
    }
    bool unlock() override { return true; }
    Canvas* createCanvas() override;
    ChannelView* createChannelView(int32_t channel) override;
    void freePixels() override;

    // Sets up the ARGB 8888 format, the size and cleared pixel memory; false
    // when the size is negative or the memory cannot be had.
    bool allocate(int32_t width, int32_t height);
};

// A new surface with cleared pixels, or null when it cannot be made.
MemorySurface32* createSurface32(int32_t width, int32_t height);
// A copy of a 32-bit surface with its pixels, frame count and alpha flag;
// null when the source is not 32-bit or memory runs out. The caller locks
// a source that needs it.
MemorySurface32* copySurface32(Surface& source);

} // namespace tessaly2
