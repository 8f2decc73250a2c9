/*
 * Checks how board data becomes squares and links, and what happens when that data is incomplete
 * or wrong. Most tests build a small tree in memory with the fixture's helpers, hand it to
 * BoardGraph and read the result back through getPosition and neighboursOf. Bad input does not
 * make construction fail: squares fall back to default values, and links that cannot be used are
 * left out.
 */
#include "BoardFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using korvane::BoardGraph;
using korvane::BoardPosition;
using korvane::testing::board;
using korvane::testing::boardData;
using tessaly2::Node;
using tessaly2::Ref;
using tessaly2::Value;

namespace {

// Collects the neighbours in slot order, so comparing the result also checks the order of linking.
// The id must be on the board, because getPosition gives null for others and the result is used
// unchecked.
std::vector<int32_t> neighboursOf(const BoardGraph& graph, int32_t id)
{
    std::vector<int32_t> ids;
    for (int32_t slot = 0; slot < graph.getPosition(id)->getNeighbourCount(); ++slot)
        ids.push_back(graph.getPosition(id)->getNeighbour(slot));
    return ids;
}

} // namespace

TEST(BoardPosition, ReadsItsEntriesWithTheValueModelsFallbacks)
{
    struct Row {
        const char* entry;
        const char* text;
        int32_t category;
        bool wedge;
        int32_t id;
    };
    // An absent category and an empty one differ: the first gives -1, the second 0. The id 257
    // becomes 1 because only its low eight bits stay, 257 - 256.
    const Row rows[] = {
        {nullptr, nullptr, -1, false, 0},      // nothing given
        {"category", "4", 4, false, 0},
        {"category", "", 0, false, 0},         // present but empty
        {"isWedge", "false", -1, false, 0},    // exactly "false"
        {"isWedge", "", -1, false, 0},         // empty text
        {"isWedge", "0", -1, true, 0},         // any other text is true
        {"isWedge", "False", -1, true, 0},     // case counts
        {"idPosition", "257", -1, false, 1},   // kept in 8 bits
        {"idPosition", "seven", -1, false, 0}, // no number
    };
    for (const Row& row : rows) {
        // The dashes stand in for null pointers, from which a std::string must not be built.
        SCOPED_TRACE(std::string(row.entry ? row.entry : "-") + "=" + (row.text ? row.text : "-"));
        Ref<Node> data = new Node("", "Position");
        if (row.entry)
            data->add(new Value(row.entry, row.text, true));
        const BoardPosition square(*data);
        EXPECT_EQ(square.getCategory(), row.category);
        EXPECT_EQ(square.isWedge(), row.wedge);
        EXPECT_EQ(square.getId(), row.id);
        // Links come from the graph's pair list, so a square built on its own has none.
        EXPECT_EQ(square.getNeighbourCount(), 0);
    }

    // An entry that is not a value reads as the empty value.
    Ref<Node> data = new Node("", "Position");
    // The entry exists, though with the wrong type, so the category becomes 0 and not the -1 of an
    // absent one.
    data->add(new Node("category", "Node"));
    data->add(new Node("isRoll", "Node"));
    const BoardPosition square(*data);
    EXPECT_EQ(square.getCategory(), 0);
    EXPECT_FALSE(square.isRoll());
}

TEST(BoardGraph, GivesSquaresByIdAndNothingOutsideTheBoard)
{
    Ref<BoardGraph> graph = board({});
    for (const int32_t id : {1, 42, 73})
        ASSERT_NE(graph->getPosition(id), nullptr);
    EXPECT_EQ(graph->getPosition(1)->getId(), 1);
    EXPECT_TRUE(graph->getPosition(73)->isHub());
    EXPECT_FALSE(graph->getPosition(72)->isHub());
    // The values next to both ends of the range, and far ones. In eight bits -1 and 255 are the
    // same number, and neither may find a square.
    for (const int32_t id : {0, 74, -1, 255, 2147483647})
        EXPECT_EQ(graph->getPosition(id), nullptr) << id;
}

// The graph still has all 73 squares, so looking one up never gives null here. Their own ids read
// 0, however, and no longer match the id they were asked for by.
TEST(BoardGraph, MissingOrShortListsGiveSquaresFromTheEmptyNode)
{
    Ref<Node> empty = new Node("", "board");
    Ref<BoardGraph> fromNothing = new BoardGraph(*empty);
    for (int32_t id = 1; id <= 73; ++id) {
        ASSERT_NE(fromNothing->getPosition(id), nullptr);
        EXPECT_EQ(fromNothing->getPosition(id)->getId(), 0);
        EXPECT_EQ(fromNothing->getPosition(id)->getCategory(), -1);
    }

    // "positions" given as a node rather than a list counts as missing.
    Ref<Node> mistyped = new Node("", "board");
    mistyped->add(new Node("positions", "Node"));
    Ref<BoardGraph> graph = new BoardGraph(*mistyped);
    EXPECT_EQ(graph->getPosition(5)->getId(), 0);
}

TEST(BoardGraph, LinksPairsBothWaysInListOrder)
{
    // The pair {3, 1} names square 1 second but still fills its next slot, so either end of a pair
    // gains the other.
    Ref<BoardGraph> graph = board({{1, 2}, {3, 1}, {1, 4}});
    EXPECT_EQ(neighboursOf(*graph, 1), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(neighboursOf(*graph, 2), (std::vector<int32_t>{1}));
    EXPECT_EQ(neighboursOf(*graph, 3), (std::vector<int32_t>{1}));
}

TEST(BoardGraph, SkipsPairsThatNameNoSquare)
{
    // Only {5, 6} is usable. The id 256 + 7 would be 7 if cut to eight bits, so square 7 staying
    // without neighbours shows that link ids are checked at full width.
    Ref<Node> data = boardData({{0, 5}, {5, 74}, {-1, 6}, {6, 256 + 7}, {5, 6}});
    // A pair with an id missing reads it as 0.
    Node* half = static_cast<Node*>(static_cast<tessaly2::Vector*>(data->getChild("neighbours"))->add(new Node("", "Link")));
    half->add(new Value("id1", "8", true));
    Ref<BoardGraph> graph = new BoardGraph(*data);
    EXPECT_EQ(neighboursOf(*graph, 5), (std::vector<int32_t>{6}));
    EXPECT_EQ(neighboursOf(*graph, 6), (std::vector<int32_t>{5}));
    EXPECT_EQ(neighboursOf(*graph, 7), (std::vector<int32_t>{}));
    EXPECT_EQ(neighboursOf(*graph, 8), (std::vector<int32_t>{}));
}

TEST(BoardGraph, DropsASeventhNeighbourOnThatSquaresSideOnly)
{
    // Square 1 is full after the pair {1, 7}. The pair {1, 8} then finds no slot there, yet square
    // 8 still records 1, which leaves a link that can be walked in one direction only.
    Ref<BoardGraph> graph = board({{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}});
    EXPECT_EQ(neighboursOf(*graph, 1), (std::vector<int32_t>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(neighboursOf(*graph, 8), (std::vector<int32_t>{1}));
}
