#pragma once
// Bilinear samples of four (SSE2) or eight (AVX2) target pixels at once, one
// pixel a lane: the four neighbours of each and their weights from the
// fractions a (across) and b (down). Every lane does the single-precision
// operations of the per-pixel rule in Raster.cpp in their order, and the
// integer ones exactly, so the results are the same bits.
//
// The rule: weights (1 - a)(1 - b), a(1 - b), (1 - a)b and ab; a colour
// channel is trunc(((c00 w00 + c10 w10) + c01 w01) + c11 w11), saturated to
// 0-255. The per-pixel-alpha write takes k = trunc(alpha byte x weight) of
// each neighbour, draws nothing at (sum of k x alpha) >> 8 <= 5, copies the
// colour sum of (c x k) >> 8 above 250 and blends it at that weight between.

#include "graphics/PixelBlocks.h"

#include <immintrin.h>

#include <cstdint>
#include <type_traits>

namespace tessaly2::blocks {

struct Bilinear4 {
    __m128i p00, p10, p01, p11; // (u, v), (u + 1, v), (u, v + 1), (u + 1, v + 1)
    __m128 w00, w10, w01, w11;
};

inline Bilinear4 bilinear4(__m128i p00, __m128i p10, __m128i p01, __m128i p11, __m128 a, __m128 b)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 notA = _mm_sub_ps(one, a);
    const __m128 notB = _mm_sub_ps(one, b);
    return {p00, p10, p01, p11, _mm_mul_ps(notA, notB), _mm_mul_ps(a, notB), _mm_mul_ps(notA, b), _mm_mul_ps(a, b)};
}

template <int Shift>
inline __m128i byteAt4(__m128i p)
{
    return _mm_and_si128(_mm_srli_epi32(p, Shift), _mm_set1_epi32(0xFF));
}

template <int Shift>
inline __m128i bilinearChannel4(const Bilinear4& q)
{
    const auto weighted = [](__m128i p, __m128 w) { return _mm_mul_ps(_mm_cvtepi32_ps(byteAt4<Shift>(p)), w); };
    __m128 c = weighted(q.p00, q.w00);
    c = _mm_add_ps(c, weighted(q.p10, q.w10));
    c = _mm_add_ps(c, weighted(q.p01, q.w01));
    c = _mm_add_ps(c, weighted(q.p11, q.w11));
    return _mm_cvttps_epi32(c);
}

// The colour of each lane, alpha byte 0.
inline __m128i bilinearColor4(const Bilinear4& q)
{
    const __m128i blueGreen = _mm_packs_epi32(bilinearChannel4<0>(q), bilinearChannel4<8>(q));
    const __m128i red = _mm_packs_epi32(bilinearChannel4<16>(q), _mm_setzero_si128());
    // b0 b1 b2 b3 g0 g1 g2 g3 r0 r1 r2 r3 0 0 0 0, interleaved to b g r 0 per pixel.
    const __m128i planes = _mm_packus_epi16(blueGreen, red);
    const __m128i blueRed = _mm_unpacklo_epi8(planes, _mm_srli_si128(planes, 8));
    return _mm_unpacklo_epi8(blueRed, _mm_srli_si128(blueRed, 8));
}

inline __m128i alphaShare4(__m128i p, __m128 w)
{
    return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(p, 24)), w));
}

// Each of a neighbour's channels by its share k (0-255 in each 32-bit
// lane), as 16-bit lanes: the low two pixels' channels (`Low`) or the high two.
template <bool Low>
inline __m128i weightedBytes4(__m128i p, __m128i k)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i spread = _mm_or_si128(k, _mm_slli_epi32(k, 16));
    return Low ? _mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi32(spread, spread))
               : _mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi32(spread, spread));
}

