/*
 * Checks how canvases treat origin, clip, alpha and their overloaded calls. Most drawing tests
 * start from a black 20 x 20 surface and list each pixel that changed, so a stray pixel fails as
 * surely as a missing one. clipBlit is checked alone from a table of positions and expected cuts.
 * The last test runs calls in two argument forms on identically filled surfaces, for both the
 * 32-bit and the 16-bit canvas, and compares the contents.
 */
#include "graphics/Canvas16.h"
#include "graphics/Canvas32.h"
#include "graphics/ChannelMask.h"
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

using namespace tessaly2;
using korvane::testing::makeSurface32;
using korvane::testing::pixel32;

namespace {

// A changed pixel: its position and its whole word, alpha included. The equality lets whole lists
// be compared.
struct Lit {
    int32_t x;
    int32_t y;
    uint32_t value;
    bool operator==(const Lit&) const = default;
};

// The test framework finds this by the argument's type, so it must stay in the same namespace as
// Lit. It returns the stream to decimal, or the coordinates of the next pixel would print in hex.
void PrintTo(const Lit& lit, std::ostream* os)
{
    *os << "(" << lit.x << ", " << lit.y << ") = " << std::hex << lit.value << std::dec;
}

// The surface comes first because the canvas is created from it. Its background is opaque black,
// and drawing that same value would go unnoticed, so the tests use other colours.
struct CanvasTest : ::testing::Test {
    Ref<MemorySurface32> surface = makeSurface32(20, 20, 0xFF000000u);
    Ref<Canvas> canvas{surface->createCanvas()};

    // Every pixel that is no longer black, row by row.
    std::vector<Lit> litPixels() const
    {
        // The order, rows from the top and columns from the left, is part of the result: expected
        // lists have to be written in it.
        std::vector<Lit> lit;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x)
                if (pixel32(*surface, x, y) != 0xFF000000u)
                    lit.push_back({x, y, pixel32(*surface, x, y)});
        return lit;
    }
};

// A rectangle of pixels of one value, row by row.
std::vector<Lit> block(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t value)
{
    // Built in the order litPixels uses, so the two compare directly. A width or height of 0 gives
    // an empty list.
    std::vector<Lit> lit;
    for (int32_t row = y; row < y + h; ++row)
        for (int32_t column = x; column < x + w; ++column)
            lit.push_back({column, row, value});
    return lit;
}

} // namespace

TEST_F(CanvasTest, OriginMovesDrawingButNotTheClip)
{
    canvas->setColor(Color(0xFFFFFF));
    // Added to drawing coordinates: (0, 0) lands on (10, 10).
    canvas->setOrigin(10, 10);
    canvas->setPixel(0, 0);
    EXPECT_EQ(pixel32(*surface, 10, 10), 0xFFFFFFFFu);
    // The clip is given in surface coordinates whatever the origin, so (-8, -8) lands on (2, 2),
    // inside it.
    canvas->setClip(0, 0, 5, 5);
    EXPECT_EQ(*canvas->getClip(), (Rect{0, 0, 5, 5}));
    canvas->setPixel(-8, -8);
    EXPECT_EQ(pixel32(*surface, 2, 2), 0xFFFFFFFFu);
    canvas->setPixel(-4, -4); // (6, 6): outside the clip
    EXPECT_EQ(litPixels(), (std::vector<Lit>{{2, 2, 0xFFFFFFFFu}, {10, 10, 0xFFFFFFFFu}}));
}

TEST_F(CanvasTest, LinesWithAnEndOutsideTheClipAreNotDrawn)
{
    canvas->setColor(Color(0xFFFFFF));
    canvas->setClip(0, 0, 10, 10);
    // The clip covers columns 0 to 9, so the end at 10 is just outside. The whole line is dropped
    // rather than cut short at the edge.
    canvas->drawLine(2, 2, 10, 2);
    EXPECT_EQ(litPixels(), std::vector<Lit>{});
    // Halves go to the even neighbour, and both ends are drawn, which makes three pixels.
    canvas->drawLine(PointF{2.5f, 2.0f}, PointF{3.5f, 2.0f}); // rounds to 2 and 4
    EXPECT_EQ(litPixels(), (std::vector<Lit>{{2, 2, 0xFFFFFFFFu}, {3, 2, 0xFFFFFFFFu}, {4, 2, 0xFFFFFFFFu}}));
}

