/*
 * Runs the 32-bit drawing routines on small surfaces, usually one per test, and compares pixels
 * with values worked out by hand or by a short formula. Pixels are 0xAARRGGBB, and several targets
 * start with a marked alpha such as 0x55, so that a write which touches the alpha byte shows. The
 * rotation tests and the first stretch test read from a numbered source, where a pixel's value
 * tells which source pixel was sampled. Each test builds its own surfaces, so the order of the
 * tests does not matter.
 */
#include "graphics/Pixel.h"
#include "graphics/Raster.h"
#include "graphics/RasterGeometry.h"
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

using namespace tessaly2;
using korvane::testing::makeSurface32;
using korvane::testing::pixel32;
using korvane::testing::setPixel32;

TEST(Blend, DividesBy256AndKeepsTheTargetAlpha)
{
    struct Case {
        uint32_t target, source;
        int32_t alpha;
        uint32_t expected;
    };
    // Each channel becomes t + ((s - t) * alpha >> 8). A weight of 255 from 0 towards 255 gives
    // 65025 >> 8 = 254 (0xFE), so 255 is not a full copy. Going down from 255 to 0 at weight 128,
    // -32640 >> 8 rounds to -128 and leaves 127.
    const Case cases[] = {
        {0x00000000u, 0x00FF0000u, 255, 0x00FE0000u},  // one step short of the source
        {0x80000000u, 0x00FFFFFFu, 128, 0x807F7F7Fu},  // target alpha kept
        {0x00FFFFFFu, 0x00000000u, 128, 0x007F7F7Fu},  // arithmetic shift rounds down: 255 - 128
        {0x12345678u, 0xFF9ABCDEu, 0, 0x12345678u},    // weight 0 changes nothing
        {0xAA102030u, 0x00102030u, 200, 0xAA102030u},  // equal colours stay
    };
    for (const Case& c : cases)
        EXPECT_EQ(blend32(c.target, c.source, c.alpha), c.expected) << std::hex << c.target << " " << c.source;
}

