/*
 * Keeps an opaque copy of the latest frame and works out which tiles of it changed. store() merges
 * a new frame row by row, either the listed areas through mergePart() or whole rows, and flags the
 * tiles that differ. The flags add up over several stores until takeChanged() has collectChanges()
 * turn them into rectangles and clear them. One lock guards the pixels, the flags and the scratch
 * vectors together, so mergePart() and collectChanges() need it held. The AVX2 and SSE2 row
 * functions give the same result and are chosen at run time.
 */
#include "platform/PresentedFrame.h"

#include "platform/CpuFeatures.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace tessaly2::platform {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// Sets the alpha byte four pixels at a time with unaligned loads and stores, so rows may start at
// any pixel; the last 0 to 3 pixels go singly.
void opaqueRow(uint32_t* d, const uint32_t* s, int32_t count)
{
    const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(kOpaque));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), opaque));
    for (; i < count; ++i)
        d[i] = s[i] | kOpaque;
}

// The attribute allows AVX2 code here whatever the build's own target, so callers must choose this
// only when useAvx2() says so.
__attribute__((target("avx2"))) void opaqueRowAvx2(uint32_t* d, const uint32_t* s, int32_t count)
{
    const __m256i opaque = _mm256_set1_epi32(static_cast<int32_t>(kOpaque));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), opaque));
    for (; i < count; ++i)
        d[i] = s[i] | kOpaque;
}

void opaqueRow565(uint32_t* d, const uint8_t* s, int32_t count)
{
    for (int32_t x = 0; x < count; ++x) {
        uint16_t p;
        // memcpy reads the pixel without needing s to be aligned for 16-bit access.
        std::memcpy(&p, s + 2 * x, 2);
        const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
        // Repeating the top bits in the low ones spreads each channel over 0-255: a 5-bit 31 gives
        // 248 | 7 = 255, where a plain shift would stop at 248.
        d[x] = kOpaque | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
}

} // namespace

void convertFrame(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format, uint32_t* out)
{
    const size_t rowPixels = static_cast<size_t>(width);
    if (!pixels) {
        std::fill_n(out, rowPixels * static_cast<size_t>(height), kOpaque);
        return;
    }
    const bool avx2 = useAvx2();
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = bytes + static_cast<ptrdiff_t>(y) * pitch;
        uint32_t* target = out + static_cast<size_t>(y) * rowPixels;
        if (format == PixelFormat::Rgb565)
            opaqueRow565(target, row, width);
        else if (avx2)
            opaqueRowAvx2(target, reinterpret_cast<const uint32_t*>(row), width);
        else
            opaqueRow(target, reinterpret_cast<const uint32_t*>(row), width);
    }
}

void convertFrame(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format,
                  std::vector<uint32_t>& out)
{
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    convertFrame(pixels, width, height, pitch, format, out.data());
}

namespace {

constexpr int32_t kTile = PresentedFrame::kTileWidth;

// The pixels past the last whole tile of a row, one at a time.
bool mergeTail(uint32_t* d, const uint32_t* s, int32_t from, int32_t count, uint8_t* tiles)
{
    bool changed = false;
    for (int32_t i = from; i < count; ++i) {
        const uint32_t v = s[i] | kOpaque;
        if (d[i] != v) {
            d[i] = v;
            changed = true;
        }
    }
    // The tail is shorter than a tile, so it lies in a single one: a count of 70 leaves pixels 64
    // to 69, in tile 2. When count is a multiple of 32 nothing is compared and this index, which
    // may be past the row's last tile, is not touched.
    if (changed)
        tiles[from / kTile] = 1;
    return changed;
}

// Copies what differs of `count` pixels (alpha set) from s into d, a tile's
// width at a time, and marks the tiles that changed; false when every pixel
// was the same. A still frame is only read.
bool mergeRow(uint32_t* d, const uint32_t* s, int32_t count, uint8_t* tiles)
{
    // The loops below cover a tile as eight vectors of four pixels, and mergeRowAvx2() as four of
    // eight; another tile width needs new counts in both.
    static_assert(kTile == 32);
    bool changed = false;
    const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(kOpaque));
    int32_t i = 0;
    for (; i + kTile <= count; i += kTile) {
        __m128i v[8];
        // Starts with all bits set; a pixel that differs clears its own four bytes, so the mask
        // reaches 0xFFFF only when all 32 pixels match.
        __m128i same = _mm_set1_epi32(-1);
        for (int k = 0; k < 8; ++k) {
            v[k] = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i) + k), opaque);
            const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i) + k);
            same = _mm_and_si128(same, _mm_cmpeq_epi32(v[k], kept));
        }
        if (_mm_movemask_epi8(same) == 0xFFFF)
            continue;
        for (int k = 0; k < 8; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i) + k, v[k]);
        tiles[i / kTile] = 1;
        changed = true;
    }
    // mergeTail() has to come first: after a true `changed`, the || would skip it and leave old
    // pixels at the end of the row.
    return mergeTail(d, s, i, count, tiles) || changed;
}