TEST_F(CanvasTest, AlphaIsClampedAndZeroDrawsNoColorButChannelsStillWrite)
{
    // Values outside 0 to 255 are brought to the nearer limit.
    canvas->setAlpha(300);
    EXPECT_EQ(canvas->getAlpha(), 255);
    canvas->setAlpha(-4);
    EXPECT_EQ(canvas->getAlpha(), 0);
    canvas->setColor(Color(0xFFFFFF));
    canvas->setPixel(1, 1);
    canvas->fillRect(0, 0, 20, 20);
    canvas->drawLine(0, 0, 5, 5);
    EXPECT_EQ(litPixels(), std::vector<Lit>{});
    // Channel writes store the value as given and ignore the canvas alpha, which is still 0 here.
    canvas->setPixelChannel(1, 0x12, 1, 1);
    EXPECT_EQ(pixel32(*surface, 1, 1), 0xFF120000u);
    // Writes alpha over the whole surface; the far corner shows that it reached the end.
    canvas->fillChannel(0, 0x40, 0, 0);
    EXPECT_EQ(pixel32(*surface, 19, 19), 0x40000000u);
}

TEST_F(CanvasTest, OnePixelRectangleFillsOnePixel)
{
    canvas->setColor(Color(0x0000FF));
    canvas->setAlpha(128);
    // The first blend gives 255 * 128 >> 8 = 127. The second adds (255 - 127) * 128 >> 8 = 64,
    // which makes 191, or 0xBF.
    canvas->drawRect(3, 3, 1, 1);
    // Two blends of the same pixel; the two fills of height -1 draw nothing.
    EXPECT_EQ(litPixels(), (std::vector<Lit>{{3, 3, 0xFF0000BFu}}));
}

TEST(ClipBlit, ClipsAgainstSourceSurfaceAndClip)
{
    // The last two fields hold the expected cut and count only when empty is false.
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
        // clipBlit rewrites both arguments, so it is given copies and the table keeps its values.
        Point to = c.to;
        Rect from = c.from;
        // The result is true when nothing is left to draw, not when the blit may go on.
        const bool empty = clipBlit(*canvas, {10, 8}, to, from);
        EXPECT_EQ(empty, c.empty) << c.name;
        // After an empty result the position and rectangle have no defined meaning here, so they
        // are not compared.
        if (!empty && !c.empty) {
            EXPECT_EQ(to, c.clippedTo) << c.name;
            EXPECT_EQ(from, c.clippedFrom) << c.name;
        }
    }
}

TEST_F(CanvasTest, RotatedAndStretchedBlitsRefuseDegenerateTargets)
{
    Ref<MemorySurface32> source = makeSurface32(4, 4, 0xFFFFFFFFu);
    // Drawn as opaque, so a pixel that gets through is plain white and easy to see.
    source->setPerPixelAlpha(false);
    // The scale is far too small for the 4 x 4 source to cover a pixel.
    canvas->drawImageRotated(source.get(), 0.0, 0.00005, 5, 5, 0, 0, 4, 4, 0, 0);
    canvas->drawImageStretched(source.get(), 0, 0, 4, 4, -5, 0, 4, 4); // x + w = -1
    canvas->drawImageStretched(source.get(), 0, 0, 4, 4, -4, 0, 4, 4); // x + w = 0: proceeds, nothing inside
    canvas->drawImageStretched(source.get(), 0, 0, 4, 4, 0, 0, 0, 4);
    EXPECT_EQ(litPixels(), std::vector<Lit>{});
    // The same source at angle 0 and scale 1 does draw, so the empty result above comes from the
    // refused targets and not from the image.
    canvas->drawImageRotated(source.get(), 0.0, 1.0, 5, 5, 0, 0, 4, 4, 0, 0);
    EXPECT_EQ(litPixels(), block(5, 5, 4, 4, 0xFFFFFFFFu));
}