TEST(Raster, LinesAreBresenhamWithTiesAlongX)
{
    struct Case {
        int32_t x1, y1, x2, y2;
        std::vector<std::pair<int32_t, int32_t>> points;
    };
    // The points are listed in walking order, so the comparison also fixes the direction: the line
    // from (3, 1) to (0, 0) must start at (3, 1). A line whose ends coincide still yields its one
    // point.
    const Case cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {2, 2, 2, 2, {{2, 2}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int32_t, int32_t>> walked;
        walkLine({c.x1, c.y1}, {c.x2, c.y2}, [&](int32_t x, int32_t y) { walked.emplace_back(x, y); });
        EXPECT_EQ(walked, c.points) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
    // Every line of a grid of ends ends on its end point, each point once.
    for (int32_t x2 = -6; x2 <= 6; ++x2) {
        // The longer axis moves by one at every step, so a line to (-6, 4) has max(6, 4) + 1 = 7
        // points, both ends included.
        for (int32_t y2 = -6; y2 <= 6; ++y2) {
            std::set<std::pair<int32_t, int32_t>> seen;
            std::pair<int32_t, int32_t> last;
            walkLine({0, 0}, {x2, y2}, [&](int32_t x, int32_t y) {
                // emplace reports false for a point that is already in the set, so a point walked
                // twice fails here. A blending caller would otherwise weigh that pixel twice.
                EXPECT_TRUE(seen.emplace(x, y).second);
                last = {x, y};
            });
            EXPECT_EQ(last, std::make_pair(x2, y2));
            EXPECT_EQ(seen.size(), static_cast<size_t>(std::max(std::abs(x2), std::abs(y2)) + 1));
        }
    }
}

TEST(Raster, OpaqueWritesKeepTheTargetAlphaButTheOpaqueBlitCopiesIt)
{
    Ref<MemorySurface32> target = makeSurface32(4, 1, 0x33000000u);
    // Pixel 2 gets an alpha of its own, so the run below can show whether it keeps each pixel's
    // alpha or spreads that of its first.
    setPixel32(*target, 2, 0, 0x77000000u);
    fillRectOpaque(*target, {0, 0, 2, 1}, 0xAABBCC);
    EXPECT_EQ(pixel32(*target, 0, 0), 0x33AABBCCu);
    // The run starts at x = 1, where the alpha is 0x33, and writes that alpha over the 0x77 of
    // pixel 2 as well.
    drawRunOpaque(*target, 1, 4, 0, 0x010203);
    EXPECT_EQ(pixel32(*target, 2, 0), 0x33010203u) << "the run takes its first pixel's alpha";
    EXPECT_EQ(pixel32(*target, 3, 0), 0x33010203u);

    Ref<MemorySurface32> source = makeSurface32(2, 1, 0x80FFFFFFu);
    // Unlike the fill and the run, this blit moves whole 32-bit pixels: the target's 0x33 is
    // replaced by the source's 0x80.
    blitOpaque(*source, {0, 0, 2, 1}, *target, {0, 0});
    EXPECT_EQ(pixel32(*target, 0, 0), 0x80FFFFFFu);
}

TEST(Raster, PerPixelAlphaBlitSkipsTransparentAndCopiesOpaqueColor)
{
    Ref<MemorySurface32> source = makeSurface32(3, 1);
    // Transparent white would show at once if its colour were written.
    setPixel32(*source, 0, 0, 0x00FFFFFFu);
    setPixel32(*source, 1, 0, 0xFF123456u);
    setPixel32(*source, 2, 0, 0x80FFFFFFu);
    Ref<MemorySurface32> target = makeSurface32(3, 1, 0x11000000u);
    blitPixelAlpha(*source, {0, 0, 3, 1}, *target, {0, 0});
    EXPECT_EQ(pixel32(*target, 0, 0), 0x11000000u);
    // The opaque pixel is copied rather than blended: a blend at weight 255 would leave each
    // channel one short, 0x113355 instead of 0x123456.
    EXPECT_EQ(pixel32(*target, 1, 0), 0x11123456u);
    // Alpha 0x80 weighs white over black as 255 * 128 >> 8 = 127, which is 0x7F. The target's own
    // alpha, 0x11, stays in all three cases.
    EXPECT_EQ(pixel32(*target, 2, 0), 0x117F7F7Fu);
}

namespace {

// Gives pixel (x, y) the value y * 16 + x + 1 under full alpha. Values stay distinct up to a width
// of 16, and the added 1 keeps pixel (0, 0) apart from an untouched black target.
Ref<MemorySurface32> numberedSource(int32_t width, int32_t height)
{
    Ref<MemorySurface32> source = makeSurface32(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            setPixel32(*source, x, y, 0xFF000000u | static_cast<uint32_t>(y * 16 + x + 1));
    return source;
}

} // namespace

TEST(Raster, RotationAtZeroAndScaleOneIsTheIdentity)
{
    Ref<MemorySurface32> source = numberedSource(6, 5);
    Ref<MemorySurface32> target = makeSurface32(20, 20, 0x55000000u);
    // The fields are source rectangle, target position, centre, smooth, angle, scale and clip.
    // With no turn and no scaling the centre (1, 1) cancels out, so the source rectangle lands
    // with its corner exactly on (7, 9).
    const RotatedBlit blit{{1, 1, 3, 2}, {7, 9}, {1, 1}, false, 0.0, 1.0, target->bounds()};
    blitRotatedOpaque(*source, *target, blit);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            const bool inside = x >= 7 && x < 10 && y >= 9 && y < 11;
            // Target (7, 9) shows source (1, 1), numbered 16 + 1 + 1 = 18, below the target's own
            // alpha 0x55. Pixels around the 3 by 2 area must be untouched.
            const uint32_t expected = inside ? 0x55000000u | ((y - 9 + 1) * 16 + (x - 7 + 1) + 1) : 0x55000000u;
            EXPECT_EQ(pixel32(*target, x, y), expected) << x << "," << y;
        }
    }
}

TEST(Raster, RotationAtScaleTwoMakesTwoByTwoBlocks)
{
    Ref<MemorySurface32> source = numberedSource(4, 4);
    Ref<MemorySurface32> target = makeSurface32(16, 16);
    blitRotatedOpaque(*source, *target, {{0, 0, 4, 4}, {2, 2}, {0, 0}, false, 0.0, 2.0, target->bounds()});
    // k counts the four pixels of a block, k % 2 across and k / 2 down. Source (2, 1), numbered
    // 19, fills columns 6 and 7 of rows 4 and 5. The expected values carry alpha 0 because the
    // opaque write keeps the target's.
    for (int32_t v = 0; v < 4; ++v)
        for (int32_t u = 0; u < 4; ++u)
            for (int32_t k = 0; k < 4; ++k)
                EXPECT_EQ(pixel32(*target, 2 + 2 * u + k % 2, 2 + 2 * v + k / 2), static_cast<uint32_t>(v * 16 + u + 1));
}

TEST(Raster, SmoothRotationSamplesNearestOnTheLastRowAndColumn)
{
    Ref<MemorySurface32> source = numberedSource(3, 3);
    Ref<MemorySurface32> smooth = makeSurface32(8, 8);
    Ref<MemorySurface32> nearest = makeSurface32(8, 8);
    const double angle = 0.0;
    blitRotatedOpaque(*source, *smooth, {{0, 0, 3, 3}, {1, 1}, {0, 0}, true, angle, 1.0, smooth->bounds()});
    blitRotatedOpaque(*source, *nearest, {{0, 0, 3, 3}, {1, 1}, {0, 0}, false, angle, 1.0, nearest->bounds()});
    // With the blit placed at (1, 1), target column 3 and row 3 show source column 2 and row 2.
    // These are the last ones and have no neighbour beyond them to mix in, so the smooth and the
    // nearest blit must agree there.
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pixel32(*smooth, 3, 1 + i), pixel32(*nearest, 3, 1 + i));
        EXPECT_EQ(pixel32(*smooth, 1 + i, 3), pixel32(*nearest, 1 + i, 3));
    }
}

