/*
 * Checks the board search on small hand-made graphs: the squares a die roll offers, the special
 * rule for the hub at 73, the shortest walk to a target and the number of table computations. Each
 * test builds a Finder from a list of links, which puts that board in a fake game and questions a
 * path finder bound to the game. The distance tables belong to one start square on one board, so
 * getDistance answers for the start of the latest query.
 */
#include "BoardFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using korvane::BoardGraph;
using korvane::BoardPath;
using korvane::PathFinder;
using korvane::testing::board;
using korvane::testing::CountingPathFinder;
using korvane::testing::FakeGame;
using korvane::testing::Links;
using tessaly2::Ref;
using Ids = std::vector<int32_t>;

namespace {

// 1 - 2 - 3 - hub - 4, and 5 beside 2: the hub three steps from square 1.
const Links kHubLine = {{1, 2}, {2, 3}, {3, 73}, {73, 4}, {2, 5}};

// The path finder is constructed with a pointer to game before the constructor body sets the
// board, so it has to look the board up when asked. This is also what lets a test swap the board
// later.
struct Finder {
    explicit Finder(const Links& links) { game.board = board(links); }
    FakeGame game;
    CountingPathFinder finder{&game};

    Ids targets(int32_t from, int32_t die) { return finder.findTargets(game.board->getPosition(from), die); }
    Ids path(int32_t from, int32_t to)
    {
        return finder.buildPath(game.board->getPosition(from), game.board->getPosition(to))->squares();
    }
};

} // namespace

