/*
 * Tests small helpers of the screens: colours to text and back, an easing curve, changing a
 * sprite's anchor, and spawning sparkles. The sparkle tests share a fixture with a resource
 * manager, a seeded random generator and a parent with one child, beside which the sparkle is put.
 * Time passes there only as the test runs the sparkle's modifiers.
 */
#include "screens/GameUtilities.h"

#include "screens/AdditiveSprite.h"

#include "PresetResource.h"
#include "SurfaceFixtures.h"
#include "core/Node.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "graphics/Canvas.h"
#include "rules/Random.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <string>

using namespace korvane;
using korvane::testing::makeSurface32;
using korvane::testing::pixel32;
using tessaly2::Ref;

namespace {

TEST(GameUtilities, ColoursGoToHexadecimalTextAndComeBackFromHexadecimalOrDecimal)
{
    // The digits are lower case and without leading zeros, so blue alone becomes "#ff".
    EXPECT_EQ(colorToText(0xFF8000), "#ff8000");
    EXPECT_EQ(colorToText(0x0000FF), "#ff");
    EXPECT_EQ(colorToText(0), "#0");
    // After "#" the text is read as hexadecimal, otherwise as decimal with optional blanks and
    // sign. Reading stops at the first character that does not belong, so "#ffg1" gives 255 and "
    // -12px" gives -12; without any digit the result is 0.
    const std::pair<const char*, int32_t> texts[] = {
        {"#ff", 255}, {"#FF8000", 0xFF8000}, {"255", 255}, {"  -12px", -12}, {"+7", 7},
        {"red", 0},   {"#", 0},              {"", 0},      {"#ffg1", 255},
    };
    for (const auto& [text, color] : texts)
        EXPECT_EQ(textToColor(text), color) << '"' << text << '"';
}

TEST(GameUtilities, SmoothstepIsFlatAtBothEndsAndHalfWayAtTheMiddle)
{
    // The curve is t * t * (3 - 2t): at 0.25 that is 0.0625 * 2.5 = 0.15625. These values are
    // exact in binary, so plain equality works.
    const std::pair<float, float> points[] = {{0.0f, 0.0f}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    for (const auto& [t, expected] : points)
        EXPECT_EQ(easeSmoothstep(t), expected) << t;
}

TEST(GameUtilities, AnchoringInPlaceMovesTheNodeButNotThePicture)
{
    Ref<tessaly2::MemorySurface32> image = makeSurface32(40, 20, 0xFF102030u);
    // One white corner pixel makes a turned or mirrored picture show up as well as a shifted one.
    image->row32(0)[0] = 0xFFFFFFFFu;
    Ref<tessaly2::Sprite> sprite = new tessaly2::Sprite({100, 100}, image.get());
    const auto drawn = [&] {
        Ref<tessaly2::MemorySurface32> screen = makeSurface32(200, 200);
        Ref<tessaly2::Canvas> canvas = screen->createCanvas();
        sprite->draw(*canvas);
        return screen;
    };
    const Ref<tessaly2::MemorySurface32> before = drawn();

    // Half the size is added to the position: 100 + 40 / 2 = 120 and 100 + 20 / 2 = 110.
    setAnchorInPlace(*sprite, tessaly2::SpriteAnchor::Center);
    EXPECT_EQ(sprite->getX(), 120);
    EXPECT_EQ(sprite->getY(), 110);
    const Ref<tessaly2::MemorySurface32> after = drawn();
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 200; ++x)
            ASSERT_EQ(pixel32(*after, x, y), pixel32(*before, x, y)) << x << ", " << y;

    // The move may have marked the sprite dirty, so the mark is cleared first; setting the same
    // anchor again must neither shift the sprite nor mark it.
    sprite->setDirty(false);
    setAnchorInPlace(*sprite, tessaly2::SpriteAnchor::Center);
    EXPECT_EQ(sprite->getX(), 120);
    EXPECT_EQ(sprite->getY(), 110);
    EXPECT_FALSE(sprite->isDirty());
}

class SparkleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tessaly2::ResourceManager* manager = tessaly2::ResourceManager::create();
        Ref<tessaly2::Node> entry = new tessaly2::Node("", "Section");
        entry->add(new tessaly2::Value("name", "scenegame", true));
        Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
        // 14 frames of 6 x 6, stacked.
        section->addResource("SPARKLE_2_CHILD", new korvane::testing::PresetResource(sheet.get()));
        manager->addSection(section.get());
        Random::create()->setSeed(5);
        parent->addChild(sibling.get());
    }
    void TearDown() override
    {
        Random::destroy();
        tessaly2::ResourceManager::destroy();
    }

    // The sparkle goes in directly before the sibling, the parent's only child until then, and so
    // becomes the first child. No removal task runs here, so a removed sparkle is merely marked
    // and can still be read.
    AdditiveSprite* sparkle() const { return tessaly2::kindCast<AdditiveSprite>(parent->getFirstChild()); }
    // Runs the sparkle's modifiers for that long, in 5 ms frames.
    void run(int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += 5)
            sparkle()->runModifiers(5);
    }

    Ref<tessaly2::MemorySurface32> sheet = makeSurface32(6, 6 * 14, 0xFFFFFFFFu);
    Ref<tessaly2::GameNode> parent = new tessaly2::GameNode();
    Ref<tessaly2::GameNode> sibling = new tessaly2::GameNode();
};

