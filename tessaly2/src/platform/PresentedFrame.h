#pragma once
// The last frame handed to a host window, kept as opaque 0xAARRGGBB rows of
// its width, and which parts of it changed since the window last drew it:
// what both host windows do with HostWindow::presentFrame.

#include "platform/WindowFit.h"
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
    // Changes are tracked in tiles of this many pixels a side, columns by rows.
    static constexpr int32_t kTileWidth = 32;
    static constexpr int32_t kTileHeight = 16;

    enum class Stored {
        Empty,   // a frame without size: the kept one stays
        Same,    // every pixel as kept
        Changed, // another size, or some pixels differ
    };

    // Keeps the frame in one pass that sets the alpha byte, compares with
    // the kept frame and writes only what differs. With `written` (count 0
    // or more) only those parts are compared, widened to whole tile
    // columns: the caller vouches that the rest equals the kept frame. A
    // frame of another size, or without pixels, is taken whole.
    Stored store(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format,
                 const FrameArea* written = nullptr, int32_t writtenCount = -1);
    // A copy of the frame; width and height are 0 before the first.
    std::vector<uint32_t> copy(int32_t& width, int32_t& height) const;
    // The frame as a client area of that size shows it (WindowFit): rows of
    // the client's width, or the frame itself when the sizes agree.
    std::vector<uint32_t> shownIn(int32_t clientWidth, int32_t clientHeight, int32_t& width, int32_t& height) const;
    void size(int32_t& width, int32_t& height) const;
    // When anything changed since the last call, calls use(pixels, width,
    // height, changed): the parts that changed as rectangles in tiles (the
    // whole frame after a change of size or markAllChanged). Under the
    // frame's lock, so `use` must not store a frame.
    template <typename Use>
    bool takeChanged(Use&& use)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_changed || m_width <= 0)
            return false;
        collectChanges();
        use(static_cast<const uint32_t*>(m_pixels.data()), m_width, m_height,
            static_cast<const std::vector<FrameRect>&>(m_rects));
        return true;
    }
    // The next takeChanged hands over the whole frame, also when nothing changed.
    void markAllChanged();

private:
    // Fills m_rects from the tiles and clears them; guarded by m_lock.
    void collectChanges();
    // Merges the columns from x (a tile's start) to x + count of row y; guarded by m_lock.
    bool mergePart(const uint8_t* bytes, int32_t pitch, PixelFormat format, int32_t x, int32_t count, int32_t y,
                   bool avx2);

    mutable std::mutex m_lock;
    std::vector<uint32_t> m_pixels; // guarded by m_lock
    int32_t m_width = 0;            // guarded by m_lock
    int32_t m_height = 0;           // guarded by m_lock
    // One byte a tile, rows of m_tileColumns: set when the tile changed
    // since the last takeChanged.
    std::vector<uint8_t> m_tiles; // guarded by m_lock
    int32_t m_tileColumns = 0;    // guarded by m_lock
    bool m_changed = false;       // guarded by m_lock
    bool m_allChanged = false;    // guarded by m_lock
    std::vector<FrameRect> m_rects; // guarded by m_lock
    std::vector<size_t> m_open;     // guarded by m_lock: collectChanges' rectangles of a row of tiles
    std::vector<size_t> m_next;     // guarded by m_lock
    std::vector<uint32_t> m_row;    // guarded by m_lock: a 16-bit row widened
};

} // namespace tessaly2::platform
