#include "graphics/Rows32.h"

#include "graphics/Pixel.h"
#include "graphics/PixelBlocks.h"
#include "platform/CpuFeatures.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace tessaly2::rows32 {

using namespace blocks;

namespace {

// The fully opaque weight: (255 x 255) >> 8.
constexpr int32_t kOpaqueWeight = 254;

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

inline void opaqueSse2(uint32_t* d, const uint32_t* s, int32_t count)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        store4(d + i, keepAlpha4(load4(d + i), load4(s + i)));
    for (; i < count; ++i)
        d[i] = keepAlpha32(d[i], s[i]);
}

inline __m128i globalAlpha4(__m128i d, __m128i s, __m128i a)
{
    const __m128i zero = _mm_setzero_si128();
    const auto half = [a](__m128i dh, __m128i sh) {
        return _mm_sub_epi16(_mm_add_epi16(dh, _mm_srli_epi16(_mm_mullo_epi16(sh, a), 8)),
                             _mm_srli_epi16(_mm_mullo_epi16(dh, a), 8));
    };
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero)),
                            half(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero)));
}

inline void globalAlphaSse2(uint32_t* d, const uint32_t* s, int32_t count, int32_t alpha)
{
    const __m128i a = _mm_set1_epi16(static_cast<int16_t>(alpha));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        store4(d + i, globalAlpha4(load4(d + i), load4(s + i), a));
    for (; i < count; ++i)
        d[i] = globalAlphaPixel(d[i], s[i], alpha);
}

// Four pixels, two pairs: nothing when every weight is 0, a copy when every
// weight is opaque, and otherwise each pair copied or blended.
inline void pixelAlphaBlock4(uint32_t* d, __m128i sv, __m128i g)
{
    const __m128i weights = weights4(sv, g);
    const __m128i none = _mm_cmpeq_epi32(weights, _mm_setzero_si128());
    if (allOnes4(none))
        return;
    const __m128i dv = load4(d);
    const __m128i full = _mm_cmpeq_epi32(weights, _mm_set1_epi32(kOpaqueWeight));
    if (allOnes4(full)) {
        store4(d, keepAlpha4(dv, sv));
        return;
    }
    const __m128i pairFull = _mm_and_si128(full, _mm_shuffle_epi32(full, _MM_SHUFFLE(2, 3, 0, 1)));
    store4(d, keepAlpha4(dv, select4(pairFull, sv, blend4(dv, sv, weights))));
}

// The rest of a row after its blocks: one pair, then the odd last pixel.
inline void pixelAlphaTail(uint32_t* d, const uint32_t* s, int32_t count, int32_t alpha)
{
    int32_t i = 0;
    if (i + 2 <= count) {
        const int32_t a0 = (static_cast<int32_t>(s[0] >> 24) * alpha) >> 8;
        const int32_t a1 = (static_cast<int32_t>(s[1] >> 24) * alpha) >> 8;
        if (a0 == kOpaqueWeight && a1 == kOpaqueWeight) {
            d[0] = keepAlpha32(d[0], s[0]);
            d[1] = keepAlpha32(d[1], s[1]);
        } else if (a0 != 0 || a1 != 0) {
            d[0] = blend32(d[0], s[0], a0);
            d[1] = blend32(d[1], s[1], a1);
        }
        i += 2;
    }
    // The odd last pixel: the per-pixel rule without the pair's copy.
    if (i < count)
        d[i] = blend32(d[i], s[i], (static_cast<int32_t>(s[i] >> 24) * alpha) >> 8);
}

inline void pixelAlphaSse2(uint32_t* d, const uint32_t* s, int32_t count, int32_t alpha)
{
    const __m128i g = _mm_set1_epi32(alpha);
    int32_t i = 0;
    // Blocks of four are two pairs counted from the row's first pixel.
    for (; i + 4 <= count; i += 4)
        pixelAlphaBlock4(d + i, load4(s + i), g);
    pixelAlphaTail(d + i, s + i, count - i, alpha);
}

