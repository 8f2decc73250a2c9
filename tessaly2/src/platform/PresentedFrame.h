#pragma once
// The last frame handed to a host window, kept as opaque 0xAARRGGBB rows of
// its width: what both host windows do with HostWindow::presentFrame.

#include "tessaly2/HostWindow.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace tessaly2::platform {

// Converts one frame row by row into `out` (width x height 0xAARRGGBB,
// opaque); a frame without pixels converts to opaque black.
void convertFrame(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format, uint32_t* out);
void convertFrame(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format,
                  std::vector<uint32_t>& out);

// Thread-safe.
class PresentedFrame {
public:
    // Converts and keeps the frame; false, keeping the previous one, when it is empty.
    bool store(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format);
    // A copy of the frame; width and height are 0 before the first.
    std::vector<uint32_t> copy(int32_t& width, int32_t& height) const;
    // Calls use(pixels, width, height) when a frame arrived since the last
    // call; under the frame's lock, so `use` must not store a frame.
    template <typename Use>
    bool takeNew(Use&& use)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_new)
            return false;
        m_new = false;
        use(m_pixels.data(), m_width, m_height);
        return true;
    }

private:
    // A frame is converted into the spare buffer, outside m_lock so that a
    // reader waits only for the swap; the two buffers are kept between
    // frames, so a frame of the same size allocates nothing.
    std::mutex m_storeLock;
    std::vector<uint32_t> m_spare; // guarded by m_storeLock
    mutable std::mutex m_lock;
    std::vector<uint32_t> m_pixels; // guarded by m_lock
    int32_t m_width = 0;            // guarded by m_lock
    int32_t m_height = 0;           // guarded by m_lock
    bool m_new = false;             // guarded by m_lock
};

} // namespace tessaly2::platform
