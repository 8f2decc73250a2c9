// Our board as the build writes it (media/board/board.def through boardgen),
// read the way the game reads it.

#include "rules/BoardGraph.h"
#include "rules/PathFinder.h"

#include "core/DataFile.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

using korvane::BoardGraph;
using korvane::BoardPosition;
using korvane::PathFinder;
using korvane::PathFinderContext;
using tessaly2::DataFile;
using tessaly2::Node;
using tessaly2::Ref;
using tessaly2::Vector;
using Ids = std::vector<int32_t>;

namespace {

// Gives the list stored under id, or the shared DUMMY_VECTOR when the entry is missing or is
// something other than a list. The type is tested before the cast, so callers can count and walk
// the result without a null check of their own.
const Vector& list(const Node& data, const std::string& id)
{
    const tessaly2::Abstract* entry = data.getChild(id);
    return entry && entry->isVector() ? static_cast<const Vector&>(*entry) : tessaly2::DUMMY_VECTOR;
}

int32_t integer(const Node& node, const std::string& id)
{
    return node.getValue(id)->toInt();
}

class BoardFileTest : public ::testing::Test {
protected:
    // Reads the same file twice: once as the raw tree and once as the finished graph, so a test
    // can hold what the file says against what the graph made of it. The fatal check ends SetUp
    // before the graph is built, and gtest then skips the test body.
    void SetUp() override
    {
        file = new DataFile(KORVANE_BOARD_XML);
        ASSERT_TRUE(file->loadFile(KORVANE_BOARD_XML)) << KORVANE_BOARD_XML;
        graph = BoardGraph::fromFile(KORVANE_BOARD_XML);
    }

    Ref<DataFile> file;
    Ref<BoardGraph> graph;
};

// Answers the finder's questions from plain fields. Tests change only the board and the wedge
// count; six wedges are needed and the hub may be entered without an exact roll.
struct Game : PathFinderContext {
    Ref<BoardGraph> board;
    int32_t wedges = 0;
    BoardGraph* getBoard() const override { return board.get(); }
    int32_t getCurrentPlayerWedgeCount() const override { return wedges; }
    int32_t getWedgesNeeded() const override { return 6; }
    bool isExactHubRollRequired() const override { return false; }
};

} // namespace

// List indexes count from 0 and ids from 1, so entry 0 must be square 1 and entry 72 the hub, 73.
// The count is checked fatally because the loop then reads all 73 entries by index.
TEST_F(BoardFileTest, HoldsTheSeventyThreeSquaresInIdOrder)
{
    const Vector& positions = list(*file, "positions");
    ASSERT_EQ(positions.count(), 73);
    for (int32_t i = 0; i < 73; ++i) {
        EXPECT_EQ(integer(tessaly2::asNode(positions.get(i)), "idPosition"), i + 1);
        EXPECT_EQ(graph->getPosition(i + 1)->getId(), i + 1);
    }
}

TEST_F(BoardFileTest, KindsAndCategoriesAreTheGames)
{
    int32_t rollSquares = 0;
    for (int32_t id = 1; id <= 73; ++id) {
        SCOPED_TRACE(id);
        const BoardPosition& square = *graph->getPosition(id);
        EXPECT_EQ(square.isHub(), id == 73);
        // This gives 6, 12, 18, 24, 30 and 36. Square 42 also divides by six but lies beyond 36,
        // so it must not be a wedge.
        EXPECT_EQ(square.isWedge(), id % 6 == 0 && id <= 36);
        EXPECT_FALSE(square.isRoll() && (square.isWedge() || square.isHub()));
        rollSquares += square.isRoll();
        if (square.isRoll() || square.isHub())
            EXPECT_EQ(square.getCategory(), -1);
        else
            EXPECT_TRUE(square.getCategory() >= 0 && square.getCategory() <= 5) << square.getCategory();
    }
    EXPECT_GT(rollSquares, 0);

    // Going round, the wedges come in category order.
    const std::array<int32_t, 6> order = {24, 30, 36, 6, 12, 18};
    // The index is the expected category: square 24 must have category 0, square 6 category 3 and
    // square 18 category 5.
    for (int32_t category = 0; category < 6; ++category)
        EXPECT_EQ(graph->getPosition(order[category])->getCategory(), category) << order[category];
}

