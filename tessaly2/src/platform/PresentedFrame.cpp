#include "platform/PresentedFrame.h"

#include <cstring>

namespace tessaly2::platform {

void convertFrame(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format,
                  std::vector<uint32_t>& out)
{
    out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
    if (!pixels)
        return;
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = bytes + static_cast<ptrdiff_t>(y) * pitch;
        uint32_t* target = out.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        if (format == PixelFormat::Argb8888) {
            std::memcpy(target, row, static_cast<size_t>(width) * 4);
            for (int32_t x = 0; x < width; ++x)
                target[x] |= 0xFF000000u;
        } else {
            for (int32_t x = 0; x < width; ++x) {
                uint16_t p;
                std::memcpy(&p, row + 2 * x, 2);
                const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
                target[x] = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
            }
        }
    }
}

bool PresentedFrame::store(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format)
{
    if (width <= 0 || height <= 0)
        return false;
    // Converted outside the lock, so a reader waits only for the swap.
    std::vector<uint32_t> frame;
    convertFrame(pixels, width, height, pitch, format, frame);
    std::lock_guard<std::mutex> guard(m_lock);
    m_pixels.swap(frame);
    m_width = width;
    m_height = height;
    m_new = true;
    return true;
}

std::vector<uint32_t> PresentedFrame::copy(int32_t& width, int32_t& height) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    width = m_width;
    height = m_height;
    return m_pixels;
}

} // namespace tessaly2::platform
