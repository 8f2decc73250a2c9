/*
 * Allocates, frees and copies 32-bit ARGB surfaces whose pixels come from calloc, and makes the
 * canvas and channel view objects for them. createSurface32 and copySurface32 hand back a raw
 * pointer, or null after deleting a surface whose allocation failed.
 */
#include "graphics/MemorySurface32.h"

#include "graphics/Canvas32.h"
#include "graphics/ChannelView.h"

#include <cstdlib>
#include <cstring>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(MemorySurface32, &Surface::kClassInfo);

MemorySurface32::~MemorySurface32()
{
    freePixels();
}

bool MemorySurface32::allocate(int32_t width, int32_t height)
{
    if (!isValidSurfaceSize(width, height))
        return false;
    initFormat(width, height, 4, 0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu);
    setPitch(width * 4);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Zero width or height takes no memory and still succeeds, so a valid surface can have null
    // pixels.
    void* pixels = count ? std::calloc(count, 4) : nullptr;
    if (count && !pixels)
        return false;
    freePixels();
    setPixels(pixels);
    return true;
}

void MemorySurface32::freePixels()
{
    std::free(getPixels());
    setPixels(nullptr);
}

Canvas* MemorySurface32::createCanvas()
{
    return new Canvas32(this);
}

ChannelView* MemorySurface32::createChannelView(int32_t channel)
{
    return new ChannelView(this, channel);
}

MemorySurface32* createSurface32(int32_t width, int32_t height)
{
    auto* surface = new MemorySurface32();
    if (!surface->allocate(width, height)) {
        delete surface;
        return nullptr;
    }
    return surface;
}

MemorySurface32* copySurface32(Surface& source)
{
    if (source.bytesPerPixel() != 4)
        return nullptr;
    MemorySurface32* copy = createSurface32(source.getWidth(), source.getHeight());
    if (!copy)
        return nullptr;
    copy->setFrameCount(source.getFrameCount());
    copy->setPerPixelAlpha(source.hasPerPixelAlpha());
    // A source without pixels leaves the copy cleared.
    if (source.getPixels()) {
        const size_t rowBytes = static_cast<size_t>(source.getWidth()) * 4;
        // Goes row by row, since the source's pitch may differ from the copy's; with a width of 3,
        // 12 bytes move per row.
        for (int32_t y = 0; y < source.getHeight(); ++y)
            std::memcpy(copy->row32(y), source.row32(y), rowBytes);
    }
    return copy;
}

} // namespace tessaly2