TEST_F(CanvasTest, SmoothPathsDrawStraightSegmentsPlainAndSlantedOnesSmooth)
{
    canvas->setColor(Color(0xFFFFFF));
    // A vertical segment followed by one at 45 degrees, so each kind of line appears once.
    const PointF path[] = {{2, 2}, {2, 8}, {8, 14}};
    canvas->drawPath(path, true);
    EXPECT_EQ(pixel32(*surface, 2, 5), 0xFFFFFFFFu) << "vertical: plain line at full colour";
    int32_t partial = 0;
    // Rows 9 to 13 lie below the vertical segment, which ends at row 8, so a partly covered pixel
    // found here belongs to the slanted one. On white, the low byte alone tells coverage: 0 is
    // untouched and 0xFF is full.
    for (int32_t y = 9; y < 14; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const uint32_t p = pixel32(*surface, x, y) & 0xFF;
            partial += p != 0 && p != 0xFF;
        }
    EXPECT_GT(partial, 0) << "diagonal: anti-aliased";
}

TEST_F(CanvasTest, HorizontalRunsAreOpaqueOnly)
{
    canvas->setColor(Color(0x00FF00));
    // One below full alpha is enough to suppress the run; it is not blended.
    canvas->setAlpha(254);
    canvas->drawHLine(1, 6, 3);
    EXPECT_EQ(litPixels(), std::vector<Lit>{});
    canvas->setAlpha(255);
    // Columns 1 to 5 are lit, since the end at 6 is exclusive.
    canvas->drawHLine(1, 6, 3);
    EXPECT_EQ(litPixels(), block(1, 3, 5, 1, 0xFF00FF00u));
}

