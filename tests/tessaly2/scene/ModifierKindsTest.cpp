// The modifier kinds that drive a plain node, as one table: each case makes a
// modifier, runs it on a node by a series of frame times, and describes the
// node after every update.

#include "scene/GameNode.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierCircle.h"
#include "scene/ModifierMoveTo.h"
#include "scene/ModifierNodeAction.h"
#include "scene/ModifierPath.h"
#include "scene/ModifierWait.h"
#include "scene/MotionPath.h"

#include "ScriptedModifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using tessaly2::GameNode;
using tessaly2::Modifier;
using tessaly2::ModifierCallback;
using tessaly2::ModifierCircle;
using tessaly2::ModifierMoveTo;
using tessaly2::ModifierNodeAction;
using tessaly2::ModifierPath;
using tessaly2::ModifierWait;
using tessaly2::MotionPath;
using tessaly2::PointF;
using tessaly2::Ref;

namespace {

// One row of the table. frameMs and after run in parallel, one entry per update.
struct KindCase {
    const char* title;
    // May prepare the node, which stands visible at (-1, -1).
    std::function<Modifier*(GameNode&)> make;
    std::vector<int32_t> frameMs;
    // After each update: "x,y", then " hidden" for an invisible node and
    // " done" once the modifier has finished.
    std::vector<std::string> after;
};

// Reads the finished flag after the update, so " done" appears in the very update that ends the
// modifier.
std::string describe(const GameNode& node, const Modifier& modifier)
{
    std::string text = std::to_string(node.getX()) + "," + std::to_string(node.getY());
    if (!node.isVisible())
        text += " hidden";
    if (modifier.isFinished())
        text += " done";
    return text;
}

class ModifierKindTest : public testing::TestWithParam<KindCase> {};

TEST_P(ModifierKindTest, DrivesItsNodeUpdateByUpdate)
{
    const KindCase& c = GetParam();
    GameNode node;
    // A start at (-1, -1) tells an untouched node from one that was moved to (0, 0).
    node.setPosition(-1, -1);
    // The node is declared before this reference, so the modifier is destroyed first and its
    // target outlives it.
    Ref<Modifier> modifier = c.make(node);
    // The modifier is updated directly and stands in no node's list, so its target has to be set
    // by hand.
    modifier->setTarget(&node);
    // Stops the test on a row with unequal lists; otherwise the loop could read past the end of
    // after.
    ASSERT_EQ(c.frameMs.size(), c.after.size());
    for (size_t i = 0; i < c.frameMs.size(); ++i) {
        modifier->update(c.frameMs[i]);
        EXPECT_EQ(describe(node, *modifier), c.after[i]) << "update " << i + 1;
    }
}

// Returns a new path that no reference holds yet; the callers hand it on to a ModifierPath. An
// empty list gives a path without points.
MotionPath* pathOf(const std::vector<PointF>& points)
{
    auto* path = new MotionPath;
    for (const PointF& point : points)
        path->addPoint(point);
    return path;
}

// Moves along y = 0, so the node's y changes from -1 to 0 as soon as the move places it.
ModifierMoveTo* moveX(int32_t from, int32_t to, int32_t durationMs, tessaly2::Easing easing = &tessaly2::easeLinear)
{
    return new ModifierMoveTo({from, 0}, {to, 0}, durationMs, easing);
}

// Moves and paths place the node for the time before the update, so 100 ms in steps of 25 need
// five updates to finish, while a wait counts the current update and needs four. At 75 of 100 ms
// smoothstep is 0.84375: over 1000 units the move truncates to 843 and the path rounds to 844. In
// the rounding case the path is 10 long and takes 20 ms: after 5 ms x is 2.5, which rounds to 2,
// and after 15 ms the walk is 2.5 into the second segment, at y = -2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModifierKindTest,
    testing::Values(
        KindCase{"waitFinishesAtTheUpdateThatUsesUpItsTime",
                 // 100 - 7 x 16 = -12.
                 [](GameNode&) { return new ModifierWait(100); },
                 {16, 16, 16, 16, 16, 16, 16},
                 {"-1,-1", "-1,-1", "-1,-1", "-1,-1", "-1,-1", "-1,-1", "-1,-1 done"}},
        KindCase{"waitFinishesWhenItsTimeIsExactlyUsedUp",
                 [](GameNode&) { return new ModifierWait(100); },
                 {25, 25, 25, 25},
                 {"-1,-1", "-1,-1", "-1,-1", "-1,-1 done"}},
        KindCase{"nodeActionShowsAtItsFirstUpdate",
                 [](GameNode& node) {
                     // The node starts visible, so it is hidden first; otherwise showing it would
                     // change nothing.
                     node.setVisible(false);
                     return new ModifierNodeAction(ModifierNodeAction::Visibility::Show);
                 },
                 {16},
                 {"-1,-1 done"}},
        KindCase{"nodeActionHides",
                 [](GameNode&) { return new ModifierNodeAction(ModifierNodeAction::Visibility::Hide); },
                 {16},
                 {"-1,-1 hidden done"}},
        KindCase{"nodeActionToggles",
                 [](GameNode&) { return new ModifierNodeAction(ModifierNodeAction::Visibility::Toggle); },
                 {16},
                 {"-1,-1 hidden done"}},
        KindCase{"callbackRunsAtItsFirstUpdateOnTheTarget",
                 [](GameNode&) {
                     return new ModifierCallback([](GameNode* target) { target->setPosition(7, 8); });
                 },
                 {16},
                 {"7,8 done"}},
        KindCase{"moveToLinearShowsTheStartFirstAndFinishesAfterTheDuration",
                 [](GameNode&) { return moveX(0, 100, 100); },
                 {25, 25, 25, 25, 25},
                 {"0,0", "25,0", "50,0", "75,0", "100,0 done"}},
        KindCase{"moveToTruncatesTheProductOfAFloatProgress",
                 // 90/100 as a float is a little below 0.9: ten times it is 8.
                 [](GameNode&) { return moveX(0, 10, 100); },
                 {90, 10, 10},
                 {"0,0", "8,0", "10,0 done"}},
        KindCase{"moveToTruncatesTowardZeroOnTheWayDown",
                 [](GameNode&) { return moveX(0, -10, 100); },
                 {55, 45},
                 {"0,0", "-5,0"}},
        KindCase{"moveToSmoothFollowsSmoothstep",
                 // A quarter of the way in time: (3 - 0.5) x 0.0625 = 0.15625.
                 [](GameNode&) { return moveX(0, 1000, 100, &tessaly2::easeSmooth); },
                 {25, 25, 25, 25, 25},
                 {"0,0", "156,0", "500,0", "843,0", "1000,0 done"}},
        KindCase{"moveToWithoutDurationPlacesTheEndAtOnce",
                 [](GameNode&) { return moveX(3, 40, 0); },
                 {16},
                 {"40,0 done"}},
        KindCase{"moveToOfOneAxisLeavesTheOtherAlone",
                 [](GameNode&) {
                     auto* move = new ModifierMoveTo({0, 0}, {20, 20}, 20);
                     // With y switched off the node keeps its -1 while x runs from 0 to 20.
                     move->setMovingY(false);
                     return move;
                 },
                 {10, 10, 10},
                 {"0,-1", "10,-1", "20,-1 done"}},
        KindCase{"circleStandsRadiusRightOfTheCentreAtAngleZero",
                 [](GameNode&) { return new ModifierCircle(50, 60, {10, 10, 0}, {0.0f, 0.0f, 0}); },
                 {16, 16},
                 {"60,60", "60,60 done"}},
        KindCase{"circleSpiralsInWhileTheAngleGrowsTowardsPlusY",
                 [](GameNode&) { return new ModifierCircle(0, 0, {100, 0, 100}, {0.0f, 2.0f, 100}); },
                 {50, 50, 50},
                 // Halfway: radius 50 at 1 radian, (27.02, 42.07).
                 {"100,0", "27,42", "0,0 done"}},
        KindCase{"circleRunsUntilTheLongerDurationHasPassedAndTruncatesTowardZero",
                 [](GameNode&) { return new ModifierCircle(0, 0, {100, 100, 0}, {0.0f, 3.0f, 200}); },
                 {100, 100, 100},
                 // (7.07, 99.75), then (-98.99, 14.11).
                 {"100,0", "7,99", "-98,14 done"}},
        KindCase{"pathCoversEqualLengthsInEqualTimes",
                 [](GameNode&) { return new ModifierPath(pathOf({{0, 0}, {100, 0}}), 100); },
                 {25, 25, 25, 25, 25},
                 {"0,0", "25,0", "50,0", "75,0", "100,0 done"}},
        KindCase{"pathPassesSeveralSegmentEndsInOneUpdate",
                 [](GameNode&) { return new ModifierPath(pathOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 30); },
                 {25, 5, 1},
                 {"0,0", "5,10", "0,10 done"}},
        KindCase{"pathRoundsToEvenWhereMoveToTruncates",
                 [](GameNode&) { return new ModifierPath(pathOf({{0, 0}, {5, 0}, {5, -5}}), 20); },
                 {5, 10, 5},
                 {"0,0", "2,0", "5,-2"}},
        KindCase{"pathSmoothFollowsSmoothstepRounded",
                 [](GameNode&) { return new ModifierPath(pathOf({{0, 0}, {1000, 0}}), 100, ModifierPath::smooth); },
                 {25, 25, 25, 25, 25},
                 {"0,0", "156,0", "500,0", "844,0", "1000,0 done"}},
        KindCase{"pathLoopStartsOverAndNeverFinishes",
                 [](GameNode&) { return new ModifierPath(pathOf({{0, 0}, {100, 0}}), 50, ModifierPath::loop); },
                 {25, 25, 25, 25, 25},
                 {"0,0", "50,0", "0,0", "50,0", "0,0"}},
        KindCase{"pathWithoutDurationPlacesTheLastPointAtOnce",
                 [](GameNode&) { return new ModifierPath(pathOf({{0, 0}, {7, 3}}), 0); },
                 {16},
                 {"7,3 done"}},
        KindCase{"pathWithoutPointsMovesNothing",
                 [](GameNode&) { return new ModifierPath(pathOf({}), 100, ModifierPath::loop | ModifierPath::smooth); },
                 {16},
                 {"-1,-1 done"}},
        KindCase{"pathThatChangedItsPointCountMovesNothing",
                 [](GameNode&) {
                     MotionPath* path = pathOf({{0, 0}, {7, 3}});
                     auto* walk = new ModifierPath(path, 100, ModifierPath::once, 1);
                     // The walk was built on two points and starts at index 1. Shrinking the path
                     // to one point afterwards leaves that index outside, so the walk has to
                     // finish without placing the node.
                     path->resize(1);
                     return walk;
                 },
                 {16},
                 {"-1,-1 done"}},
        KindCase{"pathFromAStartOutsideMovesNothing",
                 [](GameNode&) { return new ModifierPath(pathOf({{0, 0}, {7, 3}}), 100, ModifierPath::once, 2); },
                 {16},
                 {"-1,-1 done"}}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.title); });

