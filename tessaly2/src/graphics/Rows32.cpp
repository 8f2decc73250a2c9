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

// (x x a) >> 8 of every byte, for 0 <= a <= 255: the even bytes moved up
// to the high byte of their 16-bit lane, where the high half of the product
// with a is the result; the odd bytes in place, whose product with a x 256
// is x x a itself, of which the high byte is kept.
inline __m128i scaledBytes4(__m128i x, __m128i a, __m128i aHigh)
{
    const __m128i highBytes = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
    const __m128i even = _mm_mulhi_epu16(_mm_slli_epi16(x, 8), a);
    const __m128i odd = _mm_and_si128(_mm_mulhi_epu16(_mm_and_si128(x, highBytes), aHigh), highBytes);
    return _mm_or_si128(even, odd);
}

// d - (d x a >> 8) + (s x a >> 8) in each byte. The first difference is
// never negative, and d - (d x a >> 8) grows with d, so the sum is at most
// 255 - (255 x a >> 8) + (255 x a >> 8): no byte wraps, and the rule's
// limit of 255 never applies.
inline __m128i globalAlpha4(__m128i d, __m128i s, __m128i a, __m128i aHigh)
{
    return _mm_add_epi8(_mm_sub_epi8(d, scaledBytes4(d, a, aHigh)), scaledBytes4(s, a, aHigh));
}