TEST(Raster, StretchedBlitStepsInFixedPointAndStaysInsideTheSource)
{
    Ref<MemorySurface32> source = numberedSource(10, 1);
    Ref<MemorySurface32> target = makeSurface32(20, 1);
    blitStretchedOpaque(*source, *target, {{0, 0, 10, 1}, {0, 0, 20, 1}, target->bounds(), false});
    // Two target columns share a source column: x = 19 sits at 19 * 524288, position 9.5, and
    // reads column 9, numbered 10.
    for (int32_t x = 0; x < 20; ++x)
        EXPECT_EQ(pixel32(*target, x, 0), static_cast<uint32_t>(x / 2 + 1)) << "step 524288 is half a pixel";

    // Large magnification of a one-pixel source, smooth: every sample is
    // that pixel, none past it.
    Ref<MemorySurface32> dot = makeSurface32(1, 1, 0xFF204060u);
    Ref<MemorySurface32> wide = makeSurface32(3000, 2);
    // The step is 1048576 / 3000, rounded up from 349.5 to 350. From x = 2996 on, the position
    // passes 1048576, which would be source column 1, so the blit has to hold the sample at column
    // 0.
    blitStretchedOpaque(*dot, *wide, {{0, 0, 1, 1}, {0, 0, 3000, 2}, wide->bounds(), true});
    EXPECT_EQ(pixel32(*wide, 2999, 1), 0x00204060u);
}

TEST(Raster, AlphaWeightedBilinearLeavesFaintPixelsAlone)
{
    Ref<MemorySurface32> source = makeSurface32(4, 4, 0x05FFFFFFu);
    Ref<MemorySurface32> target = makeSurface32(4, 4, 0x00101010u);
    // The effective weight is 5 * 255 >> 8 = 4, and the smooth form leaves the target alone up to
    // 5. A plain blend at 4 would have raised 0x10 to 0x13.
    blitStretchedPixelAlpha(*source, *target, {{0, 0, 4, 4}, {0, 0, 4, 4}, target->bounds(), true}, 255);
    EXPECT_EQ(pixel32(*target, 1, 1), 0x00101010u);
}

