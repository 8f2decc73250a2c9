#include "graphics/Raster.h"

#include "graphics/Pixel.h"
#include "graphics/RasterGeometry.h"
#include "graphics/Surface.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace tessaly2 {

namespace {

uint32_t channelWrite(uint32_t pixel, const ChannelBits& bits, int32_t value)
{
    return (pixel & bits.keep) | (static_cast<uint32_t>(value & 0xFF) << bits.shift);
}

// Runs `pixel(d, s)` over a block of two 32-bit surfaces.
template <typename PixelOp>
void blitBlock(Surface& source, Rect from, Surface& target, Point to, PixelOp&& pixel)
{
    const int32_t w = from.w;
    eachBlockRow<uint32_t>(source, from, target, to, [&](uint32_t* d, const uint32_t* s, int32_t) {
        for (int32_t i = 0; i < w; ++i)
            d[i] = pixel(d[i], s[i]);
    });
}

uint32_t alphaWrite(uint32_t d, uint32_t s, int32_t a)
{
    if (a == 0)
        return d;
    if (a == 255)
        return keepAlpha32(d, s);
    return blend32(d, s, a);
}

// The fraction of a 12.20 position as single precision sees it: f - trunc(f)
// with f = U x 2^-20. |f| <= 4096, so a round trip through an integer is
// the truncation, with no library call.
inline float fractionOf(float f)
{
    return f - static_cast<float>(static_cast<int32_t>(f));
}

inline float signedPosition(uint32_t fixed)
{
    return static_cast<float>(static_cast<int32_t>(fixed)) * (1.0f / 1048576.0f);
}

inline float unsignedPosition(uint32_t fixed)
{
    return static_cast<float>(fixed) * (1.0f / 1048576.0f);
}

// The fraction of a signed 12.20 column position. A position left of the
// surface, as a source rectangle from a negative x gives, samples as column
// 0 does: taken at 0, so that no weight falls outside [0, 1] (a negative
// fraction would push channels past 0-255).
inline float fractionAt(uint32_t fixed)
{
    return fractionOf(signedPosition(static_cast<uint32_t>(std::max(static_cast<int32_t>(fixed), 0))));
}

// Bilinear sampling of red, green and blue: four neighbours and their
// weights from the fractions a (across) and b (down). The float work runs
// in SSE lanes, each lane doing the scalar rule's operations in its order,
// so the results are the same bits.
struct Bilinear {
    uint32_t p[4]; // (u, v), (u + 1, v), (u, v + 1), (u + 1, v + 1)
    __m128 w;      // (1 - a)(1 - b), a(1 - b), (1 - a)b, ab
};

inline Bilinear bilinear(const uint32_t* row0, const uint32_t* row1, int32_t u0, int32_t u1, float a, float b)
{
    const __m128 across = _mm_setr_ps(1.0f - a, a, 1.0f - a, a);
    const __m128 down = _mm_setr_ps(1.0f - b, 1.0f - b, b, b);
    return {{row0[u0], row0[u1], row1[u0], row1[u1]}, _mm_mul_ps(across, down)};
}

// The four channels of a pixel as floats: blue, green, red, alpha.
inline __m128 channelsOf(uint32_t p)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int32_t>(p));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

template <int Lane>
inline int32_t lane(__m128i v)
{
    return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(Lane, Lane, Lane, Lane)));
}

// Each channel c00 w00 + c10 w10 + c01 w01 + c11 w11, truncated.
inline uint32_t bilinearColor(const Bilinear& q)
{
    __m128 c = _mm_mul_ps(channelsOf(q.p[0]), _mm_shuffle_ps(q.w, q.w, _MM_SHUFFLE(0, 0, 0, 0)));
    c = _mm_add_ps(c, _mm_mul_ps(channelsOf(q.p[1]), _mm_shuffle_ps(q.w, q.w, _MM_SHUFFLE(1, 1, 1, 1))));
    c = _mm_add_ps(c, _mm_mul_ps(channelsOf(q.p[2]), _mm_shuffle_ps(q.w, q.w, _MM_SHUFFLE(2, 2, 2, 2))));
    c = _mm_add_ps(c, _mm_mul_ps(channelsOf(q.p[3]), _mm_shuffle_ps(q.w, q.w, _MM_SHUFFLE(3, 3, 3, 3))));
    // Weights within [0, 1] keep every channel within 0-255; the packs
    // saturate all the same, so that no channel can reach into the next.
    const __m128i t = _mm_cvttps_epi32(c);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(t, t), _mm_setzero_si128());
    return static_cast<uint32_t>(_mm_cvtsi128_si32(bytes)) & 0x00FFFFFFu;
}

