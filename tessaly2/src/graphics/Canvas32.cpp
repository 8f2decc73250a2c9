#include "graphics/Canvas32.h"

#include "graphics/ChannelMask.h"
#include "graphics/MemorySurface32.h"
#include "graphics/Pixel.h"
#include "graphics/RasterGeometry.h"

#include <emmintrin.h>

#include <cstring>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Canvas32, &Canvas::kClassInfo);

namespace rows32 {

namespace {

// The blend of four pixels' colour channels at four weights (each weight in
// the low 16 bits of its 32-bit lane). Only the low 16 bits of the product
// (s - d) x a are formed: since d + ((s - d) x a >> 8) lies in 0-255, its
// low byte, d plus bits 8-15 of the product, is the whole result. The
// alpha lanes are computed too and replaced by the caller.
inline __m128i blendFour(__m128i d, __m128i s, __m128i weights)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    const __m128i spread = _mm_or_si128(weights, _mm_slli_epi32(weights, 16));
    const __m128i aLow = _mm_unpacklo_epi32(spread, spread);
    const __m128i aHigh = _mm_unpackhi_epi32(spread, spread);
    const __m128i dLow = _mm_unpacklo_epi8(d, zero);
    const __m128i dHigh = _mm_unpackhi_epi8(d, zero);
    const __m128i tLow = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(s, zero), dLow), aLow), 8);
    const __m128i tHigh = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(s, zero), dHigh), aHigh), 8);
    return _mm_packus_epi16(_mm_and_si128(_mm_add_epi16(dLow, tLow), lowByte),
                        _mm_and_si128(_mm_add_epi16(dHigh, tHigh), lowByte));
}

inline __m128i keepAlphaFour(__m128i d, __m128i s)
{
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    return _mm_or_si128(_mm_and_si128(d, alphaBytes), _mm_andnot_si128(alphaBytes, s));
}

inline __m128i load(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void store(uint32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Global alpha per channel, alpha byte included: d + (s x a >> 8) - (d x a >> 8).
inline uint32_t globalAlphaPixel(uint32_t d, uint32_t s, int32_t a)
{
    uint32_t result = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const int32_t dc = static_cast<int32_t>((d >> shift) & 0xFF);
        const int32_t sc = static_cast<int32_t>((s >> shift) & 0xFF);
        const int32_t c = std::min(255, dc + ((sc * a) >> 8) - ((dc * a) >> 8));
        result |= static_cast<uint32_t>(c) << shift;
    }
    return result;
}

// The fully opaque weight: (255 x 255) >> 8.
constexpr int32_t kOpaqueWeight = 254;

} // namespace

void raw(uint32_t* d, const uint32_t* s, int32_t count)
{
    std::memmove(d, s, static_cast<size_t>(count) * 4);
}

void opaque(uint32_t* d, const uint32_t* s, int32_t count)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        store(d + i, keepAlphaFour(load(d + i), load(s + i)));
    for (; i < count; ++i)
        d[i] = keepAlpha32(d[i], s[i]);
}

void globalAlpha(uint32_t* d, const uint32_t* s, int32_t count, int32_t alpha)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_set1_epi16(static_cast<int16_t>(alpha));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i dv = load(d + i);
        const __m128i sv = load(s + i);
        const auto half = [&](__m128i dh, __m128i sh) {
            return _mm_sub_epi16(_mm_add_epi16(dh, _mm_srli_epi16(_mm_mullo_epi16(sh, a), 8)),
                             _mm_srli_epi16(_mm_mullo_epi16(dh, a), 8));
        };
        const __m128i low = half(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero));
        const __m128i high = half(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero));
        store(d + i, _mm_packus_epi16(low, high));
    }
    for (; i < count; ++i)
        d[i] = globalAlphaPixel(d[i], s[i], alpha);
}

void pixelAlpha(uint32_t* d, const uint32_t* s, int32_t count, int32_t alpha)
{
    const __m128i g = _mm_set1_epi32(alpha);
    const __m128i opaqueWeight = _mm_set1_epi32(kOpaqueWeight);
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    // Blocks of four are two pairs counted from the row's first pixel.
    for (; i + 4 <= count; i += 4) {
        const __m128i sv = load(s + i);
        const __m128i weights = _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(sv, 24), g), 8);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(weights, zero)) == 0xFFFF)
            continue;
        const __m128i dv = load(d + i);
        const __m128i full = _mm_cmpeq_epi32(weights, opaqueWeight);
        const __m128i pairFull = _mm_and_si128(full, _mm_shuffle_epi32(full, _MM_SHUFFLE(2, 3, 0, 1)));
        const __m128i blended = keepAlphaFour(dv, blendFour(dv, sv, weights));
        const __m128i copied = keepAlphaFour(dv, sv);
        store(d + i, _mm_or_si128(_mm_and_si128(pairFull, copied), _mm_andnot_si128(pairFull, blended)));
    }
    if (i + 2 <= count) {
        const int32_t a0 = (static_cast<int32_t>(s[i] >> 24) * alpha) >> 8;
        const int32_t a1 = (static_cast<int32_t>(s[i + 1] >> 24) * alpha) >> 8;
        if (a0 == kOpaqueWeight && a1 == kOpaqueWeight) {
            d[i] = keepAlpha32(d[i], s[i]);
            d[i + 1] = keepAlpha32(d[i + 1], s[i + 1]);
        } else if (a0 != 0 || a1 != 0) {
            d[i] = blend32(d[i], s[i], a0);
            d[i + 1] = blend32(d[i + 1], s[i + 1], a1);
        }
        i += 2;
    }
    // The odd last pixel: the per-pixel rule without the pair's copy.
    if (i < count)
        d[i] = blend32(d[i], s[i], (static_cast<int32_t>(s[i] >> 24) * alpha) >> 8);
}

