/*
 * Reads and writes a single channel of a 32-bit surface as if it were a separate byte plane.
 * Single accesses pass through one usability check, and the rectangle copies are built on them, so
 * they share its limits. Rectangle fills instead clip once and go to the raster routine. The view
 * holds a reference to its surface but keeps no pixel pointer, so it looks up the row again at
 * each access.
 */
#include "graphics/ChannelView.h"

#include "graphics/Pixel.h"
#include "graphics/Raster.h"
#include "graphics/Surface.h"

#include <algorithm>

namespace tessaly2 {

// The bounds are recorded once here. fillRect clips to both these and the surface's current
// bounds, while single accesses test the current bounds alone.
ChannelView::ChannelView(Surface* surface, int32_t channel)
    : m_surface(surface), m_bounds(surface ? surface->bounds() : Rect{}), m_channel(channel)
{
}

ChannelView::~ChannelView() = default;

bool ChannelView::usable(int32_t x, int32_t y) const
{
    return m_surface && isChannel(m_channel) && m_surface->bytesPerPixel() == 4 && m_surface->getPixels() &&
           m_surface->bounds().contains(x, y);
}

void ChannelView::fill(int32_t value)
{
    fillRect(m_bounds.x, m_bounds.y, m_bounds.w, m_bounds.h, value);
}

void ChannelView::setValue(int32_t x, int32_t y, int32_t value)
{
    if (!usable(x, y))
        return;
    const ChannelBits bits = channelBitsLenient(m_channel);
    uint32_t& pixel = m_surface->row32(y)[x];
    // Values wrap to a byte and are not clamped: 300 is stored as 44 and -1 as 255.
    pixel = (pixel & bits.keep) | (static_cast<uint32_t>(value & 0xFF) << bits.shift);
}

int32_t ChannelView::getValue(int32_t x, int32_t y) const
{
    if (!usable(x, y))
        return 0;
    return static_cast<int32_t>((m_surface->row32(y)[x] >> channelBitsLenient(m_channel).shift) & 0xFF);
}

void ChannelView::fillRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value)
{
    if (!m_surface || !isChannel(m_channel))
        return;
    const Rect area = Rect{x, y, w, h}.intersected(m_bounds.intersected(m_surface->bounds()));
    if (!area.isEmpty())
        fillChannelRectRaster(*m_surface, area, m_channel, value);
}

template <typename Merge>
void ChannelView::mergeFrom(const ChannelView& source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                            int32_t sh, Merge&& merge)
{
    // Row by row in the source's order, so that a view copied onto itself
    // behaves as pixel-by-pixel copying would.
    const int64_t right = int64_t{sx} + sw;
    const int64_t bottom = int64_t{sy} + sh;
    // With values 5, 6, 7 in a row, copying two of them from x 0 to x 1 within one surface gives
    // 5, 5, 5, because the second read sees the first write. The 64-bit counters keep sx + sw from
    // overflowing.
    for (int64_t j = sy; j < bottom; ++j) {
        for (int64_t i = sx; i < right; ++i) {
            const int64_t tx = x + i - sx;
            const int64_t ty = y + j - sy;
            if (tx < INT32_MIN || tx > INT32_MAX || ty < INT32_MIN || ty > INT32_MAX)
                continue;
            const auto targetX = static_cast<int32_t>(tx);
            const auto targetY = static_cast<int32_t>(ty);
            if (!usable(targetX, targetY))
                continue;
            // A source position outside its surface reads as 0, so copyFrom writes 0 there, while
            // maxFrom leaves the target value unchanged.
            const int32_t value = source.getValue(static_cast<int32_t>(i), static_cast<int32_t>(j));
            setValue(targetX, targetY, merge(value, getValue(targetX, targetY)));
        }
    }
}

void ChannelView::copyFrom(const ChannelView& source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                           int32_t sh)
{
    mergeFrom(source, x, y, sx, sy, sw, sh, [](int32_t from, int32_t) { return from; });
}

void ChannelView::copyFrom(const ChannelView& source, int32_t x, int32_t y)
{
    // The whole source surface is taken; a view without a surface has no size and copies nothing.
    if (const Surface* surface = source.getSurface())
        copyFrom(source, x, y, 0, 0, surface->getWidth(), surface->getHeight());
}

void ChannelView::maxFrom(const ChannelView& source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                          int32_t sh)
{
    mergeFrom(source, x, y, sx, sy, sw, sh, [](int32_t from, int32_t to) { return std::max(from, to); });
}

void ChannelView::maxFrom(const ChannelView& source, int32_t x, int32_t y)
{
    if (const Surface* surface = source.getSurface())
        maxFrom(source, x, y, 0, 0, surface->getWidth(), surface->getHeight());
}

} // namespace tessaly2
