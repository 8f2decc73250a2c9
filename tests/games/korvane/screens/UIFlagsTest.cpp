#include "screens/UIFlags.h"

#include "FlagFixture.h"
#include "scene/Sprite.h"
#include "screens/FlagPositioner.h"

#include <gtest/gtest.h>

#include <vector>

using namespace korvane;
using korvane::testing::FlagTest;
using tessaly2::Ref;
using tessaly2::Sprite;

namespace {

class UIFlagsTest : public FlagTest {
protected:
    // A point inside the banner, on the screen.
    static tessaly2::Point onBanner(const UIFlags& made)
    {
        return {made.getFlagRect().x + 10, made.getFlagRect().y + 10};
    }
};

TEST_F(UIFlagsTest, AWedgeSquaresFlagCarriesTheWedgeOnlyWhileThePlayerLacksIt)
{
    positioner->addFlagsForSquares({kWedgeSquare, 2});
    player().setWedge(0, true);
    positioner->addFlagsForSquares({kWedgeSquare});
    ASSERT_EQ(positioner->getFlags().size(), 3u);
    positioner->showFlags(false);

    const UIFlags& lacking = *positioner->getFlags()[1]; // sorted: square 2 is higher
    ASSERT_EQ(lacking.getPosition()->getId(), kWedgeSquare);
    EXPECT_TRUE(lacking.getWedgeSprite()->isVisible());
    EXPECT_TRUE(lacking.getShadowSprite()->isVisible());
    EXPECT_EQ(lacking.getWedgeSprite()->getImage(), images["WEDGE_CATEGORY_0"].get());
    // Its centre on the banner's left edge, half-way down the picture.
    EXPECT_EQ(lacking.getWedgeSprite()->getAbsoluteX(), lacking.getFlagRect().x);
    EXPECT_EQ(lacking.getWedgeSprite()->getAbsoluteY(), lacking.getFlagRect().y - kTop + kFlagH / 2);
    EXPECT_EQ(lacking.getShadowSprite()->getImage(), images["WEDGE_SHADOW_LEFT"].get());

    for (const UIFlags* without : {positioner->getFlags()[0].get(), positioner->getFlags()[2].get()}) {
        EXPECT_FALSE(without->getWedgeSprite()->isVisible()) << without->getPosition()->getId();
        EXPECT_FALSE(without->getShadowSprite()->isVisible()) << without->getPosition()->getId();
        EXPECT_FALSE(without->getHighlightSprite()->isVisible()) << without->getPosition()->getId();
    }
    // Shown at once, nothing pulses yet.
    EXPECT_FALSE(lacking.getHighlightSprite()->isVisible());
}

TEST_F(UIFlagsTest, AWedgeThatWouldLeaveTheScreenOnTheLeftGoesToTheBannersRightEdge)
{
    positioner->addFlagsForSquares({kWedgeSquare});
    UIFlags& made = flag(0);
    // The banner's left edge 20 pixels from the screen's: the wedge, 32
    // wide, would cross it.
    made.setPosition(20 + 24, 300);
    made.applyPlacement(1);
    made.layout();
    EXPECT_EQ(made.getWedgeSprite()->getAbsoluteX(), 20 + kFlagW);
    EXPECT_EQ(made.getShadowSprite()->getImage(), images["WEDGE_SHADOW_RIGHT"].get());
    EXPECT_EQ(made.getShadowSprite()->getAbsoluteX(), 20 + kFlagW);
}

TEST_F(UIFlagsTest, AFlagAnswersTheMouseOnlyOnceItHasStretchedOut)
{
    positioner->addFlagsForSquares({kWedgeSquare});
    positioner->showFlags(true);
    UIFlags& made = flag(0);
    const tessaly2::Point at = onBanner(made);
    const Sprite& banner = *made.getFlagSprite();
    const Sprite& connector = *made.getConnectorSprite();
    frame(10);
    // The connector grows out of the square's point first.
    EXPECT_EQ(connector.getAlpha(), 255);
    ASSERT_NE(connector.getDisplayRect(), nullptr);
    EXPECT_LT(connector.getDisplayRect()->w, kDiagonal.w);

    int32_t t = 10;
    for (; t < kAppearMs - 20; t += 10) {
        EXPECT_FALSE(made.onMouseMove(at.x, at.y, 0));
        EXPECT_FALSE(made.onLeftButtonDown(at.x, at.y, 0, false)) << t;
        EXPECT_FALSE(made.isHovered()) << t;
        EXPECT_FALSE(made.getHighlightSprite()->isVisible()) << t;
        frame(10);
    }
    EXPECT_EQ(banner.getImage(), images["FLAG_CATEGORY_0"].get());
    EXPECT_LT(runUntil([&] { return made.isActive(); }, 200), 100);
    EXPECT_TRUE(made.getHighlightSprite()->isVisible());
    EXPECT_TRUE(made.getWedgeSprite()->isVisible());
    // At rest at full size.
    run(50);
    EXPECT_EQ(banner.getDisplayRect(), nullptr);
    EXPECT_EQ(made.getWedgeSprite()->getDisplayRect(), nullptr);

    // One swap per entry and per exit.
    const std::vector<std::pair<tessaly2::Point, const tessaly2::Surface*>> moves = {
        {at, images["FLAG_CATEGORY_0_HIGHLIGHT"].get()},
        {{at.x + 5, at.y}, images["FLAG_CATEGORY_0_HIGHLIGHT"].get()},
        {{at.x, at.y + 200}, images["FLAG_CATEGORY_0"].get()},
        {{at.x + 1, at.y + 200}, images["FLAG_CATEGORY_0"].get()},
        {at, images["FLAG_CATEGORY_0_HIGHLIGHT"].get()},
    };
    for (const auto& [point, image] : moves) {
        EXPECT_FALSE(made.onMouseMove(point.x, point.y, 0));
        EXPECT_EQ(banner.getImage(), image) << point.x << "," << point.y;
    }
}

TEST_F(UIFlagsTest, AFlagShownAtOnceAnswersAtOnceAtFullSize)
{
    positioner->addFlagsForSquares({kWedgeSquare});
    positioner->showFlags(false);
    UIFlags& made = flag(0);
    EXPECT_TRUE(made.isActive());
    EXPECT_EQ(made.getConnectorSprite()->getDisplayRect(), nullptr);
    EXPECT_EQ(made.getFlagSprite()->getDisplayRect(), nullptr);
    EXPECT_FALSE(made.getHighlightSprite()->isVisible());
    const tessaly2::Point at = onBanner(made);
    EXPECT_FALSE(made.onLeftButtonDown(at.x, made.getFlagRect().y + made.getFlagRect().h + 40, 0, false));
    // Without a game scene the click walks nothing, but the flags go.
    EXPECT_TRUE(made.onLeftButtonDown(at.x, at.y, 0, false));
    EXPECT_TRUE(positioner->getFlags().empty());
    EXPECT_FALSE(made.isActive());
}

TEST_F(UIFlagsTest, HidingInTheMiddleOfTheAppearanceFadesEverySpriteFromWhereItIs)
{
    positioner->addFlagsForSquares({kWedgeSquare});
    positioner->showFlags(true);
    const Ref<UIFlags> made = &flag(0);
    // The connector is out, the banner is popping, the wedge still waits.
    run(300);
    const Sprite& connector = *made->getConnectorSprite();
    const Sprite& banner = *made->getFlagSprite();
    ASSERT_EQ(connector.getAlpha(), 255);
    const int32_t bannerAlpha = banner.getAlpha();
    positioner->clearFlags();
    // A fade shows the time before its update: half-way after 150 ms.
    frame(150);
    frame(10);
    EXPECT_NEAR(connector.getAlpha(), 255 / 2, 2);
    EXPECT_NEAR(banner.getAlpha(), bannerAlpha / 2, 2);
    EXPECT_FALSE(made->isActive());
    // The appearance stopped: the wedge never pops up, nothing activates,
    // and the flag is gone once faded.
    run(200);
    EXPECT_FALSE(made->getWedgeSprite()->isVisible());
    EXPECT_FALSE(made->isActive());
    EXPECT_EQ(made->getParent(), nullptr);
}

} // namespace