// Thirty-three segments of 1.1 x 1.3 whose float lengths each fall a
// little short of the double ones: a walk to the full length must stop at
// the last point, not run on into the wrap back to the first.
TEST(ModifierPath, StopsAtTheLastPointOfAnOpenPathWhenTheFloatLengthsFallShort)
{
    std::vector<PointF> zigzag;
    // Odd entries are the far point, and entry 33 is the last, so the walk ends at (1.1, 1.3). A
    // wrap would lead back towards (0, 0) and show in the coordinates.
    for (int i = 0; i < 34; ++i)
        zigzag.push_back(i % 2 ? PointF{1.1f, 1.3f} : PointF{0.0f, 0.0f});
    GameNode node;
    Ref<ModifierPath> walk = new ModifierPath(pathOf(zigzag), 100000, ModifierPath::smooth);
    walk->setTarget(&node);
    // Places the node for time 0 and then counts 99995 ms, which the next update uses for its
    // position.
    walk->update(99995);
    // Smoothstep of 0.99995 is 1 as a float: the distance is the whole length.
    walk->update(1);
    // Only 99995 of 100000 ms had passed when the node was placed, so the walk stands at its end
    // without being finished.
    EXPECT_FALSE(walk->isFinished());
    // Compares the walk's own float position, since whole node coordinates would hide a small
    // overrun.
    EXPECT_EQ(walk->getCurrentX(), 1.1f);
    EXPECT_EQ(walk->getCurrentY(), 1.3f);
}

