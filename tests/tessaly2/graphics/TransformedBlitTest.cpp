// The rotated and stretched blits against a plain per-pixel reference: random
// rectangles, clips, scales and angles, every write form, nearest and
// smooth, 32-bit and 16-bit. The fast loops must give the same bits.

#include "graphics/MemorySurface16.h"
#include "graphics/Pixel.h"
#include "graphics/Raster.h"
#include "graphics/Raster16.h"
#include "graphics/RasterGeometry.h"
#include "platform/CpuFeatures.h"
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tessaly2;
using korvane::testing::TestRandom;

namespace {

// randomCase casts the numbers 0 to 2 to this type, so the three values must stay consecutive from
// 0, and its modulus must follow if a form is added.
enum class Form { Opaque, GlobalAlpha, PixelAlpha };

// The four neighbours of a sample and their weights, neighbours clamped to
// the sample area.
struct Quad {
    // Ordered upper left, upper right, lower left, lower right; the weights follow the same order
    // and add up to 1 apart from rounding.
    uint32_t p[4];
    float w[4];
};

// Positions have 20 fraction bits, so 1572864 is 1.5 and gives a fraction of 0.5. The whole pixel
// (u, v) was already settled by the caller; fixedU and fixedV only supply the fractions. A float
// holds 24 significant bits, so from position 16 on the lowest fraction bits are rounded away. The
// fast loops have to lose the same bits, which makes the order of conversion and multiplication
// part of the result.
Quad quadAt(const Surface& source, const SampleArea& area, int32_t u, int32_t v, uint32_t fixedU, uint32_t fixedV,
            bool unsignedV)
{
    // A position left of the surface is taken at column 0.
    const float fu = float(std::max(static_cast<int32_t>(fixedU), 0)) * (1.0f / 1048576.0f);
    // The stretched blits count rows as unsigned, the rotated ones as signed.
    const float fv = unsignedV ? float(fixedV) * (1.0f / 1048576.0f)
                               : float(static_cast<int32_t>(fixedV)) * (1.0f / 1048576.0f);
    const float a = fu - std::trunc(fu);
    const float b = fv - std::trunc(fv);
    // On the last column or row the neighbour is the pixel itself, so nothing outside the sample
    // area is read and the weights still add up.
    const int32_t u1 = std::min(u + 1, area.x1 - 1);
    const int32_t v1 = std::min(v + 1, area.y1 - 1);
    return {{source.row32(v)[u], source.row32(v)[u1], source.row32(v1)[u], source.row32(v1)[u1]},
            {(1.0f - a) * (1.0f - b), a * (1.0f - b), (1.0f - a) * b, a * b}};
}

// Mixes the three colour channels and leaves the alpha byte 0. The products are added one by one
// from the first neighbour to the last, since float sums depend on their order and a regrouping
// could change the last bit. The result is cut, not rounded: 0 and 255 at half weight each give
// 127.
uint32_t quadColor(const Quad& q)
{
    uint32_t result = 0;
    for (int32_t shift = 16; shift >= 0; shift -= 8) {
        float c = float((q.p[0] >> shift) & 0xFF) * q.w[0];
        c += float((q.p[1] >> shift) & 0xFF) * q.w[1];
        c += float((q.p[2] >> shift) & 0xFF) * q.w[2];
        c += float((q.p[3] >> shift) & 0xFF) * q.w[3];
        result |= static_cast<uint32_t>(static_cast<int32_t>(c)) << shift;
    }
    return result;
}

// Weighs each neighbour's colour by its alpha as well as by its distance, so transparent
// neighbours add no colour. Four opaque neighbours at weight 0.25 give k = 63 each, 252 together,
// and at alpha 255 a = 252 * 255 >> 8 = 251.
uint32_t quadAlphaWrite(uint32_t d, const Quad& q, int32_t alpha)
{
    int32_t k[4];
    for (int32_t i = 0; i < 4; ++i)
        k[i] = static_cast<int32_t>(float(q.p[i] >> 24) * q.w[i]);
    const int32_t a = ((k[0] + k[1] + k[2] + k[3]) * alpha) >> 8;
    // Faint results leave the target as it is, so the outcome jumps between weights 5 and 6
    // instead of fading out evenly.
    if (a <= 5)
        return d;
    uint32_t result = d & 0xFF000000u;
    for (int32_t shift = 16; shift >= 0; shift -= 8) {
        int32_t c = 0;
        for (int32_t i = 0; i < 4; ++i)
            c += static_cast<int32_t>((q.p[i] >> shift) & 0xFF) * k[i];
        c >>= 8;
        const int32_t dc = static_cast<int32_t>((d >> shift) & 0xFF);
        // Above 250 the mixed colour replaces the target. The limit lies below 255 because the
        // cuts above cost a few steps even for opaque neighbours, as the 251 of the example shows.
        const int32_t rc = a > 250 ? c : dc + (((c - dc) * a) >> 8);
        result |= static_cast<uint32_t>(rc & 0xFF) << shift;
    }
    return result;
}

// The blend channel by channel, as the rule states it.
uint32_t plainBlend32(uint32_t d, uint32_t s, int32_t a)
{
    return blendColor<Argb8888>(d, s, a);
}

// Writes one colour by the chosen form, always keeping the target's alpha. Smooth samples of the
// opaque and global alpha forms come through here too, already mixed by quadColor.
uint32_t nearestWrite32(uint32_t d, uint32_t p, Form form, int32_t alpha, bool stretched)
{
    switch (form) {
    case Form::Opaque:
        return keepAlpha32(d, p);
    case Form::GlobalAlpha:
        return plainBlend32(d, p, alpha);
    case Form::PixelAlpha: {
        // An opaque pixel at weight 255 gives 255 * 255 >> 8 = 254, so it is blended and ends
        // slightly short of a copy.
        const int32_t a = (static_cast<int32_t>(p >> 24) * alpha) >> 8;
        if (stretched)
            return plainBlend32(d, p, a);
        // The rotated form copies at exactly 255, where a blend would stay a step short; the
        // stretched form blends at every weight.
        return a == 0 ? d : a == 255 ? keepAlpha32(d, p) : plainBlend32(d, p, a);
    }
    }
    return d;
}

// One target pixel of either format from sample (u, v) of the source.
template <typename Pixel>
void writePixel(Surface& source, Surface& target, const SampleArea& area, int32_t tx, int32_t ty, int32_t u, int32_t v,
                uint32_t fu, uint32_t fv, bool smooth, bool stretched, Form form, int32_t alpha)
{
    // The size of Pixel picks the format at compile time: four bytes for 32-bit surfaces, two for
    // 16-bit ones.
    if constexpr (sizeof(Pixel) == 4) {
        uint32_t& d = target.row32(ty)[tx];
        if (smooth) {
            // `stretched` doubles as the choice of unsigned rows in quadAt.
            const Quad q = quadAt(source, area, u, v, fu, fv, stretched);
            d = form == Form::PixelAlpha ? quadAlphaWrite(d, q, alpha)
                                         : nearestWrite32(d, quadColor(q), form, alpha, stretched);
        } else {
            d = nearestWrite32(d, source.row32(v)[u], form, alpha, stretched);
        }
    } else {
        // The cast is unchecked, so with a 16-bit Pixel the source must really be a
        // MemorySurface16.
        auto& copy = static_cast<MemorySurface16&>(source);
        const uint16_t s = copy.row16(v)[u];
        // Without an alpha plane every source pixel counts as opaque.
        const int32_t sourceAlpha = copy.alphaRow(v) ? copy.alphaRow(v)[u] : 255;
        uint16_t& d = target.row16(ty)[tx];
        if (form == Form::Opaque)
            d = s;
        else if (form == Form::GlobalAlpha)
            d = blend16(d, s, alpha);
        else if (const int32_t a = (sourceAlpha * alpha) >> 8; a != 0)
            d = blend16(d, s, a);
    }
}

// Goes through the target pixels of the turned source's bounding box and turns each one back into
// a source position. Pixels that fall outside the sample area are skipped, not clamped. Pixels are
// written row by row from the left, which matters when source and target are the same surface.
template <typename Pixel>
void referenceRotated(Surface& source, Surface& target, const RotatedBlit& blit, Form form, int32_t alpha)
{
    const SampleArea area = sampleArea(blit.from, {source.getWidth(), source.getHeight()});
    if (area.isEmpty())
        return;
    const double cosA = std::cos(blit.angle), sinA = std::sin(blit.angle);
    const auto c = static_cast<float>(cosA * blit.scale);
    const auto s = static_cast<float>(-sinA * blit.scale);
    const auto [cx, cy] = blit.centre;
    // Places the source origin so that the centre stays at blit.to + centre. With to.x = 7, centre
    // 1 and no turn, x0 is 7 + 1 - 1 = 7 at scale 1 and 7 + 1 - 2 = 6 at scale 2. The cut to a
    // whole number is done on the turned centre alone.
    const double x0 = double(blit.to.x) + cx - std::trunc((cx * cosA - cy * sinA) * blit.scale);
    const double y0 = double(blit.to.y) + cy - std::trunc((cy * cosA + cx * sinA) * blit.scale);
    float minX = 2147483648.0f, minY = 2147483648.0f, maxX = -2147483648.0f, maxY = -2147483648.0f;
    // The box spans the corners of the whole source surface, not those of blit.from. It decides
    // which pixels are visited at all, so it is computed in float just as the result requires.
    for (const auto& [cu, cv] : {std::pair{0, 0}, {source.getWidth(), 0}, {0, source.getHeight()},
                                 {source.getWidth(), source.getHeight()}}) {
        const float px = float(x0) + float(cu) * c + float(cv) * s;
        const float py = float(y0) + float(cv) * c - float(cu) * s;
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    // The size is the cut difference, not the difference of cut edges: from 2.6 to 5.4 the box
    // starts at 2 and is 2 wide, where cut edges would give 3.
    const Rect box = Rect{saturateToInt32(std::trunc(minX)), saturateToInt32(std::trunc(minY)),
                          saturateToInt32(std::trunc(maxX - minX)), saturateToInt32(std::trunc(maxY - minY))}
                         .intersected(blit.clip.intersected(target.bounds()));
    // Source steps per target pixel, the inverse of the drawing scale: at scale 2 without a turn
    // dC is 524288, half a pixel. They are kept unsigned so that the products below wrap instead
    // of overflowing. The scale must not be 0.
    const auto dC = static_cast<uint32_t>(wrapToInt32(cosA / blit.scale * 1048576.0));
    const auto dS = static_cast<uint32_t>(wrapToInt32(sinA / blit.scale * 1048576.0));
    for (int32_t ty = box.y; ty < box.y + box.h; ++ty) {
        for (int32_t tx = box.x; tx < box.x + box.w; ++tx) {
            // Each pixel's position from scratch, not stepped.
            const uint32_t ox = static_cast<uint32_t>(tx) - static_cast<uint32_t>(wrapToInt32(x0));
            const uint32_t oy = static_cast<uint32_t>(ty) - static_cast<uint32_t>(wrapToInt32(y0));
            // Unsigned products wrap modulo 2^32 just as repeated additions do, so this equals
            // what a loop reaches by adding dC and dS step by step.
            const uint32_t fu = ox * dC + oy * dS;
            const uint32_t fv = oy * dC - ox * dS;
            // The signed shift rounds down, so a position just left of the rectangle gives -1, not
            // 0, and is not mistaken for the first column. The sum is taken in 64 bits, as
            // blit.from.x could push it past int32_t.
            const int64_t u = int64_t{static_cast<int32_t>(fu) >> 20} + blit.from.x;
            const int64_t v = int64_t{static_cast<int32_t>(fv) >> 20} + blit.from.y;
            if (u < area.x0 || u >= area.x1 || v < area.y0 || v >= area.y1)
                continue;
            // The last column and the last row are sampled nearest, and so is everything in 16
            // bits.
            const bool smooth = sizeof(Pixel) == 4 && blit.smooth && u != area.x1 - 1 && v != area.y1 - 1;
            writePixel<Pixel>(source, target, area, tx, ty, int32_t(u), int32_t(v), fu, fv, smooth, false, form,
                              alpha);
        }
    }
}

// Steps through the target rectangle with a fixed source step for each axis and clamps samples
// into the sample area, so each pixel of the clipped box is written, unlike in the rotated form.
template <typename Pixel>
void referenceStretched(Surface& source, Surface& target, const StretchedBlit& blit, Form form, int32_t alpha)
{
    const SampleArea area = sampleArea(blit.from, {source.getWidth(), source.getHeight()});
    // Returning here also keeps the divisions by to.w and to.h below from meeting a zero.
    if (area.isEmpty() || blit.to.w <= 0 || blit.to.h <= 0)
        return;
    const Rect box = blit.to.intersected(blit.clip.intersected(target.bounds()));
    const Rect from = blit.from, to = blit.to;
    // Rounded to the nearest step: 10 pixels onto 20 give 524288, 1 pixel onto 3000 gives 350. The
    // small error adds up along the row, which is why samples need clamping at the far end.
    const auto stepX = static_cast<uint32_t>(wrapToInt32(std::nearbyint(float(from.w) / float(to.w) * 1048576.0f)));
    const auto stepY = static_cast<uint32_t>(wrapToInt32(std::nearbyint(float(from.h) / float(to.h) * 1048576.0f)));
    // Starts at the first visible pixel, so clipping cuts the picture without shifting it: a box
    // that begins 4 pixels into the target at step 524288 starts 2097152, or 2 source pixels,
    // further on.
    const auto startU = static_cast<uint32_t>(wrapToInt32(std::trunc(
        double(int64_t{box.x} - blit.to.x) * double(static_cast<int32_t>(stepX)) + double(blit.from.x) * 1048576.0)));
    const auto startV = static_cast<uint32_t>(wrapToInt32(std::trunc(
        double(int64_t{box.y} - blit.to.y) * double(static_cast<int32_t>(stepY)) + double(blit.from.y) * 1048576.0)));
    for (int32_t ty = box.y; ty < box.y + box.h; ++ty) {
        const uint32_t fv = startV + static_cast<uint32_t>(ty - box.y) * stepY;
        // Rows are clamped as unsigned numbers. A position above the surface, such as -1.0, wraps
        // to 4095 after the shift and ends on the last row, not the first.
        const auto v = static_cast<int32_t>(
            std::clamp<uint32_t>(fv >> 20, static_cast<uint32_t>(area.y0), static_cast<uint32_t>(area.y1 - 1)));
        for (int32_t tx = box.x; tx < box.x + box.w; ++tx) {
            const uint32_t fu = startU + static_cast<uint32_t>(tx - box.x) * stepX;
            // Columns are signed, so positions left of the area take its first column.
            const int32_t u = std::clamp(static_cast<int32_t>(fu) >> 20, area.x0, area.x1 - 1);
            // Only the last row falls back to nearest here. The last column stays smooth, with its
            // right neighbour clamped by quadAt.
            const bool smooth = sizeof(Pixel) == 4 && blit.smooth && v != area.y1 - 1;
            writePixel<Pixel>(source, target, area, tx, ty, u, v, fu, fv, smooth, true, form, alpha);
        }
    }
}

void rotated32(Surface& source, Surface& target, const RotatedBlit& blit, Form form, int32_t alpha)
{
    if (form == Form::Opaque)
        blitRotatedOpaque(source, target, blit);
    else if (form == Form::GlobalAlpha)
        blitRotatedGlobalAlpha(source, target, blit, alpha);
    else
        blitRotatedPixelAlpha(source, target, blit, alpha);
}

void stretched32(Surface& source, Surface& target, const StretchedBlit& blit, Form form, int32_t alpha)
{
    if (form == Form::Opaque)
        blitStretchedOpaque(source, target, blit);
    else if (form == Form::GlobalAlpha)
        blitStretchedGlobalAlpha(source, target, blit, alpha);
    else
        blitStretchedPixelAlpha(source, target, blit, alpha);
}

void rotated16(MemorySurface16& source, Surface& target, const RotatedBlit& blit, Form form, int32_t alpha)
{
    if (form == Form::Opaque)
        blitRotatedOpaque16(source, target, blit);
    else if (form == Form::GlobalAlpha)
        blitRotatedGlobalAlpha16(source, target, blit, alpha);
    else
        blitRotatedPixelAlpha16(source, target, blit, alpha);
}

void stretched16(MemorySurface16& source, Surface& target, const StretchedBlit& blit, Form form, int32_t alpha)
{
    if (form == Form::Opaque)
        blitStretchedOpaque16(source, target, blit);
    else if (form == Form::GlobalAlpha)
        blitStretchedGlobalAlpha16(source, target, blit, alpha);
    else
        blitStretchedPixelAlpha16(source, target, blit, alpha);
}

// A source whose alpha bytes take the values the fast paths treat apart
// (0, 255, faint) as well as random ones.
void fillSource(Surface& source, TestRandom& random)
{
    for (int32_t y = 0; y < source.getHeight(); ++y)
        for (int32_t x = 0; x < source.getWidth(); ++x) {
            static const uint32_t alphas[] = {0, 255, 3, 128};
            // Four picks in five take a table value, the fifth a random alpha. An alpha of 3
            // weighs at most 3 * 255 >> 8 = 2, below the limit of 5 in the smooth form.
            const uint32_t pick = random.next();
            const uint32_t alpha = pick % 5 < 4 ? alphas[pick % 5] : random.next() >> 24;
            source.row32(y)[x] = alpha << 24 | (random.next() & 0xFFFFFF);
        }
}

struct BlitCase {
    // The source rectangle may start outside the surface, reach past it or have a size of zero or
    // less; the blits must cope with each.
    int32_t sx, sy, sw, sh;
    Rect clip;
    int32_t alpha;
    Form form;
    bool smooth;
};

// The values are drawn inside braces, which C++ evaluates from left to right, so a seed gives the
// same cases with every compiler. Ordinary function arguments would not promise that. Reordering
// the fields changes all later cases.
BlitCase randomCase(TestRandom& random)
{
    return {random.range(-6, 30),
            random.range(-6, 30),
            random.range(-4, 40),
            random.range(-4, 40),
            {random.range(-20, 60), random.range(-20, 60), random.range(-5, 120), random.range(-5, 120)},
            random.next() % 3 == 0 ? 255 : random.range(0, 255),
            static_cast<Form>(random.next() % 3),
            random.next() % 2 == 0};
}

RotatedBlit randomRotation(TestRandom& random, const BlitCase& blitCase)
{
    // Quarter turns and scale 1 are the cases where steps land exactly on
    // pixel edges; the rest are arbitrary.
    const double angle = random.next() % 4 == 0 ? random.range(-4, 4) * 1.5707963267948966
                                                : random.range(-700, 700) / 100.0;
    // Stays well above 0, as both the blit's steps and the reference divide by the scale.
    const double scale = random.next() % 4 == 0 ? 1.0 : random.range(10, 500) / 100.0;
    return {{blitCase.sx, blitCase.sy, blitCase.sw, blitCase.sh},
            {random.range(-30, 80), random.range(-30, 80)},
            {random.range(-10, 40), random.range(-10, 40)},
            blitCase.smooth,
            angle,
            scale,
            blitCase.clip};
}

StretchedBlit randomStretch(TestRandom& random, const BlitCase& blitCase)
{
    // Target sizes from -2 up include empty ones, for which nothing may be drawn.
    return {{blitCase.sx, blitCase.sy, blitCase.sw, blitCase.sh},
            {random.range(-40, 60), random.range(-40, 60), random.range(-2, 150), random.range(-2, 150)},
            blitCase.clip,
            blitCase.smooth};
}

// Neither width is a multiple of eight (37 = 4 * 8 + 5, 101 = 12 * 8 + 5), so full-width rows
// leave a remainder after blocks of eight.
constexpr int32_t kSourceW = 37;
constexpr int32_t kSourceH = 29;
constexpr int32_t kTargetW = 101;
constexpr int32_t kTargetH = 83;

} // namespace

TEST(TransformedBlits, PackedBlendMatchesTheBlendPerChannel)
{
    TestRandom random(37);
    for (int32_t i = 0; i < 200000; ++i) {
        const uint32_t d = random.next(), s = random.next();
        // The first 1000 rounds cycle through the weights 0 to 256, so each occurs at least three
        // times. Later rounds add weights far outside that range, where channels overflow and the
        // packed form must still agree with the separate one.
        const int32_t a = i < 1000 ? i % 257 : random.range(-300, 600);
        ASSERT_EQ(blend32(d, s, a), plainBlend32(d, s, a)) << std::hex << d << " " << s << std::dec << " " << a;
    }
}

TEST(TransformedBlits, MatchAPlainPerPixelReferenceIn32BitsInEachForm)
{
    for (const bool avx2 : {false, true}) {
        SCOPED_TRACE(avx2 ? "AVX2 where the processor has it" : "SSE2");
        platform::allowAvx2(avx2);
        // Seeded anew for each pass, so both instruction sets meet exactly the same cases.
        TestRandom random(41);
        // Every fifth round from a source narrower than a block of eight.
        auto large = korvane::testing::makeSurface32(kSourceW, kSourceH);
        auto narrow = korvane::testing::makeSurface32(5, 7);
        auto fast = korvane::testing::makeSurface32(kTargetW, kTargetH);
        auto plain = korvane::testing::makeSurface32(kTargetW, kTargetH);
        for (int32_t round = 0; round < 750; ++round) {
            MemorySurface32* source = round % 5 == 4 ? narrow.get() : large.get();
            fillSource(*source, random);
            korvane::testing::fillRandom32(*fast, random);
            // Both targets start from the same random pixels, so a pixel that one side skips and
            // the other writes is found.
            for (int32_t y = 0; y < kTargetH; ++y)
                std::copy_n(fast->row32(y), kTargetW, plain->row32(y));
            const BlitCase blitCase = randomCase(random);
            // Every seventh round within one surface, where pixels written
            // are read again in the reference's order.
            const bool within = round % 7 == 6;
            // Each side reads from its own target. If both read from one of them, the second draw
            // would see the first one's writes.
            Surface& fastSource = within ? static_cast<Surface&>(*fast) : *source;
            Surface& plainSource = within ? static_cast<Surface&>(*plain) : *source;
            // Even rounds rotate, odd ones stretch. As 5 and 7 are odd, the narrow source and the
            // draws within one surface fall on both kinds: round 6 rotates within one surface,
            // round 13 stretches.
            if (round % 2 == 0) {
                const RotatedBlit blit = randomRotation(random, blitCase);
                rotated32(fastSource, *fast, blit, blitCase.form, blitCase.alpha);
                referenceRotated<uint32_t>(plainSource, *plain, blit, blitCase.form, blitCase.alpha);
            } else {
                const StretchedBlit blit = randomStretch(random, blitCase);
                stretched32(fastSource, *fast, blit, blitCase.form, blitCase.alpha);
                referenceStretched<uint32_t>(plainSource, *plain, blit, blitCase.form, blitCase.alpha);
            }
            // Compares the entire target, alpha included, so writes outside the clip fail as well.
            for (int32_t y = 0; y < kTargetH; ++y)
                for (int32_t x = 0; x < kTargetW; ++x)
                    ASSERT_EQ(fast->row32(y)[x], plain->row32(y)[x])
                        << "round " << round << " at " << x << ", " << y << " form " << int(blitCase.form) << " smooth "
                        << blitCase.smooth << (within ? " within one surface" : "");
        }
    }
    // The setting lives outside this test, so it is put back for those that run after it.
    platform::allowAvx2(true);
}

TEST(TransformedBlits, MatchAPlainPerPixelReferenceIn16Bits)
{
    TestRandom random(43);
    auto source = korvane::testing::makeSurface32(kSourceW, kSourceH);
    Ref<MemorySurface16> fast(createSurface16(kTargetW, kTargetH));
    Ref<MemorySurface16> plain(createSurface16(kTargetW, kTargetH));
    for (int32_t round = 0; round < 400; ++round) {
        fillSource(*source, random);
        // The conversion moves the alpha into the copy's separate plane, from which the pixel
        // alpha form reads it.
        Ref<MemorySurface16> copy(convertSurfaceTo16(*source));
        ASSERT_TRUE(copy);
        for (int32_t y = 0; y < kTargetH; ++y)
            for (int32_t x = 0; x < kTargetW; ++x)
                fast->row16(y)[x] = plain->row16(y)[x] = static_cast<uint16_t>(random.next());
        // Half of these cases ask for smoothing, but the reference samples nearest for 16-bit
        // pixels, so the fast forms must give nearest results even with that flag set.
        const BlitCase blitCase = randomCase(random);
        if (round % 2 == 0) {
            const RotatedBlit blit = randomRotation(random, blitCase);
            rotated16(*copy, *fast, blit, blitCase.form, blitCase.alpha);
            referenceRotated<uint16_t>(*copy, *plain, blit, blitCase.form, blitCase.alpha);
        } else {
            const StretchedBlit blit = randomStretch(random, blitCase);
            stretched16(*copy, *fast, blit, blitCase.form, blitCase.alpha);
            referenceStretched<uint16_t>(*copy, *plain, blit, blitCase.form, blitCase.alpha);
        }
        for (int32_t y = 0; y < kTargetH; ++y)
            for (int32_t x = 0; x < kTargetW; ++x)
                ASSERT_EQ(fast->row16(y)[x], plain->row16(y)[x])
                    << "round " << round << " at " << x << ", " << y << " form " << int(blitCase.form);
    }
}
