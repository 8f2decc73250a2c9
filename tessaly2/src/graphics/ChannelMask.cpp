/*
 * Cuts one channel of a 32-bit surface into a tightly packed byte plane, which the returned mask
 * owns and frees.
 */
#include "graphics/ChannelMask.h"

#include "graphics/Surface.h"

#include <cstdlib>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ChannelMask, &Object::kClassInfo);

ChannelMask::~ChannelMask()
{
    std::free(m_bytes);
}

ChannelMask* createChannelMask(Surface& source, int32_t channel)
{
    if (source.bytesPerPixel() != 4 || !isValidSurfaceSize(source.getWidth(), source.getHeight()))
        return nullptr;
    const int32_t width = source.getWidth();
    const int32_t height = source.getHeight();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Zeroed memory matters when the source has no pixel pointer: the mask is then all zero
    // instead of undefined. An empty surface gets a mask with null bytes, which is not a failure.
    auto* bytes = static_cast<uint8_t*>(count ? std::calloc(count, 1) : nullptr);
    if (count && !bytes)
        return nullptr;
    // The cast below drops the higher channels: 0x80FF4020 shifted by 8 is 0x0080FF40, stored as
    // 0x40.
    const int32_t shift = channel == 1 ? 16 : channel == 2 ? 8 : channel == 3 ? 0 : 24;
    if (source.getPixels()) {
        for (int32_t y = 0; y < height; ++y) {
            const uint32_t* from = source.row32(y);
            uint8_t* to = bytes + static_cast<size_t>(y) * static_cast<size_t>(width);
            for (int32_t x = 0; x < width; ++x)
                to[x] = static_cast<uint8_t>(from[x] >> shift);
        }
    }
    auto* mask = new ChannelMask();
    mask->m_bytes = bytes;
    mask->m_width = width;
    mask->m_height = height;
    return mask;
}

} // namespace tessaly2