inline void globalAlphaSse2(uint32_t* d, const uint32_t* s, int32_t count, int32_t alpha)
{
    const __m128i a = _mm_set1_epi16(static_cast<int16_t>(alpha));
    const __m128i aHigh = _mm_set1_epi16(static_cast<int16_t>(alpha << 8));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        store4(d + i, globalAlpha4(load4(d + i), load4(s + i), a, aHigh));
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

// The loops for rows that read no pixel they have written. Each pixel of these
// depends on its own d and s alone (pixel alpha: on its pair's), so a row
// runs in whole blocks, the last of them ending at the row's end and
// overlapping the one before: that one is worked out from the pixels as they
// were before the row was written and stored last, so that its overlap holds
// what the blocks before gave it. No pixel is left to a per-pixel loop.
//
// A kernel gives a block's result (`block4`, `block8`), the blocks of the
// loop (`write4`, `write8`, which may skip the store of a block left as it
// is) and, for rows shorter than a block, a pixel's (`pixel`).
template <typename Kernel, typename Source>
inline void overlapRow4(uint32_t* d, const Source* s, int32_t count, const Kernel& k)
{
    const int32_t last = count - 4;
    const __m128i tail = k.block4(load4(d + last), s + last);
    for (int32_t i = 0; i < last; i += 4)
        k.write4(d + i, s + i);
    store4(d + last, tail);
}

template <typename Kernel, typename Source>
TESSALY2_AVX2 inline void overlapRow8(uint32_t* d, const Source* s, int32_t count, const Kernel& k)
{
    const int32_t last = count - 8;
    const __m256i tail = k.block8(load8(d + last), s + last);
    for (int32_t i = 0; i < last; i += 8)
        k.write8(d + i, s + i);
    store8(d + last, tail);
}

struct OpaqueKernel {
    static __m128i block4(__m128i dv, const uint32_t* s) { return keepAlpha4(dv, load4(s)); }
    static void write4(uint32_t* d, const uint32_t* s) { store4(d, block4(load4(d), s)); }
    TESSALY2_AVX2 static __m256i block8(__m256i dv, const uint32_t* s) { return keepAlpha8(dv, load8(s)); }
    TESSALY2_AVX2 static void write8(uint32_t* d, const uint32_t* s) { store8(d, block8(load8(d), s)); }
    static uint32_t pixel(uint32_t d, uint32_t s) { return keepAlpha32(d, s); }
};

// The source's pixels, alpha included: the target is only written. The
// blocks' loads of the target go unused and are left out by the compiler.
struct CopyKernel {
    static __m128i block4(__m128i, const uint32_t* s) { return load4(s); }
    static void write4(uint32_t* d, const uint32_t* s) { store4(d, load4(s)); }
    TESSALY2_AVX2 static __m256i block8(__m256i, const uint32_t* s) { return load8(s); }
    TESSALY2_AVX2 static void write8(uint32_t* d, const uint32_t* s) { store8(d, load8(s)); }
    static uint32_t pixel(uint32_t, uint32_t s) { return s; }
};

// Rows of fewer pixels than a block, pixel by pixel.
template <typename Kernel, typename Source>
inline void shortRow(uint32_t* d, const Source* s, int32_t count, const Kernel& k)
{
    for (int32_t i = 0; i < count; ++i)
        d[i] = k.pixel(d[i], s[i]);
}

template <typename Kernel, typename Source>
inline void pureRowSse2(uint32_t* d, const Source* s, int32_t count, const Kernel& k)
{
    if (count < 4)
        shortRow(d, s, count, k);
    else
        overlapRow4(d, s, count, k);
}

template <typename Kernel, typename Source>
TESSALY2_AVX2 inline void pureRowAvx2(uint32_t* d, const Source* s, int32_t count, const Kernel& k)
{
    if (count < 8)
        pureRowSse2(d, s, count, k);
    else
        overlapRow8(d, s, count, k);
}

struct GlobalAlphaKernel {
    int32_t alpha;
    __m128i a4, aHigh4;
    explicit GlobalAlphaKernel(int32_t a)
        : alpha(a), a4(_mm_set1_epi16(static_cast<int16_t>(a))), aHigh4(_mm_set1_epi16(static_cast<int16_t>(a << 8)))
    {
    }
    __m128i block4(__m128i dv, const uint32_t* s) const { return globalAlpha4(dv, load4(s), a4, aHigh4); }
    void write4(uint32_t* d, const uint32_t* s) const { store4(d, block4(load4(d), s)); }
    TESSALY2_AVX2 __m256i block8(__m256i dv, const uint32_t* s) const;
    TESSALY2_AVX2 void write8(uint32_t* d, const uint32_t* s) const { store8(d, block8(load8(d), s)); }
    uint32_t pixel(uint32_t d, uint32_t s) const { return globalAlphaPixel(d, s, alpha); }
};

// Mask blocks of all zeros are left as they are.
struct MaskKernel {
    uint32_t color;
    int32_t alpha;
    __m128i g4, colors4;
    MaskKernel(uint32_t c, int32_t a)
        : color(c), alpha(a), g4(_mm_set1_epi32(a)), colors4(_mm_set1_epi32(static_cast<int32_t>(c)))
    {
    }
    __m128i block4(__m128i dv, const uint8_t* m) const
    {
        return keepAlpha4(dv, blend4(dv, colors4, maskWeights4(m, g4)));
    }
    void write4(uint32_t* d, const uint8_t* m) const
    {
        uint32_t four;
        std::memcpy(&four, m, 4);
        if (four != 0)
            store4(d, block4(load4(d), m));
    }
    TESSALY2_AVX2 __m256i block8(__m256i dv, const uint8_t* m) const;
    TESSALY2_AVX2 void write8(uint32_t* d, const uint8_t* m) const
    {
        uint64_t eight;
        std::memcpy(&eight, m, 8);
        if (eight != 0)
            store8(d, block8(load8(d), m));
    }
    uint32_t pixel(uint32_t d, uint8_t m) const
    {
        const int32_t a = (m * alpha) >> 8;
        return a != 0 ? blend32(d, color, a) : d;
    }
};

// Blocks start at even pixels, so they hold whole pairs; the odd last pixel
// of a row is blended on its own. Blocks whose weights are all 0 are left
// as they are, and those all opaque copied.
struct PixelAlphaKernel {
    int32_t alpha;
    __m128i g4;
    explicit PixelAlphaKernel(int32_t a) : alpha(a), g4(_mm_set1_epi32(a)) {}
    static __m128i result4(__m128i dv, __m128i sv, __m128i weights)
    {
        const __m128i full = _mm_cmpeq_epi32(weights, _mm_set1_epi32(kOpaqueWeight));
        const __m128i blended = blend4(dv, sv, weights);
        if (_mm_movemask_epi8(full) == 0)
            return keepAlpha4(dv, blended);
        const __m128i pairFull = _mm_and_si128(full, _mm_shuffle_epi32(full, _MM_SHUFFLE(2, 3, 0, 1)));
        return keepAlpha4(dv, select4(pairFull, sv, blended));
    }
    __m128i block4(__m128i dv, const uint32_t* s) const
    {
        const __m128i sv = load4(s);
        return result4(dv, sv, weights4(sv, g4));
    }
    void write4(uint32_t* d, const uint32_t* s) const
    {
        const __m128i sv = load4(s);
        const __m128i weights = weights4(sv, g4);
        if (allOnes4(_mm_cmpeq_epi32(weights, _mm_setzero_si128())))
            return;
        const __m128i dv = load4(d);
        if (allOnes4(_mm_cmpeq_epi32(weights, _mm_set1_epi32(kOpaqueWeight))))
            store4(d, keepAlpha4(dv, sv));
        else
            store4(d, result4(dv, sv, weights));
    }
    TESSALY2_AVX2 static __m256i result8(__m256i dv, __m256i sv, __m256i weights);
    TESSALY2_AVX2 __m256i block8(__m256i dv, const uint32_t* s) const;
    TESSALY2_AVX2 void write8(uint32_t* d, const uint32_t* s) const;
    uint32_t lastPixel(uint32_t d, uint32_t s) const
    {
        return blend32(d, s, (static_cast<int32_t>(s >> 24) * alpha) >> 8);
    }
};

// scaledBytes4 and globalAlpha4 on eight pixels.
TESSALY2_AVX2 inline __m256i scaledBytes8(__m256i x, __m256i a, __m256i aHigh)
{
    const __m256i highBytes = _mm256_set1_epi16(static_cast<int16_t>(0xFF00));
    const __m256i even = _mm256_mulhi_epu16(_mm256_slli_epi16(x, 8), a);
    const __m256i odd = _mm256_and_si256(_mm256_mulhi_epu16(_mm256_and_si256(x, highBytes), aHigh), highBytes);
    return _mm256_or_si256(even, odd);
}

TESSALY2_AVX2 inline __m256i GlobalAlphaKernel::block8(__m256i dv, const uint32_t* s) const
{
    const __m256i a = _mm256_set1_epi16(static_cast<int16_t>(alpha));
    const __m256i aHigh = _mm256_set1_epi16(static_cast<int16_t>(alpha << 8));
    return _mm256_add_epi8(_mm256_sub_epi8(dv, scaledBytes8(dv, a, aHigh)), scaledBytes8(load8(s), a, aHigh));
}

TESSALY2_AVX2 inline __m256i MaskKernel::block8(__m256i dv, const uint8_t* m) const
{
    uint64_t eight;
    std::memcpy(&eight, m, 8);
    const __m256i bytes = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<int64_t>(eight)));
    const __m256i weights = _mm256_srli_epi32(_mm256_mullo_epi16(bytes, _mm256_set1_epi32(alpha)), 8);
    return keepAlpha8(dv, blend8(dv, _mm256_set1_epi32(static_cast<int32_t>(color)), weights));
}

