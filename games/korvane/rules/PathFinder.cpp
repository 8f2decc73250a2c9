/*
 * Runs a shortest-path search over the numbered squares, each step costing 1, and keeps the result
 * in two tables indexed by square id. Finding targets and building a path both go through prepare
 * first, so asking for both from one square searches only once. Targets are read off the
 * distances; a path is read by following predecessors back from its target.
 */
#include "rules/PathFinder.h"

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(BoardPath, &tessaly2::Object::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(PathFinder, &tessaly2::Object::kClassInfo);

namespace {

constexpr int32_t kCount = BoardGraph::kSquareCount;

bool isSquareId(int32_t id)
{
    return id >= 1 && id <= kCount;
}

} // namespace

PathFinder::PathFinder(const PathFinderContext* context) : m_context(context)
{
    // Without this the zeroed tables would report distance 0 for every square before the first
    // search.
    m_distance.fill(kUnreached);
    m_predecessor.fill(-1);
}

bool PathFinder::prepare(int32_t origin)
{
    BoardGraph* board = m_context ? m_context->getBoard() : nullptr;
    if (!board)
        return false;
    // The board is compared by identity, so changing links inside the same board does not start a
    // new search.
    if (origin != m_cachedOrigin || board != m_cachedBoard.get()) {
        computeDistances(*board, origin);
        m_cachedOrigin = origin;
        // Holding a reference keeps the old board alive, so a new one cannot take its address and
        // pass for it.
        m_cachedBoard = board;
    }
    return true;
}

void PathFinder::computeDistances(const BoardGraph& board, int32_t originId)
{
    m_distance.fill(kUnreached);
    m_predecessor.fill(-1);
    if (!isSquareId(originId))
        return;
    std::array<bool, kCount + 1> open;
    open.fill(true);
    m_distance[static_cast<size_t>(originId)] = 0;

    for (int32_t remaining = kCount; remaining > 0; --remaining) {
        // 0 means none found yet. Each turn closes one square, so at least one is still open here
        // and nearest ends as a real id.
        int32_t nearest = 0;
        // Ascending ids with a strict comparison settle the lowest id first among equal distances.
        for (int32_t id = 1; id <= kCount; ++id) {
            if (open[static_cast<size_t>(id)] &&
                (nearest == 0 || m_distance[static_cast<size_t>(id)] < m_distance[static_cast<size_t>(nearest)]))
                nearest = id;
        }
        // Whatever is still open lies beyond reach of the origin; relaxing
        // from it would count past the largest distance.
        const int32_t distance = m_distance[static_cast<size_t>(nearest)];
        if (distance == kUnreached)
            break;
        open[static_cast<size_t>(nearest)] = false;

        const BoardPosition* square = board.getPosition(nearest);
        // Slots without a valid id are skipped rather than ending the loop, so gaps between
        // neighbours are allowed.
        for (int32_t slot = 0; square && slot < BoardPosition::kMaxNeighbours; ++slot) {
            const int32_t next = square->getNeighbour(slot);
            if (!isSquareId(next))
                continue;
            // Strictly less, so the first predecessor stays: if squares 5 and 9 both lie at
            // distance 2 and touch 20, 5 is settled first and gives 20 distance 3, and 9 does not
            // replace it.
            if (distance + 1 < m_distance[static_cast<size_t>(next)]) {
                m_distance[static_cast<size_t>(next)] = distance + 1;
                m_predecessor[static_cast<size_t>(next)] = nearest;
            }
        }
    }
}

void PathFinder::findTargets(const BoardPosition* from, int32_t dieValue, std::vector<int32_t>& targets)
{
    if (!from || !prepare(from->getId()))
        return;
    // A die value can never name the unreached mark: a square cut off from
    // the start is no target, whatever was rolled.
    for (int32_t id = 1; id <= kCount && dieValue != kUnreached; ++id) {
        if (m_distance[static_cast<size_t>(id)] == dieValue)
            targets.push_back(id);
    }
    const int32_t hubDistance = m_distance[BoardGraph::kHubId];
    const bool mayStopOnHub =
        m_context->getCurrentPlayerWedgeCount() >= m_context->getWedgesNeeded() && !m_context->isExactHubRollRequired();
    // With the hub at distance 3, a roll of 5 adds it here; a roll of 3 has already listed it
    // above. An unreached hub holds the largest integer and so fails the last test.
    if (mayStopOnHub && hubDistance > 0 && hubDistance < dieValue)
        targets.push_back(BoardGraph::kHubId);
}

void PathFinder::buildPath(const BoardPosition* from, const BoardPosition* to, BoardPath& path)
{
    if (!from)
        return;
    // The origin and unreached squares have predecessor -1, which ends the walk. From 4 to 20 by
    // way of 5, it inserts 20, then 5, and stops at 4, which is added below.
    if (to && prepare(from->getId()) && isSquareId(to->getId())) {
        // At most 72 steps back on a board of 73 squares.
        for (int32_t c = to->getId(); m_predecessor[static_cast<size_t>(c)] != -1;
             c = m_predecessor[static_cast<size_t>(c)])
            path.insertFront(c);
    }
    path.insertFront(from->getId());
}

std::vector<int32_t> PathFinder::findTargets(const BoardPosition* from, int32_t dieValue)
{
    std::vector<int32_t> targets;
    findTargets(from, dieValue, targets);
    return targets;
}

tessaly2::Ref<BoardPath> PathFinder::buildPath(const BoardPosition* from, const BoardPosition* to)
{
    tessaly2::Ref<BoardPath> path = new BoardPath;
    buildPath(from, to, *path);
    return path;
}

int32_t PathFinder::getDistance(int32_t id) const
{
    return isSquareId(id) ? m_distance[static_cast<size_t>(id)] : kUnreached;
}

} // namespace korvane