void mask(uint32_t* d, const uint8_t* m, int32_t count, uint32_t color, int32_t alpha)
{
    const __m128i g = _mm_set1_epi32(alpha);
    const __m128i zero = _mm_setzero_si128();
    const __m128i colors = _mm_set1_epi32(static_cast<int32_t>(color));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        int32_t four;
        std::memcpy(&four, m + i, 4);
        if (four == 0)
            continue;
        const __m128i bytes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
        const __m128i weights = _mm_srli_epi32(_mm_mullo_epi16(bytes, g), 8);
        const __m128i dv = load(d + i);
        store(d + i, keepAlphaFour(dv, blendFour(dv, colors, weights)));
    }
    for (; i < count; ++i) {
        const int32_t a = (m[i] * alpha) >> 8;
        if (a != 0)
            d[i] = blend32(d[i], color, a);
    }
}

} // namespace rows32

namespace {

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
    if (alpha == 255 && !source->hasPerPixelAlpha())
        eachRow(*source, from, *getSurface(), to, rows32::opaque);
    else if (source->hasPerPixelAlpha())
        eachRow(*source, from, *getSurface(), to,
                [alpha](uint32_t* d, const uint32_t* s, int32_t n) { rows32::pixelAlpha(d, s, n, alpha); });
    else
        eachRow(*source, from, *getSurface(), to,
                [alpha](uint32_t* d, const uint32_t* s, int32_t n) { rows32::globalAlpha(d, s, n, alpha); });
}

void Canvas32::doCopyImage(Surface* source, Point to, Rect from)
{
    if (!source)
        return;
    to = to + getOrigin();
    if (clipBlit(*this, {source->getWidth(), source->getHeight()}, to, from))
        return;
    Surface& target = *getSurface();
    const int64_t rowBytes = int64_t{from.w} * 4;
    if (from.x == 0 && to.x == 0 && rowBytes == source->getPitch() && rowBytes == target.getPitch()) {
        // Whole rows without gaps in both surfaces are one run, copied at
        // once unless the two overlap: row by row, a copy within one
        // surface reads rows it has already written, and keeps doing so.
        const int32_t w = from.w, h = from.h;
        eachRow(*source, {0, from.y, w * h, 1}, target, to, [w, h](uint32_t* d, const uint32_t* s, int32_t n) {
            const auto first = reinterpret_cast<uintptr_t>(d), firstRead = reinterpret_cast<uintptr_t>(s);
            const auto bytes = static_cast<uintptr_t>(n) * 4;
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
    eachRow(*mask, from, *getSurface(), to,
            [=](uint32_t* d, const uint8_t* m, int32_t n) { rows32::mask(d, m, n, color, alpha); });
}

void Canvas32::doCopyChannel(Surface* source, int32_t channel, Point to, Rect from)
{
    eachChannelRow(*this, source, channel, to, from,
                   [](uint32_t* d, const uint32_t* s, int32_t n, const ChannelBits& bits) {
                       for (int32_t i = 0; i < n; ++i)
                           d[i] = (d[i] & bits.keep) | (s[i] & bits.mask);
                   });
}

void Canvas32::doSetChannel(ChannelMask* mask, int32_t channel, Point to, Rect from)
{
    eachChannelRow(*this, mask, channel, to, from,
                   [](uint32_t* d, const uint8_t* m, int32_t n, const ChannelBits& bits) {
                       for (int32_t i = 0; i < n; ++i)
                           d[i] = (d[i] & bits.keep) | (static_cast<uint32_t>(m[i]) << bits.shift);
                   });
}

void Canvas32::doMinChannel(Surface* source, int32_t channel, Point to, Rect from)
{
    eachChannelRow(*this, source, channel, to, from,
                   [](uint32_t* d, const uint32_t* s, int32_t n, const ChannelBits& bits) {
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
    if (!source || source->getDisplayCopy()->getClass() == &MemorySurface32::kClassInfo)
        return;
    source->setDisplayCopy(source);
    source->setModified(false);
}

} // namespace tessaly2