__attribute__((target("avx2"))) bool mergeRowAvx2(uint32_t* d, const uint32_t* s, int32_t count, uint8_t* tiles)
{
    bool changed = false;
    const __m256i opaque = _mm256_set1_epi32(static_cast<int32_t>(kOpaque));
    int32_t i = 0;
    for (; i + kTile <= count; i += kTile) {
        __m256i v[4];
        __m256i same = _mm256_set1_epi32(-1);
        for (int k = 0; k < 4; ++k) {
            v[k] = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i) + k), opaque);
            same = _mm256_and_si256(
                same, _mm256_cmpeq_epi32(v[k], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i) + k)));
        }
        // The mask has 32 bits here, one for each byte, and all of them set read as the int -1.
        if (_mm256_movemask_epi8(same) == -1)
            continue;
        for (int k = 0; k < 4; ++k)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i) + k, v[k]);
        tiles[i / kTile] = 1;
        changed = true;
    }
    return mergeTail(d, s, i, count, tiles) || changed;
}

} // namespace

bool PresentedFrame::mergePart(const uint8_t* bytes, int32_t pitch, PixelFormat format, int32_t x, int32_t count,
                               int32_t y, bool avx2)
{
    // The row functions count tiles from the pointer they get, so x must be a multiple of 32 or
    // the wrong tiles are marked. In a frame 100 wide (4 tile columns), x = 64 and y = 20 start at
    // flag 1 * 4 + 2 = 6.
    const uint8_t* source = bytes + static_cast<ptrdiff_t>(y) * pitch;
    const uint32_t* row = nullptr;
    if (format == PixelFormat::Rgb565) {
        m_row.resize(static_cast<size_t>(count));
        convertFrame(source + static_cast<ptrdiff_t>(x) * 2, count, 1, pitch, format, m_row.data());
        row = m_row.data();
    } else {
        row = reinterpret_cast<const uint32_t*>(source) + x;
    }
    uint32_t* kept = m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width) + x;
    uint8_t* tiles = m_tiles.data() + static_cast<size_t>(y / kTileHeight) * static_cast<size_t>(m_tileColumns) +
                     x / kTileWidth;
    return avx2 ? mergeRowAvx2(kept, row, count, tiles) : mergeRow(kept, row, count, tiles);
}

PresentedFrame::Stored PresentedFrame::store(const void* pixels, int32_t width, int32_t height, int32_t pitch,
                                             PixelFormat format, const FrameArea* written, int32_t writtenCount)
{
    if (width <= 0 || height <= 0)
        return Stored::Empty;
    std::lock_guard<std::mutex> guard(m_lock);
    // The first frame comes this way too, since the kept size starts at 0. There is nothing of the
    // same shape to compare with, so the frame is converted whole and m_allChanged stands in for
    // the tile flags.
    if (width != m_width || height != m_height) {
        convertFrame(pixels, width, height, pitch, format, m_pixels);
        m_width = width;
        m_height = height;
        // Rounds up so that a partial tile at the edge has a flag: a width of 100 gives 131 / 32 =
        // 4 columns, the last one 4 pixels wide.
        m_tileColumns = (width + kTileWidth - 1) / kTileWidth;
        const int32_t tileRows = (height + kTileHeight - 1) / kTileHeight;
        m_tiles.assign(static_cast<size_t>(m_tileColumns) * static_cast<size_t>(tileRows), 0);
        m_changed = true;
        m_allChanged = true;
        return Stored::Changed;
    }
    const bool avx2 = useAvx2();
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    bool changed = false;
    // A count of 0 also goes this way: nothing is compared and the frame is reported as Same.
    if (pixels && written && writtenCount >= 0) {
        for (int32_t i = 0; i < writtenCount; ++i) {
            const FrameArea& part = written[i];
            const int32_t top = std::max(part.y, 0);
            // The sum is taken in 64 bits, so a large offset plus a large height cannot overflow
            // before it is cut to the frame.
            const int32_t bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{part.y} + part.height, height));
            // Widens the part to whole tiles, as the merge needs. With x = 40 and width = 30 in a
            // frame 100 wide, left is 32 and right is 101 / 32 * 32 = 96, so 64 pixels are merged.
            const int32_t left = std::max(part.x, 0) / kTileWidth * kTileWidth;
            const int32_t right = static_cast<int32_t>(std::min<int64_t>(
                (int64_t{part.x} + part.width + kTileWidth - 1) / kTileWidth * kTileWidth, width));
            // The width needs its own test because the rounding can make an empty part look
            // filled: x = 40 with width 0 gives left 32 and right 64. A part wholly above or below
            // the frame has top >= bottom and runs no rows.
            if (part.width <= 0 || part.height <= 0 || right <= left)
                continue;
            for (int32_t y = top; y < bottom; ++y)
                changed |= mergePart(bytes, pitch, format, left, right - left, y, avx2);
        }
        // Adds to the flag instead of setting it, since an earlier change may still be waiting for
        // takeChanged() when this frame is the same.
        m_changed |= changed;
        return changed ? Stored::Changed : Stored::Same;
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = nullptr;
        // These rows need a converted copy first; a frame without pixels becomes black rows that
        // are compared like others, so a second one in a row counts as Same.
        if (!pixels || format == PixelFormat::Rgb565) {
            m_row.resize(static_cast<size_t>(width));
            convertFrame(pixels ? bytes + static_cast<ptrdiff_t>(y) * pitch : nullptr, width, 1, pitch, format,
                         m_row.data());
            row = m_row.data();
        } else {
            row = reinterpret_cast<const uint32_t*>(bytes + static_cast<ptrdiff_t>(y) * pitch);
        }
        uint32_t* kept = m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        uint8_t* tiles = m_tiles.data() + static_cast<size_t>(y / kTileHeight) * static_cast<size_t>(m_tileColumns);
        changed |= avx2 ? mergeRowAvx2(kept, row, width, tiles) : mergeRow(kept, row, width, tiles);
    }
    m_changed |= changed;
    return changed ? Stored::Changed : Stored::Same;
}

