#include "graphics/Raster.h"

#include "graphics/BilinearBlocks.h"
#include "graphics/Pixel.h"
#include "graphics/PixelBlocks.h"
#include "graphics/RasterGeometry.h"
#include "graphics/Surface.h"
#include "platform/CpuFeatures.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tessaly2 {

using namespace blocks;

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
// as a pixel (nearest) or as its four neighbours (bilinear), one at a time
// or four at a time for four target pixels at d (`nearest4`, `smooth4`).
// The block forms hold for alphas of 0-255 (`blocks`); the per-pixel forms
// take any.
struct OpaqueWrite {
    bool blocks = true;
    uint32_t operator()(uint32_t d, uint32_t p) const { return keepAlpha32(d, p); }
    uint32_t operator()(uint32_t d, const Bilinear& q) const { return keepAlpha32(d, bilinearColor(q)); }
    void nearest4(uint32_t* d, __m128i p) const { store4(d, keepAlpha4(load4(d), p)); }
    void smooth4(uint32_t* d, const Bilinear4& q) const { store4(d, keepAlpha4(load4(d), bilinearColor4(q))); }
    TESSALY2_AVX2 void nearest8(uint32_t* d, __m256i p) const { store8(d, keepAlpha8(load8(d), p)); }
    TESSALY2_AVX2 void smooth8(uint32_t* d, const Bilinear8& q) const
    {
        store8(d, keepAlpha8(load8(d), bilinearColor8(q)));
    }
};

struct GlobalAlphaWrite {
    int32_t alpha;
    bool blocks;
    explicit GlobalAlphaWrite(int32_t a) : alpha(a), blocks(a >= 0 && a <= 255) {}
    uint32_t operator()(uint32_t d, uint32_t p) const { return blend32(d, p, alpha); }
    uint32_t operator()(uint32_t d, const Bilinear& q) const { return blend32(d, bilinearColor(q), alpha); }
    void nearest4(uint32_t* d, __m128i p) const
    {
        const __m128i dv = load4(d);
        store4(d, keepAlpha4(dv, blend4(dv, p, _mm_set1_epi32(alpha))));
    }
    void smooth4(uint32_t* d, const Bilinear4& q) const { nearest4(d, bilinearColor4(q)); }
    TESSALY2_AVX2 void nearest8(uint32_t* d, __m256i p) const
    {
        const __m256i dv = load8(d);
        store8(d, keepAlpha8(dv, blend8(dv, p, _mm256_set1_epi32(alpha))));
    }
    TESSALY2_AVX2 void smooth8(uint32_t* d, const Bilinear8& q) const { nearest8(d, bilinearColor8(q)); }
};

// The weight (source alpha x alpha) >> 8 never exceeds 254, so there is no
// copy case; transparent samples are skipped without the blend.
struct PixelAlphaWrite {
    int32_t alpha;
    bool blocks;
    explicit PixelAlphaWrite(int32_t a) : alpha(a), blocks(a >= 0 && a <= 255) {}
    uint32_t operator()(uint32_t d, uint32_t p) const
    {
        const int32_t weight = (static_cast<int32_t>(p >> 24) * alpha) >> 8;
        return weight == 0 ? d : blend32(d, p, weight);
    }
    uint32_t operator()(uint32_t d, const Bilinear& q) const { return bilinearAlphaWrite(d, q, alpha); }
    void nearest4(uint32_t* d, __m128i p) const
    {
        const __m128i weights = weights4(p, _mm_set1_epi32(alpha));
        if (allOnes4(_mm_cmpeq_epi32(weights, _mm_setzero_si128())))
            return;
        const __m128i dv = load4(d);
        store4(d, keepAlpha4(dv, blend4(dv, p, weights)));
    }
    void smooth4(uint32_t* d, const Bilinear4& q) const
    {
        store4(d, bilinearAlphaWrite4(load4(d), q, _mm_set1_epi32(alpha)));
    }
    TESSALY2_AVX2 void nearest8(uint32_t* d, __m256i p) const
    {
        const __m256i weights = weights8(p, _mm256_set1_epi32(alpha));
        if (allOnes8(_mm256_cmpeq_epi32(weights, _mm256_setzero_si256())))
            return;
        const __m256i dv = load8(d);
        store8(d, keepAlpha8(dv, blend8(dv, p, weights)));
    }
    TESSALY2_AVX2 void smooth8(uint32_t* d, const Bilinear8& q) const
    {
        store8(d, bilinearAlphaWrite8(load8(d), q, _mm256_set1_epi32(alpha)));
    }
};

