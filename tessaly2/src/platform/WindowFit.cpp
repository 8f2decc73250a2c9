/*
 * Fits a picture into a client area and converts between the two. The constructor settles the
 * shown rectangle once; the conversions, the drawing and the band filling then read it. Pixel
 * centres are the common ground: toPicture and sampleAt both map the centre of a client pixel, and
 * toClient widens its result to cover the client pixels whose samples touch a changed picture
 * pixel, so its rectangle can serve as the area for scale. Drawing leaves the bands alone, and
 * fillBands leaves the picture alone.
 */
#include "platform/WindowFit.h"

#include <algorithm>
#include <cstddef>

namespace tessaly2::platform {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Rounds towards minus infinity where plain division rounds towards zero: -1 by 4 gives -1, not 0.
// Without it, points just left of or above the picture would land on its pixel 0.
int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// One picture axis sampled for a client axis: the two neighbours and the
// second one's weight (0 to 255 of 256), from the client pixel's centre.
struct Sample {
    int32_t first;
    int32_t second;
    uint32_t weight;
};

// With a picture 2 wide shown 4 wide from 0, client pixel 1 gives 3 * 2 * 65536 / 8 - 32768 =
// 16384, a quarter: first 0, second 1, weight 64.
Sample sampleAt(int32_t client, int32_t shownStart, int32_t shownSize, int32_t pictureSize)
{
    // (client - start + 1/2) * picture / shown - 1/2, in 16.16.
    const int64_t at =
        (int64_t{2 * (client - shownStart) + 1} * pictureSize * 65536) / (int64_t{2} * shownSize) - 32768;
    // The outermost client pixels can fall before the first picture centre or past the last.
    // Clamping holds them on the edge pixel; at the last one, second equals first and the weight
    // is 0, so no read passes the row.
    const int64_t clamped = std::clamp<int64_t>(at, 0, int64_t{pictureSize - 1} * 65536);
    const auto first = static_cast<int32_t>(clamped >> 16);
    return {first, std::min(first + 1, pictureSize - 1), static_cast<uint32_t>((clamped & 0xFFFF) >> 8)};
}

// Blends red and blue in one go and green in another: the gap above each channel takes its
// product, which fits because the two weights add up to 256. The top byte is dropped, so the
// caller has to put the alpha back.
uint32_t mix(uint32_t p, uint32_t q, uint32_t weight)
{
    const uint32_t keep = 256 - weight;
    const uint32_t redBlue = (((p & 0xFF00FFu) * keep + (q & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
    const uint32_t green = (((p & 0xFF00u) * keep + (q & 0xFF00u) * weight) >> 8) & 0xFF00u;
    return redBlue | green;
}

uint32_t* rowOf(uint32_t* client, int32_t pitch, int32_t y)
{
    // The pitch counts bytes, not pixels, hence the step through a byte pointer.
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(client) + static_cast<ptrdiff_t>(y) * pitch);
}

} // namespace

FrameRect intersect(const FrameRect& a, const FrameRect& b)
{
    const int32_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    // The far edges are summed in 64 bits, since x + width may pass the int32_t range.
    const int64_t right = std::min(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
    const int64_t bottom = std::min(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
    if (right <= left || bottom <= top)
        return {};
    return {left, top, static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
}

WindowFit::WindowFit(int32_t pictureWidth, int32_t pictureHeight, int32_t clientWidth, int32_t clientHeight)
    : m_pictureWidth(pictureWidth), m_pictureHeight(pictureHeight), m_clientWidth(clientWidth),
      m_clientHeight(clientHeight)
{
    // Equal sizes need no sampling. Empty sizes also leave here, before the divisions by the
    // picture's sides.
    if (pictureWidth <= 0 || pictureHeight <= 0 || clientWidth <= 0 || clientHeight <= 0 ||
        (pictureWidth == clientWidth && pictureHeight == clientHeight)) {
        m_shown = {0, 0, std::max(pictureWidth, 0), std::max(pictureHeight, 0)};
        m_identity = true;
        return;
    }
    m_identity = false;
    // A 640 by 480 picture in a 1920 by 1080 client: 1920 * 480 is more than 1080 * 640, so the
    // height is used up, the width becomes 1440, and 240 columns stay free on each side.
    int64_t width = clientWidth, height = clientHeight;
    // The side that runs out first takes the whole client; the other is rounded.
    if (int64_t{clientWidth} * pictureHeight <= int64_t{clientHeight} * pictureWidth)
        height = (2 * int64_t{clientWidth} * pictureHeight + pictureWidth) / (2 * int64_t{pictureWidth});
    else
        width = (2 * int64_t{clientHeight} * pictureWidth + pictureHeight) / (2 * int64_t{pictureHeight});
    // A very thin picture can round to 0; one pixel is kept, because the shown size is a divisor
    // in toPicture and sampleAt.
    width = std::clamp<int64_t>(width, 1, clientWidth);
    height = std::clamp<int64_t>(height, 1, clientHeight);
    m_shown = {static_cast<int32_t>((clientWidth - width) / 2), static_cast<int32_t>((clientHeight - height) / 2),
               static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

void WindowFit::toPicture(int32_t& x, int32_t& y) const
{
    if (m_identity)
        return;
    // For a 640 wide picture shown 1440 wide from 240, x = 240 gives 640 / 2880, pixel 0, and x =
    // 239 gives -640 / 2880, floored to -1.
    x = static_cast<int32_t>(
        floorDiv(int64_t{2 * (int64_t{x} - m_shown.x) + 1} * m_pictureWidth, int64_t{2} * m_shown.width));
    y = static_cast<int32_t>(
        floorDiv(int64_t{2 * (int64_t{y} - m_shown.y) + 1} * m_pictureHeight, int64_t{2} * m_shown.height));
}

FrameRect WindowFit::toClient(const FrameRect& changed) const
{
    if (m_identity)
        return intersect(changed, m_shown);
    // Has to come before the widening below, which would turn an empty change into a few client
    // pixels.
    if (changed.empty())
        return {};
    // A client pixel mixes the picture pixels on either side of its centre:
    // a pixel's change reaches the client pixels out to its neighbours'
    // centres, and a pixel more for the rounding.
    const auto start = [](int32_t from, int32_t shownStart, int32_t shown, int32_t picture) {
        // For a 100 wide picture shown 200 wide from 0, a change of pixel 10 alone starts at 18 -
        // 1 = 17 and ends before 24 + 1 = 25.
        return shownStart + static_cast<int32_t>(floorDiv(int64_t{from - 1} * shown, picture)) - 1;
    };
    const auto end = [](int32_t to, int32_t shownStart, int32_t shown, int32_t picture) {
        return shownStart + static_cast<int32_t>(floorDiv(int64_t{to + 1} * shown + picture - 1, picture)) + 1;
    };
    const int32_t left = start(changed.x, m_shown.x, m_shown.width, m_pictureWidth);
    const int32_t top = start(changed.y, m_shown.y, m_shown.height, m_pictureHeight);
    const int32_t right = end(changed.x + changed.width, m_shown.x, m_shown.width, m_pictureWidth);
    const int32_t bottom = end(changed.y + changed.height, m_shown.y, m_shown.height, m_pictureHeight);
    return intersect({left, top, right - left, bottom - top}, m_shown);
}

void WindowFit::scale(const uint32_t* picture, uint32_t* client, int32_t clientPitch, const FrameRect& area) const
{
    const FrameRect drawn = intersect(area, m_shown);
    if (drawn.empty() || m_pictureWidth <= 0 || m_pictureHeight <= 0)
        return;
    if (m_identity) {
        // Goes row by row because the client's pitch may differ from the picture's row length.
        for (int32_t y = drawn.y; y < drawn.y + drawn.height; ++y) {
            const uint32_t* from = picture + static_cast<size_t>(y) * static_cast<size_t>(m_pictureWidth) + drawn.x;
            std::copy(from, from + drawn.width, rowOf(client, clientPitch, y) + drawn.x);
        }
        return;
    }
    // The column samples are the same for each row, so they are worked out once per strip; strips
    // of 512 keep the array small and of fixed size for any width.
    Sample columns[512];
    for (int32_t x0 = drawn.x; x0 < drawn.x + drawn.width; x0 += 512) {
        const int32_t count = std::min(512, drawn.x + drawn.width - x0);
        for (int32_t i = 0; i < count; ++i)
            columns[i] = sampleAt(x0 + i, m_shown.x, m_shown.width, m_pictureWidth);
        for (int32_t y = drawn.y; y < drawn.y + drawn.height; ++y) {
            const Sample row = sampleAt(y, m_shown.y, m_shown.height, m_pictureHeight);
            const uint32_t* upper = picture + static_cast<size_t>(row.first) * static_cast<size_t>(m_pictureWidth);
            const uint32_t* lower = picture + static_cast<size_t>(row.second) * static_cast<size_t>(m_pictureWidth);
            uint32_t* out = rowOf(client, clientPitch, y) + x0;
            for (int32_t i = 0; i < count; ++i) {
                const Sample& c = columns[i];
                const uint32_t top = mix(upper[c.first], upper[c.second], c.weight);
                const uint32_t bottom = mix(lower[c.first], lower[c.second], c.weight);
                out[i] = mix(top, bottom, row.weight) | kOpaqueBlack;
            }
        }
    }
}

void WindowFit::fillBands(uint32_t* client, int32_t clientPitch) const
{
    for (int32_t y = 0; y < m_clientHeight; ++y) {
        uint32_t* row = rowOf(client, clientPitch, y);
        if (y < m_shown.y || y >= m_shown.y + m_shown.height) {
            std::fill_n(row, m_clientWidth, kOpaqueBlack);
            continue;
        }
        // A picture of width 0 puts both edges at 0, and the second fill then blackens the whole
        // row.
        std::fill_n(row, std::clamp(m_shown.x, 0, m_clientWidth), kOpaqueBlack);
        const int32_t right = std::clamp(m_shown.x + m_shown.width, 0, m_clientWidth);
        std::fill(row + right, row + m_clientWidth, kOpaqueBlack);
    }
}

} // namespace tessaly2::platform
