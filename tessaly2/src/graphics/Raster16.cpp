/*
 * Draws into surfaces of 16-bit pixels whose alpha sits apart, as one byte per pixel in a separate
 * plane. Straight blits pass row by row through eachRow, transformed ones sample by sample through
 * rotated16 or stretched16 with a write form, and fills, points and lines end in a per-pixel
 * lambda. The colour paths only read the source's alpha; target alpha changes through eachAlpha,
 * so moving an image together with its transparency takes a colour call and an alpha call. A
 * source without a plane counts as opaque when blended, but leaves the target's alpha as it was in
 * combineAlpha.
 */
#include "graphics/Raster16.h"

#include "graphics/ChannelMask.h"
#include "graphics/MemorySurface16.h"
#include "graphics/Pixel.h"
#include "graphics/RasterGeometry.h"

#include <algorithm>
#include <cstring>

namespace tessaly2 {

namespace {

// The target's alpha plane row, or null for targets without one.
uint8_t* alphaRowOf(Surface& target, int32_t y)
{
    // Only a MemorySurface16 can carry the plane, so a target of another kind ends up as null here
    // and callers need a single test.
    const MemorySurface16* heap = kindCast<MemorySurface16>(&target);
    return heap ? heap->alphaRow(y) : nullptr;
}

// Runs row(d, s, alpha, n) over a block of a 16-bit source and target.
template <typename Row>
void eachRow(MemorySurface16& source, Rect from, Surface& target, Point to, Row&& row)
{
    const int32_t sx = from.x, sy = from.y, w = from.w;
    // The word pointers arrive ready for the block, while the alpha row starts at column 0 and
    // still needs sx added. A missing plane must stay null rather than become null plus sx,
    // because the row functions test the pointer.
    eachBlockRow<uint16_t>(source, from, target, to, [&](uint16_t* d, const uint16_t* s, int32_t j) {
        const uint8_t* alpha = source.alphaRow(sy + j);
        row(d, s, alpha ? alpha + sx : nullptr, w);
    });
}

// Groups of four bytes from the row's first pixel, then single pixels.
template <typename Group, typename Single>
void inGroups(int32_t count, Group&& group, Single&& single)
{
    // A count of 10 gives groups at 0 and 4, then singles 8 and 9; a count below 4 gives singles
    // only. Groups are counted from the block's left edge, so moving that edge changes which
    // pixels share a group.
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        group(i);
    for (; i < count; ++i)
        single(i);
}

// Reads four bytes unconditionally, so it may be called only where inGroups has promised a full
// group.
bool allBytes(const uint8_t* bytes, uint8_t value)
{
    return bytes[0] == value && bytes[1] == value && bytes[2] == value && bytes[3] == value;
}

// Per-pixel alpha scaled by a global alpha; nothing where the byte is 0.
void scaledRow(uint16_t* d, const uint16_t* s, const uint8_t* alpha, int32_t n, int32_t globalAlpha,
               bool sourceIsColor)
{
    // With sourceIsColor, s points at one colour and not at a row, so only s[0] may be read. The
    // weight is the product shifted by 8: 128 and 128 give 16384 >> 8 = 64, and 255 with 255 gives
    // 254, so full weight is not reached.
    const auto blendOne = [&](int32_t i) {
        if (alpha[i] != 0 && globalAlpha != 0)
            d[i] = blend16(d[i], sourceIsColor ? s[0] : s[i], (alpha[i] * globalAlpha) >> 8);
    };
    inGroups(
        n,
        [&](int32_t i) {
            // The skip is for the group as a whole: one nonzero byte sends all four pixels through
            // blend16, those with weight 0 included.
            if (allBytes(alpha + i, 0))
                return;
            for (int32_t k = i; k < i + 4; ++k)
                d[k] = blend16(d[k], sourceIsColor ? s[0] : s[k], (alpha[k] * globalAlpha) >> 8);
        },
        blendOne);
}

// The write forms of the rotated and stretched blits, given the target
// word, the source word and the source's alpha byte.
struct OpaqueWrite16 {
    uint16_t operator()(uint16_t, uint16_t s, int32_t) const { return s; }
};

// Uses the same weight for every sample and ignores the source's alpha byte.
struct GlobalAlphaWrite16 {
    int32_t alpha;
    uint16_t operator()(uint16_t d, uint16_t s, int32_t) const { return blend16(d, s, alpha); }
};

struct PixelAlphaWrite16 {
    int32_t alpha;
    uint16_t operator()(uint16_t d, uint16_t s, int32_t a) const
    {
        // Small products vanish in the shift: a = 1 with alpha = 255 gives 255 >> 8 = 0, and the
        // target word is returned untouched.
        const int32_t weight = (a * alpha) >> 8;
        return weight == 0 ? d : blend16(d, s, weight);
    }
};

template <typename Write>
void rotated16(MemorySurface16& source, Surface& target, const RotatedBlit& blit, Write write)
{
    // Both formats are checked before the pixels are viewed as 16-bit words; a surface of another
    // depth would be indexed with the wrong element size.
    if (!isPixelFormat<uint16_t>(source) || !isPixelFormat<uint16_t>(target))
        return;
    SurfaceLock targetLock(target);
    SurfaceLock sourceLock(source, SurfaceLock::Reading);
    if (!targetLock || !sourceLock)
        return;
    const Size sourceSize{source.getWidth(), source.getHeight()};
    const SampleArea area = sampleArea(blit.from, sourceSize);
    const PixelRows<const uint16_t> from(source.getPixels(), source.getPitch());
    const PixelRows<uint16_t> to(target.getPixels(), target.getPitch());
    // The plane is packed with one byte per pixel, so its row step is the width and not the
    // surface's pitch. The view may be built on null; hasAlpha keeps it from being indexed then.
    const PixelRows<const uint8_t> alphas(source.getAlphaPlane(), source.getWidth());
    const bool hasAlpha = source.getAlphaPlane() != nullptr;
    // The caller's clip is cut to the target's bounds, since the writes below check nothing. Each
    // row gives its first target column tx0, and i counts from there. The smooth flag is not
    // consulted.
    walkRotated(area, blit.from.location(), sourceSize, blit.clip.intersected(target.bounds()), blit.to, blit.centre,
                blit.angle, blit.scale, [&](const RotatedRow& row) {
                    uint16_t* d = to[row.ty] + row.tx0;
                    forEachSample(row, [&](int32_t i, const Sample& s) {
                        d[i] = write(d[i], from[s.v][s.u], hasAlpha ? alphas[s.v][s.u] : 255);
                    });
                });
}

template <typename Write>
void stretched16(MemorySurface16& source, Surface& target, const StretchedBlit& blit, Write write)
{
    if (!isPixelFormat<uint16_t>(source) || !isPixelFormat<uint16_t>(target))
        return;
    SurfaceLock targetLock(target);
    SurfaceLock sourceLock(source, SurfaceLock::Reading);
    if (!targetLock || !sourceLock)
        return;
    const SampleArea area = sampleArea(blit.from, {source.getWidth(), source.getHeight()});
    const PixelRows<const uint16_t> from(source.getPixels(), source.getPitch());
    const PixelRows<uint16_t> to(target.getPixels(), target.getPitch());
    // A target row draws on a single source row, so its pixel and alpha pointers are fetched once
    // and the test for a plane stays outside the column loop. Without a plane each sample counts
    // as 255.
    walkStretched(area, blit.from, blit.to, blit.clip.intersected(target.bounds()), [&](const StretchedRow& row) {
        uint16_t* d = to[row.ty] + row.tx0;
        const uint16_t* s = from[row.v];
        if (const uint8_t* alpha = source.alphaRow(row.v))
            forEachColumn(row, [&](int32_t i, int32_t u, uint32_t) { d[i] = write(d[i], s[u], alpha[u]); });
        else
            forEachColumn(row, [&](int32_t i, int32_t u, uint32_t) { d[i] = write(d[i], s[u], 255); });
    });
}

template <typename Plot>
void eachAlpha(Surface& target, Rect area, Plot&& plot)
{
    const auto [x, y, w, h] = area;
    // Row 0 stands in for the whole plane: if it is null, the target has no alpha and nothing is
    // written.
    if (w <= 0 || h <= 0 || !isPixelFormat<uint16_t>(target) || !alphaRowOf(target, 0))
        return;
    for (int32_t j = 0; j < h; ++j) {
        uint8_t* row = alphaRowOf(target, y + j) + x;
        // The plot receives offsets within the area, not target coordinates, so that callers can
        // add their own source origin.
        for (int32_t i = 0; i < w; ++i)
            plot(row[i], i, j);
    }
}

// Each target alpha byte of the block becomes op(itself, the source's).
template <typename Op>
void combineAlpha(MemorySurface16& source, Rect from, Surface& target, Point to, Op op)
{
    if (!source.getAlphaPlane())
        return;
    const int32_t sx = from.x, sy = from.y;
    // With from.x = 10 and to.x = 3, offset i = 2 updates target column 5 from source column 12.
    eachAlpha(target, Rect{to, from.size()},
              [&](uint8_t& d, int32_t i, int32_t j) { d = op(d, source.alphaRow(sy + j)[sx + i]); });
}

} // namespace

uint16_t writeChannel16(uint16_t pixel, int32_t channel, int32_t value)
{
    // Keeps the low eight bits without clamping: 256 becomes 0 and -1 becomes 255.
    const uint32_t byte = static_cast<uint32_t>(value) & 0xFF;
    switch (channel) {
    case 1:
        // The mask clears the top five bits and keeps the other two channels. A value of 200
        // becomes 25 in five bits, placed as 0xC800; the six-bit channel below would store it as
        // 50.
        return static_cast<uint16_t>((pixel & 0x07FFu) | ((byte >> 3) << 11));
    case 2:
        return static_cast<uint16_t>((pixel & 0xF81Fu) | ((byte >> 2) << 5));
    case 3:
        return static_cast<uint16_t>((pixel & 0xFFE0u) | (byte >> 3));
    default:
        return pixel;
    }
}

void copyRect16(MemorySurface16& source, Rect from, Surface& target, Point to)
{
    eachRow(source, from, target, to, [](uint16_t* d, const uint16_t* s, const uint8_t*, int32_t n) {
        // Two bytes per pixel; memmove allows the two runs of a row to overlap, as when a surface
        // is copied onto itself sideways.
        std::memmove(d, s, static_cast<size_t>(n) * 2);
    });
}

void copyAlpha16(MemorySurface16& source, Rect from, Surface& target, Point to)
{
    // A source without a plane leaves the target's alpha alone; it does not make it opaque.
    combineAlpha(source, from, target, to, [](uint8_t, uint8_t s) { return s; });
}

void blitPixelAlpha16(MemorySurface16& source, Rect from, Surface& target, Point to)
{
    eachRow(source, from, target, to, [](uint16_t* d, const uint16_t* s, const uint8_t* alpha, int32_t n) {
        // No plane means every pixel is opaque, so the row is copied whole.
        if (!alpha) {
            std::memmove(d, s, static_cast<size_t>(n) * 2);
            return;
        }
        inGroups(
            n,
            [&](int32_t i) {
                if (allBytes(alpha + i, 0))
                    return;
                if (allBytes(alpha + i, 255)) {
                    // Eight bytes are the group's four pixels.
                    std::memcpy(d + i, s + i, 8);
                    return;
                }
                // A mixed group blends every pixel, an opaque one at 255 too.
                for (int32_t k = i; k < i + 4; ++k)
                    d[k] = blend16(d[k], s[k], alpha[k]);
            },
            [&](int32_t i) {
                if (alpha[i] == 255)
                    d[i] = s[i];
                else if (alpha[i] != 0)
                    d[i] = blend16(d[i], s[i], alpha[i]);
            });
    });
}

void blitGlobalAlpha16(MemorySurface16& source, Rect from, Surface& target, Point to, int32_t alpha)
{
    eachRow(source, from, target, to, [alpha](uint16_t* d, const uint16_t* s, const uint8_t*, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            d[i] = blend16(d[i], s[i], alpha);
    });
}

void blitPixelAlphaScaled16(MemorySurface16& source, Rect from, Surface& target, Point to, int32_t alpha)
{
    eachRow(source, from, target, to,
            [alpha](uint16_t* d, const uint16_t* s, const uint8_t* bytes, int32_t n) {
                if (!bytes) {
                    // Takes the weight scaledRow would compute for a byte of 255, so a source
                    // without a plane looks the same as one whose plane is all 255.
                    for (int32_t i = 0; i < n; ++i)
                        d[i] = blend16(d[i], s[i], (255 * alpha) >> 8);
                    return;
                }
                scaledRow(d, s, bytes, n, alpha, false);
            });
}

void fillMasked16(const ChannelMask& mask, Rect from, Surface& target, Point to, uint16_t color, int32_t alpha)
{
    const auto [sx, sy, w, h] = from;
    const auto [x, y] = to;
    if (w <= 0 || h <= 0 || !isPixelFormat<uint16_t>(target) || !mask.getBytes())
        return;
    SurfaceLock lock(target);
    if (!lock)
        return;
    // The mask's bytes serve as the alpha row and the address of the one colour as the source.
    // Target rows are fetched only once the lock is held.
    for (int32_t j = 0; j < h; ++j)
        scaledRow(target.row16(y + j) + x, &color, mask.row(sy + j) + sx, w, alpha, true);
}

void blitRotatedOpaque16(MemorySurface16& source, Surface& target, const RotatedBlit& blit)
{
    rotated16(source, target, blit, OpaqueWrite16{});
}

void blitRotatedGlobalAlpha16(MemorySurface16& source, Surface& target, const RotatedBlit& blit, int32_t alpha)
{
    rotated16(source, target, blit, GlobalAlphaWrite16{alpha});
}

void blitRotatedPixelAlpha16(MemorySurface16& source, Surface& target, const RotatedBlit& blit, int32_t alpha)
{
    rotated16(source, target, blit, PixelAlphaWrite16{alpha});
}

void blitStretchedOpaque16(MemorySurface16& source, Surface& target, const StretchedBlit& blit)
{
    stretched16(source, target, blit, OpaqueWrite16{});
}

void blitStretchedGlobalAlpha16(MemorySurface16& source, Surface& target, const StretchedBlit& blit, int32_t alpha)
{
    stretched16(source, target, blit, GlobalAlphaWrite16{alpha});
}

void blitStretchedPixelAlpha16(MemorySurface16& source, Surface& target, const StretchedBlit& blit, int32_t alpha)
{
    stretched16(source, target, blit, PixelAlphaWrite16{alpha});
}

void plotPixel16(Surface& target, Point p, uint16_t color)
{
    eachPixel<uint16_t>(target, Rect{p, {1, 1}}, [color](uint16_t) { return color; });
}

void blendPixel16(Surface& target, Point p, uint16_t color, int32_t alpha)
{
    eachPixel<uint16_t>(target, Rect{p, {1, 1}}, [=](uint16_t d) { return blend16(d, color, alpha); });
}

void drawRunOpaque16(Surface& target, int32_t x1, int32_t x2, int32_t y, uint16_t color)
{
    // x2 is exclusive: x1 = 4 and x2 = 9 write the five pixels 4 to 8.
    eachPixel<uint16_t>(target, {x1, y, x2 - x1, 1}, [color](uint16_t) { return color; });
}

void fillRectOpaque16(Surface& target, Rect area, uint16_t color)
{
    eachPixel<uint16_t>(target, area, [color](uint16_t) { return color; });
}

void fillRectBlended16(Surface& target, Rect area, uint16_t color, int32_t alpha)
{
    eachPixel<uint16_t>(target, area, [=](uint16_t d) { return blend16(d, color, alpha); });
}

void fillAlphaRect16(Surface& target, Rect area, int32_t value)
{
    // The cast keeps the low byte, so values outside 0 to 255 wrap instead of being clamped.
    eachAlpha(target, area, [value](uint8_t& d, int32_t, int32_t) { d = static_cast<uint8_t>(value); });
}

void fillChannelRect16(Surface& target, Rect area, int32_t channel, int32_t value)
{
    // writeChannel16 would return such pixels unchanged anyway; leaving here spares the pass over
    // the area.
    if (channel < 1 || channel > 3)
        return;
    eachPixel<uint16_t>(target, area, [=](uint16_t d) { return writeChannel16(d, channel, value); });
}

void setAlphaFromMask16(const ChannelMask& mask, Rect from, Surface& target, Point to)
{
    // An empty mask leaves the target's alpha as it is rather than clearing it.
    if (!mask.getBytes())
        return;
    const int32_t sx = from.x, sy = from.y;
    eachAlpha(target, Rect{to, from.size()},
              [&](uint8_t& d, int32_t i, int32_t j) { d = mask.row(sy + j)[sx + i]; });
}

void minAlpha16(MemorySurface16& source, Rect from, Surface& target, Point to)
{
    // Keeps the more transparent of the two, 200 and 90 giving 90, so only what both planes show
    // remains visible.
    combineAlpha(source, from, target, to, [](uint8_t d, uint8_t s) { return std::min(d, s); });
}

void maxAlpha16(MemorySurface16& source, Rect from, Surface& target, Point to)
{
    // Keeps the more opaque of the two, joining both shapes.
    combineAlpha(source, from, target, to, [](uint8_t d, uint8_t s) { return std::max(d, s); });
}

void drawLineOpaque16(Surface& target, Point a, Point b, uint16_t color)
{
    // Every point is a one-pixel fill of its own, so the target's checks are repeated along the
    // line.
    walkLine(a, b, [&](int32_t x, int32_t y) { plotPixel16(target, {x, y}, color); });
}

void drawLineBlended16(Surface& target, Point a, Point b, uint16_t color, int32_t alpha)
{
    walkLine(a, b, [&](int32_t x, int32_t y) { blendPixel16(target, {x, y}, color, alpha); });
}

void drawAlphaLine16(Surface& target, Point a, Point b, int32_t value)
{
    // Goes through eachAlpha, so on a target without a plane the line is walked but writes
    // nothing.
    walkLine(a, b, [&](int32_t x, int32_t y) { fillAlphaRect16(target, {x, y, 1, 1}, value); });
}

void drawChannelLine16(Surface& target, Point a, Point b, int32_t channel, int32_t value)
{
    walkLine(a, b, [&](int32_t x, int32_t y) { fillChannelRect16(target, {x, y, 1, 1}, channel, value); });
}

} // namespace tessaly2