// Whether two surfaces' pixel memory overlaps: a blit within one surface
// may read pixels it has written, in the order the per-pixel loops write
// them, so it takes those loops.
bool sharePixels(const Surface& a, const Surface& b)
{
    const auto start = [](const Surface& s) { return reinterpret_cast<uintptr_t>(s.getPixels()); };
    const auto end = [&](const Surface& s) {
        return start(s) + static_cast<uintptr_t>(s.getPitch()) * static_cast<uintptr_t>(s.getHeight());
    };
    return start(a) < end(b) && start(b) < end(a);
}

// One pixel of a rotated blit by the per-pixel rule: bilinear inside, and
// nearest on the last column and row of the rectangle, which have no right
// or lower neighbour.
template <typename Write>
inline uint32_t rotatedPixel(uint32_t d, const Sample& s, const PixelRows<const uint32_t>& from, bool smooth,
                             int32_t lastU, int32_t lastV, const Write& write)
{
    if (!smooth || s.u == lastU || s.v == lastV)
        return write(d, from[s.v][s.u]);
    // Positions here are never negative: only U >> 20 >= 0 (and V) lies in
    // the sample area.
    const float a = fractionOf(signedPosition(s.fixedU));
    const float b = fractionOf(signedPosition(s.fixedV));
    return write(d, bilinear(from[s.v], from[s.v + 1], s.u, s.u + 1, a, b));
}

// fractionOf(signedPosition(U)) of each lane.
inline __m128 fraction4(__m128i fixed)
{
    const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(fixed), _mm_set1_ps(1.0f / 1048576.0f));
    return _mm_sub_ps(f, _mm_cvtepi32_ps(_mm_cvttps_epi32(f)));
}

// Blocks of pixels from `first` of a rotated row, up to `last`, every one
// of which samples inside the source rectangle (and, when smooth, left of
// its last column and above its last row); each returns where its blocks end.
template <typename Write>
int32_t rotatedBlocks4(uint32_t* d, const RotatedRow& row, int32_t first, int32_t last,
                       const PixelRows<const uint32_t>& from, bool smooth, const Write& write)
{
    int32_t i = first;
    for (; i + 4 <= last; i += 4) {
        const uint32_t* above[4];
        const uint32_t* below[4];
        alignas(16) uint32_t fu[4], fv[4];
        for (int32_t k = 0; k < 4; ++k) {
            const Sample s = sampleAt(row, i + k);
            above[k] = from[s.v] + s.u;
            below[k] = smooth ? from[s.v + 1] + s.u : nullptr;
            fu[k] = s.fixedU;
            fv[k] = s.fixedV;
        }
        const auto gather = [](const uint32_t* const* p, int32_t offset) {
            return _mm_setr_epi32(static_cast<int32_t>(p[0][offset]), static_cast<int32_t>(p[1][offset]),
                                  static_cast<int32_t>(p[2][offset]), static_cast<int32_t>(p[3][offset]));
        };
        if (!smooth) {
            write.nearest4(d + i, gather(above, 0));
            continue;
        }
        const __m128 a = fraction4(_mm_load_si128(reinterpret_cast<const __m128i*>(fu)));
        const __m128 b = fraction4(_mm_load_si128(reinterpret_cast<const __m128i*>(fv)));
        write.smooth4(d + i, bilinear4(gather(above, 0), gather(above, 1), gather(below, 0), gather(below, 1), a, b));
    }
    return i;
}

