/*
 * Steps the wedge piece through its animations on a panel stage and checks when each reports back
 * and what state it leaves. A test sets the category, shows the piece and usually lets a frame
 * pass before starting a flight, spiral or shake. Completion is seen through one shared counter,
 * which is reset before each animation that is timed. Sparkles are looked for among the piece's
 * siblings, because they are separate sprites and can outlast the animation that threw them.
 */
#include "screens/UIWedge.h"

#include "PanelStage.h"
#include "screens/AdditiveSprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace korvane;
using korvane::testing::PanelStage;

namespace {

// Rotations are held in radians, while the expected turns below are written in degrees.
constexpr float kDegree = 3.14159265f / 180.0f;

class UIWedgeTest : public PanelStage {
protected:
    // The callback is a plain function with no state of its own, so the count lives in a static
    // that outlasts each test. Set it to 0 before starting an animation, or an earlier call
    // satisfies the wait.
    static int32_t& calls()
    {
        static int32_t count = 0;
        return count;
    }
    static void count(tessaly2::GameNode*, tessaly2::GameNode*) { ++calls(); }

    // The sparkles thrown so far: additive sprites beside the piece.
    int32_t sparkles() const
    {
        // Starts at the parent's first child, so sprites on either side of the piece are found.
        // Sprites already marked removed still count for as long as they are linked in.
        int32_t found = 0;
        for (tessaly2::GameNode* node = wedge()->getParent()->getFirstChild(); node; node = node->getNextSibling())
            found += tessaly2::kindCast<AdditiveSprite>(node) ? 1 : 0;
        return found;
    }
};

TEST_F(UIWedgeTest, ShowingCallsBackAtTheNextFrameOrAfterTheDialogFadeAndItsOwnFadeIn)
{
    startGame(GameMode::TIME_ATTACK, 1);
    wedge()->setCategory(0);
    EXPECT_EQ(wedge()->getImage(), wedgeImage.get());
    calls() = 0;
    wedge()->show(game, &count, false);
    EXPECT_TRUE(wedge()->isVisible());
    // One frame of 10 ms is enough, and the call must not come before it.
    EXPECT_EQ(runUntil([] { return calls() == 1; }, 100), 10);
    EXPECT_EQ(sparkles(), 0);

    calls() = 0;
    wedge()->show(game, &count, true);
    EXPECT_EQ(wedge()->getAlpha(), 0);
    // The wait for the dialog's fade comes first, then 800 ms of the piece's own fade; 30 ms are
    // allowed for rounding to frames.
    const int32_t called = runUntil([] { return calls() == 1; }, 3000);
    EXPECT_GE(called, s_gameConstants.dialogFadeTime + 800);
    EXPECT_LE(called, s_gameConstants.dialogFadeTime + 800 + 30);
    EXPECT_EQ(wedge()->getAlpha(), 255);
    EXPECT_FALSE(wedge()->isSparkling());
    EXPECT_GT(sparkles(), 0) << "it sparkled while it faded in";
}

TEST_F(UIWedgeTest, TheFlightEndsOnTheSlotTurnedOppositeWaysForEvenAndOddPlayers)
{
    startGame(GameMode::TIME_ATTACK, 2);
    for (const int32_t index : {0, 1}) {
        SCOPED_TRACE(index);
        // The current player decides which panel the piece flies to and which way it turns.
        flow()->getProgress()->currentPlayer = index;
        wedge()->setCategory(0);
        wedge()->show(nullptr, nullptr, false);
        stage.frame();
        calls() = 0;
        wedge()->moveIntoToken(game, &count);
        ASSERT_GE(runUntil([] { return calls() == 1; }, 2000), 750);
        // For category 0, player 0 turns by -234 degrees and player 1 by +234, about 4.084 radians
        // either way.
        EXPECT_NEAR(wedge()->getRotation(), (index == 0 ? -234.0f : 234.0f) * kDegree, 1e-4f);
        EXPECT_FLOAT_EQ(wedge()->getScale(), 0.4f);
        // The slot's place is taken in absolute coordinates, because its own position is relative
        // to its parents in the panel.
        const tessaly2::Sprite* slot = panel(index)->getWedgeSprite(0);
        EXPECT_EQ(wedge()->getX(), slot->getAbsoluteX());
        EXPECT_EQ(wedge()->getY(), slot->getAbsoluteY());
        EXPECT_FALSE(wedge()->isVisible());
        EXPECT_FALSE(wedge()->isSparkling());
    }
    // Every category's turn, for the odd side; other numbers make a whole turn.
    const float degrees[] = {234, 270, -279, 315, -225, -333};
    // An even player gets the opposite sign. Past the six categories the odd side makes -360
    // degrees and the even side +360, as the two checks after the loop show; a negative category
    // is treated the same way.
    for (int32_t category = 0; category < 6; ++category)
        EXPECT_NEAR(UIWedge::endRotation(category, 1), degrees[category] * kDegree, 1e-4f) << category;
    EXPECT_NEAR(UIWedge::endRotation(6, 1), -360.0f * kDegree, 1e-4f);
    EXPECT_NEAR(UIWedge::endRotation(-1, 2), 360.0f * kDegree, 1e-4f);
}

TEST_F(UIWedgeTest, TheSpiralEndsInTheMiddleOfTheBoardGrownAndSparkling)
{
    startGame(GameMode::TIME_ATTACK, 1);
    wedge()->setCategory(0);
    wedge()->show(nullptr, nullptr, false);
    stage.frame();
    s_gameConstants.wedgeX = 600;
    calls() = 0;
    wedge()->moveToMiddle(game, &count);
    // Sparkling is switched on by the call itself, before any frame has run.
    EXPECT_TRUE(wedge()->isSparkling());
    EXPECT_EQ(wedge()->getSparkleSpread(), 10);
    const int32_t called = runUntil([] { return calls() == 1; }, 3000);
    EXPECT_GE(called, 1500);
    EXPECT_LE(called, 1530);
    EXPECT_EQ(wedge()->getX(), 400);
    EXPECT_EQ(wedge()->getY(), 300);
    EXPECT_FLOAT_EQ(wedge()->getScale(), 1.3f);
    EXPECT_TRUE(wedge()->isVisible());
}

TEST_F(UIWedgeTest, AShakenPieceVanishesAndShowsAgainWholeAndOpaque)
{
    startGame(GameMode::TIME_ATTACK, 1);
    wedge()->setCategory(0);
    wedge()->show(nullptr, nullptr, false);
    stage.frame();
    calls() = 0;
    wedge()->shakeAndVanish(game, &count);
    // 900 ms of shaking, 75 of shrinking, 9 frames of 50 ms, 500 ms more.
    const int32_t called = runUntil([] { return calls() == 1; }, 4000);
    // The stages follow one another, so the earliest call is at 1925 ms; the upper limit of 2005
    // leaves 80 ms for frames that overshoot a stage.
    EXPECT_GE(called, 900 + 75 + 450 + 500);
    EXPECT_LE(called, 900 + 75 + 450 + 500 + 80);
    EXPECT_FALSE(wedge()->isVisible());
    EXPECT_FLOAT_EQ(wedge()->getScale(), 0.0f);
    // The callback may come while the puff is still a child of the piece, so one more frame is
    // given for it to go.
    stage.frame();
    EXPECT_EQ(wedge()->getFirstChild(), nullptr) << "the puff took itself away";

    // The shake leaves the piece at scale 0, so show() has to restore scale, alpha and rotation,
    // not just visibility.
    wedge()->show(nullptr, nullptr, false);
    EXPECT_TRUE(wedge()->isVisible());
    EXPECT_FLOAT_EQ(wedge()->getScale(), 1.0f);
    EXPECT_EQ(wedge()->getAlpha(), 255);
    EXPECT_FLOAT_EQ(wedge()->getRotation(), 0.0f);
}

TEST_F(UIWedgeTest, TheEndOfAGameDuringThePuffCallsNoOneBack)
{
    startGame(GameMode::TIME_ATTACK, 1);
    wedge()->setCategory(0);
    wedge()->show(nullptr, nullptr, false);
    stage.frame();
    calls() = 0;
    wedge()->shakeAndVanish(game, &count);
    // 70 frames of 16 ms are 1120 ms: past the 975 ms of shaking and shrinking, but before the
    // puff ends at 1425 ms. The two assertions below confirm that moment, with no modifier left
    // and the puff present.
    stage.frames(70, 16); // shaken and shrunk: the puff plays
    ASSERT_TRUE(wedge()->getModifiers().empty());
    ASSERT_NE(wedge()->getFirstChild(), nullptr);
    stage.enter(title); // the game ends, its question dialog with it
    // Another 1600 ms go well beyond the 1925 ms at which the callback would have been due.
    stage.frames(100, 16);
    EXPECT_EQ(calls(), 0);
    EXPECT_EQ(wedge()->getFirstChild(), nullptr);
    EXPECT_FALSE(wedge()->isVisible());
}

TEST_F(UIWedgeTest, SparklesStayWithinTheSpreadAndNoSpreadOrNoRandomPartDividesByZero)
{
    startGame(GameMode::TIME_ATTACK, 1);
    struct Case {
        int32_t div, count;
        const char* what;
    };
    // The piece's middle stands at (400, 300); a spread of 10 keeps every
    // sparkle within 9 of it. A divisor of 0 is no random part.
    for (const Case c : {Case{3, 4, "usual"}, Case{0, 4, "no random part"}, Case{3, 0, "no sparkles"}}) {
        SCOPED_TRACE(c.what);
        s_gameConstants.sparkleDiv = c.div;
        s_gameConstants.sparkleCount = c.count;
        wedge()->setCategory(0);
        wedge()->show(nullptr, nullptr, false);
        // Sparkles left from the case before would be counted as this one's and spoil the case
        // that expects none.
        ASSERT_GE(runUntil([this] { return sparkles() == 0; }, 1000), 0) << "the last case's sparkles are gone";
        // Called only to switch the sparkling on. Its modifiers are dropped next, before the
        // position is set, so that nothing moves the piece away from the point the distances are
        // measured from.
        wedge()->moveToMiddle(nullptr, nullptr);
        wedge()->clearModifiers(); // sparkle where it stands
        wedge()->setPosition(400, 300);
        // The largest number seen at once over 400 ms, since sparkles come and go between frames.
        int32_t thrown = 0;
        for (int frame = 0; frame < 40; ++frame) {
            stage.frame(10);
            for (tessaly2::GameNode* node = wedge()->getParent()->getFirstChild(); node; node = node->getNextSibling()) {
                if (!tessaly2::kindCast<AdditiveSprite>(node) || node->isRemoved())
                    continue;
                EXPECT_LE(std::abs(node->getX() - 400), 9);
                EXPECT_LE(std::abs(node->getY() - 300), 9);
            }
            thrown = std::max(thrown, sparkles());
        }
        // Works in both directions: a count of 0 must throw none, and a divisor of 0 must still
        // throw some.
        EXPECT_EQ(thrown > 0, c.count > 0);
    }

    // A piece narrower than 2 pixels sparkles on its own point.
    s_gameConstants.sparkleDiv = 3;
    s_gameConstants.sparkleCount = 4;
    wedge()->show(nullptr, nullptr, false);
    stage.frame();
    // The image goes before the size is set, so the piece is 1 pixel wide with no picture behind
    // it.
    wedge()->setImage(nullptr);
    wedge()->setSize(1, 1);
    wedge()->show(nullptr, nullptr, true);
    EXPECT_GE(runUntil([this] { return wedge()->isSparkling(); }, 1000), 0);
    // With a spread of 0 there is no range to pick an offset from, yet sparkles must still appear.
    EXPECT_EQ(wedge()->getSparkleSpread(), 0);
    stage.frames(20, 10);
    EXPECT_GT(sparkles(), 0);
}

TEST_F(UIWedgeTest, SlotPlacesComeFromTheSidesListsAndAreZeroPastThem)
{
    EXPECT_EQ(getWedgeSlotPosition(2, false).x, 20);
    EXPECT_EQ(getWedgeSlotPosition(2, false).y, 60);
    EXPECT_EQ(getWedgeSlotPosition(2, true).x, 25);
    EXPECT_EQ(getWedgeSlotPosition(2, true).y, 70);
    // The lists hold places for indexes 0 to 5, so 6 is the first one past the end; -1 checks the
    // lower bound.
    for (const int32_t index : {6, 100, -1}) {
        EXPECT_EQ(getWedgeSlotPosition(index, true).x, 0) << index;
        EXPECT_EQ(getWedgeSlotPosition(index, true).y, 0) << index;
    }
}

} // namespace