TESSALY2_AVX2 inline __m256i PixelAlphaKernel::result8(__m256i dv, __m256i sv, __m256i weights)
{
    const __m256i full = _mm256_cmpeq_epi32(weights, _mm256_set1_epi32(kOpaqueWeight));
    const __m256i blended = blend8(dv, sv, weights);
    if (_mm256_testz_si256(full, full))
        return keepAlpha8(dv, blended);
    const __m256i pairFull = _mm256_and_si256(full, _mm256_shuffle_epi32(full, _MM_SHUFFLE(2, 3, 0, 1)));
    return keepAlpha8(dv, select8(pairFull, sv, blended));
}

TESSALY2_AVX2 inline __m256i PixelAlphaKernel::block8(__m256i dv, const uint32_t* s) const
{
    const __m256i sv = load8(s);
    return result8(dv, sv, weights8(sv, _mm256_set1_epi32(alpha)));
}

TESSALY2_AVX2 inline void PixelAlphaKernel::write8(uint32_t* d, const uint32_t* s) const
{
    const __m256i sv = load8(s);
    const __m256i weights = weights8(sv, _mm256_set1_epi32(alpha));
    if (_mm256_testz_si256(weights, weights))
        return;
    const __m256i dv = load8(d);
    if (allOnes8(_mm256_cmpeq_epi32(weights, _mm256_set1_epi32(kOpaqueWeight))))
        store8(d, keepAlpha8(dv, sv));
    else
        store8(d, result8(dv, sv, weights));
}

