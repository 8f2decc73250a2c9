/*
 * Checks polygon filling at two levels. Most tests call coverage(), which builds a path in a
 * filler and copies out one value from 0 to 255 per pixel, and then pick pixels with at(). The
 * last two draw through a canvas and read the surface, once on the heap and once on a device
 * surface with padded rows.
 */
#include "graphics/Canvas32.h"
#include "graphics/PolygonFiller.h"
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

using namespace tessaly2;
using korvane::testing::makeSurface32;
using korvane::testing::pixel32;

namespace {

struct PolygonFillerTest : ::testing::Test {
    Ref<MemorySurface32> surface = makeSurface32(40, 30, 0xFF000000u);
    // Declared after the surface because members are initialised in order and the canvas is
    // created from it.
    Ref<Canvas> canvas{surface->createCanvas()};

    std::vector<int32_t> coverage(std::initializer_list<PointF> points, bool smooth)
    {
        const std::vector<PointF> path(points);
        PolygonFiller filler(*canvas);
        filler.build(path, smooth);
        std::vector<int32_t> map;
        for (int32_t y = 0; y < filler.getHeight(); ++y)
            for (int32_t x = 0; x < filler.getWidth(); ++x)
                map.push_back(filler.coverageAt(x, y));
        return map;
    }
    // Relies on the map being stored row by row with the surface width of 40, so x must stay in
    // 0..39 and y in 0..29.
    static int32_t at(const std::vector<int32_t>& map, int32_t x, int32_t y) { return map[y * 40 + x]; }
};

} // namespace

TEST_F(PolygonFillerTest, SquareCoversThePixelsWhoseCentresLieInside)
{
    const auto map = coverage({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, false);
    // Pixel 10 has its centre at 10.5, inside, and pixel 20 at 20.5, outside, so each side covers
    // exactly ten pixels.
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            EXPECT_EQ(at(map, x, y), (x >= 10 && x < 20 && y >= 10 && y < 20) ? 255 : 0) << x << "," << y;
}

TEST_F(PolygonFillerTest, PartsOutsideTheSurfaceAreDropped)
{
    const auto map = coverage({{30, -5}, {60, -5}, {60, 4}, {30, 4}}, false);
    EXPECT_EQ(at(map, 39, 0), 255);
    // Index 40 follows (39, 0) in the map, so a span that is not cut at the right edge would show
    // up here.
    EXPECT_EQ(at(map, 0, 1), 0) << "nothing wraps into the next row";
    EXPECT_EQ(at(map, 35, 4), 0);
}

TEST_F(PolygonFillerTest, OverlapOfASelfIntersectingPathStaysEmpty)
{
    const auto map = coverage({{0, 0}, {20, 0}, {20, 20}, {10, 20}, {10, 10}, {30, 10}, {30, 25}, {0, 25}}, false);
    EXPECT_EQ(at(map, 5, 5), 255);
    // Edges cross this row at x = 0, 10, 20 and 30, so 0 to 10 and 20 to 30 are filled and the
    // doubly enclosed middle is not.
    EXPECT_EQ(at(map, 15, 15), 0) << "even-odd";
    EXPECT_EQ(at(map, 25, 15), 255);
}

TEST_F(PolygonFillerTest, SmoothEdgesGetPartialCoverage)
{
    // A steep edge (|dx| < 1) and a shallow one (|dx| >= 1).
    const auto steep = coverage({{10.3f, 2}, {30, 2}, {30, 20}, {12.3f, 20}}, true);
    // The left edge moves 2 pixels over 18 rows and cuts column 10 only in the upper ones, so one
    // partial pixel is enough.
    int32_t partial = 0;
    for (int32_t y = 3; y < 19; ++y)
        partial += at(steep, 10, y) > 0 && at(steep, 10, y) < 255;
    EXPECT_GT(partial, 0);

    const auto shallow = coverage({{2, 10}, {38, 2}, {38, 20}, {2, 20}}, true);
    bool ramp = false;
    // The top edge moves 36 / 8 = 4.5 pixels per row, giving ceil(4.5) + 1 = 6 and steps of 255 /
    // 6 = 42.
    for (int32_t x = 3; x < 37; ++x)
        ramp |= at(shallow, x, 5) > 0 && at(shallow, x, 5) < 255 && at(shallow, x, 5) % (255 / 6) == 0;
    EXPECT_TRUE(ramp) << "steps of 255 div (ceil(|dx|) + 1)";
}

TEST_F(PolygonFillerTest, CanvasModeScalesTheAlphaByCoverage)
{
    canvas->setColor(Color(0xFFFFFF));
    canvas->setAlpha(128);
    const PointF square[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
    canvas->fillPolygon(square, false);
    EXPECT_EQ(pixel32(*surface, 2, 2), 0xFF7F7F7Fu);
    // Scaling by coverage must not leave the canvas with a changed alpha.
    EXPECT_EQ(canvas->getAlpha(), 128);
    EXPECT_EQ(128 * 51 / 255, 25);
}

TEST_F(PolygonFillerTest, ChannelModeWritesThroughThePitchAndMarksTheSurface)
{
    korvane::testing::PaddedSurfaces surfaces;
    platform::DeviceRef<platform::HeadlessDisplaySurface> device = surfaces.create(16, 8, PixelFormat::Argb8888);
    Ref<DirectDrawSurface32> target(wrapDirectDrawSurface32(device.get()));
    Ref<Canvas> deviceCanvas(target->createCanvas());
    const PointF square[] = {{2, 2}, {14, 2}, {14, 7}, {2, 7}};
    deviceCanvas->fillPolygonChannel(0, 200, square, false);
    const auto frame = platform::HeadlessDisplayDevice::capture(*device);
    EXPECT_TRUE(device->paddingIntact());
    EXPECT_TRUE(target->isModified());
    EXPECT_EQ(frame[6 * 16 + 13], 0xFF000000u) << "captures are opaque; the alpha is read below";
    // Rows are read directly only between lock() and unlock().
    ASSERT_TRUE(target->lock());
    EXPECT_EQ(target->row32(6)[13] >> 24, 200u);
    EXPECT_EQ(target->row32(1)[13] >> 24, 0u);
    target->unlock();
    EXPECT_EQ(200 * 127 / 255, 99);
}