TEST(ModifierWait, BlocksTheModifiersAfterItInTheList)
{
    // Declared before the node, so the log outlives the scripted modifier that writes to it.
    korvane::testing::Log log;
    GameNode node;
    node.addModifier(new ModifierWait(25));
    node.addModifier(new korvane::testing::ScriptedModifier(log, "B"));
    for (int frame = 0; frame < 3; ++frame)
        node.runModifiers(10);
    // The wait has used 10 and 20 ms after two frames and finishes in the third at 30. The
    // modifier behind it then runs in that same frame and gets the full 10 ms, not the 5 left
    // over.
    EXPECT_EQ(korvane::testing::takeUpdates(log), "B10");
}

TEST(ModifierWait, WaitsForAnAwaitedNodeToRunOutOfModifiersAndHoldsIt)
{
    korvane::testing::Log log;
    Ref<GameNode> awaited = new GameNode;
    // The scripted modifier finishes with its second update, which leaves the node's list empty.
    awaited->addModifier(new korvane::testing::ScriptedModifier(log, "A", 2));
    Ref<ModifierWait> wait = new ModifierWait(awaited.get());
    GameNode* const raw = awaited.get();
    awaited = nullptr;
    // With the test's own reference gone, the one left belongs to the wait. It keeps raw valid for
    // the rest of the test.
    ASSERT_EQ(raw->refCount(), 1);

    // A long update must not end this wait, because it looks at the awaited node and not at the
    // time.
    wait->update(1000);
    EXPECT_FALSE(wait->isFinished());
    raw->runModifiers(10);
    raw->runModifiers(10);
    // An update of 0 ms is enough once the node's list has run out.
    wait->update(0);
    EXPECT_TRUE(wait->isFinished());
}