namespace {

// Every pixel word and alpha-plane byte of two surfaces of one size.
bool sameContents(const Surface& a, const Surface& b)
{
    // Limits the comparison to pixel bytes, so padding at the end of a row cannot make equal
    // pictures differ.
    const auto rowBytes = static_cast<size_t>(a.getWidth() * a.bytesPerPixel());
    for (int32_t y = 0; y < a.getHeight(); ++y) {
        if (std::memcmp(a.row<uint8_t>(y), b.row<uint8_t>(y), rowBytes) != 0)
            return false;
        // The alpha plane of a 16-bit surface lies outside its pixel rows and needs its own
        // comparison. For 32-bit surfaces alpha is already in the words and this step is skipped.
        const auto* a16 = kindCast<MemorySurface16>(&a);
        const auto* b16 = kindCast<MemorySurface16>(&b);
        if (a16 && b16 && a16->alphaRow(y) && std::memcmp(a16->alphaRow(y), b16->alphaRow(y), a.getWidth()) != 0)
            return false;
    }
    return true;
}

// Each loose form of a call against the Point and Rect form it stands for,
// called through the concrete canvas type: every overload must stay visible
// on the subclass and put its numbers in the right places.
template <typename Concrete>
void expectLooseFormsDrawAsValueForms(const std::function<Ref<Surface>()>& makeTarget, Surface* img)
{
    using Draw = std::function<void(Concrete&)>;
    // One call written twice: with separate numbers, and with the Point and Rect values it has to
    // match.
    struct Case {
        const char* name;
        Draw loose;
        Draw value;
    };
    korvane::testing::TestRandom random(11);
    Ref<MemorySurface32> coverage = makeSurface32(9, 7);
    korvane::testing::fillRandom32(*coverage, random);
    Ref<ChannelMask> mask(createChannelMask(*coverage, 1));
    ChannelMask* const m = mask.get();
    // The numbers within each value differ from one another, so an overload that swaps two of them
    // draws something else. The source block ends at column 7 and row 6, inside the 9 x 7 image
    // and mask.
    const Point at{3, 4};
    const Rect from{1, 2, 6, 4};
    const Rect onto{2, 3, 13, 9};
    const Point centre{2, 1};
    // The loose forms of fillChannelRect and fillChannel go by the names writeRect and writeAll.
    // The braced drawLine has to compile and match even though PointF overloads exist. Forms that
    // leave out the source rectangle stand for the whole 9 x 7 image or mask.
    const Case cases[] = {
        {"setPixel", [](Concrete& c) { c.setPixel(5, 6); }, [](Concrete& c) { c.setPixel(Point{5, 6}); }},
        {"setPixelChannel", [](Concrete& c) { c.setPixelChannel(2, 99, 5, 6); },
         [](Concrete& c) { c.setPixelChannel(2, 99, Point{5, 6}); }},
        {"drawLine", [](Concrete& c) { c.drawLine(1, 2, 12, 9); },
         [](Concrete& c) { c.drawLine(Point{1, 2}, Point{12, 9}); }},
        {"drawLine braced", [](Concrete& c) { c.drawLine({1, 2}, {12, 9}); },
         [](Concrete& c) { c.drawLine(Point{1, 2}, Point{12, 9}); }},
        {"drawChannelLine", [](Concrete& c) { c.drawChannelLine(1, 40, 1, 2, 12, 9); },
         [](Concrete& c) { c.drawChannelLine(1, 40, Point{1, 2}, Point{12, 9}); }},
        {"drawSmoothLine", [](Concrete& c) { c.drawSmoothLine(1.5f, 2.25f, 12.0f, 9.5f); },
         [](Concrete& c) { c.drawSmoothLine(PointF{1.5f, 2.25f}, PointF{12.0f, 9.5f}); }},
        {"drawRect", [](Concrete& c) { c.drawRect(2, 3, 10, 8); }, [](Concrete& c) { c.drawRect(Rect{2, 3, 10, 8}); }},
        {"fillRect", [](Concrete& c) { c.fillRect(2, 3, 10, 8); }, [](Concrete& c) { c.fillRect(Rect{2, 3, 10, 8}); }},
        {"fillChannelRect", [](Concrete& c) { c.writeRect(3, 17, 2, 3, 10, 8); },
         [](Concrete& c) { c.fillChannelRect(3, 17, Rect{2, 3, 10, 8}); }},
        {"fillChannel", [](Concrete& c) { c.writeAll(2, 55, 3, 4); },
         [](Concrete& c) { c.fillChannel(2, 55, Point{3, 4}); }},
        {"drawImage", [=](Concrete& c) { c.drawImage(img, 3, 4, 1, 2, 6, 4); },
         [=](Concrete& c) { c.drawImage(img, at, from); }},
        {"drawImage at", [=](Concrete& c) { c.drawImage(img, 3, 4, from); },
         [=](Concrete& c) { c.drawImage(img, at, from); }},
        {"drawImage whole", [=](Concrete& c) { c.drawImage(img, 3, 4); },
         [=](Concrete& c) { c.drawImage(img, at, Rect{0, 0, 9, 7}); }},
        {"drawImageRotated", [=](Concrete& c) { c.drawImageRotated(img, 0.7, 1.5, 3, 4, 1, 2, 6, 4, 2, 1); },
         [=](Concrete& c) { c.drawImageRotated(img, 0.7, 1.5, at, from, centre); }},
        {"drawImageRotatedSmooth",
         [=](Concrete& c) { c.drawImageRotatedSmooth(img, 0.7, 1.5, 3, 4, 1, 2, 6, 4, 2, 1); },
         [=](Concrete& c) { c.drawImageRotatedSmooth(img, 0.7, 1.5, at, from, centre); }},
        {"drawImageStretched", [=](Concrete& c) { c.drawImageStretched(img, 1, 2, 6, 4, 2, 3, 13, 9); },
         [=](Concrete& c) { c.drawImageStretched(img, from, onto); }},
        {"drawImageStretchedSmooth", [=](Concrete& c) { c.drawImageStretchedSmooth(img, 1, 2, 6, 4, 2, 3, 13, 9); },
         [=](Concrete& c) { c.drawImageStretchedSmooth(img, from, onto); }},
        {"copyImage", [=](Concrete& c) { c.copyImage(img, 3, 4, 1, 2, 6, 4); },
         [=](Concrete& c) { c.copyImage(img, at, from); }},
        {"fillMasked", [=](Concrete& c) { c.fillMasked(m, 3, 4, 1, 2, 6, 4); },
         [=](Concrete& c) { c.fillMasked(m, at, from); }},
        {"fillMasked whole", [=](Concrete& c) { c.fillMasked(m, 3, 4); }, [=](Concrete& c) { c.fillMasked(m, at); }},
        {"copyChannel", [=](Concrete& c) { c.copyChannel(img, 2, 3, 4, 1, 2, 6, 4); },
         [=](Concrete& c) { c.copyChannel(img, 2, at, from); }},
        {"setChannel", [=](Concrete& c) { c.setChannel(m, 0, 3, 4); },
         [=](Concrete& c) { c.setChannel(m, 0, at, Rect{0, 0, 9, 7}); }},
        {"minChannel", [=](Concrete& c) { c.minChannel(img, 1, 3, 4, from); },
         [=](Concrete& c) { c.minChannel(img, 1, at, from); }},
        {"maxChannel", [=](Concrete& c) { c.maxChannel(img, 3, 3, 4, 1, 2, 6, 4); },
         [=](Concrete& c) { c.maxChannel(img, 3, at, from); }},
    };
    for (const Case& c : cases) {
        // makeTarget has to return the same pattern at each call, or the two surfaces would differ
        // before anything is drawn.
        Ref<Surface> expected = makeTarget();
        Ref<Surface> actual = makeTarget();
        // Pairs the value form with the expected surface and the loose form with the actual one,
        // so both get the same setup.
        for (auto [target, draw] : {std::pair{expected.get(), &c.value}, std::pair{actual.get(), &c.loose}}) {
            // Built as the concrete type, not through the base: an overload hidden by the subclass
            // would then fail to compile.
            Concrete canvas(target);
            // Origin, clip, alpha and colour all differ from plain defaults, so a form that
            // bypasses one of them is likely to show. With this origin, setPixel(5, 6) lands on
            // (7, 7), inside the clip.
            canvas.setOrigin(2, 1);
            canvas.setClip(1, 1, 16, 12);
            canvas.setAlpha(200);
            canvas.setColor(Color(0x3399CC));
            (*draw)(canvas);
        }
        // Two forms that both draw nothing would match, so the result is first compared with an
        // untouched surface.
        EXPECT_FALSE(sameContents(*expected, *makeTarget())) << c.name << " draws nothing";
        EXPECT_TRUE(sameContents(*expected, *actual)) << c.name;
    }
}

} // namespace

