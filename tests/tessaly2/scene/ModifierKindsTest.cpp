// The modifier kinds that drive a plain node, as one table: each case makes a
// modifier, runs it on a node by a series of frame times, and describes the
// node after every update.

#include "scene/GameNode.h"
#include "scene/ModifierCircle.h"
#include "scene/ModifierMoveTo.h"
#include "scene/ModifierPath.h"
#include "scene/MotionPath.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using tessaly2::GameNode;
using tessaly2::Modifier;
using tessaly2::ModifierCircle;
using tessaly2::ModifierMoveTo;
using tessaly2::ModifierPath;
using tessaly2::MotionPath;
using tessaly2::PointF;
using tessaly2::Ref;

namespace {

struct KindCase {
    const char* title;
    std::function<Modifier*()> make;
    std::vector<int32_t> frameMs;
    // After each update: "x,y", then " hidden" for an invisible node and
    // " done" once the modifier has finished.
    std::vector<std::string> after;
};

std::string describe(const GameNode& node, const Modifier& modifier)
{
    std::string text = std::to_string(node.getX()) + "," + std::to_string(node.getY());
    if (!node.isVisible())
        text += " hidden";
    if (modifier.isFinished())
        text += " done";
    return text;
}

class ModifierKind : public testing::TestWithParam<KindCase> {};

TEST_P(ModifierKind, DrivesItsNodeUpdateByUpdate)
{
    const KindCase& c = GetParam();
    GameNode node;
    node.setPosition(-1, -1);
    Ref<Modifier> modifier = c.make();
    modifier->setTarget(&node);
    ASSERT_EQ(c.frameMs.size(), c.after.size());
    for (size_t i = 0; i < c.frameMs.size(); ++i) {
        modifier->update(c.frameMs[i]);
        EXPECT_EQ(describe(node, *modifier), c.after[i]) << "update " << i + 1;
    }
}

MotionPath* pathOf(const std::vector<PointF>& points)
{
    auto* path = new MotionPath;
    for (const PointF& point : points)
        path->addPoint(point);
    return path;
}

ModifierMoveTo* moveX(int32_t from, int32_t to, int32_t durationMs, bool smooth = false)
{
    return new ModifierMoveTo({from, 0}, {to, 0}, durationMs, smooth);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModifierKind,
    testing::Values(
        KindCase{"moveToLinearShowsTheStartFirstAndFinishesAfterTheDuration",
                 [] { return moveX(0, 100, 100); },
                 {25, 25, 25, 25, 25},
                 {"0,0", "25,0", "50,0", "75,0", "100,0 done"}},
        KindCase{"moveToTruncatesTheProductOfAFloatProgress",
                 // 90/100 as a float is a little below 0.9: ten times it is 8.
                 [] { return moveX(0, 10, 100); },
                 {90, 10, 10},
                 {"0,0", "8,0", "10,0 done"}},
        KindCase{"moveToTruncatesTowardZeroOnTheWayDown",
                 [] { return moveX(0, -10, 100); },
                 {55, 45},
                 {"0,0", "-5,0"}},
        KindCase{"moveToSmoothFollowsSmoothstep",
                 // A quarter of the way in time: (3 - 0.5) x 0.0625 = 0.15625.
                 [] { return moveX(0, 1000, 100, true); },
                 {25, 25, 25, 25, 25},
                 {"0,0", "156,0", "500,0", "843,0", "1000,0 done"}},
        KindCase{"moveToWithoutDurationPlacesTheEndAtOnce",
                 [] { return moveX(3, 40, 0); },
                 {16},
                 {"40,0 done"}},
        KindCase{"moveToOfOneAxisLeavesTheOtherAlone",
                 [] {
                     auto* move = new ModifierMoveTo({0, 0}, {20, 20}, 20, false);
                     move->setMovingY(false);
                     return move;
                 },
                 {10, 10, 10},
                 {"0,-1", "10,-1", "20,-1 done"}},
        KindCase{"circleStandsRadiusRightOfTheCentreAtAngleZero",
                 [] { return new ModifierCircle(50, 60, {10, 10, 0}, {0.0f, 0.0f, 0}); },
                 {16, 16},
                 {"60,60", "60,60 done"}},
        KindCase{"circleSpiralsInWhileTheAngleGrowsTowardsPlusY",
                 [] { return new ModifierCircle(0, 0, {100, 0, 100}, {0.0f, 2.0f, 100}); },
                 {50, 50, 50},
                 // Halfway: radius 50 at 1 radian, (27.02, 42.07).
                 {"100,0", "27,42", "0,0 done"}},
        KindCase{"circleRunsUntilTheLongerDurationHasPassedAndTruncatesTowardZero",
                 [] { return new ModifierCircle(0, 0, {100, 100, 0}, {0.0f, 3.0f, 200}); },
                 {100, 100, 100},
                 // (7.07, 99.75), then (-98.99, 14.11).
                 {"100,0", "7,99", "-98,14 done"}},
        KindCase{"pathCoversEqualLengthsInEqualTimes",
                 [] { return new ModifierPath(pathOf({{0, 0}, {100, 0}}), 100); },
                 {25, 25, 25, 25, 25},
                 {"0,0", "25,0", "50,0", "75,0", "100,0 done"}},
        KindCase{"pathPassesSeveralSegmentEndsInOneUpdate",
                 [] { return new ModifierPath(pathOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 30); },
                 {25, 5, 1},
                 {"0,0", "5,10", "0,10 done"}},
        KindCase{"pathRoundsToEvenWhereMoveToTruncates",
                 [] { return new ModifierPath(pathOf({{0, 0}, {5, 0}, {5, -5}}), 20); },
                 {5, 10, 5},
                 {"0,0", "2,0", "5,-2"}},
        KindCase{"pathSmoothFollowsSmoothstepRounded",
                 [] { return new ModifierPath(pathOf({{0, 0}, {1000, 0}}), 100, ModifierPath::smooth); },
                 {25, 25, 25, 25, 25},
                 {"0,0", "156,0", "500,0", "844,0", "1000,0 done"}},
        KindCase{"pathLoopStartsOverAndNeverFinishes",
                 [] { return new ModifierPath(pathOf({{0, 0}, {100, 0}}), 50, ModifierPath::loop); },
                 {25, 25, 25, 25, 25},
                 {"0,0", "50,0", "0,0", "50,0", "0,0"}},
        KindCase{"pathWithoutDurationPlacesTheLastPointAtOnce",
                 [] { return new ModifierPath(pathOf({{0, 0}, {7, 3}}), 0); },
                 {16},
                 {"7,3 done"}},
        KindCase{"pathWithoutPointsMovesNothing",
                 [] { return new ModifierPath(pathOf({}), 100, ModifierPath::loop | ModifierPath::smooth); },
                 {16},
                 {"-1,-1 done"}},
        KindCase{"pathFromAStartOutsideMovesNothing",
                 [] { return new ModifierPath(pathOf({{0, 0}, {7, 3}}), 100, ModifierPath::once, 2); },
                 {16},
                 {"-1,-1 done"}}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.title); });

// Thirty-three segments of 1.1 x 1.3 whose float lengths each fall a
// little short of the double ones: a walk to the full length must stop at
// the last point, not run on into the wrap back to the first.
TEST(ModifierPath, StopsAtTheLastPointOfAnOpenPathWhenTheFloatLengthsFallShort)
{
    std::vector<PointF> zigzag;
    for (int i = 0; i < 34; ++i)
        zigzag.push_back(i % 2 ? PointF{1.1f, 1.3f} : PointF{0.0f, 0.0f});
    GameNode node;
    Ref<ModifierPath> walk = new ModifierPath(pathOf(zigzag), 100000, ModifierPath::smooth);
    walk->setTarget(&node);
    walk->update(99995);
    // Smoothstep of 0.99995 is 1 as a float: the distance is the whole length.
    walk->update(1);
    EXPECT_FALSE(walk->isFinished());
    EXPECT_EQ(walk->getCurrentX(), 1.1f);
    EXPECT_EQ(walk->getCurrentY(), 1.3f);
}

} // namespace