// The colour weighted by the four source alphas, drawn at their combined
// weight; nearly transparent results are left out.
inline uint32_t bilinearAlphaWrite(uint32_t d, const Bilinear& q, int32_t alpha)
{
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q.p));
    // k = trunc(alpha byte x weight) for each neighbour.
    const __m128i k = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(pixels, 24)), q.w));
    __m128i total = _mm_add_epi32(k, _mm_shuffle_epi32(k, _MM_SHUFFLE(1, 0, 3, 2)));
    total = _mm_add_epi32(total, _mm_shuffle_epi32(total, _MM_SHUFFLE(2, 3, 0, 1)));
    const int32_t a = (_mm_cvtsi128_si32(total) * alpha) >> 8;
    if (a <= 5)
        return d;
    // Sum of channel x k over the neighbours in 16-bit pairs: channels are
    // bytes and |k| <= 4 x 255, so every product and sum is exact.
    const __m128i zero = _mm_setzero_si128();
    const __m128i k16 = _mm_packs_epi32(k, k); // k0 k1 k2 k3 k0 k1 k2 k3
    const __m128i k01 = _mm_shuffle_epi32(k16, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128i k23 = _mm_shuffle_epi32(k16, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128i p01 = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(q.p[0])),
                                                            _mm_cvtsi32_si128(static_cast<int32_t>(q.p[1]))),
                                          zero);
    const __m128i p23 = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(q.p[2])),
                                                            _mm_cvtsi32_si128(static_cast<int32_t>(q.p[3]))),
                                          zero);
    const __m128i c = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(p01, k01), _mm_madd_epi16(p23, k23)), 8);
    const auto channel = [d, a](int32_t value, int32_t shift) {
        const int32_t dc = static_cast<int32_t>((d >> shift) & 0xFF);
        const int32_t rc = a > 250 ? value : dc + (((value - dc) * a) >> 8);
        return static_cast<uint32_t>(rc & 0xFF) << shift;
    };
    return (d & 0xFF000000u) | channel(lane<2>(c), 16) | channel(lane<1>(c), 8) | channel(lane<0>(c), 0);
}

// The write forms of the rotated and stretched blits: each takes a sample
// as a pixel (nearest) or as its four neighbours (bilinear).
struct OpaqueWrite {
    uint32_t operator()(uint32_t d, uint32_t p) const { return keepAlpha32(d, p); }
    uint32_t operator()(uint32_t d, const Bilinear& q) const { return keepAlpha32(d, bilinearColor(q)); }
};

struct GlobalAlphaWrite {
    int32_t alpha;
    uint32_t operator()(uint32_t d, uint32_t p) const { return blend32(d, p, alpha); }
    uint32_t operator()(uint32_t d, const Bilinear& q) const { return blend32(d, bilinearColor(q), alpha); }
};

// The weight (source alpha x alpha) >> 8 never exceeds 254, so there is no
// copy case; transparent samples are skipped without the blend.
struct PixelAlphaWrite {
    int32_t alpha;
    uint32_t operator()(uint32_t d, uint32_t p) const
    {
        const int32_t weight = (static_cast<int32_t>(p >> 24) * alpha) >> 8;
        return weight == 0 ? d : blend32(d, p, weight);
    }
    uint32_t operator()(uint32_t d, const Bilinear& q) const { return bilinearAlphaWrite(d, q, alpha); }
};

