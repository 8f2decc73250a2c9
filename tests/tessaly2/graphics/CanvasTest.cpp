#include "graphics/Canvas32.h"
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

using namespace tessaly2;
using korvane::testing::makeSurface32;
using korvane::testing::pixel32;

namespace {

struct CanvasFixture : ::testing::Test {
    Ref<MemorySurface32> surface = makeSurface32(20, 20, 0xFF000000u);
    Ref<Canvas> canvas{surface->createCanvas()};

    int32_t countNonBlack() const
    {
        int32_t count = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x)
                count += pixel32(*surface, x, y) != 0xFF000000u;
        return count;
    }
};

} // namespace

TEST_F(CanvasFixture, OriginMovesDrawingButNotTheClip)
{
    canvas->setColor(Color(0xFFFFFF));
    canvas->setOrigin(10, 10);
    canvas->setPixel(0, 0);
    EXPECT_EQ(pixel32(*surface, 10, 10), 0xFFFFFFFFu);
    canvas->setClip(0, 0, 5, 5);
    EXPECT_EQ(*canvas->getClip(), (Rect{0, 0, 5, 5}));
    canvas->setPixel(-8, -8);
    EXPECT_EQ(pixel32(*surface, 2, 2), 0xFFFFFFFFu);
    canvas->setPixel(-4, -4); // (6, 6): outside the clip
    EXPECT_EQ(countNonBlack(), 2);
}

TEST_F(CanvasFixture, LinesWithAnEndOutsideTheClipAreNotDrawn)
{
    canvas->setColor(Color(0xFFFFFF));
    canvas->setClip(0, 0, 10, 10);
    canvas->drawLine(2, 2, 10, 2);
    EXPECT_EQ(countNonBlack(), 0);
    canvas->drawLine(PointF{2.5f, 2.0f}, PointF{3.5f, 2.0f}); // rounds to 2 and 4
    EXPECT_EQ(countNonBlack(), 3);
}

TEST_F(CanvasFixture, AlphaIsClampedAndZeroDrawsNoColourButChannelsStillWrite)
{
    canvas->setAlpha(300);
    EXPECT_EQ(canvas->getAlpha(), 255);
    canvas->setAlpha(-4);
    EXPECT_EQ(canvas->getAlpha(), 0);
    canvas->setColor(Color(0xFFFFFF));
    canvas->setPixel(1, 1);
    canvas->fillRect(0, 0, 20, 20);
    canvas->drawLine(0, 0, 5, 5);
    EXPECT_EQ(countNonBlack(), 0);
    canvas->setPixelChannel(1, 0x12, 1, 1);
    EXPECT_EQ(pixel32(*surface, 1, 1), 0xFF120000u);
    canvas->fillChannel(0, 0x40, 0, 0);
    EXPECT_EQ(pixel32(*surface, 19, 19), 0x40000000u);
}

TEST_F(CanvasFixture, OnePixelRectangleFillsOnePixel)
{
    canvas->setColor(Color(0x0000FF));
    canvas->setAlpha(128);
    canvas->drawRect(3, 3, 1, 1);
    EXPECT_EQ(countNonBlack(), 1);
    // Two blends of the same pixel; the two fills of height -1 draw nothing.
    EXPECT_EQ(pixel32(*surface, 3, 3), 0xFF0000BFu);
}

TEST(ClipBlit, ClipsAgainstSourceSurfaceAndClip)
{
    struct Case {
        const char* name;
        Rect clip;
        Point to;
        Rect from;
        bool empty;
        Point clippedTo;
        Rect clippedFrom;
    };
    // Target 20 x 20, source 10 x 8.
    const Case cases[] = {
        {"negative source x", {0, 0, 20, 20}, {4, 2}, {-3, 0, 10, 8}, false, {7, 2}, {0, 0, 7, 8}},
        {"destination at the width", {0, 0, 20, 20}, {20, 0}, {0, 0, 10, 8}, true, {0, 0}, {0, 0, 0, 0}},
        {"partial clip", {5, 6, 4, 10}, {2, 3}, {0, 0, 10, 8}, false, {5, 6}, {3, 3, 4, 5}},
        {"past the source", {0, 0, 20, 20}, {0, 0}, {6, 4, 10, 10}, false, {0, 0}, {6, 4, 4, 4}},
        {"source start beyond it", {0, 0, 20, 20}, {0, 0}, {10, 0, 5, 5}, true, {0, 0}, {0, 0, 0, 0}},
        {"negative destination", {0, 0, 20, 20}, {-4, -2}, {0, 0, 10, 8}, false, {0, 0}, {4, 2, 6, 6}},
        {"right edge", {0, 0, 20, 20}, {15, 0}, {0, 0, 10, 8}, false, {15, 0}, {0, 0, 5, 8}},
    };
    Ref<MemorySurface32> surface = makeSurface32(20, 20);
    Ref<Canvas> canvas(surface->createCanvas());
    for (const Case& c : cases) {
        canvas->setClip(c.clip);
        Point to = c.to;
        Rect from = c.from;
        const bool empty = clipBlit(*canvas, {10, 8}, to, from);
        EXPECT_EQ(empty, c.empty) << c.name;
        if (!empty && !c.empty) {
            EXPECT_EQ(to, c.clippedTo) << c.name;
            EXPECT_EQ(from, c.clippedFrom) << c.name;
        }
    }
}

TEST_F(CanvasFixture, RotatedAndStretchedBlitsRefuseDegenerateTargets)
{
    Ref<MemorySurface32> source = makeSurface32(4, 4, 0xFFFFFFFFu);
    source->setPerPixelAlpha(false);
    canvas->drawImageRotated(source.get(), 0.0, 0.00005, 5, 5, 0, 0, 4, 4, 0, 0);
    canvas->drawImageStretched(source.get(), 0, 0, 4, 4, -5, 0, 4, 4); // x + w = -1
    canvas->drawImageStretched(source.get(), 0, 0, 4, 4, -4, 0, 4, 4); // x + w = 0: proceeds, nothing inside
    canvas->drawImageStretched(source.get(), 0, 0, 4, 4, 0, 0, 0, 4);
    EXPECT_EQ(countNonBlack(), 0);
    canvas->drawImageRotated(source.get(), 0.0, 1.0, 5, 5, 0, 0, 4, 4, 0, 0);
    EXPECT_EQ(countNonBlack(), 16);
}

TEST_F(CanvasFixture, SmoothPathsDrawStraightSegmentsPlainAndSlantedOnesSmooth)
{
    canvas->setColor(Color(0xFFFFFF));
    const PointF path[] = {{2, 2}, {2, 8}, {8, 14}};
    canvas->drawPath(path, true);
    EXPECT_EQ(pixel32(*surface, 2, 5), 0xFFFFFFFFu) << "vertical: plain line at full colour";
    int32_t partial = 0;
    for (int32_t y = 9; y < 14; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const uint32_t p = pixel32(*surface, x, y) & 0xFF;
            partial += p != 0 && p != 0xFF;
        }
    EXPECT_GT(partial, 0) << "diagonal: anti-aliased";
}

TEST_F(CanvasFixture, HorizontalRunsAreOpaqueOnly)
{
    canvas->setColor(Color(0x00FF00));
    canvas->setAlpha(254);
    canvas->drawHLine(1, 6, 3);
    EXPECT_EQ(countNonBlack(), 0);
    canvas->setAlpha(255);
    canvas->drawHLine(1, 6, 3);
    EXPECT_EQ(countNonBlack(), 5);
    EXPECT_EQ(pixel32(*surface, 5, 3), 0xFF00FF00u);
}