TESSALY2_AVX2 inline __m256 fraction8(__m256i fixed)
{
    const __m256 f = _mm256_mul_ps(_mm256_cvtepi32_ps(fixed), _mm256_set1_ps(1.0f / 1048576.0f));
    return _mm256_sub_ps(f, _mm256_cvtepi32_ps(_mm256_cvttps_epi32(f)));
}

// Eight pixels at a time: positions stepped in lanes, samples gathered by
// their byte offsets (below 2^31, as surfaces are).
template <typename Write>
TESSALY2_AVX2 int32_t rotatedBlocks8(uint32_t* d, const RotatedRow& row, int32_t first, int32_t last,
                                     const PixelRows<const uint32_t>& from, bool smooth, const Write& write)
{
    const auto* base = reinterpret_cast<const int*>(from.base);
    const auto pitch = static_cast<int32_t>(from.pitch);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i stepU = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(row.dC)));
    const __m256i stepV = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(row.dS)));
    const __m256i pitches = _mm256_set1_epi32(pitch);
    const __m256i originU = _mm256_set1_epi32(row.sx);
    const __m256i originV = _mm256_set1_epi32(row.sy);
    int32_t i = first;
    for (; i + 8 <= last; i += 8) {
        const Sample start = sampleAt(row, i);
        const __m256i fu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(start.fixedU)), stepU);
        const __m256i fv = _mm256_sub_epi32(_mm256_set1_epi32(static_cast<int32_t>(start.fixedV)), stepV);
        const __m256i u = _mm256_add_epi32(_mm256_srai_epi32(fu, 20), originU);
        const __m256i v = _mm256_add_epi32(_mm256_srai_epi32(fv, 20), originV);
        const __m256i above = _mm256_add_epi32(_mm256_mullo_epi32(v, pitches), _mm256_slli_epi32(u, 2));
        const __m256i p00 = _mm256_i32gather_epi32(base, above, 1);
        if (!smooth) {
            write.nearest8(d + i, p00);
            continue;
        }
        const __m256i below = _mm256_add_epi32(above, pitches);
        const __m256i right = _mm256_set1_epi32(4);
        write.smooth8(d + i, bilinear8(p00, _mm256_i32gather_epi32(base, _mm256_add_epi32(above, right), 1),
                                       _mm256_i32gather_epi32(base, below, 1),
                                       _mm256_i32gather_epi32(base, _mm256_add_epi32(below, right), 1), fraction8(fu),
                                       fraction8(fv)));
    }
    return i;
}

// A rotated blit writes each sample with write(d, pixel), or with
// write(d, Bilinear) where bilinear sampling applies.
template <typename Write>
void rotatedBlit(Surface& source, Surface& target, const RotatedBlit& blit, Write write)
{
    if (!isPixelFormat<uint32_t>(source) || !isPixelFormat<uint32_t>(target))
        return;
    SurfaceLock targetLock(target);
    SurfaceLock sourceLock(source, SurfaceLock::Reading);
    if (!targetLock || !sourceLock)
        return;
    const Size sourceSize{source.getWidth(), source.getHeight()};
    const SampleArea area = sampleArea(blit.from, sourceSize);
    const Rect clip = blit.clip.intersected(target.bounds());
    const PixelRows<const uint32_t> from(source.getPixels(), source.getPitch());
    const PixelRows<uint32_t> to(target.getPixels(), target.getPitch());
    const int32_t lastU = area.x1 - 1;
    const int32_t lastV = area.y1 - 1;
    const bool smooth = blit.smooth;
    const bool blocks = write.blocks && !sharePixels(source, target);
    const bool wide = platform::useAvx2();
    walkRotated(area, blit.from.location(), sourceSize, clip, blit.to, blit.centre, blit.angle, blit.scale,
                [&](const RotatedRow& row) {
                    uint32_t* d = to[row.ty] + row.tx0;
                    const auto each = [&](int32_t i, const Sample& s) {
                        d[i] = rotatedPixel(d[i], s, from, smooth, lastU, lastV, write);
                    };
                    // The samples inside the rectangle, and among them those
                    // with both neighbours (all of them when nearest).
                    PixelSpan inside, inner;
                    const int32_t inset = smooth ? 1 : 0;
                    if (!blocks || !rotatedSpan(row, 0, 0, inside) || !rotatedSpan(row, inset, inset, inner)) {
                        forEachSample(row, each);
                        return;
                    }
                    if (inner.first >= inner.last)
                        inner = {inside.first, inside.first};
                    forEachSampleIn(row, inside.first, inner.first, each);
                    int32_t i = inner.first;
                    if (wide)
                        i = rotatedBlocks8(d, row, i, inner.last, from, smooth, write);
                    i = rotatedBlocks4(d, row, i, inner.last, from, smooth, write);
                    forEachSampleIn(row, i, inside.last, each);
                });
}

