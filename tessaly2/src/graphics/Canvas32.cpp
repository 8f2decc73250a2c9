/*
 * Draws image blits, plain copies, masked colour fills and single-channel operations into a 32-bit
 * surface. The drawing methods add the canvas origin, clip the target position and source
 * rectangle together, and hand what is left to a helper that checks pixel formats, takes locks and
 * finds the row pointers. Blits and masked fills then give the whole block to a rows32 loop, while
 * copies and channel operations run a function row by row. A null source, an empty clip or a wrong
 * pixel format draws nothing, and no error is reported.
 */
#include "graphics/Canvas32.h"

#include "graphics/ChannelMask.h"
#include "graphics/MemorySurface32.h"
#include "graphics/Pixel.h"
#include "graphics/RasterGeometry.h"
#include "graphics/Rows32.h"

#include <cstring>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Canvas32, &Canvas::kClassInfo);

namespace {

// Indexed by channel number. The first word picks the channel's bits, the second is its
// complement, and the third is the distance to the low byte. Writing 0x80 to channel 2 keeps pixel
// & 0xFFFF00FF and adds 0x80 << 8 = 0x00008000.
const ChannelBits kChannels[4] = {{0xFF000000u, 0x00FFFFFFu, 24},
                             {0x00FF0000u, 0xFF00FFFFu, 16},
                             {0x0000FF00u, 0xFFFF00FFu, 8},
                             {0x000000FFu, 0xFFFFFF00u, 0}};

// Runs a row loop over the clipped block of two 32-bit surfaces.
template <typename Row>
void eachRow(Surface& source, Rect from, Surface& target, Point to, Row&& row)
{
    const int32_t w = from.w;
    eachBlockRow<uint32_t>(source, from, target, to, [&](uint32_t* d, const uint32_t* s, int32_t) { row(d, s, w); });
}

// The clipped block of two 32-bit surfaces, or of a mask and a surface, as
// a block of rows for the row loops, locked for the call.
template <typename Use>
void withBlock(Surface& source, Rect from, Surface& target, Point to, Use&& use)
{
    const auto [sx, sy, w, h] = from;
    if (w <= 0 || h <= 0 || !isPixelFormat<uint32_t>(source) || !isPixelFormat<uint32_t>(target))
        return;
    // The row pointers are taken after both locks succeed, because a device surface has a pixel
    // pointer only while it is locked. The block is therefore valid only during the call to use
    // and must not be kept.
    SurfaceLock targetLock(target);
    SurfaceLock sourceLock(source, SurfaceLock::Reading);
    if (!targetLock || !sourceLock)
        return;
    use(rows32::Block<uint32_t>{target.row32(to.y) + to.x, target.getPitch(), source.row32(sy) + sx,
                                source.getPitch(), w, h});
}

template <typename Use>
void withBlock(const ChannelMask& mask, Rect from, Surface& target, Point to, Use&& use)
{
    const auto [sx, sy, w, h] = from;
    if (w <= 0 || h <= 0 || !isPixelFormat<uint32_t>(target) || !mask.getBytes())
        return;
    SurfaceLock targetLock(target);
    if (!targetLock)
        return;
    // A mask has one byte per pixel and no gaps between rows, so its width serves as its pitch. It
    // owns plain heap memory, which is why only the target is locked.
    use(rows32::Block<uint8_t>{target.row32(to.y) + to.x, target.getPitch(), mask.row(sy) + sx, mask.getWidth(), w, h});
}

template <typename Row>
void eachRow(const ChannelMask& mask, Rect from, Surface& target, Point to, Row&& row)
{
    const auto [sx, sy, w, h] = from;
    const auto [x, y] = to;
    if (!isPixelFormat<uint32_t>(target) || !mask.getBytes())
        return;
    SurfaceLock targetLock(target);
    if (!targetLock)
        return;
    for (int32_t j = 0; j < h; ++j)
        row(target.row32(y + j) + x, mask.row(sy + j) + sx, w);
}

// The rows of a channel operation's block, with the channel's bits: the
// origin added and clipped against the source (a surface or a mask);
// nothing for a channel outside 0-3.
template <typename Source, typename Row>
void eachChannelRow(Canvas& canvas, Source* source, int32_t channel, Point to, Rect from, Row&& row)
{
    if (!source || !isChannel(channel))
        return;
    // The origin must be added before clipping, since clipBlit tests against the canvas and moves
    // to and from together.
    to = to + canvas.getOrigin();
    if (clipBlit(canvas, {source->getWidth(), source->getHeight()}, to, from))
        return;
    const ChannelBits bits = kChannels[channel];
    eachRow(*source, from, *canvas.getSurface(), to, [bits, &row](uint32_t* d, const auto* s, int32_t n) { row(d, s, n, bits); });
}

// The target takes the source's channel where better(source, target) holds
// of the two channel values.
template <typename Better>
void takeChannelWhere(uint32_t* d, const uint32_t* s, int32_t n, const ChannelBits& bits, Better better)
{
    // The values are compared in place, without shifting, because both sit at the same bit
    // position. The comparison has to stay unsigned: as signed numbers, alpha 0x80000000 would
    // rank below 0x7F000000.
    for (int32_t i = 0; i < n; ++i) {
        if (better(s[i] & bits.mask, d[i] & bits.mask))
            d[i] = (d[i] & bits.keep) | (s[i] & bits.mask);
    }
}

} // namespace

