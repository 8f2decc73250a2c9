#pragma once
// Small boards for the tests: 73 squares with their ids, the hub on 73, the
// keys a test gives a square, and only the links a test names, so that every
// square a test does not link stands cut off.

#include "rules/BoardGraph.h"
#include "rules/PathFinder.h"

#include "core/Node.h"
#include "core/Value.h"
#include "core/Vector.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korvane::testing {

using Links = std::vector<std::pair<int, int>>;
// Adds a square's own keys, after its id and the hub's mark.
using SquareKeys = std::function<void(int id, tessaly2::Node& square)>;

// The links of a line from the hub: 73 - 1 - 2 - ... - last.
inline Links lineFromHub(int last)
{
    Links links;
    int previous = BoardGraph::kHubId;
    for (int id = 1; id <= last; ++id) {
        links.emplace_back(previous, id);
        previous = id;
    }
    return links;
}

// Sets a key of a square, as the board file writes it.
inline void setKey(tessaly2::Node& square, const std::string& name, const std::string& text)
{
    square.add(new tessaly2::Value(name, text, true));
}

inline tessaly2::Ref<tessaly2::Node> boardData(const Links& links, const SquareKeys& keys = {})
{
    using tessaly2::Node;
    using tessaly2::Value;
    using tessaly2::Vector;
    tessaly2::Ref<Node> root = new Node("", "board");
    Vector* positions = static_cast<Vector*>(root->add(new Vector("positions")));
    for (int id = 1; id <= BoardGraph::kSquareCount; ++id) {
        Node* square = static_cast<Node*>(positions->add(new Node("", "Position")));
        square->add(new Value("idPosition", std::to_string(id), true));
        if (id == BoardGraph::kHubId)
            square->add(new Value("isHub", "true", true));
        if (keys)
            keys(id, *square);
    }
    Vector* pairs = static_cast<Vector*>(root->add(new Vector("neighbours")));
    for (const auto& [a, b] : links) {
        Node* pair = static_cast<Node*>(pairs->add(new Node("", "Link")));
        pair->add(new Value("id1", std::to_string(a), true));
        pair->add(new Value("id2", std::to_string(b), true));
    }
    return root;
}

inline tessaly2::Ref<BoardGraph> board(const Links& links, const SquareKeys& keys = {})
{
    return new BoardGraph(*boardData(links, keys));
}

// The running game as the path finder sees it.
struct FakeGame : PathFinderContext {
    tessaly2::Ref<BoardGraph> board;
    int32_t wedges = 0;
    int32_t wedgesNeeded = 6;
    bool exactHubRoll = false;

    BoardGraph* getBoard() const override { return board.get(); }
    int32_t getCurrentPlayerWedgeCount() const override { return wedges; }
    int32_t getWedgesNeeded() const override { return wedgesNeeded; }
    bool isExactHubRollRequired() const override { return exactHubRoll; }
};

// Counts the searches, so that the cache shows.
class CountingPathFinder : public PathFinder {
public:
    using PathFinder::PathFinder;
    int computations = 0;

protected:
    void computeDistances(const BoardGraph& board, int32_t originId) override
    {
        ++computations;
        PathFinder::computeDistances(board, originId);
    }
};

} // namespace korvane::testing
