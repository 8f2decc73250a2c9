/*
 * Paints frames with a KorvaPainter fed from small hand-made surfaces and compares single pixels,
 * painted bounds and a checksum with values worked out by hand. GivenImages supplies the nine
 * images by index, fillNine gives them colours that tell them apart, and paint runs the painter on
 * a fresh canvas of a target surface. The sizes of images and frame decide which image pixel lands
 * where, so changing one of them moves the expected positions too.
 */
#include "SurfaceFixtures.h"
#include "core/Crc32.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "graphics/Canvas.h"
#include "rules/GameClasses.h"
#include "screens/KorvaPainter.h"

#include <array>
#include <initializer_list>

#include <gtest/gtest.h>

using korvane::KorvaPainter;
using korvane::testing::makeSurface32;
using korvane::testing::pixel32;
using korvane::testing::setPixel32;
using tessaly2::Canvas;
using tessaly2::Painter;
using tessaly2::Ref;
using tessaly2::Surface;

namespace {

// A painter on images of the test's own, by index.
class GivenImages : public KorvaPainter {
public:
    // The temporary Ref holds the node just until the base constructor has returned. The images
    // array is built after that, so it starts with nine empty references.
    GivenImages() : KorvaPainter(*Ref<tessaly2::Node>(new tessaly2::Node("", "KorvaPainter"))) {}
    // An index without a surface gives null, which is how a test leaves out an edge, a corner or
    // the centre.
    Surface* getImage(size_t index) override { return index < images.size() ? images[index].get() : nullptr; }
    // Returns the painter itself so that calls can be chained. The index is not checked here and
    // has to stay below 9.
    GivenImages& with(size_t index, int32_t width, int32_t height, uint32_t value)
    {
        images[index] = makeSurface32(width, height, value);
        return *this;
    }
    std::array<Ref<Surface>, 9> images;
};

// Nine images of their own colours: corners 6 x 5 with a pixel at alpha
// 0x40 (the top-left's over nothing, the top-right's over the last top tile), top and bottom tiles 10 x 4 and side tiles 3 x 7 with
// a marked first column or row at alpha 0x80, and a 40 x 30 centre whose
// pixels tell where they came from, at alpha 0x80.
void fillNine(GivenImages& painter)
{
    painter.with(Painter::kTopLeft, 6, 5, 0xFF100000u).with(Painter::kTopRight, 6, 5, 0xFF200000u);
    painter.with(Painter::kBottomLeft, 6, 5, 0xFF300000u).with(Painter::kBottomRight, 6, 5, 0xFF400000u);
    // The corner's innermost pixel, (5, 4), lies outside both the top band, which is 4 high, and
    // the left band, which is 3 wide. Nothing is under it.
    setPixel32(*painter.images[Painter::kTopLeft], 5, 4, 0x40FF0000u);
    setPixel32(*painter.images[Painter::kTopRight], 0, 3, 0x40FF0000u);
    painter.with(Painter::kTop, 10, 4, 0xFF001000u).with(Painter::kBottom, 10, 4, 0xFF002000u);
    painter.with(Painter::kLeft, 3, 7, 0xFF000010u).with(Painter::kRight, 3, 7, 0xFF000020u);
    for (size_t edge : {Painter::kTop, Painter::kBottom})
        for (int32_t y = 0; y < 4; ++y)
            setPixel32(*painter.images[edge], 0, y, 0x800000FFu);
    for (size_t edge : {Painter::kLeft, Painter::kRight})
        for (int32_t x = 0; x < 3; ++x)
            setPixel32(*painter.images[edge], x, 0, 0x800000FFu);
    painter.images[Painter::kCentre] = makeSurface32(40, 30);
    // The column goes into the green byte and the row into the blue one. Both fit, being below 40
    // and 30, so pixel (37, 25) reads 0x80002519 and names its own source.
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            setPixel32(*painter.images[Painter::kCentre], x, y, 0x80000000u | uint32_t(x) << 8 | uint32_t(y));
}

// Rows go in one by one with exactly width * 4 bytes each, so any padding between rows stays out
// of the sum.
uint32_t checksum(const Surface& surface)
{
    tessaly2::Crc32 crc;
    for (int32_t y = 0; y < surface.getHeight(); ++y)
        crc.update(surface.row32(y), static_cast<size_t>(surface.getWidth()) * 4);
    return crc.getValue();
}

void paint(Painter& painter, Surface& target)
{
    Ref<Canvas> canvas = target.createCanvas();
    painter.paint(*canvas);
}

TEST(KorvaPainter, IsCreatedByItsElementName)
{
    korvane::registerScreenClasses();
    Ref<tessaly2::Node> data = new tessaly2::Node("", "KorvaPainter");
    Ref<KorvaPainter> painter = tessaly2::ObjectFactory::createObjectOfKind<KorvaPainter>(*data);
    EXPECT_TRUE(painter);
}

TEST(KorvaPainter, PaintsTheNineImagesOntoATransparentFrameWithTheCentreCroppedToTheMiddle)
{
    GivenImages painter;
    // In a 57 x 43 frame the inset is 37 x 23, so the 40 x 30 centre loses 3 columns and 7 rows.
    // Halved and truncated, the crop starts at (1, 3), which is the 0x0103 of the first probe.
    fillNine(painter);
    // Left over from before, to be cleared.
    Ref<tessaly2::MemorySurface32> target = makeSurface32(57, 43, 0x11223344u);
    paint(painter, *target);

    struct Probe {
        int32_t x, y;
        uint32_t expected;
        const char* what;
    };
    const Probe probes[] = {
        {10, 10, 0x80000103u, "the inset centre starts at the middle of its image, copied raw"},
        {46, 32, 0x80002519u, "and ends 10 pixels before the frame's edges"},
        {9, 20, 0x00000000u, "the inset margin stays transparent"},
        {5, 5, 0x00000000u, "below the corner and inside the side band's reach: nothing"},
        {0, 0, 0xFF100000u, "top-left corner"},
        {56, 42, 0xFF400000u, "bottom-right corner"},
        {5, 4, 0x403E0000u, "a corner pixel over nothing keeps its own alpha, its colour weighted by it"},
        {6, 0, 0x8000007Eu, "so does a marked first tile column"},
        {16, 2, 0x8000007Eu, "the next tile 10 pixels on"},
        {8, 3, 0xFF001000u, "top edge"},
        {20, 40, 0xFF002000u, "bottom edge"},
        {1, 5, 0x8000007Eu, "left edge, first tile row"},
        {2, 12, 0x8000007Eu, "left edge, second tile 7 rows on"},
        {55, 6, 0xFF000020u, "right edge"},
    };
    // Tiles start where the corner ends: the top ones at x = 6, 16, 26, 36 and 46, the left ones
    // at y = 5, 12 and so on. The marked columns and rows are probed at those places.
    for (const Probe& probe : probes)
        EXPECT_EQ(pixel32(*target, probe.x, probe.y), probe.expected) << probe.what;
    // The last top tile reaches past its band under the top-right corner.
    const uint32_t overTile = pixel32(*target, 51, 3);
    // The last top tile covers x = 46 to 55 and the right corner begins at 57 - 6 = 51. Red can
    // come from the corner and green from the tile alone, so finding both at full alpha proves a
    // blend.
    EXPECT_EQ(overTile >> 24, 0xFFu);
    EXPECT_NE(overTile & 0x00FF0000u, 0u);
    EXPECT_NE(overTile & 0x0000FF00u, 0u);
    EXPECT_FALSE(painter.isPaintNeeded());
    const uint32_t painted = checksum(*target);
    // Every pixel at once, so that no change of the frame goes unseen.
    EXPECT_EQ(painted, 0x2D46E791u);

    // The centre and the marked pixels are translucent, so a second pass without clearing would
    // build up on the first and change the sum.
    paint(painter, *target);
    EXPECT_EQ(checksum(*target), painted) << "painting again gives the same frame";
}

TEST(KorvaPainter, ACentreOfAnySizeIsCentredInTheInsetAndAFrameTooSmallForOneGetsNone)
{
    struct Case {
        const char* name;
        int32_t frameW, frameH, centreW, centreH;
        tessaly2::Rect painted; // where the centre shows
    };
    const Case cases[] = {
        {"exactly the inset", 40, 30, 20, 10, {10, 10, 20, 10}},
        {"larger: its middle", 40, 30, 30, 16, {10, 10, 20, 10}},
        {"smaller: whole and centred", 40, 30, 6, 4, {17, 13, 6, 4}},
        {"a frame 20 wide has no inset", 20, 30, 8, 8, {}},
        {"nor one below 20", 12, 8, 8, 8, {}},
    };
    // The inset leaves 10 pixels on each side, 20 x 10 of a 40 x 30 frame. A 6 x 4 centre then
    // starts at 10 + (20 - 6) / 2 = 17 and 10 + (10 - 4) / 2 = 13. Where nothing shows, the empty
    // bounds also prove that the old fill was cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GivenImages painter;
        painter.with(Painter::kCentre, c.centreW, c.centreH, 0xFF123456u);
        Ref<tessaly2::MemorySurface32> target = makeSurface32(c.frameW, c.frameH, 0x11223344u);
        paint(painter, *target);
        EXPECT_EQ(korvane::testing::paintedBounds(*target), c.painted);
    }
}

TEST(KorvaPainter, WithoutATopLeftCornerTheTopAndLeftBandsStartAtTheEdge)
{
    GivenImages painter;
    painter.with(Painter::kTop, 10, 4, 0xFF001000u).with(Painter::kLeft, 3, 7, 0xFF000010u);
    painter.with(Painter::kTopRight, 6, 5, 0xFF200000u);
    Ref<tessaly2::MemorySurface32> target = makeSurface32(25, 20);
    paint(painter, *target);
    // Both bands begin at (0, 0) here and overlap in the first three columns, so the pixel tells
    // the drawing order. Column 3 is the first that belongs to the top band alone.
    EXPECT_EQ(pixel32(*target, 0, 0), 0xFF000010u) << "the left band, drawn after the top one";
    EXPECT_EQ(pixel32(*target, 3, 0), 0xFF001000u);
    // Side tiles start at y = 0, 7 and 14. The third would run to row 20, one past the last row of
    // a frame 20 high.
    EXPECT_EQ(pixel32(*target, 1, 19), 0xFF000010u) << "the last side tile reaches past the frame";
}

} // namespace