void Canvas32::doDrawImage(Surface* source, Point to, Rect from)
{
    if (!source)
        return;
    to = to + getOrigin();
    const int32_t alpha = getAlpha();
    if (clipBlit(*this, {source->getWidth(), source->getHeight()}, to, from) || alpha == 0)
        return;
    const bool alphaUnused = getSurface()->isAlphaUnused();
    withBlock(*source, from, *getSurface(), to, [&](const rows32::Block<uint32_t>& block) {
        // Canvas alpha 255 with no per-pixel alpha needs no blending, and whether the target's
        // alpha byte is in use decides between the two opaque loops. Otherwise per-pixel alpha is
        // tested first, because pixelAlpha also receives the canvas alpha: at alpha 128 an image
        // with its own alpha goes to pixelAlpha(block, 128), one without to globalAlpha(block,
        // 128).
        if (alpha == 255 && !source->hasPerPixelAlpha() && alphaUnused)
            rows32::opaqueCopy(block);
        else if (alpha == 255 && !source->hasPerPixelAlpha())
            rows32::opaque(block);
        else if (source->hasPerPixelAlpha())
            rows32::pixelAlpha(block, alpha);
        else
            rows32::globalAlpha(block, alpha);
    });
}

// Unlike doDrawImage, this never consults the canvas alpha, so a copy still happens at alpha 0.
void Canvas32::doCopyImage(Surface* source, Point to, Rect from)
{
    if (!source)
        return;
    to = to + getOrigin();
    if (clipBlit(*this, {source->getWidth(), source->getHeight()}, to, from))
        return;
    Surface& target = *getSurface();
    const int64_t rowBytes = int64_t{from.w} * 4;
    // For a width of 640 both pitches must be exactly 2560 bytes; a padded pitch of 2624 takes the
    // row-by-row path below.
    if (from.x == 0 && to.x == 0 && rowBytes == source->getPitch() && rowBytes == target.getPitch()) {
        // Whole rows without gaps in both surfaces are one run, copied at
        // once unless the two overlap: row by row, a copy within one
        // surface reads rows it has already written, and keeps doing so.
        const int32_t w = from.w, h = from.h;
        // The block is passed as a single long row: 640 by 480 becomes one row of 307200 pixels
        // starting at from.y.
        eachRow(*source, {0, from.y, w * h, 1}, target, to, [w, h](uint32_t* d, const uint32_t* s, int32_t n) {
            const auto first = reinterpret_cast<uintptr_t>(d), firstRead = reinterpret_cast<uintptr_t>(s);
            const auto bytes = static_cast<uintptr_t>(n) * 4;
            // Ranges that merely touch count as separate. The test guards memcpy, whose result is
            // undefined when source and target overlap.
            if (first + bytes <= firstRead || firstRead + bytes <= first) {
                std::memcpy(d, s, bytes);
                return;
            }
            for (int32_t j = 0; j < h; ++j)
                rows32::raw(d + ptrdiff_t{j} * w, s + ptrdiff_t{j} * w, w);
        });
        return;
    }
    eachRow(*source, from, target, to, rows32::raw);
}

void Canvas32::doFillMasked(ChannelMask* mask, Point to, Rect from)
{
    if (!mask)
        return;
    to = to + getOrigin();
    const int32_t alpha = getAlpha();
    if (clipBlit(*this, {mask->getWidth(), mask->getHeight()}, to, from) || alpha == 0)
        return;
    const uint32_t color = colorValue();
    withBlock(*mask, from, *getSurface(), to,
              [=](const rows32::Block<uint8_t>& block) { rows32::mask(block, color, alpha); });
}

void Canvas32::doCopyChannel(Surface* source, int32_t channel, Point to, Rect from)
{
    eachChannelRow(*this, source, channel, to, from,
                   [](uint32_t* d, const uint32_t* s, int32_t n, const ChannelBits& bits) {
                       // No shift is needed, as the channel has the same position in both pixels.
                       for (int32_t i = 0; i < n; ++i)
                           d[i] = (d[i] & bits.keep) | (s[i] & bits.mask);
                   });
}

void Canvas32::doSetChannel(ChannelMask* mask, int32_t channel, Point to, Rect from)
{
    eachChannelRow(*this, mask, channel, to, from,
                   [](uint32_t* d, const uint8_t* m, int32_t n, const ChannelBits& bits) {
                       // The mask byte has to be moved up to the channel's place: for channel 1,
                       // byte 0x40 turns 0xFF102030 into 0xFF402030.
                       for (int32_t i = 0; i < n; ++i)
                           d[i] = (d[i] & bits.keep) | (static_cast<uint32_t>(m[i]) << bits.shift);
                   });
}

void Canvas32::doMinChannel(Surface* source, int32_t channel, Point to, Rect from)
{
    eachChannelRow(*this, source, channel, to, from,
                   [](uint32_t* d, const uint32_t* s, int32_t n, const ChannelBits& bits) {
                       // Source green 0x20 over target green 0x80 leaves 0x20, and the target's
                       // other three channels stay as they were.
                       takeChannelWhere(d, s, n, bits,
                                        [](uint32_t offered, uint32_t held) { return offered < held; });
                   });
}

void Canvas32::doMaxChannel(Surface* source, int32_t channel, Point to, Rect from)
{
    eachChannelRow(*this, source, channel, to, from,
                   [](uint32_t* d, const uint32_t* s, int32_t n, const ChannelBits& bits) {
                       takeChannelWhere(d, s, n, bits,
                                        [](uint32_t offered, uint32_t held) { return offered > held; });
                   });
}

void Canvas32::prepareSource(Surface* source)
{
    // The class is compared by identity, so a display copy of a derived class does not pass as a
    // MemorySurface32.
    if (!source || source->getDisplayCopy()->getClass() == &MemorySurface32::kClassInfo)
        return;
    // A surface that serves as its own copy has nothing to refresh, so the modified flag is
    // cleared with it.
    source->setDisplayCopy(source);
    source->setModified(false);
}

} // namespace tessaly2
