#pragma once
// Blocks of ARGB pixels in vector registers, for the row loops: four in
// SSE2 (the baseline build) and eight in AVX2. The AVX2 helpers carry a
// target attribute and inline only into functions that carry it too; those
// run only where platform::useAvx2() holds. Each gives the bits of the
// per-pixel rules in Pixel.h.

#include <immintrin.h>

#include <cstdint>

namespace tessaly2::blocks {

inline __m128i load4(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void store4(uint32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

inline __m128i gather4(const uint32_t* row, const int32_t* columns)
{
    return _mm_setr_epi32(static_cast<int32_t>(row[columns[0]]), static_cast<int32_t>(row[columns[1]]),
                          static_cast<int32_t>(row[columns[2]]), static_cast<int32_t>(row[columns[3]]));
}

// blendColor of four pixels' colour channels at four weights of 0-256 (each
// in the low 16 bits of its 32-bit lane). Only the low 16 bits of the
// product (s - d) x a are formed: since d + ((s - d) x a >> 8) lies in
// 0-255, its low byte, d plus bits 8-15 of the product, is the whole
// result. The alpha lanes are computed too, for the caller to replace.
inline __m128i blend4(__m128i d, __m128i s, __m128i weights)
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

// d's alpha bytes with s's colour.
inline __m128i keepAlpha4(__m128i d, __m128i s)
{
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    return _mm_or_si128(_mm_and_si128(d, alphaBytes), _mm_andnot_si128(alphaBytes, s));
}

// (alpha byte x g) >> 8 in each lane, for 0 <= g <= 255.
inline __m128i weights4(__m128i s, __m128i g)
{
    return _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(s, 24), g), 8);
}

// m ? a : b, lane by lane, for masks of whole lanes.
inline __m128i select4(__m128i m, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
}

inline bool allOnes4(__m128i m)
{
    return _mm_movemask_epi8(m) == 0xFFFF;
}

#define TESSALY2_AVX2 __attribute__((target("avx2")))

TESSALY2_AVX2 inline __m256i load8(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

TESSALY2_AVX2 inline void store8(uint32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// blend4 on each half.
TESSALY2_AVX2 inline __m256i blend8(__m256i d, __m256i s, __m256i weights)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lowByte = _mm256_set1_epi16(0x00FF);
    const __m256i spread = _mm256_or_si256(weights, _mm256_slli_epi32(weights, 16));
    const __m256i aLow = _mm256_unpacklo_epi32(spread, spread);
    const __m256i aHigh = _mm256_unpackhi_epi32(spread, spread);
    const __m256i dLow = _mm256_unpacklo_epi8(d, zero);
    const __m256i dHigh = _mm256_unpackhi_epi8(d, zero);
    const __m256i tLow =
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(s, zero), dLow), aLow), 8);
    const __m256i tHigh =
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(s, zero), dHigh), aHigh), 8);
    return _mm256_packus_epi16(_mm256_and_si256(_mm256_add_epi16(dLow, tLow), lowByte),
                               _mm256_and_si256(_mm256_add_epi16(dHigh, tHigh), lowByte));
}

TESSALY2_AVX2 inline __m256i keepAlpha8(__m256i d, __m256i s)
{
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    return _mm256_blendv_epi8(s, d, alphaBytes);
}

TESSALY2_AVX2 inline __m256i weights8(__m256i s, __m256i g)
{
    return _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_srli_epi32(s, 24), g), 8);
}

TESSALY2_AVX2 inline __m256i select8(__m256i m, __m256i a, __m256i b)
{
    return _mm256_blendv_epi8(b, a, m);
}

TESSALY2_AVX2 inline bool allOnes8(__m256i m)
{
    return _mm256_movemask_epi8(m) == -1;
}

} // namespace tessaly2::blocks