// (c0 k0 + c1 k1 + c2 k2 + c3 k3) >> 8 of every channel, alpha too. The
// shares sum to at most 255, so every product and sum fits 16 bits
// unsigned and is exact, and each channel stays below 255.
inline __m128i sharedColor4(const Bilinear4& q, __m128i k0, __m128i k1, __m128i k2, __m128i k3)
{
    const auto half = [&](auto low) {
        constexpr bool kLow = decltype(low)::value;
        const __m128i sum = _mm_add_epi16(
            _mm_add_epi16(weightedBytes4<kLow>(q.p00, k0), weightedBytes4<kLow>(q.p10, k1)),
            _mm_add_epi16(weightedBytes4<kLow>(q.p01, k2), weightedBytes4<kLow>(q.p11, k3)));
        return _mm_srli_epi16(sum, 8);
    };
    return _mm_packus_epi16(half(std::true_type{}), half(std::false_type{}));
}

// The per-pixel-alpha write of four pixels onto d at global alpha g (0-255
// in each 32-bit lane).
inline __m128i bilinearAlphaWrite4(__m128i d, const Bilinear4& q, __m128i g)
{
    // No neighbour with any alpha: every share is 0.
    const __m128i alphas = _mm_or_si128(_mm_or_si128(q.p00, q.p10), _mm_or_si128(q.p01, q.p11));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(alphas, 24), _mm_setzero_si128())) == 0xFFFF)
        return d;
    const __m128i k0 = alphaShare4(q.p00, q.w00), k1 = alphaShare4(q.p10, q.w10);
    const __m128i k2 = alphaShare4(q.p01, q.w01), k3 = alphaShare4(q.p11, q.w11);
    const __m128i total = _mm_add_epi32(_mm_add_epi32(k0, k1), _mm_add_epi32(k2, k3));
    // Totals and alphas are below 2^15: the low halves' product is the whole one.
    const __m128i a = _mm_srai_epi32(_mm_madd_epi16(total, g), 8);
    const __m128i drawn = _mm_cmpgt_epi32(a, _mm_set1_epi32(5));
    if (_mm_movemask_epi8(drawn) == 0)
        return d;
    const __m128i color = sharedColor4(q, k0, k1, k2, k3);
    const __m128i full = _mm_cmpgt_epi32(a, _mm_set1_epi32(250));
    if (allOnes4(full))
        return keepAlpha4(d, color);
    return select4(drawn, keepAlpha4(d, select4(full, color, blend4(d, color, a))), d);
}

// The same for eight pixels, each half of the registers as above.
struct Bilinear8 {
    __m256i p00, p10, p01, p11;
    __m256 w00, w10, w01, w11;
};

TESSALY2_AVX2 inline Bilinear8 bilinear8(__m256i p00, __m256i p10, __m256i p01, __m256i p11, __m256 a, __m256 b)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 notA = _mm256_sub_ps(one, a);
    const __m256 notB = _mm256_sub_ps(one, b);
    return {p00,
            p10,
            p01,
            p11,
            _mm256_mul_ps(notA, notB),
            _mm256_mul_ps(a, notB),
            _mm256_mul_ps(notA, b),
            _mm256_mul_ps(a, b)};
}

template <int Shift>
TESSALY2_AVX2 inline __m256i byteAt8(__m256i p)
{
    return _mm256_and_si256(_mm256_srli_epi32(p, Shift), _mm256_set1_epi32(0xFF));
}

template <int Shift>
TESSALY2_AVX2 inline __m256 weighted8(__m256i p, __m256 w)
{
    return _mm256_mul_ps(_mm256_cvtepi32_ps(byteAt8<Shift>(p)), w);
}

template <int Shift>
TESSALY2_AVX2 inline __m256i bilinearChannel8(const Bilinear8& q)
{
    __m256 c = weighted8<Shift>(q.p00, q.w00);
    c = _mm256_add_ps(c, weighted8<Shift>(q.p10, q.w10));
    c = _mm256_add_ps(c, weighted8<Shift>(q.p01, q.w01));
    c = _mm256_add_ps(c, weighted8<Shift>(q.p11, q.w11));
    return _mm256_cvttps_epi32(c);
}

