#include "screens/AdditiveSprite.h"

#include "SurfaceFixtures.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "graphics/Canvas.h"
#include "graphics/MemorySurface16.h"
#include "rules/GameClasses.h"

#include <gtest/gtest.h>

#include <vector>

using namespace korvane;
using korvane::testing::makeSurface32;
using korvane::testing::pixel32;
using tessaly2::Point;
using tessaly2::Rect;
using tessaly2::Ref;

namespace {

uint32_t redOf(uint32_t argb)
{
    return (argb >> 16) & 0xFFu;
}

// One row of source pixels added over a row of equal target pixels.
std::vector<uint32_t> addRow(const std::vector<uint32_t>& source, uint32_t target, int32_t alpha)
{
    const auto width = static_cast<int32_t>(source.size());
    Ref<tessaly2::MemorySurface32> image = makeSurface32(width, 1);
    for (int32_t x = 0; x < width; ++x)
        image->row32(0)[x] = source[static_cast<size_t>(x)];
    Ref<tessaly2::MemorySurface32> screen = makeSurface32(width, 1, target);
    blitAdditive(*screen, screen->bounds(), {0, 0}, *image, image->bounds(), alpha);
    std::vector<uint32_t> row;
    for (int32_t x = 0; x < width; ++x)
        row.push_back(pixel32(*screen, x, 0));
    return row;
}

TEST(AdditiveSprite, Adds32BitColourWeightedByBothAlphasSaturatingAndKeepsTheTargetsAlpha)
{
    struct Case {
        uint32_t source;
        uint32_t target;
        int32_t alpha;
        uint32_t expected;
    };
    const Case cases[] = {
        // Red 200 over 100: saturated at full alpha; a = 127 at 128 gives 100 + 99.
        {0xFFC80000u, 0x80640000u, 255, 0x80FF0000u},
        {0xFFC80000u, 0x80640000u, 128, 0x80C70000u},
        // Every channel on its own; the weight is floor(128 x 200 / 256) = 100.
        {0x80402010u, 0x00010203u, 200, 0x001A0E09u},
        // Black adds nothing at any alpha; a weight of 0 leaves the target.
        {0xFF000000u, 0x12345678u, 255, 0x12345678u},
        {0x01FFFFFFu, 0x12345678u, 255, 0x12345678u},
        {0xFFFFFFFFu, 0x12345678u, 0, 0x12345678u},
    };
    for (const Case& c : cases) {
        // Alone in its row, the last odd pixel.
        EXPECT_EQ(addRow({c.source}, c.target, c.alpha), std::vector<uint32_t>{c.expected})
            << std::hex << c.source << " over " << c.target << std::dec << " at " << c.alpha;
    }
}

TEST(AdditiveSprite, AnOpaquePairAtFullAlphaAddsItsFullColourAndALonePixelItsWeightedOne)
{
    const uint32_t opaque = 0xFF640000u; // red 100
    // Pixels 0 and 1 pair up; pixel 2 is the odd one: 50 + floor(100 x 254 / 256).
    std::vector<uint32_t> row = addRow({opaque, opaque, opaque}, 0xFF320000u, 255);
    EXPECT_EQ(redOf(row[0]), 150u);
    EXPECT_EQ(redOf(row[1]), 150u);
    EXPECT_EQ(redOf(row[2]), 149u);
    // A pair with one pixel less than opaque (a = 253) is weighted throughout.
    row = addRow({opaque, 0xFE640000u}, 0xFF320000u, 255);
    EXPECT_EQ(redOf(row[0]), 149u);
    EXPECT_EQ(redOf(row[1]), 148u);
    // Below full sprite alpha no pair adds its full colour: a = 253.
    row = addRow({opaque, opaque}, 0xFF320000u, 254);
    EXPECT_EQ(redOf(row[0]), 148u);
}

TEST(AdditiveSprite, Adds16BitColourOnTheFiveAndSixBitChannelsFromTheImagesKeptCopy)
{
    // Five pixels: a group of four and one alone, all the same.
    Ref<tessaly2::MemorySurface32> image = makeSurface32(5, 1, 0xFFFFFFFFu);
    image->row32(0)[4] = 0x00FFFFFFu; // transparent: the target stays
    Ref<tessaly2::MemorySurface16> screen = tessaly2::createSurface16(5, 1);
    for (int32_t x = 0; x < 5; ++x)
        screen->row16(0)[x] = 0x0021; // green 1, blue 1
    blitAdditive(*screen, screen->bounds(), {0, 0}, *image, image->bounds(), 255);
    for (int32_t x = 0; x < 4; ++x) {
        const uint16_t p = screen->row16(0)[x];
        // Red 0 + floor(31 x 254 / 256) = 30, green 1 + 62 = 63, blue 1 + 30.
        EXPECT_EQ(p >> 11, 30) << x;
        EXPECT_EQ((p >> 5) & 63, 63) << x;
        EXPECT_EQ(p & 31, 31) << x;
    }
    EXPECT_EQ(screen->row16(0)[4], 0x0021);

    // The copy is made once and kept; a change to the image renews it.
    auto* copy = tessaly2::kindCast<tessaly2::MemorySurface16>(image->getDisplayCopy());
    ASSERT_NE(copy, nullptr);
    blitAdditive(*screen, screen->bounds(), {0, 0}, *image, image->bounds(), 255);
    EXPECT_EQ(image->getDisplayCopy(), copy);
    image->row32(0)[0] = 0xFF000000u;
    image->setModified(true);
    blitAdditive(*screen, screen->bounds(), {0, 0}, *image, image->bounds(), 255);
    EXPECT_EQ(copy->row16(0)[0], 0);
}

class AdditiveSpriteDrawTest : public ::testing::Test {
protected:
    // A 4 x 2 sprite of red 100, drawn on a 6 x 4 screen of red 50.
    uint32_t drawnAt(int32_t x, int32_t y) const { return redOf(pixel32(*screen, x, y)); }
    void draw() { sprite->draw(*canvas); }

