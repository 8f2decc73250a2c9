/*
 * Checks the flags' placement from plain geometry upwards: the order of candidates for an angle,
 * bounds and overlap of bare rectangles, then the positioner at work in the fixture's scene. There
 * addFlagsForSquares makes the flags, fit chooses a placement for each, and showFlags fits them
 * and puts them into the tree. Tests move flags or change the area between making and fitting,
 * since the fit works from what it finds at that moment. Leaving the area rules an arrangement
 * out, while overlaps only add to its penalty.
 */
#include "screens/FlagPositioner.h"

#include "FlagFixture.h"
#include "screens/UIFlags.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <random>
#include <vector>

using namespace korvane;
using korvane::testing::FlagTest;
using tessaly2::Rect;

namespace {

using Order = std::array<int32_t, UIFlags::kPlacementCount>;

// The circle is cut into six sectors of 60 degrees, and an angle's sector k is its first
// placement. The others follow as k-1, k+1, k-2, k+2, k+3, modulo 6: 1.1 lies just past pi / 3
// (about 1.047), so k is 1 and the order 1, 0, 2, 5, 3, 4. Since y grows downwards, angles run
// clockwise, and pi / 2 gives placement 1, straight down.
TEST(UIFlags, CandidatesPointAwayFromTheTokenFirstThenAlternateRoundIt)
{
    constexpr float kPi = 3.14159265f;
    const struct {
        // Angles outside one turn are wrapped into it: -pi / 2 counts as 3 pi / 2, which is 4.5
        // sectors and so k = 4, and 2 pi + 0.1 falls back into sector 0.
        float angle;
        Order order;
    } cases[] = {
        {0.0f, {0, 5, 1, 4, 2, 3}},
        // On the boundary of sectors 2 and 3: the lower one.
        {kPi, {2, 1, 3, 0, 4, 5}},
        {kPi / 2.0f, {1, 0, 2, 5, 3, 4}},
        {kPi / 3.0f, {0, 5, 1, 4, 2, 3}},
        {1.1f, {1, 0, 2, 5, 3, 4}},
        {-kPi / 2.0f, {4, 3, 5, 2, 0, 1}},
        {6.2f, {5, 4, 0, 3, 1, 2}},
        {2.0f * kPi + 0.1f, {0, 5, 1, 4, 2, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UIFlags::candidatesForAngle(c.angle), c.order) << "angle " << c.angle;
}

TEST(FlagPositioner, ARectangleMayLieOnTheBoundsAndTouchTheLogoButNotCrossThem)
{
    // Each of the eight edges is tried at the last allowed pixel and one pixel further. A
    // rectangle 10 wide at x 750 ends exactly on 760 and is in, at 751 it is out; at x 320 it ends
    // on the logo's left edge, 330, and is in, at 321 it reaches into the box.
    const FlagBounds bounds{40, 70, 760, 560, 330, 250, 470, 350};
    const struct {
        Rect rect;
        bool out;
    } cases[] = {
        {{40, 70, 10, 10}, false},  {{39, 70, 10, 10}, true},   {{40, 69, 10, 10}, true},
        {{750, 100, 10, 10}, false}, {{751, 100, 10, 10}, true}, {{100, 550, 10, 10}, false},
        {{100, 551, 10, 10}, true},  {{320, 300, 10, 10}, false}, {{321, 300, 10, 10}, true},
        {{470, 300, 10, 10}, false}, {{469, 300, 10, 10}, true},  {{400, 240, 10, 10}, false},
        {{400, 241, 10, 10}, true},  {{400, 350, 10, 10}, false}, {{400, 349, 10, 10}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlagPositioner::isOutOfBounds(c.rect, bounds), c.out)
            << c.rect.x << "," << c.rect.y << " " << c.rect.w << "x" << c.rect.h;
}

TEST(FlagPositioner, RectanglesOverlapOnlyWhenTheyShareArea)
{
    // The base covers 10 to 30 both ways, with 30 itself outside: a neighbour at 30 only touches,
    // one at 29 shares a column. A rectangle without width or height has no area to share, even in
    // the middle of the base.
    const Rect base{10, 10, 20, 20};
    const struct {
        Rect other;
        bool overlap;
    } cases[] = {
        {{30, 10, 5, 5}, false}, {{29, 10, 5, 5}, true}, {{10, 30, 5, 5}, false}, {{10, 29, 5, 5}, true},
        {{5, 5, 5, 40}, false},  {{15, 15, 0, 5}, false}, {{15, 15, 5, 0}, false}, {{0, 0, 100, 100}, true},
    };
    // Both argument orders are tried, because the answer must not depend on which rectangle comes
    // first.
    for (const auto& c : cases) {
        EXPECT_EQ(FlagPositioner::overlaps(base, c.other), c.overlap) << c.other.x << "," << c.other.y;
        EXPECT_EQ(FlagPositioner::overlaps(c.other, base), c.overlap) << c.other.x << "," << c.other.y;
    }
}

TEST_F(FlagTest, AFlagHangsFromItsSquaresCentreOnTheScreenAndFacesAwayFromTheToken)
{
    positioner->addFlagsForSquares({2, 3});
    ASSERT_EQ(positioner->getFlags().size(), 2u);
    EXPECT_EQ(flag(0).getX(), screenPoint(2).x);
    EXPECT_EQ(flag(0).getY(), screenPoint(2).y);
    // Seen from the token, square 2 lies at angle 0 and square 3 at pi, on a sector boundary, so
    // these are the first two orders of the angle table.
    EXPECT_EQ(flag(0).getCandidates(), (std::vector<int32_t>{0, 5, 1, 4, 2, 3}));
    EXPECT_EQ(flag(1).getCandidates(), (std::vector<int32_t>{2, 1, 3, 0, 4, 5}));
    // Made, not shown: outside the scene's tree.
    EXPECT_EQ(flag(0).getParent(), nullptr);
}

TEST_F(FlagTest, EachPlacementStartsTheConnectorAtTheSquaresPointAndHangsTheBannerOnItsFarEnd)
{
    positioner->addFlagsForSquares({2});
    UIFlags& made = flag(0);
    const int32_t x = screenPoint(2).x;
    const int32_t y = screenPoint(2).y;
    // The banner's offset for the diagonals: truncate(48 x 0.45).
    const int32_t t = 21;
    // 44 - 6 - 10 = 28: the rectangle counts the banner without its margins. With square 2 at
    // (480, 300) on the screen, placement 0 gives the connector (480, 300, 20, 24) and the banner
    // (477, 324, 48, 28); in the upper placements the banner's lower edge meets the connector's
    // top.
    const int32_t banner = kFlagH - kTop - kBottom;
    const struct {
        Rect connector;
        Rect flag;
    } expected[] = {
        {{x, y, 20, 24}, {x - 24 + t, y + 24, kFlagW, banner}},
        {{x - 4, y, 8, 28}, {x - 24, y + 28, kFlagW, banner}},
        {{x - 20, y, 20, 24}, {x - 24 - t, y + 24, kFlagW, banner}},
        {{x - 20, y - 24, 20, 24}, {x - 24 - t, y - 24 - banner, kFlagW, banner}},
        {{x - 4, y - 28, 8, 28}, {x - 24, y - 28 - banner, kFlagW, banner}},
        {{x, y - 24, 20, 24}, {x - 24 + t, y - 24 - banner, kFlagW, banner}},
    };
    for (int32_t p = 0; p < UIFlags::kPlacementCount; ++p) {
        // applyPlacement by itself is enough for bounds and overlap checks, as the search over
        // pairs further down uses it alone; layout carries the result over to the sprites.
        made.applyPlacement(p);
        made.layout();
        const Rect& c = made.getConnectorRect();
        const Rect& f = made.getFlagRect();
        const Rect& ec = expected[p].connector;
        const Rect& ef = expected[p].flag;
        // Compared as vectors, so that a failure prints all four numbers.
        EXPECT_EQ(std::vector<int32_t>({c.x, c.y, c.w, c.h}), std::vector<int32_t>({ec.x, ec.y, ec.w, ec.h}))
            << "placement " << p;
        EXPECT_EQ(std::vector<int32_t>({f.x, f.y, f.w, f.h}), std::vector<int32_t>({ef.x, ef.y, ef.w, ef.h}))
            << "placement " << p;
        // The sprites cover the rectangles; the banner's picture starts its
        // top margin higher.
        EXPECT_EQ(made.getConnectorSprite()->getAbsoluteX(), ec.x) << "placement " << p;
        EXPECT_EQ(made.getConnectorSprite()->getAbsoluteY(), ec.y) << "placement " << p;
        EXPECT_EQ(made.getFlagSprite()->getAbsoluteX(), ef.x) << "placement " << p;
        EXPECT_EQ(made.getFlagSprite()->getAbsoluteY(), ef.y - kTop) << "placement " << p;
    }
}

TEST_F(FlagTest, TheHubAndRollSquaresUseTheirOwnConnectorRows)
{
    positioner->addFlagsForSquares({BoardGraph::kHubId, kRollSquare, 4});
    ASSERT_EQ(positioner->getFlags().size(), 3u);
    // No fit has run yet, so the flags stand in the order of the list. A fit would put the roll
    // square (y 170) ahead of the hub (y 220).
    EXPECT_EQ(flag(0).connectorRow(), FlagPositioner::kHubRow);
    EXPECT_EQ(flag(0).categoryCode(), "H");
    EXPECT_EQ(flag(1).connectorRow(), FlagPositioner::kRollRow);
    EXPECT_EQ(flag(1).categoryCode(), "R");
    EXPECT_EQ(flag(2).connectorRow(), 4);
    // The category banners of the fixture have the same size and colour, so only the surface's
    // address tells which one was taken.
    EXPECT_EQ(flag(2).getFlagSprite()->getImage(), images["FLAG_CATEGORY_4"].get());
}

// Two flags at random points, in a flag area with a logo box, so that some
// placements leave the area and many overlap: the fit's choice is the first
// of the cheapest arrangements in the search order (upper flag slowest),
// as trying all 36 shows.
TEST_F(FlagTest, TwoFlagsTakeTheCheapestArrangementWithTiesToTheUpperFlagsEarlierPlacements)
{
    setBounds({60, 60, 740, 540, 350, 250, 450, 350});
    // The fixed seed repeats the engine's numbers from run to run, but another standard library
    // may spread them differently over a range; the counters checked at the end show whether the
    // draw still covers the cases.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int32_t> xs(40, 760);
    // Thirteen heights, 40 to 520 in steps of 40, make level pairs common enough to test the order
    // of ties.
    std::uniform_int_distribution<int32_t> ys(0, 12);
    int32_t withOverlap = 0;
    int32_t withoutFit = 0;
    int32_t levelPairs = 0;
    for (int trial = 0; trial < 400; ++trial) {
        positioner->clearFlags();
        positioner->addFlagsForSquares({2, 3});
        // Held by reference rather than by index, because the fit may swap the two in the list.
        tessaly2::Ref<UIFlags> first = &flag(0);
        tessaly2::Ref<UIFlags> second = &flag(1);
        first->setPosition(xs(random), 40 + 40 * ys(random));
        // The second flag lies -34 to 38 pixels beside the first, less than a banner's width of
        // 48, so flags of similar height often collide.
        second->setPosition(first->getX() + xs(random) / 10 - 38, 40 + 40 * ys(random));
        // Level flags keep the order they were made in.
        UIFlags& upper = second->getY() < first->getY() ? *second : *first;
        UIFlags& lower = &upper == first.get() ? *second : *first;
        levelPairs += first->getY() == second->getY();

        int32_t best = std::numeric_limits<int32_t>::max();
        // Stays at -1 when no pair lies inside the area; that is how the case without a fit is
        // told apart below.
        int32_t bestUpper = -1;
        int32_t bestLower = -1;
        for (const int32_t a : upper.getCandidates()) {
            for (const int32_t b : lower.getCandidates()) {
                upper.applyPlacement(a);
                lower.applyPlacement(b);
                if (FlagPositioner::isOutOfBounds(upper) || FlagPositioner::isOutOfBounds(lower))
                    continue;
                const int32_t penalty = FlagPositioner::overlapCount(upper, lower);
                // The strict comparison keeps the first of equally cheap pairs. With <= the last
                // one would win and the expected tie-break would be reversed.
                if (penalty < best) {
                    best = penalty;
                    bestUpper = a;
                    bestLower = b;
                }
            }
        }

        // The loops above leave each flag in its last candidate, so the checks below also show
        // that the fit sets the placements itself, even when nothing fits.
        positioner->fit();
        ASSERT_EQ(&flag(0), &upper) << "trial " << trial;
        if (bestUpper < 0) {
            ++withoutFit;
            EXPECT_FALSE(positioner->hasFit()) << "trial " << trial;
            EXPECT_EQ(upper.getPlacement(), upper.getCandidates().front()) << "trial " << trial;
            EXPECT_EQ(lower.getPlacement(), lower.getCandidates().front()) << "trial " << trial;
            continue;
        }
        withOverlap += best > 0;
        EXPECT_TRUE(positioner->hasFit()) << "trial " << trial;
        EXPECT_EQ(positioner->getBestPenalty(), best) << "trial " << trial;
        EXPECT_EQ(upper.getPlacement(), bestUpper) << "trial " << trial;
        EXPECT_EQ(lower.getPlacement(), bestLower) << "trial " << trial;
    }
    // The draw reaches every kind of case.
    EXPECT_GT(withOverlap, 0);
    EXPECT_GT(withoutFit, 0);
    EXPECT_GT(levelPairs, 0);
}

TEST_F(FlagTest, WithoutAnyArrangementInTheAreaEachFlagKeepsItsFirstPlacementNotAnEarlierFits)
{
    // Square 2's first placements hang below it, out of this area: the fit
    // takes the upper right one.
    setBounds({0, 0, 800, screenPoint(2).y + 10, 0, 0, 0, 0});
    // Placement 0 would reach down to 300 + 24 + 28 = 352, past the limit of 310. The next
    // candidate, 5, goes up to 248 instead.
    positioner->addFlagsForSquares({2, 2, 2});
    positioner->fit();
    ASSERT_TRUE(positioner->hasFit());
    EXPECT_EQ(flag(0).getPlacement(), 5);

    // The same number of flags, and then more, where nothing fits at all.
    setBounds({0, 0, 10, 10, 0, 0, 0, 0});
    // Three flags match the fit above in number, so results left over from it could be applied
    // unnoticed; five are more than it ever held.
    for (const size_t count : {3u, 5u}) {
        positioner->clearFlags();
        positioner->addFlagsForSquares(std::vector<int32_t>(count, 2));
        positioner->fit();
        EXPECT_FALSE(positioner->hasFit());
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(flag(i).getPlacement(), flag(i).getCandidates().front()) << count << " flags, flag " << i;
    }
}

TEST_F(FlagTest, TheHubsFlagMayCoverTheLogoBoxThatKeepsTheOtherFlagsOff)
{
    const tessaly2::Point hub = screenPoint(BoardGraph::kHubId);
    // The hub is at (400, 220), so the box covers 360 to 440 by 180 to 260. The other flag's
    // point, (410, 265), is 5 below it, and even the shorter upper connector would rise to 241,
    // inside the box.
    const FlagBounds bounds{0, 0, 800, 600, hub.x - 40, hub.y - 40, hub.x + 40, hub.y + 40};
    setBounds(bounds);
    positioner->addFlagsForSquares({BoardGraph::kHubId, 2});
    // Just below the box: its upper placements would reach into it.
    flag(1).setPosition(hub.x + 10, hub.y + 45);
    positioner->fit();
    ASSERT_TRUE(positioner->hasFit());
    // The fit sorts the list, so the hub's flag is found by its row and not by its index.
    const UIFlags& hubFlag = flag(0).connectorRow() == FlagPositioner::kHubRow ? flag(0) : flag(1);
    const UIFlags& other = &hubFlag == &flag(0) ? flag(1) : flag(0);
    // A bare rectangle does not say whose it is, so this overload reports the crossing. The
    // connector has an end at the box's centre and crosses it in any placement; the successful fit
    // shows that the hub is let off.
    EXPECT_TRUE(FlagPositioner::isOutOfBounds(hubFlag.getConnectorRect(), bounds));
    EXPECT_FALSE(FlagPositioner::isOutOfBounds(other.getConnectorRect(), bounds));
    EXPECT_FALSE(FlagPositioner::isOutOfBounds(other.getFlagRect(), bounds));
}

TEST_F(FlagTest, ACrowdOfFlagsIsPlacedWithoutTryingEveryArrangement)
{
    // Thirty flags on one square overlap whatever they do: an exhaustive
    // search would try up to 6 to the 30th arrangements.
    positioner->addFlagsForSquares(std::vector<int32_t>(30, 2));
    positioner->fit();
    // The full count would be about 2.2 x 10^23, so the search has to be cut short, yet it must
    // still end with an arrangement inside the area, whatever its penalty.
    ASSERT_TRUE(positioner->hasFit());
    EXPECT_GT(positioner->getBestPenalty(), 0);
    for (const auto& made : positioner->getFlags())
        EXPECT_FALSE(FlagPositioner::isOutOfBounds(*made));
}

TEST_F(FlagTest, ShownFlagsDrawTopDownAndAConnectorCrossingABannerGoesJustUnderIt)
{
    positioner->addFlagsForSquares({4, 2, BoardGraph::kHubId});
    positioner->showFlags(false);
    // Siblings draw in list order, so this reads the drawing order. The squares were given from
    // bottom to top, at y 520, 300 and 220, so the sorting has to come from showFlags.
    std::vector<int32_t> order;
    for (tessaly2::GameNode* child = positioner->getFirstChild(); child; child = child->getNextSibling())
        order.push_back(child->getY());
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(order.size(), 3u);
    for (const auto& made : positioner->getFlags())
        EXPECT_TRUE(made->isActive());

    // Two flags forced on top of each other: the lower one's connector
    // runs up through the upper one's banner.
    positioner->clearFlags();
    // Cleared flags stay in the tree for the fade of 300 ms. Waiting 400 ms gets them out of the
    // way of the sibling check below.
    run(400);
    const int32_t x = screenPoint(1).x;
    const int32_t y = screenPoint(1).y;
    // An area as wide as a banner and a little taller than two flags: the
    // upper flag can only hang straight down, the lower only stand straight
    // up, and each one's connector crosses the other's banner.
    setBounds({x - 24, y - 30, x + 24, y + 60, 0, 0, 0, 0});
    positioner->addFlagsForSquares({1, 1});
    UIFlags& upper = flag(0);
    UIFlags& lower = flag(1);
    // The upper point is at y 300, the lower at 356, and the area runs from 270 to 360. The upper
    // banner then covers 328 to 356, exactly the span of the lower flag's connector.
    lower.setPosition(x, y + 56);
    positioner->showFlags(false);
    ASSERT_EQ(upper.getPlacement(), 1);
    ASSERT_EQ(lower.getPlacement(), 4);
    ASSERT_TRUE(FlagPositioner::overlaps(lower.getConnectorRect(), upper.getFlagRect()));
    // Top-down order alone would put the upper flag first. The crossing moves the lower one
    // directly before it, and so beneath it.
    EXPECT_EQ(lower.getNextSibling(), &upper);
}

TEST_F(FlagTest, RollAndLandingMakeAndClearTheFlags)
{
    // 999 names no square of the board and is passed over, which leaves two flags.
    positioner->onRollFinished(PlayerEventTargets(2, flow->getBoard()->getPosition(1), {2, 3, 999}));
    ASSERT_EQ(positioner->getFlags().size(), 2u);
    positioner->showFlags(true);
    // The reference keeps the flag alive after the positioner lets it go, so its parent can still
    // be read once it has left the tree.
    tessaly2::Ref<UIFlags> shown = &flag(0);
    positioner->onTokenLanded(PlayerEventData(PlayerEventId::TOKEN_LANDED));
    // The list empties at once, while the flag remains a child until its fade is over; 300 ms plus
    // two frames of 10 ms see it gone.
    EXPECT_TRUE(positioner->getFlags().empty());
    EXPECT_EQ(shown->getParent(), positioner);
    run(300 + 20);
    EXPECT_EQ(shown->getParent(), nullptr);
    EXPECT_EQ(positioner->getFirstChild(), nullptr);
}

} // namespace
