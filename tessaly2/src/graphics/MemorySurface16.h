#pragma once
// A 16-bit RGB 565 surface that owns its pixels and keeps one alpha byte
// per pixel in a separate plane of rows `width` bytes long.

#include "graphics/Surface.h"

namespace tessaly2 {

class MemorySurface16 : public Surface {
    TESSALY2_CLASS_INFO
public:
    MemorySurface16() = default;
    ~MemorySurface16() override;

    int32_t pixelIndex(int32_t x, int32_t y) const override { return getPitch() / 2 * y + x; }
    bool lock() override
    {
        noteLocked(0);
        return true;
    }
    bool unlock() override { return true; }
    Canvas* createCanvas() override;
    ChannelView* createChannelView(int32_t) override { return nullptr; }
    void freePixels() override;

    uint8_t* getAlphaPlane() const { return m_alphaPlane; }
    // Row y of the alpha plane; null when the surface has no plane.
    uint8_t* alphaRow(int32_t y) const
    {
        return m_alphaPlane ? m_alphaPlane + static_cast<ptrdiff_t>(y) * getWidth() : nullptr;
    }

    bool allocate(int32_t width, int32_t height);

protected:
    void setAlphaPlane(uint8_t* plane) { m_alphaPlane = plane; }

private:
    uint8_t* m_alphaPlane = nullptr;
};

// A new surface with cleared pixels and alpha plane, or null.
MemorySurface16* createSurface16(int32_t width, int32_t height);
// The 32-bit source packed into RGB 565 with its alpha bytes in the plane;
// null when the source is not 32-bit or memory runs out. The caller locks
// the source around it.
MemorySurface16* convertSurfaceTo16(Surface& source);
// The same into an existing copy of the same size; false (nothing written)
// when the sizes or formats do not fit.
bool reconvertSurfaceTo16(Surface& source, MemorySurface16& copy);
// The 16-bit copy that a 32-bit surface keeps for 16-bit targets: made on
// first use, converted again when the surface is marked modified (the mark
// is then cleared). A 16-bit surface is its own copy. Null when the copy
// cannot be made or the surface cannot be locked.
MemorySurface16* prepareDisplayCopy16(Surface& source);

} // namespace tessaly2