// A square counts at its shortest distance only. From 4 a roll of 2 gives 1 and 6 but not 4
// itself, although stepping to 3 and back would take two moves.
TEST(PathFinder, TargetsAreTheSquaresAtExactlyTheDieValueInAscendingOrder)
{
    // A diamond 1-{9,3}-4 with a tail 4-2-6: two routes to 4, one target list.
    Finder f({{1, 9}, {1, 3}, {9, 4}, {3, 4}, {4, 2}, {2, 6}});
    const struct {
        int32_t from, die;
        Ids targets;
    } rows[] = {
        {1, 0, {1}}, {1, 1, {3, 9}}, {1, 2, {4}}, {1, 3, {2}}, {1, 4, {6}}, {1, 5, {}},
        {4, 1, {2, 3, 9}}, {4, 2, {1, 6}}, {6, 3, {3, 9}}, {6, 4, {1}}, {1, -1, {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(f.targets(row.from, row.die), row.targets) << row.from << " rolls " << row.die;
}

TEST(PathFinder, TheTargetListIsAppendedTo)
{
    Finder f({{1, 2}});
    Ids targets = {99};
    // This overload leaves what the list already holds, so a caller reusing a list has to clear it
    // first.
    f.finder.findTargets(f.game.board->getPosition(1), 1, targets);
    EXPECT_EQ(targets, (Ids{99, 2}));
}

TEST(PathFinder, HubRule)
{
    // From square 1 the distances are 2 at one step, 3 and 5 at two, the hub at three and 4 at
    // four. With the wedges complete, a roll of 4 therefore finds 4 as an ordinary target and then
    // appends the hub, which the roll overshoots by one.
    const struct {
        int32_t wedges, needed;
        bool exact;
        int32_t from, die;
        Ids targets;
        const char* why;
    } rows[] = {
        {0, 6, false, 1, 3, {73}, "the exact distance offers the hub without the wedges"},
        {0, 6, false, 1, 4, {4}, "a longer roll passes the hub without the wedges"},
        {5, 6, false, 1, 4, {4}, "one wedge short"},
        {6, 6, false, 1, 4, {4, 73}, "all wedges: the hub for a longer roll too, last"},
        {6, 6, false, 1, 6, {73}, "nothing at six steps, the hub still"},
        {6, 6, false, 1, 3, {73}, "the exact distance lists it once"},
        {6, 6, false, 1, 2, {3, 5}, "a shorter roll never reaches it"},
        {3, 3, false, 1, 5, {73}, "the wedges needed by the game, not six"},
        {6, 6, true, 1, 4, {4}, "exact hub roll: no longer roll"},
        {6, 6, true, 1, 3, {73}, "exact hub roll: the exact one"},
        {6, 6, false, 73, 1, {3, 4}, "never from the hub itself"},
        {6, 6, false, 73, 3, {1, 5}, "never from the hub itself, longer roll"},
    };
    for (const auto& row : rows) {
        Finder f(kHubLine);
        f.game.wedges = row.wedges;
        f.game.wedgesNeeded = row.needed;
        f.game.exactHubRoll = row.exact;
        EXPECT_EQ(f.targets(row.from, row.die), row.targets) << row.why;
    }
}

TEST(PathFinder, UnreachableSquaresAreNeverTargets)
{
    // Squares 10-11 form an island; the rest of the board is cut off too.
    Finder f({{1, 2}, {10, 11}});
    // With the wedges collected the hub rule could come into play, yet a hub with no route to it
    // must stay off the list.
    f.game.wedges = 6;
    EXPECT_EQ(f.targets(1, 1), (Ids{2}));
    EXPECT_EQ(f.targets(1, 2), (Ids{}));
    EXPECT_EQ(f.targets(10, 1), (Ids{11}));
    EXPECT_EQ(f.targets(5, 0), (Ids{5}));
    // The marker for an unreached square must not match as a die value, or this roll would return
    // the squares that are cut off.
    EXPECT_EQ(f.targets(5, PathFinder::kUnreached), (Ids{}));
    EXPECT_EQ(f.finder.getDistance(73), PathFinder::kUnreached);
    EXPECT_EQ(f.path(1, 11), (Ids{1}));
}

TEST(PathFinder, PathsStepBackToTheLowestNumberedSquare)
{
    // 1-2-7-9 and 1-8-3-9 are equally short. Walking back from 9, square 3
    // comes before 7, so the path takes 8 although 2 is lower: the choice is
    // made at each step back, not on the whole route.
    Finder f({{1, 8}, {1, 2}, {8, 3}, {2, 7}, {3, 9}, {7, 9}, {9, 12}});
    // A route and its reverse can differ. Back from 1 towards 12, squares 2 and 8 are equally near
    // and 2 wins, which gives 12, 9, 7, 2, 1, while the way out from 1 goes through 8 and 3.
    const struct {
        int32_t from, to;
        Ids path;
    } rows[] = {
        {1, 9, {1, 8, 3, 9}},
        {1, 12, {1, 8, 3, 9, 12}},
        {12, 1, {12, 9, 7, 2, 1}},
        {12, 2, {12, 9, 7, 2}},
        {1, 1, {1}},    // a target that is the start square
        {1, 40, {1}},   // a target that cannot be reached
        {7, 8, {7, 2, 1, 8}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(f.path(row.from, row.to), row.path) << row.from << " to " << row.to;
}

TEST(PathFinder, PathLengthIsTheDistancePlusOneForEveryTarget)
{
    Finder f({{1, 2}, {2, 3}, {3, 4}, {4, 1}, {3, 5}, {5, 6}, {6, 73}, {73, 7}, {7, 1}});
    f.game.wedges = 6;
    for (int32_t die = 1; die <= 6; ++die) {
        for (const int32_t target : f.targets(1, die)) {
            const Ids walk = f.path(1, target);
            ASSERT_FALSE(walk.empty());
            EXPECT_EQ(walk.front(), 1);
            EXPECT_EQ(walk.back(), target);
            // The walk is measured against the distance, not the die: a hub offered for a longer
            // roll is still only two steps away, by 1, 7, 73.
            EXPECT_EQ(static_cast<int32_t>(walk.size()), f.finder.getDistance(target) + 1);
        }
    }
}

TEST(PathFinder, ComputesOnceForRepeatedQuestionsFromOneSquare)
{
    Finder f(kHubLine);
    f.targets(1, 2);
    f.targets(1, 3);
    f.path(1, 3);
    EXPECT_EQ(f.finder.computations, 1);
    EXPECT_EQ(f.finder.getCachedOrigin(), 1);

    // Only the latest origin is kept. Asking from 2 replaces the tables of 1, so going back to 1
    // computes again and the count rises from one to three.
    f.path(2, 1);
    f.targets(1, 2);
    EXPECT_EQ(f.finder.computations, 3);
    EXPECT_EQ(f.finder.getCachedOrigin(), 1);

    // A new board for the game means new tables, even from the same square.
    f.game.board = board({{1, 5}});
    EXPECT_EQ(f.targets(1, 1), (Ids{5}));
    EXPECT_EQ(f.finder.computations, 4);
}

TEST(PathFinder, WithoutABoardOrASquareNothingIsFound)
{
    FakeGame game;
    PathFinder finder(&game);
    Ref<BoardGraph> other = board({{1, 2}});
    // The positions come from a board the game does not hold. Targets are then empty, while a path
    // still contains its start square.
    EXPECT_EQ(finder.findTargets(other->getPosition(1), 1), (Ids{}));
    EXPECT_EQ(finder.buildPath(other->getPosition(1), other->getPosition(2))->squares(), (Ids{1}));

    game.board = other;
    EXPECT_EQ(finder.findTargets(nullptr, 1), (Ids{}));
    // A missing start leaves nothing to put in the path; a missing target leaves the start alone.
    EXPECT_EQ(finder.buildPath(nullptr, other->getPosition(2))->squares(), (Ids{}));
    EXPECT_EQ(finder.buildPath(other->getPosition(1), nullptr)->squares(), (Ids{1}));

    PathFinder orphan(nullptr);
    EXPECT_EQ(orphan.findTargets(other->getPosition(1), 1), (Ids{}));
}