// The pair rules' row: its even part in blocks, then the odd last pixel.
inline void pixelAlphaRowSse2(uint32_t* d, const uint32_t* s, int32_t count, const PixelAlphaKernel& k)
{
    const int32_t even = count & ~1;
    if (even < 4) {
        pixelAlphaTail(d, s, count, k.alpha);
        return;
    }
    overlapRow4(d, s, even, k);
    if (even < count)
        d[even] = k.lastPixel(d[even], s[even]);
}

TESSALY2_AVX2 inline void pixelAlphaRowAvx2(uint32_t* d, const uint32_t* s, int32_t count, const PixelAlphaKernel& k)
{
    const int32_t even = count & ~1;
    if (even < 8) {
        pixelAlphaRowSse2(d, s, count, k);
        return;
    }
    overlapRow8(d, s, even, k);
    if (even < count)
        d[even] = k.lastPixel(d[even], s[even]);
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

// Whether the two rows share any pixel: a copy that writes some pixels
// twice must not read any of them.
inline bool overlaps(const uint32_t* d, const uint32_t* s, int32_t count)
{
    const auto target = reinterpret_cast<uintptr_t>(d), source = reinterpret_cast<uintptr_t>(s);
    const auto bytes = static_cast<uintptr_t>(count) * 4;
    return target < source + bytes && source < target + bytes;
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
// form `wide`; a row that reads pixels it has written takes `inPlace`, the
// four-pixel form the loops always had. One choice a block, so that the
// rows run without a call each.
template <typename Source, typename Narrow, typename InPlace>
void narrowRows(const Block<Source>& b, const Narrow& narrow, const InPlace& inPlace)
{
    for (int32_t j = 0; j < b.height; ++j) {
        uint32_t* d = rowOf(b.d, b.dPitch, j);
        const Source* s = rowOf(b.s, b.sPitch, j);
        if (readsWritten(d, s, b.width))
            inPlace(d, s, b.width);
        else
            narrow(d, s, b.width);
    }
}

template <typename Source, typename Wide, typename InPlace>
TESSALY2_AVX2 void wideRows(const Block<Source>& b, const Wide& wide, const InPlace& inPlace)
{
    for (int32_t j = 0; j < b.height; ++j) {
        uint32_t* d = rowOf(b.d, b.dPitch, j);
        const Source* s = rowOf(b.s, b.sPitch, j);
        if (readsWritten(d, s, b.width))
            inPlace(d, s, b.width);
        else
            wide(d, s, b.width);
    }
}

template <typename Source, typename Wide, typename Narrow, typename InPlace>
void eachRow(const Block<Source>& b, const Wide& wide, const Narrow& narrow, const InPlace& inPlace)
{
    if (platform::useAvx2())
        wideRows(b, wide, inPlace);
    else
        narrowRows(b, narrow, inPlace);
}

// The forms as objects for the block loops; the eight-pixel ones carry the
// target attribute on their call.
struct OpaqueInPlace {
    void operator()(uint32_t* d, const uint32_t* s, int32_t n) const { opaqueSse2(d, s, n); }
};
struct OpaqueSse2 {
    void operator()(uint32_t* d, const uint32_t* s, int32_t n) const { pureRowSse2(d, s, n, OpaqueKernel{}); }
};
struct OpaqueAvx2 {
    TESSALY2_AVX2 void operator()(uint32_t* d, const uint32_t* s, int32_t n) const
    {
        pureRowAvx2(d, s, n, OpaqueKernel{});
    }
};
struct CopySse2 {
    void operator()(uint32_t* d, const uint32_t* s, int32_t n) const
    {
        if (n < 8 || overlaps(d, s, n)) {
            pureRowSse2(d, s, n, CopyKernel{});
            return;
        }
        // The first block as it falls, then blocks on the target's 16-byte
        // boundaries, which never straddle a cache line; the last ends the row.
        store4(d, load4(s));
        const int32_t last = n - 4;
        for (int32_t i = 4 - static_cast<int32_t>((reinterpret_cast<uintptr_t>(d) & 15) / 4); i < last; i += 4)
            store4(d + i, load4(s + i));
        store4(d + last, load4(s + last));
    }
};
struct CopyAvx2 {
    TESSALY2_AVX2 void operator()(uint32_t* d, const uint32_t* s, int32_t n) const
    {
        if (n < 16 || overlaps(d, s, n)) {
            pureRowAvx2(d, s, n, CopyKernel{});
            return;
        }
        // As CopySse2, on 32-byte boundaries.
        store8(d, load8(s));
        const int32_t last = n - 8;
        for (int32_t i = 8 - static_cast<int32_t>((reinterpret_cast<uintptr_t>(d) & 31) / 4); i < last; i += 8)
            store8(d + i, load8(s + i));
        store8(d + last, load8(s + last));
    }
};
struct GlobalAlphaInPlace {
    int32_t alpha;
    void operator()(uint32_t* d, const uint32_t* s, int32_t n) const { globalAlphaSse2(d, s, n, alpha); }
};
struct GlobalAlphaSse2 {
    GlobalAlphaKernel k;
    void operator()(uint32_t* d, const uint32_t* s, int32_t n) const { pureRowSse2(d, s, n, k); }
};
struct GlobalAlphaAvx2 {
    GlobalAlphaKernel k;
    TESSALY2_AVX2 void operator()(uint32_t* d, const uint32_t* s, int32_t n) const { pureRowAvx2(d, s, n, k); }
};
struct PixelAlphaInPlace {
    int32_t alpha;
    void operator()(uint32_t* d, const uint32_t* s, int32_t n) const { pixelAlphaSse2(d, s, n, alpha); }
};
struct PixelAlphaSse2 {
    PixelAlphaKernel k;
    void operator()(uint32_t* d, const uint32_t* s, int32_t n) const { pixelAlphaRowSse2(d, s, n, k); }
};
struct PixelAlphaAvx2 {
    PixelAlphaKernel k;
    TESSALY2_AVX2 void operator()(uint32_t* d, const uint32_t* s, int32_t n) const { pixelAlphaRowAvx2(d, s, n, k); }
};
struct MaskSse2 {
    MaskKernel k;
    void operator()(uint32_t* d, const uint8_t* m, int32_t n) const { pureRowSse2(d, m, n, k); }
};
struct MaskAvx2 {
    MaskKernel k;
    TESSALY2_AVX2 void operator()(uint32_t* d, const uint8_t* m, int32_t n) const { pureRowAvx2(d, m, n, k); }
};

} // namespace

void raw(uint32_t* d, const uint32_t* s, int32_t count)
{
    std::memmove(d, s, static_cast<size_t>(count) * 4);
}

void opaque(const Block<uint32_t>& block)
{
    eachRow(block, OpaqueAvx2{}, OpaqueSse2{}, OpaqueInPlace{});
}

void opaqueCopy(const Block<uint32_t>& block)
{
    // A row that reads pixels it has written takes the opaque row's loop,
    // so that its colours are those of opaque() in every form.
    eachRow(block, CopyAvx2{}, CopySse2{}, OpaqueInPlace{});
}

void globalAlpha(const Block<uint32_t>& block, int32_t alpha)
{
    const GlobalAlphaKernel k(alpha);
    eachRow(block, GlobalAlphaAvx2{k}, GlobalAlphaSse2{k}, GlobalAlphaInPlace{alpha});
}

void pixelAlpha(const Block<uint32_t>& block, int32_t alpha)
{
    const PixelAlphaKernel k(alpha);
    eachRow(block, PixelAlphaAvx2{k}, PixelAlphaSse2{k}, PixelAlphaInPlace{alpha});
}

void mask(const Block<uint8_t>& block, uint32_t color, int32_t alpha)
{
    const MaskKernel k(color, alpha);
    eachRow(block, MaskAvx2{k}, MaskSse2{k}, MaskSse2{k});
}

} // namespace tessaly2::rows32