inline __m128i maskWeights4(const uint8_t* m, __m128i g)
{
    int32_t four;
    std::memcpy(&four, m, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
    return _mm_srli_epi32(_mm_mullo_epi16(bytes, g), 8);
}

inline void maskTail(uint32_t* d, const uint8_t* m, int32_t count, uint32_t color, int32_t alpha)
{
    for (int32_t i = 0; i < count; ++i) {
        const int32_t a = (m[i] * alpha) >> 8;
        if (a != 0)
            d[i] = blend32(d[i], color, a);
    }
}

inline void maskSse2(uint32_t* d, const uint8_t* m, int32_t count, uint32_t color, int32_t alpha)
{
    const __m128i g = _mm_set1_epi32(alpha);
    const __m128i colors = _mm_set1_epi32(static_cast<int32_t>(color));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        uint32_t four;
        std::memcpy(&four, m + i, 4);
        if (four == 0)
            continue;
        const __m128i dv = load4(d + i);
        store4(d + i, keepAlpha4(dv, blend4(dv, colors, maskWeights4(m + i, g))));
    }
    maskTail(d + i, m + i, count - i, color, alpha);
}

TESSALY2_AVX2 inline void opaqueAvx2(uint32_t* d, const uint32_t* s, int32_t count)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        store8(d + i, keepAlpha8(load8(d + i), load8(s + i)));
    for (; i < count; ++i)
        d[i] = keepAlpha32(d[i], s[i]);
}

// Channels widened to 16 bits: d + (s x a >> 8) - (d x a >> 8).
TESSALY2_AVX2 inline __m256i globalAlphaHalf8(__m256i d, __m256i s, __m256i a)
{
    return _mm256_sub_epi16(_mm256_add_epi16(d, _mm256_srli_epi16(_mm256_mullo_epi16(s, a), 8)),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d, a), 8));
}

TESSALY2_AVX2 inline void globalAlphaAvx2(uint32_t* d, const uint32_t* s, int32_t count, int32_t alpha)
{
    const __m256i a = _mm256_set1_epi16(static_cast<int16_t>(alpha));
    const __m256i zero = _mm256_setzero_si256();
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i dv = load8(d + i);
        const __m256i sv = load8(s + i);
        store8(d + i,
               _mm256_packus_epi16(globalAlphaHalf8(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero), a),
                                   globalAlphaHalf8(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero), a)));
    }
    for (; i < count; ++i)
        d[i] = globalAlphaPixel(d[i], s[i], alpha);
}

TESSALY2_AVX2 inline void pixelAlphaAvx2(uint32_t* d, const uint32_t* s, int32_t count, int32_t alpha)
{
    const __m256i g = _mm256_set1_epi32(alpha);
    const __m256i opaqueWeight = _mm256_set1_epi32(kOpaqueWeight);
    int32_t i = 0;
    // Blocks of eight are four pairs counted from the row's first pixel.
    for (; i + 8 <= count; i += 8) {
        const __m256i sv = load8(s + i);
        const __m256i weights = weights8(sv, g);
        if (allOnes8(_mm256_cmpeq_epi32(weights, _mm256_setzero_si256())))
            continue;
        const __m256i dv = load8(d + i);
        const __m256i full = _mm256_cmpeq_epi32(weights, opaqueWeight);
        if (allOnes8(full)) {
            store8(d + i, keepAlpha8(dv, sv));
            continue;
        }
        const __m256i pairFull = _mm256_and_si256(full, _mm256_shuffle_epi32(full, _MM_SHUFFLE(2, 3, 0, 1)));
        store8(d + i, keepAlpha8(dv, select8(pairFull, sv, blend8(dv, sv, weights))));
    }
    if (i + 4 <= count) {
        pixelAlphaBlock4(d + i, load4(s + i), _mm_set1_epi32(alpha));
        i += 4;
    }
    pixelAlphaTail(d + i, s + i, count - i, alpha);
}

TESSALY2_AVX2 inline void maskAvx2(uint32_t* d, const uint8_t* m, int32_t count, uint32_t color, int32_t alpha)
{
    const __m256i g = _mm256_set1_epi32(alpha);
    const __m256i colors = _mm256_set1_epi32(static_cast<int32_t>(color));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, m + i, 8);
        if (eight == 0)
            continue;
        const __m256i bytes = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<int64_t>(eight)));
        const __m256i weights = _mm256_srli_epi32(_mm256_mullo_epi16(bytes, g), 8);
        const __m256i dv = load8(d + i);
        store8(d + i, keepAlpha8(dv, blend8(dv, colors, weights)));
    }
    maskTail(d + i, m + i, count - i, color, alpha);
}

// Whether the target row starts inside the source row, after its first
// pixel: a blit one or a few pixels to the right within one surface. Each
// pixel then reads pixels already written, so the result depends on the
// block width, and such rows take the four-pixel form they always had.
inline bool readsWritten(const uint32_t* d, const uint32_t* s, int32_t count)
{
    const auto target = reinterpret_cast<uintptr_t>(d), source = reinterpret_cast<uintptr_t>(s);
    return target > source && target < source + static_cast<uintptr_t>(count) * 4;
}