TEST(ModifierWait, WaitsForAnAwaitedModifierToFinishAndNotForItsDeath)
{
    korvane::testing::Log log;
    Ref<korvane::testing::ScriptedModifier> awaited = new korvane::testing::ScriptedModifier(log, "A", 2);
    Ref<ModifierWait> wait = new ModifierWait(awaited.get());
    // One reference is the test's and the other the wait's.
    EXPECT_EQ(awaited->refCount(), 2);

    // This is the first of the two updates the awaited modifier needs, so the wait has to go on.
    awaited->update(10);
    wait->update(1000);
    EXPECT_FALSE(wait->isFinished());
    awaited->update(10);
    wait->update(0);
    EXPECT_TRUE(wait->isFinished());

    Ref<korvane::testing::ScriptedModifier> cancelled = new korvane::testing::ScriptedModifier(log, "C");
    Ref<ModifierWait> stuck = new ModifierWait(cancelled.get());
    // Being dead is not being finished, so a wait on a cancelled modifier goes on however much
    // time passes.
    cancelled->setDead(true);
    stuck->update(100000);
    EXPECT_FALSE(stuck->isFinished());
}

TEST(ModifierCallback, CallsOnceAfterFinishingAndMayReleaseItself)
{
    int calls = 0;
    GameNode node;
    // Declared ahead of the assignment because the lambda captures the variable by reference and
    // reads it when it is called.
    ModifierCallback* callback = nullptr;
    callback = new ModifierCallback([&](GameNode* target) {
        ++calls;
        // The finished flag must be set before the call, since the function may drop the list's
        // reference to the modifier.
        EXPECT_TRUE(callback->isFinished());
        // Drops the list's reference, the last but the running walk's.
        target->clearModifiers();
    });
    node.addModifier(callback);
    // The list's reference is dropped during this call, so callback must not be used after it.
    node.runModifiers(10);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(node.getModifiers().empty());

    Ref<ModifierCallback> again = new ModifierCallback([&](GameNode* target) {
        // This modifier was never given a target, and the function is still called, with null.
        EXPECT_EQ(target, nullptr);
        ++calls;
    });
    again->update(10);
    again->update(10);
    // The second update of the finished modifier calls nothing: the count goes from 1 to 2, not to
    // 3.
    EXPECT_EQ(calls, 2);
}

} // namespace