    Ref<tessaly2::MemorySurface32> image = makeSurface32(4, 2, 0xFF640000u);
    Ref<AdditiveSprite> sprite = new AdditiveSprite({0, 0}, image.get());
    Ref<tessaly2::MemorySurface32> screen = makeSurface32(6, 4, 0xFF320000u);
    Ref<tessaly2::Canvas> canvas = screen->createCanvas();
};

TEST_F(AdditiveSpriteDrawTest, DrawsItsFrameAtItsPositionLessTheAnchorInTheCanvasOrigin)
{
    sprite->setAnchor(tessaly2::SpriteAnchor::Center); // offset (2, 1)
    sprite->setPosition(3, 1);
    canvas->setOrigin(1, 1);
    draw();
    EXPECT_EQ(drawnAt(1, 0), 50u);
    EXPECT_EQ(drawnAt(2, 1), 150u);
    EXPECT_EQ(drawnAt(5, 2), 150u);
    EXPECT_EQ(drawnAt(5, 3), 50u);
}

TEST_F(AdditiveSpriteDrawTest, IsCutAtTheClipAndTheSurfaceAndDrawsNothingWhollyOutside)
{
    canvas->setClip(0, 0, 3, 4);
    sprite->setPosition(1, 3); // reaches below the surface
    draw();
    EXPECT_EQ(drawnAt(1, 3), 150u);
    EXPECT_EQ(drawnAt(2, 3), 150u);
    EXPECT_EQ(drawnAt(3, 3), 50u); // outside the clip
    EXPECT_EQ(drawnAt(1, 2), 50u);

    canvas->resetClip();
    sprite->setPosition(-4, 0);
    draw();
    sprite->setPosition(6, 0);
    draw();
    for (int32_t x = 0; x < 6; ++x)
        EXPECT_EQ(drawnAt(x, 0), 50u) << x;
}

TEST_F(AdditiveSpriteDrawTest, DrawsNothingAtAlphaZeroAndUnturnedAndUnscaledWhenTurnedOrScaled)
{
    sprite->setAlpha(0);
    draw();
    EXPECT_EQ(drawnAt(0, 0), 50u);

    sprite->setAlpha(255);
    sprite->setRotation(1.0f);
    sprite->setScale(2.0f);
    draw();
    EXPECT_EQ(drawnAt(3, 1), 150u);
    EXPECT_EQ(drawnAt(4, 1), 50u);
    EXPECT_EQ(drawnAt(0, 2), 50u);
}

TEST(AdditiveSprite, IsMadeByNameWithTheSpritesKeys)
{
    registerScreenClasses();
    Ref<tessaly2::Node> data = new tessaly2::Node("", "AdditiveSprite");
    data->add(new tessaly2::Value("x", "7", true));
    data->add(new tessaly2::Value("alpha", "99", true));
    Ref<tessaly2::Object> made = tessaly2::ObjectFactory::createObject(*data);
    const auto* sprite = tessaly2::kindCast<AdditiveSprite>(made.get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getX(), 7);
    EXPECT_EQ(sprite->getAlpha(), 99);
}

} // namespace
