#pragma once
// Moves on the board: the squares a die value reaches from a square, and the
// squares a token walks through to get to one of them. Every move follows a
// shortest path; the one relaxation is the hub rule (findTargets).
// Game thread only.

#include "rules/BoardGraph.h"

#include "core/Object.h"
#include "core/Ref.h"

#include <array>
#include <cstdint>
#include <vector>

namespace korvane {

// The squares of one move in walking order, the start first, the target last.
class BoardPath : public tessaly2::Object {
    TESSALY2_CLASS_INFO
public:
    void insertFront(int32_t id) { m_squares.insert(m_squares.begin(), id); }
    const std::vector<int32_t>& squares() const { return m_squares; }
    int32_t size() const { return static_cast<int32_t>(m_squares.size()); }

private:
    std::vector<int32_t> m_squares;
};

// What the path finder reads of the running game; the game flow provides it.
class PathFinderContext {
public:
    virtual ~PathFinderContext() = default;
    virtual BoardGraph* getBoard() const = 0;
    // The wedges that the current player holds (0 when there is none).
    virtual int32_t getCurrentPlayerWedgeCount() const = 0;
    virtual int32_t getWedgesNeeded() const = 0;
    virtual bool isExactHubRollRequired() const = 0;
};

class PathFinder : public tessaly2::Object {
    TESSALY2_CLASS_INFO
public:
    static constexpr int32_t kUnreached = 2147483647;

    // The context must outlive the path finder (the game flow owns both).
    explicit PathFinder(const PathFinderContext* context);

    // Appends, in ascending id, the squares whose shortest distance from
    // `from` is exactly `dieValue`. The hub comes last as well when the
    // current player holds the wedges needed, the exact hub roll is off and
    // 0 < the hub's distance < dieValue. No id is listed twice; the hub is
    // never added from the hub itself.
    void findTargets(const BoardPosition* from, int32_t dieValue, std::vector<int32_t>& targets);
    // Inserts the walking order from `from` to `to`; each step back from the
    // target goes to the lowest-numbered square that keeps the path shortest.
    // A target that is `from` itself, or cannot be reached, gives `from` alone.
    void buildPath(const BoardPosition* from, const BoardPosition* to, BoardPath& path);

    // The same as new lists, for the board screen.
    std::vector<int32_t> findTargets(const BoardPosition* from, int32_t dieValue);
    tessaly2::Ref<BoardPath> buildPath(const BoardPosition* from, const BoardPosition* to);

    // From the last origin asked for; kUnreached for ids outside 1-73.
    int32_t getDistance(int32_t id) const;
    int32_t getCachedOrigin() const { return m_cachedOrigin; }

protected:
    // Fills the distance and predecessor tables for one origin. Squares that
    // cannot be reached stay at kUnreached with predecessor -1.
    virtual void computeDistances(const BoardGraph& board, int32_t originId);

private:
    // The tables for `origin` on the game's board, computed only when the
    // origin or the board has changed. False when there is no board.
    bool prepare(int32_t origin);

    const PathFinderContext* m_context;
    // Index = square id; entry 0 is unused.
    std::array<int32_t, BoardGraph::kSquareCount + 1> m_distance{};
    std::array<int32_t, BoardGraph::kSquareCount + 1> m_predecessor{};
    int32_t m_cachedOrigin = 0; // 0: the tables hold nothing
    tessaly2::Ref<BoardGraph> m_cachedBoard;
};

} // namespace korvane