void PresentedFrame::markAllChanged()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_allChanged = true;
    // Needed beside m_allChanged, because takeChanged() returns early while m_changed is false.
    m_changed = true;
}

void PresentedFrame::collectChanges()
{
    m_rects.clear();
    const int32_t tileRows = m_tileColumns > 0 ? static_cast<int32_t>(m_tiles.size()) / m_tileColumns : 0;
    if (m_allChanged) {
        m_rects.push_back({0, 0, m_width, m_height});
    } else {
        // Runs of changed tiles in each row of tiles; a run below one of the
        // same columns in the row above makes that rectangle taller.
        m_open.clear();
        for (int32_t ty = 0; ty < tileRows; ++ty) {
            // m_open holds the indexes of the rectangles that reach down to the row above, and
            // m_next gathers those of this row.
            m_next.clear();
            const uint8_t* tiles = m_tiles.data() + static_cast<size_t>(ty) * static_cast<size_t>(m_tileColumns);
            const int32_t y = ty * kTileHeight;
            const int32_t height = std::min(kTileHeight, m_height - y);
            for (int32_t tx = 0; tx < m_tileColumns;) {
                if (!tiles[tx]) {
                    ++tx;
                    continue;
                }
                const int32_t first = tx;
                while (tx < m_tileColumns && tiles[tx])
                    ++tx;
                const int32_t x = first * kTileWidth;
                // Cuts the run at the frame's edge: tiles 1 to 3 of a frame 100 wide give x = 32
                // and width = min(128, 100) - 32 = 68.
                const int32_t width = std::min(tx * kTileWidth, m_width) - x;
                size_t index = m_rects.size();
                for (const size_t i : m_open) {
                    // Both edges must agree, or the taller rectangle would take in unchanged tiles
                    // or miss changed ones. The same run in the first two rows of tiles becomes
                    // one rectangle 32 high.
                    if (m_rects[i].x == x && m_rects[i].width == width) {
                        index = i;
                        break;
                    }
                }
                if (index < m_rects.size())
                    m_rects[index].height += height;
                else
                    m_rects.push_back({x, y, width, height});
                m_next.push_back(index);
            }
            // A row without changed tiles leaves m_open empty, so a run below the gap starts a new
            // rectangle and does not stretch an old one across it.
            m_open.swap(m_next);
        }
    }
    std::fill(m_tiles.begin(), m_tiles.end(), 0);
    m_changed = false;
    m_allChanged = false;
}

std::vector<uint32_t> PresentedFrame::copy(int32_t& width, int32_t& height) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    width = m_width;
    height = m_height;
    return m_pixels;
}

std::vector<uint32_t> PresentedFrame::shownIn(int32_t clientWidth, int32_t clientHeight, int32_t& width,
                                              int32_t& height) const
{
    // copy() holds the lock only while it copies, so the scaling below does not keep store()
    // waiting.
    std::vector<uint32_t> frame = copy(width, height);
    const WindowFit fit(width, height, clientWidth, clientHeight);
    // Width and height already hold the frame's own size from copy(), which is right for the frame
    // returned here.
    if (frame.empty() || fit.identity())
        return frame;
    std::vector<uint32_t> picture(static_cast<size_t>(clientWidth) * static_cast<size_t>(clientHeight));
    fit.fillBands(picture.data(), clientWidth * 4);
    fit.scale(frame.data(), picture.data(), clientWidth * 4, fit.shown());
    width = clientWidth;
    height = clientHeight;
    return picture;
}

void PresentedFrame::size(int32_t& width, int32_t& height) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    width = m_width;
    height = m_height;
}

} // namespace tessaly2::platform