TEST_F(SparkleTest, PlaysItsFourteenFramesOnceWhileDriftingAndIsThenRemoved)
{
    spawnSparkle(*sibling, 10, 20, 80, 20, 2, true, 0, 25);
    AdditiveSprite* made = sparkle();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getNextSibling(), sibling.get());
    EXPECT_EQ(made->getImage(), sheet.get());
    EXPECT_EQ(made->getFrameCount(), 14);
    EXPECT_EQ(made->getSize(), (tessaly2::Size{6, 6}));
    EXPECT_EQ(made->getAnchor(), tessaly2::SpriteAnchor::Center);

    // 14 frames of 25 ms last 350 ms. Half of that brings x half way from 10 to 80, to 45, give or
    // take rounding.
    run(175);
    EXPECT_NEAR(made->getX(), 45, 2);
    EXPECT_TRUE(made->isVisible());
    // Now at 325 ms, still short of the end; the next 75 ms pass it.
    run(150);
    EXPECT_FALSE(made->isRemoved());
    run(75);
    EXPECT_EQ(made->getX(), 80);
    EXPECT_EQ(made->getY(), 20);
    EXPECT_TRUE(made->isRemoved());
}

TEST_F(SparkleTest, WithADelayWaitsHiddenAndStillFirst)
{
    spawnSparkle(*sibling, 10, 20, 80, 20, 2, true, 100, 25);
    AdditiveSprite* made = sparkle();
    ASSERT_NE(made, nullptr);
    run(95);
    EXPECT_FALSE(made->isVisible());
    EXPECT_EQ(made->getX(), 10);
    // 145 ms less the delay of 100 leaves 45 ms of drift, at an even pace about 10 + 70 * 45 / 350
    // = 19.
    run(50);
    EXPECT_TRUE(made->isVisible());
    EXPECT_LT(made->getX(), 20);
    run(400);
    EXPECT_TRUE(made->isRemoved());
}

TEST_F(SparkleTest, WithoutAParentForTheSiblingNothingIsMade)
{
    Ref<tessaly2::GameNode> alone = new tessaly2::GameNode();
    // The sparkle would become a child of the sibling's parent, so without one there is no place
    // for it.
    spawnSparkle(*alone, 0, 0, 0, 0, 2, true, 0, 25);
    EXPECT_EQ(alone->getFirstChild(), nullptr);
    EXPECT_EQ(alone->getParent(), nullptr);
}

} // namespace