TEST(CanvasForms, LooseFormsDrawAsThePointAndRectForms)
{
    const auto patterned32 = [] {
        Ref<MemorySurface32> surface = makeSurface32(20, 16);
        // The generator is made inside the lambda with a fixed seed, which gives each surface the
        // same pixels.
        korvane::testing::TestRandom random(5);
        korvane::testing::fillRandom32(*surface, random);
        // The returned reference has to keep the surface alive once the local one is gone.
        return Ref<Surface>(surface.get());
    };
    const auto patterned16 = [] {
        Ref<MemorySurface16> surface(createSurface16(20, 16));
        korvane::testing::TestRandom random(5);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                // Colour words and alpha bytes are filled separately, so a change to either plane
                // can be seen against the pattern.
                surface->row16(y)[x] = static_cast<uint16_t>(random.next());
                surface->alphaRow(y)[x] = static_cast<uint8_t>(random.next());
            }
        return Ref<Surface>(surface.get());
    };
    // The images are 9 x 7; the 16-bit canvas takes min and max only from a
    // 16-bit source.
    korvane::testing::TestRandom random(11);
    Ref<MemorySurface32> image = makeSurface32(9, 7);
    korvane::testing::fillRandom32(*image, random);
    // Converted from the same random image, so both canvases are tested with the same picture in
    // their own format.
    Ref<MemorySurface16> image16(convertSurfaceTo16(*image));
    expectLooseFormsDrawAsValueForms<Canvas32>(patterned32, image.get());
    expectLooseFormsDrawAsValueForms<Canvas16>(patterned16, image16.get());
}