TESSALY2_AVX2 inline __m256i bilinearColor8(const Bilinear8& q)
{
    const __m256i blueGreen = _mm256_packs_epi32(bilinearChannel8<0>(q), bilinearChannel8<8>(q));
    const __m256i red = _mm256_packs_epi32(bilinearChannel8<16>(q), _mm256_setzero_si256());
    const __m256i planes = _mm256_packus_epi16(blueGreen, red);
    const __m256i blueRed = _mm256_unpacklo_epi8(planes, _mm256_srli_si256(planes, 8));
    return _mm256_unpacklo_epi8(blueRed, _mm256_srli_si256(blueRed, 8));
}

TESSALY2_AVX2 inline __m256i alphaShare8(__m256i p, __m256 w)
{
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(p, 24)), w));
}

// Byte Shift / 8 of each lane moved to byte 0 (Low) or byte 2 (!Low) of the
// lane, the other bytes cleared.
template <int Shift, bool Low>
TESSALY2_AVX2 inline __m256i pickByte8(__m256i p)
{
    constexpr char b = Shift / 8, z = -1;
    const __m256i picks = Low ? _mm256_setr_epi8(b, z, z, z, b + 4, z, z, z, b + 8, z, z, z, b + 12, z, z, z, b, z, z,
                                                 z, b + 4, z, z, z, b + 8, z, z, z, b + 12, z, z, z)
                              : _mm256_setr_epi8(z, z, b, z, z, z, b + 4, z, z, z, b + 8, z, z, z, b + 12, z, z, z, b,
                                                 z, z, z, b + 4, z, z, z, b + 8, z, z, z, b + 12, z);
    return _mm256_shuffle_epi8(p, picks);
}

template <int Shift>
TESSALY2_AVX2 inline __m256i sharedChannel8(const Bilinear8& q, __m256i k01, __m256i k23)
{
    const __m256i c01 = _mm256_or_si256(pickByte8<Shift, true>(q.p00), pickByte8<Shift, false>(q.p10));
    const __m256i c23 = _mm256_or_si256(pickByte8<Shift, true>(q.p01), pickByte8<Shift, false>(q.p11));
    return _mm256_slli_epi32(
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(c01, k01), _mm256_madd_epi16(c23, k23)), 8), Shift);
}

TESSALY2_AVX2 inline __m256i bilinearAlphaWrite8(__m256i d, const Bilinear8& q, __m256i g)
{
    const __m256i alphas = _mm256_or_si256(_mm256_or_si256(q.p00, q.p10), _mm256_or_si256(q.p01, q.p11));
    if (_mm256_testz_si256(alphas, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u))))
        return d;
    const __m256i k0 = alphaShare8(q.p00, q.w00), k1 = alphaShare8(q.p10, q.w10);
    const __m256i k2 = alphaShare8(q.p01, q.w01), k3 = alphaShare8(q.p11, q.w11);
    const __m256i total = _mm256_add_epi32(_mm256_add_epi32(k0, k1), _mm256_add_epi32(k2, k3));
    const __m256i a = _mm256_srai_epi32(_mm256_madd_epi16(total, g), 8);
    const __m256i drawn = _mm256_cmpgt_epi32(a, _mm256_set1_epi32(5));
    if (_mm256_movemask_epi8(drawn) == 0)
        return d;
    const __m256i k01 = _mm256_or_si256(k0, _mm256_slli_epi32(k1, 16));
    const __m256i k23 = _mm256_or_si256(k2, _mm256_slli_epi32(k3, 16));
    const __m256i color = _mm256_or_si256(
        _mm256_or_si256(sharedChannel8<0>(q, k01, k23), sharedChannel8<8>(q, k01, k23)), sharedChannel8<16>(q, k01, k23));
    const __m256i full = _mm256_cmpgt_epi32(a, _mm256_set1_epi32(250));
    if (allOnes8(full))
        return keepAlpha8(d, color);
    return select8(drawn, keepAlpha8(d, select8(full, color, blend8(d, color, a))), d);
}

} // namespace tessaly2::blocks
