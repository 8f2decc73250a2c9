/*
 * Checks how a painter finds its images and how a dialog painter sizes and draws a frame from up
 * to nine of them. The base tests go through a real resource manager, built and torn down for each
 * test, and count paints with a bare subclass. The dialog tests mostly bypass the lookup with a
 * painter that is given its images by index, so that sizes and pixel values can be chosen freely.
 * They paint through a canvas onto a small surface and read single pixels back, with alpha kept in
 * the top byte of each 32-bit value.
 */
#include "PresetResource.h"
#include "SurfaceFixtures.h"
#include "core/Node.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "graphics/Canvas.h"
#include "core/ObjectFactory.h"
#include "graphics/MemorySurface16.h"
#include "scene/DialogPainter.h"
#include "scene/Painter.h"
#include "scene/SceneClasses.h"

#include <array>

#include <gtest/gtest.h>

using tessaly2::Canvas;
using tessaly2::DialogPainter;
using tessaly2::Node;
using tessaly2::Painter;
using tessaly2::Rect;
using tessaly2::Ref;
using tessaly2::Surface;
using tessaly2::Value;
using korvane::testing::makeSurface32;
using korvane::testing::pixel32;

using korvane::testing::PresetResource;

namespace {

// The least a concrete painter needs: sizes pass through unchanged, and the counter shows whether
// paint reached paintFrame.
class CountingPainter : public Painter {
public:
    using Painter::Painter;
    int32_t adjustWidth(int32_t width) override { return width; }
    int32_t adjustHeight(int32_t height) override { return height; }
    int paints = 0;

protected:
    void paintFrame(Canvas&) override { ++paints; }
};

// Builds the data a painter is constructed from: a "section" value and an "images" vector, in
// which the position of an entry is the index of the image.
Ref<Node> painterData(std::initializer_list<tessaly2::Abstract*> images, const char* element = "CountingPainter")
{
    Ref<Node> data = new Node("", element);
    data->add(new Value("section", "frame", true));
    auto* list = new tessaly2::Vector("images");
    for (tessaly2::Abstract* image : images)
        list->add(image);
    data->add(list);
    return data;
}

// A resource manager whose section "frame" holds two images and a value.
class PainterImagesTest : public testing::Test {
protected:
    PainterImagesTest()
    {
        // The manager is one shared instance, so the destructor has to destroy it or its sections
        // would leak into the next test. The surfaces below are members and already exist when
        // this body runs, which lets the resources take them.
        tessaly2::ResourceManager* manager = tessaly2::ResourceManager::create();
        Ref<Node> entry = new Node("", "Section");
        entry->add(new Value("name", "frame", true));
        Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
        section->addResource("CORNER", new PresetResource(corner.get()));
        section->addResource("EDGE", new PresetResource(edge.get()));
        // A resource that is found but is no image.
        section->addResource("TEXT", new PresetResource(new Value("", "x", true)));
        manager->addSection(section.get());
    }
    ~PainterImagesTest() override { tessaly2::ResourceManager::destroy(); }

