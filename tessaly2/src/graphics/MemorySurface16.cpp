/*
 * Makes 16-bit surfaces with a separate alpha plane and fills them from 32-bit ones.
 * prepareDisplayCopy16 leads from a surface to its cached copy: it returns an unmodified copy as
 * it is, and otherwise locks the source and converts, into a new copy the first time and into the
 * same one later. The two conversion functions leave locking to their caller.
 */
#include "graphics/MemorySurface16.h"

#include "graphics/Canvas16.h"

#include <cstdlib>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(MemorySurface16, &Surface::kClassInfo);

MemorySurface16::~MemorySurface16()
{
    freePixels();
}

bool MemorySurface16::allocate(int32_t width, int32_t height)
{
    if (!isValidSurfaceSize(width, height))
        return false;
    initFormat(width, height, 2, 0, 0xF800u, 0x07E0u, 0x001Fu);
    setPitch(width * 2);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // A surface of zero area keeps both pointers null and still succeeds.
    void* pixels = count ? std::calloc(count, 2) : nullptr;
    auto* plane = static_cast<uint8_t*>(count ? std::calloc(count, 1) : nullptr);
    if (count && (!pixels || !plane)) {
        std::free(pixels);
        std::free(plane);
        return false;
    }
    // Must come before the new pointers are stored, as it frees whatever the surface holds.
    freePixels();
    setPixels(pixels);
    m_alphaPlane = plane;
    return true;
}

void MemorySurface16::freePixels()
{
    std::free(getPixels());
    setPixels(nullptr);
    std::free(m_alphaPlane);
    m_alphaPlane = nullptr;
}

Canvas* MemorySurface16::createCanvas()
{
    return new Canvas16(this);
}

MemorySurface16* createSurface16(int32_t width, int32_t height)
{
    auto* surface = new MemorySurface16();
    if (!surface->allocate(width, height)) {
        delete surface;
        return nullptr;
    }
    return surface;
}

bool reconvertSurfaceTo16(Surface& source, MemorySurface16& copy)
{
    // The loops run over the source's size, so a smaller copy would be overrun and a larger one
    // left partly stale.
    if (source.bytesPerPixel() != 4 || copy.bytesPerPixel() != 2 || source.getWidth() != copy.getWidth() ||
        source.getHeight() != copy.getHeight() || !source.getPixels() || !copy.getPixels())
        return false;
    const Surface::PixelFormat& format = *copy.getPixelFormat();
    for (int32_t y = 0; y < source.getHeight(); ++y) {
        const uint32_t* from = source.row32(y);
        uint16_t* to = copy.row16(y);
        uint8_t* alpha = copy.alphaRow(y);
        for (int32_t x = 0; x < source.getWidth(); ++x) {
            to[x] = static_cast<uint16_t>(packPixel(format, from[x]));
            // 0x80FF0000 puts 0x80 in the plane, since a 565 pixel has no room for alpha.
            if (alpha)
                alpha[x] = static_cast<uint8_t>(from[x] >> 24);
        }
    }
    return true;
}

MemorySurface16* convertSurfaceTo16(Surface& source)
{
    if (source.bytesPerPixel() != 4)
        return nullptr;
    MemorySurface16* copy = createSurface16(source.getWidth(), source.getHeight());
    if (!copy)
        return nullptr;
    copy->setFrameCount(source.getFrameCount());
    copy->setPerPixelAlpha(source.hasPerPixelAlpha());
    reconvertSurfaceTo16(source, *copy);
    return copy;
}

MemorySurface16* prepareDisplayCopy16(Surface& source)
{
    if (source.bytesPerPixel() != 4) {
        source.setModified(false);
        return kindCast<MemorySurface16>(&source);
    }
    auto* copy = kindCast<MemorySurface16>(source.getDisplayCopy());
    if (copy && !source.isModified())
        return copy;
    SurfaceLock lock(source);
    // Without the lock an existing copy is returned as it was; the modified mark stays set, so the
    // next call tries again.
    if (!lock)
        return copy;
    if (!copy) {
        copy = convertSurfaceTo16(source);
        if (!copy)
            return nullptr;
        source.setDisplayCopy(copy);
    } else {
        reconvertSurfaceTo16(source, *copy);
    }
    source.setModified(false);
    return copy;
}

} // namespace tessaly2