// Every row of a stretched blit samples the same columns: found once per
// blit, with the right neighbour and the fraction across of each.
//
// For the eight-pixel blocks, a block whose columns and neighbours all lie
// within eight pixels of the source row (as when stretching up) reads
// those eight at once and picks from them (`window`: its first column, or
// -1 where the columns lie further apart and are gathered one by one).
struct StretchColumns {
    std::vector<int32_t> u;
    std::vector<int32_t> next;
    std::vector<float> fraction;
    std::vector<int32_t> window;
    std::vector<int32_t> picks; // eight a block: column less the window's first
    // For the four-pixel blocks when smooth: whether each column's neighbour
    // is the pixel after it, so that one 64-bit load reads both.
    std::vector<uint8_t> adjacent;

    void find(const StretchedRow& row, int32_t lastU, bool smooth, int32_t rowWidth, bool blocksOfEight)
    {
        const auto count = static_cast<size_t>(row.count);
        u.resize(count);
        if (smooth) {
            next.resize(count);
            fraction.resize(count);
        }
        forEachColumn(row, [&](int32_t i, int32_t column, uint32_t fu) {
            u[static_cast<size_t>(i)] = column;
            if (smooth) {
                next[static_cast<size_t>(i)] = std::min(column + 1, lastU);
                fraction[static_cast<size_t>(i)] = fractionAt(fu);
            }
        });
        if (smooth) {
            adjacent.assign(count / 4, 1);
            for (size_t i = 0; i < count / 4 * 4; ++i)
                if (next[i] != u[i] + 1)
                    adjacent[i / 4] = 0;
        }
        if (!blocksOfEight)
            return;
        window.assign(count / 8, -1);
        if (rowWidth < 8)
            return;
        picks.resize(count / 8 * 8);
        for (size_t block = 0; block < count / 8; ++block) {
            const auto first = u.begin() + static_cast<ptrdiff_t>(block * 8);
            const int32_t low = *std::min_element(first, first + 8);
            const int32_t high = smooth ? *std::max_element(next.begin() + (first - u.begin()),
                                                            next.begin() + (first - u.begin()) + 8)
                                        : *std::max_element(first, first + 8);
            const int32_t start = std::min(low, rowWidth - 8);
            if (high - start >= 8)
                continue;
            window[block] = start;
            for (size_t k = 0; k < 8; ++k)
                picks[block * 8 + k] = first[static_cast<ptrdiff_t>(k)] - start;
        }
    }
};