inline bool readsWritten(const uint32_t*, const uint8_t*, int32_t)
{
    return false;
}

template <typename Pixel>
inline Pixel* rowOf(Pixel* first, ptrdiff_t pitch, int32_t j)
{
    using Byte = std::conditional_t<std::is_const_v<Pixel>, const uint8_t, uint8_t>;
    return reinterpret_cast<Pixel*>(reinterpret_cast<Byte*>(first) + pitch * j);
}

// A block's rows by the four-pixel form `narrow`, or by the eight-pixel
// form `wide` where that gives the same (all rows but those that read what
// they write). One choice a block, so that the rows run without a call each.
template <typename Source, typename Narrow>
void narrowRows(const Block<Source>& b, const Narrow& narrow)
{
    for (int32_t j = 0; j < b.height; ++j)
        narrow(rowOf(b.d, b.dPitch, j), rowOf(b.s, b.sPitch, j), b.width);
}

template <typename Source, typename Wide, typename Narrow>
TESSALY2_AVX2 void wideRows(const Block<Source>& b, const Wide& wide, const Narrow& narrow)
{
    for (int32_t j = 0; j < b.height; ++j) {
        uint32_t* d = rowOf(b.d, b.dPitch, j);
        const Source* s = rowOf(b.s, b.sPitch, j);
        if (readsWritten(d, s, b.width))
            narrow(d, s, b.width);
        else
            wide(d, s, b.width);
    }
}

template <typename Source, typename Wide, typename Narrow>
void eachRow(const Block<Source>& b, const Wide& wide, const Narrow& narrow)
{
    if (platform::useAvx2())
        wideRows(b, wide, narrow);
    else
        narrowRows(b, narrow);
}

// The forms as objects for the block loops; the eight-pixel ones carry the
// target attribute on their call.
struct OpaqueSse2 {
    void operator()(uint32_t* d, const uint32_t* s, int32_t n) const { opaqueSse2(d, s, n); }
};
struct OpaqueAvx2 {
    TESSALY2_AVX2 void operator()(uint32_t* d, const uint32_t* s, int32_t n) const { opaqueAvx2(d, s, n); }
};
struct GlobalAlphaSse2 {
    int32_t alpha;
    void operator()(uint32_t* d, const uint32_t* s, int32_t n) const { globalAlphaSse2(d, s, n, alpha); }
};
struct GlobalAlphaAvx2 {
    int32_t alpha;
    TESSALY2_AVX2 void operator()(uint32_t* d, const uint32_t* s, int32_t n) const { globalAlphaAvx2(d, s, n, alpha); }
};
struct PixelAlphaSse2 {
    int32_t alpha;
    void operator()(uint32_t* d, const uint32_t* s, int32_t n) const { pixelAlphaSse2(d, s, n, alpha); }
};
struct PixelAlphaAvx2 {
    int32_t alpha;
    TESSALY2_AVX2 void operator()(uint32_t* d, const uint32_t* s, int32_t n) const { pixelAlphaAvx2(d, s, n, alpha); }
};
struct MaskSse2 {
    uint32_t color;
    int32_t alpha;
    void operator()(uint32_t* d, const uint8_t* m, int32_t n) const { maskSse2(d, m, n, color, alpha); }
};
struct MaskAvx2 {
    uint32_t color;
    int32_t alpha;
    TESSALY2_AVX2 void operator()(uint32_t* d, const uint8_t* m, int32_t n) const { maskAvx2(d, m, n, color, alpha); }
};

} // namespace

void raw(uint32_t* d, const uint32_t* s, int32_t count)
{
    std::memmove(d, s, static_cast<size_t>(count) * 4);
}

void opaque(const Block<uint32_t>& block)
{
    eachRow(block, OpaqueAvx2{}, OpaqueSse2{});
}

void globalAlpha(const Block<uint32_t>& block, int32_t alpha)
{
    eachRow(block, GlobalAlphaAvx2{alpha}, GlobalAlphaSse2{alpha});
}

void pixelAlpha(const Block<uint32_t>& block, int32_t alpha)
{
    eachRow(block, PixelAlphaAvx2{alpha}, PixelAlphaSse2{alpha});
}

void mask(const Block<uint8_t>& block, uint32_t color, int32_t alpha)
{
    eachRow(block, MaskAvx2{color, alpha}, MaskSse2{color, alpha});
}

} // namespace tessaly2::rows32
