#pragma once
// The straight row loops of the 32-bit canvas, over a block of rows or one
// row: d is written, s (or the mask m) read; alpha and the weights are
// 0-255.
//
// The pair rules are part of the result: the per-pixel-alpha row takes its
// pixels in pairs counted from the row's first pixel, copies a pair whose
// two weights are both the opaque weight 254 ((255 x 255) >> 8) and blends
// every other pixel, the odd last one always. Each loop runs in blocks of
// eight pixels where the processor has AVX2 (platform::useAvx2()) and of
// four otherwise, with the same results.

#include <cstddef>
#include <cstdint>

namespace tessaly2::rows32 {

// `width` pixels of `height` rows, from each row's first; pitches in bytes.
template <typename Source>
struct Block {
    uint32_t* d;
    ptrdiff_t dPitch;
    const Source* s;
    ptrdiff_t sPitch;
    int32_t width;
    int32_t height;
};

void raw(uint32_t* d, const uint32_t* s, int32_t count);
// The target keeps its alpha byte.
void opaque(const Block<uint32_t>& block);
// The source's pixels, alpha byte included, for a target whose alpha byte
// nothing reads: the same colours as opaque() without reading the target.
void opaqueCopy(const Block<uint32_t>& block);
// Every channel, alpha included: d + (s x alpha >> 8) - (d x alpha >> 8), at most 255.
void globalAlpha(const Block<uint32_t>& block, int32_t alpha);
// Colour blended at (source alpha x alpha) >> 8, by the pair rules.
void pixelAlpha(const Block<uint32_t>& block, int32_t alpha);
// The colour blended at (m x alpha) >> 8; never copied.
void mask(const Block<uint8_t>& block, uint32_t color, int32_t alpha);

// One row of each: `count` pixels.
inline void opaque(uint32_t* d, const uint32_t* s, int32_t count)
{
    opaque({d, 0, s, 0, count, 1});
}
inline void opaqueCopy(uint32_t* d, const uint32_t* s, int32_t count)
{
    opaqueCopy({d, 0, s, 0, count, 1});
}
inline void globalAlpha(uint32_t* d, const uint32_t* s, int32_t count, int32_t alpha)
{
    globalAlpha({d, 0, s, 0, count, 1}, alpha);
}
inline void pixelAlpha(uint32_t* d, const uint32_t* s, int32_t count, int32_t alpha)
{
    pixelAlpha({d, 0, s, 0, count, 1}, alpha);
}
inline void mask(uint32_t* d, const uint8_t* m, int32_t count, uint32_t color, int32_t alpha)
{
    mask({d, 0, m, 0, count, 1}, color, alpha);
}

} // namespace tessaly2::rows32