// The four neighbours of four columns whose right neighbour is the next
// pixel: one 64-bit load of each column and its neighbour a row.
inline void gatherPairs4(const uint32_t* row0, const uint32_t* row1, const int32_t* columns, __m128i& p00,
                         __m128i& p10, __m128i& p01, __m128i& p11)
{
    const auto pair = [](const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    const auto split = [](__m128i first, __m128i second, __m128i& left, __m128i& right) {
        // (l0 r0 l1 r1), (l2 r2 l3 r3) to (l0 l1 l2 l3) and (r0 r1 r2 r3).
        const __m128 a = _mm_castsi128_ps(first), b = _mm_castsi128_ps(second);
        left = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        right = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    };
    split(_mm_unpacklo_epi64(pair(row0 + columns[0]), pair(row0 + columns[1])),
          _mm_unpacklo_epi64(pair(row0 + columns[2]), pair(row0 + columns[3])), p00, p10);
    split(_mm_unpacklo_epi64(pair(row1 + columns[0]), pair(row1 + columns[1])),
          _mm_unpacklo_epi64(pair(row1 + columns[2]), pair(row1 + columns[3])), p01, p11);
}

TESSALY2_AVX2 inline __m256i gather8(const uint32_t* row, const int32_t* columns)
{
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), load8(reinterpret_cast<const uint32_t*>(columns)), 4);
}

// Eight pixels at a time of a stretched row; each returns where its blocks end.
template <typename Write>
TESSALY2_AVX2 int32_t stretchedNearest8(uint32_t* d, const uint32_t* row, const StretchColumns& columns, int32_t count,
                                        const Write& write)
{
    const int32_t* u = columns.u.data();
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const int32_t start = columns.window[static_cast<size_t>(i / 8)];
        const __m256i p = start < 0 ? gather8(row, u + i)
                                    : _mm256_permutevar8x32_epi32(load8(row + start),
                                                                  load8(reinterpret_cast<const uint32_t*>(
                                                                      columns.picks.data() + i)));
        write.nearest8(d + i, p);
    }
    return i;
}

template <typename Write>
TESSALY2_AVX2 int32_t stretchedSmooth8(uint32_t* d, const uint32_t* row0, const uint32_t* row1,
                                       const StretchColumns& columns, int32_t count, float b, const Write& write)
{
    const int32_t* u = columns.u.data();
    const int32_t* next = columns.next.data();
    const float* fraction = columns.fraction.data();
    const __m256 down = _mm256_set1_ps(b);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const int32_t start = columns.window[static_cast<size_t>(i / 8)];
        __m256i p00, p10, p01, p11;
        if (start < 0) {
            p00 = gather8(row0, u + i);
            p10 = gather8(row0, next + i);
            p01 = gather8(row1, u + i);
            p11 = gather8(row1, next + i);
        } else {
            // The neighbour is the next column, or the column itself at the last.
            const __m256i picks = load8(reinterpret_cast<const uint32_t*>(columns.picks.data() + i));
            const __m256i nextPicks = _mm256_add_epi32(
                picks, _mm256_sub_epi32(load8(reinterpret_cast<const uint32_t*>(next + i)),
                                        load8(reinterpret_cast<const uint32_t*>(u + i))));
            const __m256i above = load8(row0 + start), below = load8(row1 + start);
            p00 = _mm256_permutevar8x32_epi32(above, picks);
            p10 = _mm256_permutevar8x32_epi32(above, nextPicks);
            p01 = _mm256_permutevar8x32_epi32(below, picks);
            p11 = _mm256_permutevar8x32_epi32(below, nextPicks);
        }
        write.smooth8(d + i, bilinear8(p00, p10, p01, p11, _mm256_loadu_ps(fraction + i), down));
    }
    return i;
}