    Ref<tessaly2::MemorySurface32> corner = korvane::testing::makeSurface32(16, 12);
    Ref<tessaly2::MemorySurface32> edge = korvane::testing::makeSurface32(10, 4);
};

TEST_F(PainterImagesTest, ImagesComeByIndexFromTheSectionAndAnythingElseIsAMissingImage)
{
    Ref<Node> data = painterData({new Value("", "CORNER", true), new Value("", "", true), new Node("", "Node"),
                                  new Value("", "TEXT", true), new Value("", "UNKNOWN", true),
                                  new Value("", "EDGE", true)});
    Ref<CountingPainter> painter = new CountingPainter(*data);
    EXPECT_EQ(painter->getSection(), "frame");
    // An entry that names no image still takes up its place: a Node stands where a Value belongs,
    // and EDGE remains at index 5. Closing the gap would shift the images behind it to the wrong
    // side of the frame.
    EXPECT_EQ(painter->getImageNames(), (std::vector<std::string>{"CORNER", "", "", "TEXT", "UNKNOWN", "EDGE"}));
    EXPECT_EQ(painter->getImage(Painter::kTopLeft), corner.get());
    // Among these are the Node, the TEXT resource, the unknown name and, with 6, an index past the
    // end of the list.
    for (size_t missing : {1, 2, 3, 4, 6})
        EXPECT_EQ(painter->getImage(missing), nullptr) << "index " << missing;
    EXPECT_EQ(painter->getImage(Painter::kRight), edge.get());
    EXPECT_EQ(painter->getImageWidth(Painter::kTopLeft), 16);
    EXPECT_EQ(painter->getImageHeight(Painter::kRight), 4);
    // Without an image the size is 0, so layout sums can be formed without a check for null.
    EXPECT_EQ(painter->getImageWidth(Painter::kBottomRight), 0);
    EXPECT_EQ(corner->refCount(), 3); // the fixture, the resource and the painter
}

TEST_F(PainterImagesTest, ImagesAreLookedUpOnceOnTheFirstRequest)
{
    Ref<Node> data = painterData({new Value("", "LATER", true)});
    Ref<CountingPainter> painter = new CountingPainter(*data);
    EXPECT_EQ(painter->getImage(0), nullptr);
    Ref<tessaly2::Section> section = tessaly2::ResourceManager::instance()->findSection("frame");
    // The name could be resolved from now on, but the failed lookup of the first request is
    // remembered, and the painter goes on returning null. Resources must be in place before a
    // painter is first asked for an image.
    section->addResource("LATER", new PresetResource(edge.get()));
    EXPECT_EQ(painter->getImage(0), nullptr);
}

TEST(Painter, PaintingClearsThePaintNeededMarkAndAPainterWithoutDataHasNoImages)
{
    Ref<CountingPainter> painter = new CountingPainter;
    // A new painter wants painting; paint takes the mark away after it has gone through
    // paintFrame.
    EXPECT_TRUE(painter->isPaintNeeded());
    Ref<tessaly2::MemorySurface32> target = korvane::testing::makeSurface32(8, 8);
    Ref<Canvas> canvas = target->createCanvas();
    painter->paint(*canvas);
    EXPECT_EQ(painter->paints, 1);
    EXPECT_FALSE(painter->isPaintNeeded());
    EXPECT_EQ(painter->getImage(Painter::kTopLeft), nullptr);
}

// A dialog painter whose images are handed to it by index instead of
// looked up, read from data with the keys given.
class GivenImages : public DialogPainter {
public:
    // The temporary node lives until the base constructor has returned, which is long enough
    // because the keys are read there. The helper is static since no part of the object exists yet
    // when it is called.
    explicit GivenImages(std::initializer_list<std::pair<const char*, const char*>> keys = {})
        : DialogPainter(*keyed(keys))
    {
    }
    Surface* getImage(size_t index) override { return index < images.size() ? images[index].get() : nullptr; }
    // A w x h image of one pixel value at the index.
    GivenImages& with(size_t index, int32_t width, int32_t height, uint32_t value = 0xFF000000u)
    {
        images[index] = makeSurface32(width, height, value);
        return *this;
    }
    // An empty slot stands for a missing image.
    std::array<Ref<Surface>, 9> images;

private:
    static Ref<Node> keyed(std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        Ref<Node> data = new Node("", "DialogPainter");
        for (const auto& [key, text] : keys)
            data->add(new Value(key, text, true));
        return data;
    }
};

uint32_t paintedPixel(DialogPainter& painter, Surface& target, int32_t x, int32_t y)
{
    // Each call paints again on a new canvas, so further pixels of the same painting are read with
    // pixel32 directly.
    Ref<Canvas> canvas = target.createCanvas();
    painter.paint(*canvas);
    return pixel32(target, x, y);
}

TEST(DialogPainter, IsCreatedByItsElementNameAndReadsItsKeysAfterThePaintersOwn)
{
    // The factory finds a class by the element name of the node, so the scene classes must be
    // registered before the object is created.
    tessaly2::registerSceneClasses();
    Ref<Node> data = painterData({new Value("", "CORNER", true)}, "DialogPainter");
    // The flags are spelled differently on purpose of coverage: "false", "1" and "yes" are each
    // understood. The colour is alpha, red, green, blue, written here with a leading # and in
    // later tests with 0x.
    data->add(new Value("adjustalpha", "false", true));
    data->add(new Value("initalpha", "1", true));
    data->add(new Value("usemaxalpha", "yes", true));
    data->add(new Value("centercolor", "#80FF0000", true));

    Ref<DialogPainter> painter = tessaly2::ObjectFactory::createObjectOfKind<DialogPainter>(*data);
    ASSERT_TRUE(painter);
    EXPECT_EQ(painter->getSection(), "frame");
    EXPECT_EQ(painter->getImageNames(), std::vector<std::string>{"CORNER"});
    EXPECT_FALSE(painter->getAdjustAlpha());
    EXPECT_TRUE(painter->getInitAlpha());
    EXPECT_TRUE(painter->getUseMaxAlpha());
    EXPECT_EQ(painter->getCentreColor(), 0x80FF0000u);

    // No keys given, so this shows the defaults: alpha is adjusted, the other two flags are off,
    // and the centre colour is 0.
    const GivenImages defaults;
    EXPECT_TRUE(defaults.getAdjustAlpha());
    EXPECT_FALSE(defaults.getInitAlpha());
    EXPECT_FALSE(defaults.getUseMaxAlpha());
    EXPECT_EQ(defaults.getCentreColor(), 0u);
}

// Image sizes by index, and what the width and the height adjust to.
struct AdjustCase {
    const char* frame;
    std::vector<std::pair<size_t, tessaly2::Size>> images;
    // Passed to both adjustWidth and adjustHeight.
    int32_t asked;
    int32_t width;
    int32_t height;
};

TEST(DialogPainter, AdjustsToTheBorderPlusWholeTilesAndNeverBelowTheAskedSize)
{
    using P = Painter;
    const tessaly2::Size corner{16, 16};
    // In the first case two corners of 16 make a border of 32; the missing 68 take seven tiles of
    // 10, which gives 102. With corners of different sizes the larger of each side counts: 9 + 3 =
    // 12 across, then four tiles of 5 for the remaining 18, so 32. Without corners the edges form
    // the border: 8 + 8, plus two centre tiles of 20, is 56. Down that same frame the tile is the
    // side edge of height 3 and not the centre, so 50 becomes 51.
    const std::vector<AdjustCase> cases = {
        {"corners and edge tiles of 10", {{P::kTopLeft, corner}, {P::kTopRight, corner}, {P::kBottomLeft, corner},
                                          {P::kBottomRight, corner}, {P::kTop, {10, 5}}, {P::kLeft, {5, 10}}},
         100, 102, 102},
        {"the same, asked less than the corners", {{P::kTopLeft, corner}, {P::kTopRight, corner},
                                                   {P::kBottomLeft, corner}, {P::kBottomRight, corner},
                                                   {P::kTop, {10, 5}}, {P::kLeft, {5, 10}}},
         20, 32, 32},
        {"an exact fit stays", {{P::kTopLeft, corner}, {P::kBottomRight, corner}, {P::kBottom, {10, 5}},
                                {P::kRight, {5, 10}}},
         52, 52, 52},
        {"the larger corner of each side counts", {{P::kTopLeft, {4, 6}}, {P::kBottomLeft, {9, 2}},
                                                   {P::kTopRight, {3, 1}}, {P::kBottomRight, {1, 7}},
                                                   {P::kTop, {5, 1}}, {P::kRight, {1, 4}}},
         30, 32, 33},
        {"side edges and centre tiles, no corners", {{P::kLeft, {8, 3}}, {P::kRight, {8, 3}},
                                                     {P::kCentre, {20, 20}}},
         50, 56, 51},
        {"top and bottom edges and centre tiles, no corners", {{P::kTop, {3, 8}}, {P::kBottom, {3, 8}},
                                                               {P::kCentre, {20, 20}}},
         50, 51, 56},
        {"no images", {}, 50, 50, 50},
        {"no images, a negative size", {}, -7, 0, 0},
        {"a negative size with a border", {{P::kTopLeft, corner}, {P::kCentre, {10, 10}}}, -7, 16, 16},
        {"tiles rounding up past the 32-bit limit", {{P::kCentre, {10, 10}}}, INT32_MAX - 3, INT32_MAX,
         INT32_MAX},
    };
    for (const AdjustCase& c : cases) {
        // Built anew for each case so that no image of the previous one is left in a slot.
        GivenImages painter;
        for (const auto& [index, size] : c.images)
            painter.with(index, size.w, size.h);
        // The last case asks for 2147483644, which whole tiles of 10 would raise to 2147483650,
        // past the largest int32_t, so the result stops at that limit.
        EXPECT_EQ(painter.adjustWidth(c.asked), c.width) << c.frame;
        EXPECT_EQ(painter.adjustHeight(c.asked), c.height) << c.frame;
    }
}

TEST(DialogPainter, PaintsCentreEdgesAndCornersWithTheCornersOverTheEdgeTilesEnds)
{
    // 20 x 14: corners 4 x 3, top and bottom tiles 5 x 3 whose first column
    // is marked, side tiles 4 x 2 whose first row is marked.
    GivenImages painter({{"centercolor", "#FF00FF00"}});
    painter.with(Painter::kTopLeft, 4, 3, 0xFF000001u).with(Painter::kTopRight, 4, 3, 0xFF000002u);
    painter.with(Painter::kBottomLeft, 4, 3, 0xFF000006u).with(Painter::kBottomRight, 4, 3, 0xFF000008u);
    painter.with(Painter::kTop, 5, 3, 0xFF000010u).with(Painter::kBottom, 5, 3, 0xFF000070u);
    painter.with(Painter::kLeft, 4, 2, 0xFF000030u).with(Painter::kRight, 4, 2, 0xFF000050u);
    // A marked first column makes the start of each tile visible; with plain tiles a wrong offset
    // would look the same as a right one.
    for (size_t edge : {Painter::kTop, Painter::kBottom})
        for (int32_t y = 0; y < 3; ++y)
            korvane::testing::setPixel32(*painter.images[edge], 0, y, 0xFF0000FFu);
    for (size_t edge : {Painter::kLeft, Painter::kRight})
        for (int32_t x = 0; x < 4; ++x)
            korvane::testing::setPixel32(*painter.images[edge], x, 0, 0xFF0000FFu);
    // The fill value occurs in no image, so a spot left unpainted cannot pass for a painted one.
    Ref<tessaly2::MemorySurface32> target = makeSurface32(20, 14, 0x11223344u);
    Ref<Canvas> canvas = target->createCanvas();
    painter.paint(*canvas);

    struct Probe {
        int32_t x, y;
        uint32_t expected;
    };
    // Top tiles start at x = 4, 9 and 14. The third would reach 18 but the corner covers it from
    // 16, so 14 shows the mark and 15 the tile's own value. Side tiles start at y = 3, 5, 7 and 9.
    // The centre colour fills x 4 to 15 and y 3 to 10, and two of its probes sit in opposite
    // corners of that area.
    const Probe probes[] = {
        {0, 0, 0xFF000001u},   {3, 2, 0xFF000001u},   {16, 0, 0xFF000002u},  {19, 2, 0xFF000002u},
        {0, 11, 0xFF000006u},  {19, 13, 0xFF000008u}, {4, 0, 0xFF0000FFu},   {5, 1, 0xFF000010u},
        {9, 2, 0xFF0000FFu},   {14, 0, 0xFF0000FFu},  {15, 2, 0xFF000010u},  {4, 11, 0xFF0000FFu},
        {8, 13, 0xFF000070u},  {14, 12, 0xFF0000FFu}, {0, 3, 0xFF0000FFu},   {3, 4, 0xFF000030u},
        {2, 5, 0xFF0000FFu},   {1, 9, 0xFF0000FFu},   {0, 10, 0xFF000030u},  {16, 3, 0xFF0000FFu},
        {19, 10, 0xFF000050u}, {4, 3, 0xFF00FF00u},   {15, 10, 0xFF00FF00u}, {10, 6, 0xFF00FF00u},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(pixel32(*target, probe.x, probe.y), probe.expected) << probe.x << ", " << probe.y;
    EXPECT_FALSE(painter.isPaintNeeded());
}

TEST(DialogPainter, FrameImagesSetOrBlendTheAlphaByTheFlagsAndKeepTheirOwnFlag)
{
    // One 2 x 2 centre image of alpha 0x40 tiled over a 4 x 4 target of
    // alpha 0x80.
    struct AlphaCase {
        const char* flags;
        std::initializer_list<std::pair<const char*, const char*>> keys;
        bool imageHasAlpha;
        uint32_t expected;
    };
    // Shared by the cases, each of which sets the alpha flag again before painting.
    Ref<Surface> image = makeSurface32(2, 2, 0x40AABBCCu);
    // Without adjustalpha the image goes on as the canvas blends it by its own alpha.
    Ref<tessaly2::MemorySurface32> reference = makeSurface32(2, 2, 0x80102030u);
    Ref<Canvas> referenceCanvas = reference->createCanvas();
    // Taking the blended value from the canvas itself ties the expectation to its blending and not
    // to a second formula in the test.
    referenceCanvas->drawImage(image.get(), tessaly2::Point{});
    const uint32_t blended = pixel32(*reference, 0, 0);
    // Plain drawing leaves the alpha of the target at 0x80, which sets it apart from the adjusted
    // cases.
    ASSERT_EQ(blended >> 24, 0x80u);
    // When adjusting, the image's colour replaces the target's without blending and only the alpha
    // is chosen. The larger of 0x40 and 0x80 is 0x80; with initalpha the target starts from 0, so
    // 0x40 wins. An image without alpha counts as 0xFF.
    const AlphaCase cases[] = {
        {"adjusted: the image's alpha copied", {}, true, 0x40AABBCCu},
        {"adjusted, larger alpha kept", {{"usemaxalpha", "true"}}, true, 0x80AABBCCu},
        {"adjusted from 0, larger alpha", {{"usemaxalpha", "true"}, {"initalpha", "true"}}, true, 0x40AABBCCu},
        {"adjusted, an image without alpha is opaque", {{"usemaxalpha", "true"}}, false, 0xFFAABBCCu},
        {"not adjusted: blended", {{"adjustalpha", "false"}}, true, blended},
        {"not adjusted: blended even without alpha", {{"adjustalpha", "false"}}, false, blended},
        {"not adjusted: initalpha does nothing", {{"adjustalpha", "false"}, {"initalpha", "true"}}, true, blended},
    };
    for (const AlphaCase& c : cases) {
        GivenImages painter(c.keys);
        painter.images[Painter::kCentre] = image;
        image->setPerPixelAlpha(c.imageHasAlpha);
        Ref<tessaly2::MemorySurface32> target = makeSurface32(4, 4, 0x80102030u);
        // Pixel (3, 3) lies in the last of the four tiles and (0, 0) in the first, so both must
        // have had the same treatment.
        EXPECT_EQ(paintedPixel(painter, *target, 3, 3), c.expected) << c.flags;
        EXPECT_EQ(pixel32(*target, 0, 0), c.expected) << c.flags;
        // Painting may not leave the shared image with a changed flag, as others may draw the same
        // surface.
        EXPECT_EQ(image->hasPerPixelAlpha(), c.imageHasAlpha) << c.flags;
    }
}

TEST(DialogPainter, CentreColorModesSetRgbAndChooseTheAlpha)
{
    struct CentreCase {
        const char* flags;
        std::initializer_list<std::pair<const char*, const char*>> keys;
        uint32_t before;
        uint32_t expected;
    };
    const auto red = std::pair<const char*, const char*>{"centercolor", "0x40FF0000"};
    // The colour's red, green and blue go in unblended in each case; the flags decide only between
    // the alpha of the pixel and the 0x40 of the colour. Under usemaxalpha 0xC0 beats 0x40, and
    // 0x40 beats 0x20. Clearing the alpha first with initalpha lets 0x40 win even over 0xC0.
    const CentreCase cases[] = {
        {"not adjusted: the pixel keeps its alpha", {red, {"adjustalpha", "false"}}, 0x20123456u, 0x20FF0000u},
        {"adjusted: the colour whole", {red}, 0xC0123456u, 0x40FF0000u},
        {"larger alpha: the pixel's is larger", {red, {"usemaxalpha", "true"}}, 0xC0123456u, 0xC0FF0000u},
        {"larger alpha: the colour's is larger", {red, {"usemaxalpha", "true"}}, 0x20123456u, 0x40FF0000u},
        {"larger alpha from 0", {red, {"usemaxalpha", "true"}, {"initalpha", "true"}}, 0xC0123456u, 0x40FF0000u},
    };
    for (const CentreCase& c : cases) {
        GivenImages painter(c.keys);
        Ref<tessaly2::MemorySurface32> target = makeSurface32(3, 2, c.before);
        EXPECT_EQ(paintedPixel(painter, *target, 2, 1), c.expected) << c.flags;
        // The fill has to report its change to the surface.
        EXPECT_TRUE(target->isModified()) << c.flags;
    }

    // 16 bits: the packed colour in the pixels, the alpha in the plane.
    Ref<tessaly2::MemorySurface16> target16 = tessaly2::createSurface16(3, 2);
    // One pixel starts above the colour's alpha of 0x40 and one below it, so a single painting
    // shows both outcomes of the comparison.
    target16->alphaRow(1)[2] = 0xC0;
    target16->alphaRow(0)[0] = 0x20;
    GivenImages painter({red, {"usemaxalpha", "true"}});
    Ref<Canvas> canvas = target16->createCanvas();
    painter.paint(*canvas);
    // Full red in 5-6-5 bits, 31 shifted left by 11.
    EXPECT_EQ(target16->row16(1)[2], 0xF800u);
    EXPECT_EQ(target16->alphaRow(1)[2], 0xC0u);
    EXPECT_EQ(target16->alphaRow(0)[0], 0x40u);
}

TEST(DialogPainter, CentreColorStaysInsideTheCanvasClipWhereverTheOriginLies)
{
    GivenImages painter({{"centercolor", "0xFF00FF00"}});
    Ref<tessaly2::MemorySurface32> target = makeSurface32(6, 5, 0x11111111u);
    Ref<Canvas> canvas = target->createCanvas();
    // The frame now begins at (3, 2) and would reach past the right and bottom edges, so just the
    // 3 x 3 pixels that remain on the surface may change.
    canvas->setOrigin(3, 2);
    painter.paint(*canvas);
    // A row that ran past the surface's right edge would land on the next row's start.
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(pixel32(*target, x, y), x >= 3 && y >= 2 ? 0xFF00FF00u : 0x11111111u) << x << ", " << y;

    Ref<tessaly2::MemorySurface32> clipped = makeSurface32(6, 5, 0x11111111u);
    canvas = clipped->createCanvas();
    // Here the frame begins outside the surface, at the upper left, and the fill has to skip its
    // hidden part.
    canvas->setOrigin(-2, -2);
    // The clip is in surface coordinates and does not move with the origin: columns 1 and 2 of
    // rows 1 and 2 are painted.
    canvas->setClip(Rect{1, 1, 2, 2});
    painter.paint(*canvas);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(pixel32(*clipped, x, y), Rect(1, 1, 2, 2).contains(x, y) ? 0xFF00FF00u : 0x11111111u)
                << x << ", " << y;
}

TEST(DialogPainter, AnImageWithoutPixelsIsLeftOutInsteadOfTiledForEver)
{
    GivenImages painter({{"centercolor", "0xFF00FF00"}});
    // One image has no width, one no height and one neither. Tiling advances by the size of the
    // image, so a step of 0 would never reach the end.
    painter.with(Painter::kTop, 0, 3).with(Painter::kLeft, 4, 0).with(Painter::kTopLeft, 0, 0);
    Ref<tessaly2::MemorySurface32> target = makeSurface32(8, 8, 0x11111111u);
    EXPECT_EQ(paintedPixel(painter, *target, 0, 0), 0x11111111u); // the left edge's column
    // The centre is still filled, so leaving out the empty images does not cut the painting short.
    EXPECT_EQ(pixel32(*target, 4, 4), 0xFF00FF00u);
}

} // namespace