// A rotated blit writes each sample with write(d, pixel), or with
// write(d, Bilinear) where bilinear sampling applies.
template <typename Write>
void rotatedBlit(Surface& source, Surface& target, const RotatedBlit& blit, Write write)
{
    if (!isPixelFormat<uint32_t>(source) || !isPixelFormat<uint32_t>(target))
        return;
    SurfaceLock targetLock(target);
    SurfaceLock sourceLock(source);
    if (!targetLock || !sourceLock)
        return;
    const Size sourceSize{source.getWidth(), source.getHeight()};
    const SampleArea area = sampleArea(blit.from, sourceSize);
    const Rect clip = blit.clip.intersected(target.bounds());
    const PixelRows<const uint32_t> from(source.getPixels(), source.getPitch());
    const PixelRows<uint32_t> to(target.getPixels(), target.getPitch());
    const int32_t lastU = area.x1 - 1;
    const int32_t lastV = area.y1 - 1;
    const bool smoothing = blit.smooth;
    walkRotated(area, blit.from.location(), sourceSize, clip, blit.to, blit.centre, blit.angle, blit.scale,
                [&](const RotatedRow& row) {
                    uint32_t* d = to[row.ty] + row.tx0;
                    if (!smoothing) {
                        forEachSample(row, [&](int32_t i, const Sample& s) { d[i] = write(d[i], from[s.v][s.u]); });
                        return;
                    }
                    forEachSample(row, [&](int32_t i, const Sample& s) {
                        // The last column and row of the rectangle have no
                        // right or lower neighbour: sampled nearest.
                        if (s.u == lastU || s.v == lastV) {
                            d[i] = write(d[i], from[s.v][s.u]);
                            return;
                        }
                        // Positions here are never negative: only
                        // U >> 20 >= 0 (and V) lies in the sample area.
                        const float a = fractionOf(signedPosition(s.fixedU));
                        const float b = fractionOf(signedPosition(s.fixedV));
                        d[i] = write(d[i], bilinear(from[s.v], from[s.v + 1], s.u, s.u + 1, a, b));
                    });
                });
}

template <typename Write>
void stretchedBlit(Surface& source, Surface& target, const StretchedBlit& blit, Write write)
{
    if (!isPixelFormat<uint32_t>(source) || !isPixelFormat<uint32_t>(target))
        return;
    SurfaceLock targetLock(target);
    SurfaceLock sourceLock(source);
    if (!targetLock || !sourceLock)
        return;
    const SampleArea area = sampleArea(blit.from, {source.getWidth(), source.getHeight()});
    const Rect clip = blit.clip.intersected(target.bounds());
    const PixelRows<const uint32_t> from(source.getPixels(), source.getPitch());
    const PixelRows<uint32_t> to(target.getPixels(), target.getPitch());
    const int32_t lastU = area.x1 - 1;
    const int32_t lastV = area.y1 - 1;
    const bool smoothing = blit.smooth;
    walkStretched(area, blit.from, blit.to, clip, [&](const StretchedRow& row) {
        uint32_t* d = to[row.ty] + row.tx0;
        const uint32_t* row0 = from[row.v];
        // The last row has no lower neighbour: sampled nearest.
        if (!smoothing || row.v == lastV) {
            forEachColumn(row, [&](int32_t i, int32_t u, uint32_t) { d[i] = write(d[i], row0[u]); });
            return;
        }
        const uint32_t* row1 = from[row.v + 1];
        const float b = fractionOf(unsignedPosition(row.fixedV));
        forEachColumn(row, [&](int32_t i, int32_t u, uint32_t fu) {
            const float a = fractionAt(fu);
            d[i] = write(d[i], bilinear(row0, row1, u, std::min(u + 1, lastU), a, b));
        });
    });
}

} // namespace

void plotPixel(Surface& surface, Point p, uint32_t color)
{
    if (!isPixelFormat<uint32_t>(surface))
        return;
    SurfaceLock lock(surface);
    if (!lock)
        return;
    uint32_t& d = surface.row32(p.y)[p.x];
    d = keepAlpha32(d, color);
}

void setPixelChannelByte(Surface& surface, Point p, int32_t channel, int32_t value)
{
    if (!isPixelFormat<uint32_t>(surface))
        return;
    SurfaceLock lock(surface);
    if (!lock)
        return;
    uint32_t& d = surface.row32(p.y)[p.x];
    d = channelWrite(d, channelBitsLenient(channel), value);
}

void blendPixel(Surface& surface, Point p, uint32_t color, int32_t alpha)
{
    if (!isPixelFormat<uint32_t>(surface))
        return;
    SurfaceLock lock(surface);
    if (!lock)
        return;
    uint32_t& d = surface.row32(p.y)[p.x];
    d = blend32(d, color, alpha);
}

void drawLineOpaque(Surface& surface, Point a, Point b, uint32_t color)
{
    if (!isPixelFormat<uint32_t>(surface))
        return;
    SurfaceLock lock(surface);
    if (!lock)
        return;
    walkLine(a, b, [&](int32_t x, int32_t y) {
        uint32_t& d = surface.row32(y)[x];
        d = keepAlpha32(d, color);
    });
}