// A source rectangle from x = -4 stretched to twice its width: target column
// x samples at -4 + x / 2, so the first eight columns lie left of the
// surface. They must sample as position 0, the first column, does: a
// negative fraction would weigh the neighbours outside [0, 1] and spill
// channels into each other.
TEST(Raster, SmoothStretchLeftOfTheSurfaceSamplesItsFirstColumn)
{
    const uint32_t columns[4] = {0xC0000000u, 0xC0FEFEFEu, 0xC0206080u, 0xC0A0C0E0u};
    // Two rows are needed although only row 0 is checked: the last row of the source is sampled
    // nearest, and with a single row no smoothing would take place.
    Ref<MemorySurface32> source = makeSurface32(4, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            setPixel32(*source, x, y, columns[x]);
    // Rows of steps 1: row 0 samples at fraction 0 down, bilinear across.
    const StretchedBlit blit{{-4, 0, 8, 2}, {0, 0, 16, 2}, {0, 0, 16, 2}, true};

    // Averages two colours channel by channel and drops the alpha. All channel values used here
    // are even, so the halves are exact.
    const auto half = [](uint32_t p, uint32_t q) {
        uint32_t result = 0;
        for (int32_t shift = 0; shift < 24; shift += 8)
            result |= ((((p >> shift) & 0xFF) + ((q >> shift) & 0xFF)) >> 1) << shift;
        return result;
    };
    Ref<MemorySurface32> opaque = makeSurface32(16, 2, 0x55000000u);
    blitStretchedOpaque(*source, *opaque, blit);
    for (int32_t x = 0; x < 16; ++x) {
        const int32_t u = x < 8 ? 0 : (x - 8) / 2;
        // x = 9 lies at position 0.5 and mixes columns 0 and 1 into 0x7F7F7F. x = 15 lies at 3.5,
        // where the right neighbour is clamped to column 3 itself.
        const uint32_t color = x < 8 || x % 2 == 0 ? columns[u] : half(columns[u], columns[std::min(u + 1, 3)]);
        EXPECT_EQ(pixel32(*opaque, x, 0), 0x55000000u | (color & 0x00FFFFFFu)) << "column " << x;
    }

    // Lambdas without captures convert to plain function pointers, which lets both blended forms
    // share one loop at the same weight of 200.
    const std::pair<const char*, void (*)(Surface&, Surface&, const StretchedBlit&)> blended[] = {
        {"global alpha", [](Surface& s, Surface& t, const StretchedBlit& b) { blitStretchedGlobalAlpha(s, t, b, 200); }},
        {"pixel alpha", [](Surface& s, Surface& t, const StretchedBlit& b) { blitStretchedPixelAlpha(s, t, b, 200); }},
    };
    for (const auto& [name, draw] : blended) {
        Ref<MemorySurface32> target = makeSurface32(16, 2, 0x55336699u);
        draw(*source, *target, blit);
        // Column 8 samples exactly at position 0, so it serves as the reference for the eight
        // columns that lie left of the surface.
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(pixel32(*target, x, 0), pixel32(*target, 8, 0)) << name << ", column " << x;
    }
}

TEST(Raster, SmoothHorizontalLineCoversOneRow)
{
    Ref<MemorySurface32> target = makeSurface32(30, 20);
    drawSmoothLineRaster(*target, {2.0f, 10.0f}, {20.0f, 10.0f}, 0xFFFFFF);
    // White at weight 255 over black gives 255 * 255 >> 8 = 254, hence 0xFE. An end-to-end whole
    // coordinate must put nothing into the rows above and below.
    EXPECT_EQ(pixel32(*target, 10, 10), 0x00FEFEFEu);
    EXPECT_EQ(pixel32(*target, 10, 11), 0u);
    EXPECT_EQ(pixel32(*target, 10, 9), 0u);
}