TEST_F(BoardFileTest, LinksNameRealSquaresAtMostSixTimesEachAndJoinTheBoard)
{
    // One slot more than there are squares, so that ids 1 to 73 index directly; slot 0 is not
    // used.
    std::array<int32_t, 74> links{};
    std::set<std::pair<int32_t, int32_t>> pairs;
    for (const Ref<tessaly2::Abstract>& entry : list(*file, "neighbours").children()) {
        const Node& pair = tessaly2::asNode(entry.get());
        const int32_t a = integer(pair, "id1");
        const int32_t b = integer(pair, "id2");
        // Fatal, because both ids index the 74 counters below and an id outside the board would
        // write past them.
        ASSERT_TRUE(a >= 1 && a <= 73 && b >= 1 && b <= 73 && a != b) << a << "-" << b;
        // Putting the smaller id first makes 5-6 and 6-5 the same key, so a link listed again in
        // either direction is caught as a duplicate.
        EXPECT_TRUE(pairs.insert({std::min(a, b), std::max(a, b)}).second) << a << "-" << b << " twice";
        ++links[static_cast<size_t>(a)];
        ++links[static_cast<size_t>(b)];
    }
    for (int32_t id = 1; id <= 73; ++id) {
        // Six is all a square can hold: the graph drops a seventh neighbour. Comparing the graph's
        // count with the file's count then shows that both ends of each pair were kept.
        EXPECT_LE(links[static_cast<size_t>(id)], 6) << id;
        // Nothing was dropped on reading.
        EXPECT_EQ(graph->getPosition(id)->getNeighbourCount(), links[static_cast<size_t>(id)]) << id;
    }

    Game game;
    game.board = graph;
    PathFinder finder(&game);
    // Called for its search, not its targets. The distances it leaves behind must cover the whole
    // board although the die is only 1, and any square still at kUnreached is cut off from square
    // 1.
    finder.findTargets(graph->getPosition(1), 1);
    for (int32_t id = 1; id <= 73; ++id)
        EXPECT_LT(finder.getDistance(id), PathFinder::kUnreached) << id << " cannot be reached";
}

// The last position check compares entry 23, which is square 24, with entry 5, which is square 6.
// Screen y grows downwards, so the smaller centery is the higher one.
TEST_F(BoardFileTest, GivesTheBoardViewItsPointsOnTheScreen)
{
    const Vector& positions = list(*file, "positions");
    for (int32_t i = 0; i < positions.count(); ++i) {
        const Node& square = tessaly2::asNode(positions.get(i));
        SCOPED_TRACE(i + 1);
        for (const char* key : {"centerx", "passthroughx"}) {
            // Fatal, so that the range check below reads only a key that is present.
            ASSERT_TRUE(square.hasChild(key)) << key;
            EXPECT_TRUE(integer(square, key) > 0 && integer(square, key) < 500) << key;
        }
        for (const char* key : {"centery", "passthroughy"}) {
            ASSERT_TRUE(square.hasChild(key)) << key;
            EXPECT_TRUE(integer(square, key) > 0 && integer(square, key) < 600) << key;
        }
    }
    // Seen in perspective: the back wedge square higher on the screen than the front one.
    EXPECT_LT(integer(tessaly2::asNode(positions.get(23)), "centery"), integer(tessaly2::asNode(positions.get(5)), "centery"));

    for (const char* name : {"animation_show", "animation_hide", "animation_wonwedge", "animation_showtoken"}) {
        SCOPED_TRACE(name);
        const Vector& steps = list(*file, name);
        // Without this an empty list would pass, since the loops below would have nothing to
        // check.
        EXPECT_GT(steps.count(), 0);
        for (const Ref<tessaly2::Abstract>& step : steps.children()) {
            // Each step is itself a list of squares, and the cast in the next loop relies on it.
            ASSERT_TRUE(step->isVector());
            for (const Ref<tessaly2::Abstract>& entry : static_cast<const Vector&>(*step).children()) {
                const int32_t id = integer(tessaly2::asNode(entry.get()), "idPosition");
                EXPECT_TRUE(id >= 1 && id <= 73) << id;
            }
        }
    }
}

TEST_F(BoardFileTest, MovesOnOurBoard)
{
    Game game;
    game.board = graph;
    PathFinder finder(&game);
    // Row {1, 6}: forward on the ring ends on 7 and backward on 31; turning inward at 6 ends on
    // 37, and going back to 36 and up its spoke ends on 71. The two rows from 42 differ only in
    // wedges: with six, the hub becomes a target although it is one step away and the die shows 6.
    const struct {
        int32_t from, die, wedges;
        Ids targets;
    } rows[] = {
        {6, 1, 0, {5, 7, 37}},
        {73, 1, 0, {42, 48, 54, 60, 66, 72}},
        {1, 6, 0, {7, 31, 37, 71}},
        {42, 6, 0, {6, 44, 50, 56, 62, 68}},
        {42, 6, 6, {6, 44, 50, 56, 62, 68, 73}}, // the hub last, by the hub rule
        {37, 6, 0, {1, 11, 73}},
        {6, 6, 6, {12, 36, 42}},                 // the hub is seven steps from the ring
    };
    for (const auto& row : rows) {
        // Set before the search, since the finder reads the count through the context. One finder
        // serves all rows, so an answer kept from the row before would fail the second row from
        // 42.
        game.wedges = row.wedges;
        EXPECT_EQ(finder.findTargets(graph->getPosition(row.from), row.die), row.targets)
            << row.from << " rolls " << row.die;
    }

    // From the hub to square 3 both ways round are ten steps; stepping back
    // from 3 goes to 2 rather than 4, so the walk leaves by the spoke of 36.
    EXPECT_EQ(finder.buildPath(graph->getPosition(73), graph->getPosition(3))->squares(),
              (Ids{73, 72, 71, 70, 69, 68, 67, 36, 1, 2, 3}));
    // Both ends belong to the path, so this walk of six steps lists seven squares.
    EXPECT_EQ(finder.buildPath(graph->getPosition(1), graph->getPosition(37))->squares(),
              (Ids{1, 2, 3, 4, 5, 6, 37}));
}