void drawLineBlended(Surface& surface, Point a, Point b, uint32_t color, int32_t alpha)
{
    walkLine(a, b, [&](int32_t x, int32_t y) { blendPixel(surface, {x, y}, color, alpha); });
}

void drawChannelLineRaster(Surface& surface, Point a, Point b, int32_t channel, int32_t value)
{
    walkLine(a, b, [&](int32_t x, int32_t y) { setPixelChannelByte(surface, {x, y}, channel, value); });
}

void drawRunOpaque(Surface& surface, int32_t x1, int32_t x2, int32_t y, uint32_t color)
{
    if (x1 >= x2 || !isPixelFormat<uint32_t>(surface))
        return;
    SurfaceLock lock(surface);
    if (!lock)
        return;
    uint32_t* row = surface.row32(y);
    const uint32_t value = keepAlpha32(row[x1], color);
    std::fill(row + x1, row + x2, value);
}

void fillRectOpaque(Surface& surface, Rect area, uint32_t color)
{
    eachPixel<uint32_t>(surface, area, [color](uint32_t d) { return keepAlpha32(d, color); });
}

void fillRectBlended(Surface& surface, Rect area, uint32_t color, int32_t alpha)
{
    eachPixel<uint32_t>(surface, area, [=](uint32_t d) { return blend32(d, color, alpha); });
}

void fillChannelRectRaster(Surface& surface, Rect area, int32_t channel, int32_t value)
{
    const ChannelBits bits = channelBitsLenient(channel);
    eachPixel<uint32_t>(surface, area, [&](uint32_t d) { return channelWrite(d, bits, value); });
}

void blitOpaque(Surface& source, Rect from, Surface& target, Point to)
{
    blitBlock(source, from, target, to, [](uint32_t, uint32_t s) { return s; });
}

void blitPixelAlpha(Surface& source, Rect from, Surface& target, Point to)
{
    blitBlock(source, from, target, to,
              [](uint32_t d, uint32_t s) { return alphaWrite(d, s, static_cast<int32_t>(s >> 24)); });
}

void blitGlobalAlpha(Surface& source, Rect from, Surface& target, Point to, int32_t alpha)
{
    blitBlock(source, from, target, to, [alpha](uint32_t d, uint32_t s) { return alphaWrite(d, s, alpha); });
}

void blitPixelAlphaScaled(Surface& source, Rect from, Surface& target, Point to, int32_t alpha)
{
    blitBlock(source, from, target, to, [alpha](uint32_t d, uint32_t s) {
        return alphaWrite(d, s, (static_cast<int32_t>(s >> 24) * alpha) >> 8);
    });
}

void copyRect(Surface& source, Rect from, Surface& target, Point to)
{
    const int32_t w = from.w;
    eachBlockRow<uint32_t>(source, from, target, to, [w](uint32_t* d, const uint32_t* s, int32_t) {
        std::memmove(d, s, static_cast<size_t>(w) * 4);
    });
}

void blitRotatedOpaque(Surface& source, Surface& target, const RotatedBlit& blit)
{
    rotatedBlit(source, target, blit, OpaqueWrite{});
}

void blitRotatedGlobalAlpha(Surface& source, Surface& target, const RotatedBlit& blit, int32_t alpha)
{
    rotatedBlit(source, target, blit, GlobalAlphaWrite{alpha});
}

void blitRotatedPixelAlpha(Surface& source, Surface& target, const RotatedBlit& blit, int32_t alpha)
{
    rotatedBlit(source, target, blit, PixelAlphaWrite{alpha});
}

void blitStretchedOpaque(Surface& source, Surface& target, const StretchedBlit& blit)
{
    stretchedBlit(source, target, blit, OpaqueWrite{});
}

void blitStretchedGlobalAlpha(Surface& source, Surface& target, const StretchedBlit& blit, int32_t alpha)
{
    stretchedBlit(source, target, blit, GlobalAlphaWrite{alpha});
}

void blitStretchedPixelAlpha(Surface& source, Surface& target, const StretchedBlit& blit, int32_t alpha)
{
    stretchedBlit(source, target, blit, PixelAlphaWrite{alpha});
}

void drawSmoothLineRaster(Surface& surface, PointF a, PointF b, uint32_t color)
{
    walkSmoothLine({surface.getWidth(), surface.getHeight()}, a, b,
                   [&](int32_t x, int32_t y, int32_t alpha) { blendPixel(surface, {x, y}, color, alpha); });
}

} // namespace tessaly2