template <typename Write>
void stretchedBlit(Surface& source, Surface& target, const StretchedBlit& blit, Write write)
{
    if (!isPixelFormat<uint32_t>(source) || !isPixelFormat<uint32_t>(target))
        return;
    SurfaceLock targetLock(target);
    SurfaceLock sourceLock(source, SurfaceLock::Reading);
    if (!targetLock || !sourceLock)
        return;
    const SampleArea area = sampleArea(blit.from, {source.getWidth(), source.getHeight()});
    const Rect clip = blit.clip.intersected(target.bounds());
    const PixelRows<const uint32_t> from(source.getPixels(), source.getPitch());
    const PixelRows<uint32_t> to(target.getPixels(), target.getPitch());
    const int32_t lastU = area.x1 - 1;
    const int32_t lastV = area.y1 - 1;
    const bool smoothing = blit.smooth;
    if (!write.blocks || sharePixels(source, target)) {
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
                d[i] = write(d[i], bilinear(row0, row1, u, std::min(u + 1, lastU), fractionAt(fu), b));
            });
        });
        return;
    }
    StretchColumns columns;
    const bool wide = platform::useAvx2();
    walkStretched(area, blit.from, blit.to, clip, [&](const StretchedRow& row) {
        if (columns.u.empty())
            columns.find(row, lastU, smoothing, source.getWidth(), wide);
        uint32_t* d = to[row.ty] + row.tx0;
        const uint32_t* row0 = from[row.v];
        // The last row has no lower neighbour: sampled nearest.
        if (!smoothing || row.v == lastV) {
            int32_t i = wide ? stretchedNearest8(d, row0, columns, row.count, write) : 0;
            const int32_t* u = columns.u.data();
            for (; i + 4 <= row.count; i += 4)
                write.nearest4(d + i, gather4(row0, u + i));
            for (; i < row.count; ++i)
                d[i] = write(d[i], row0[u[i]]);
            return;
        }
        const uint32_t* row1 = from[row.v + 1];
        const float b = fractionOf(unsignedPosition(row.fixedV));
        int32_t i = wide ? stretchedSmooth8(d, row0, row1, columns, row.count, b, write) : 0;
        const int32_t* u = columns.u.data();
        const int32_t* next = columns.next.data();
        const float* fraction = columns.fraction.data();
        for (; i + 4 <= row.count; i += 4) {
            __m128i p00, p10, p01, p11;
            if (columns.adjacent[static_cast<size_t>(i / 4)])
                gatherPairs4(row0, row1, u + i, p00, p10, p01, p11);
            else {
                p00 = gather4(row0, u + i);
                p10 = gather4(row0, next + i);
                p01 = gather4(row1, u + i);
                p11 = gather4(row1, next + i);
            }
            write.smooth4(d + i, bilinear4(p00, p10, p01, p11, _mm_loadu_ps(fraction + i), _mm_set1_ps(b)));
        }
        for (; i < row.count; ++i)
            d[i] = write(d[i], bilinear(row0, row1, u[i], next[i], fraction[i], b));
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
    rotatedBlit(source, target, blit, GlobalAlphaWrite(alpha));
}

void blitRotatedPixelAlpha(Surface& source, Surface& target, const RotatedBlit& blit, int32_t alpha)
{
    rotatedBlit(source, target, blit, PixelAlphaWrite(alpha));
}

void blitStretchedOpaque(Surface& source, Surface& target, const StretchedBlit& blit)
{
    stretchedBlit(source, target, blit, OpaqueWrite{});
}

void blitStretchedGlobalAlpha(Surface& source, Surface& target, const StretchedBlit& blit, int32_t alpha)
{
    stretchedBlit(source, target, blit, GlobalAlphaWrite(alpha));
}

void blitStretchedPixelAlpha(Surface& source, Surface& target, const StretchedBlit& blit, int32_t alpha)
{
    stretchedBlit(source, target, blit, PixelAlphaWrite(alpha));
}

void drawSmoothLineRaster(Surface& surface, PointF a, PointF b, uint32_t color)
{
    walkSmoothLine({surface.getWidth(), surface.getHeight()}, a, b,
                   [&](int32_t x, int32_t y, int32_t alpha) { blendPixel(surface, {x, y}, color, alpha); });
}

} // namespace tessaly2
