/*
 * Turns the board file into an array of squares with the links stored on both ends. The
 * constructor makes all the squares first, because each link is then written through getPosition
 * into two of them. Ids start at 1, which leaves 0 free to mark an empty neighbour slot.
 */
#include "rules/BoardGraph.h"

#include "core/DataFile.h"
#include "core/Value.h"
#include "core/Vector.h"

namespace korvane {

using tessaly2::Abstract;
using tessaly2::Node;
using tessaly2::Vector;

TESSALY2_DEFINE_CLASS_INFO(BoardPosition, &tessaly2::Object::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(BoardGraph, &tessaly2::Object::kClassInfo);

namespace {

// A missing entry or one that is no list gives the shared dummy list, so callers need no check of
// their own.
const Vector& listOf(const Node& data, const std::string& id)
{
    const Abstract* entry = data.getChild(id);
    return entry && entry->isVector() ? static_cast<const Vector&>(*entry) : tessaly2::DUMMY_VECTOR;
}

} // namespace

BoardPosition::BoardPosition(const Node& data)
{
    // Kept in eight bits, enough for 73 squares; a larger number wraps, 300 to 44. getPosition
    // goes by the place in the list, not by this id.
    m_idPosition = static_cast<uint8_t>(data.getValue("idPosition")->toInt());
    m_isWedge = data.getValue("isWedge")->toBool();
    m_isRoll = data.getValue("isRoll")->toBool();
    m_isHub = data.getValue("isHub")->toBool();
    // Asked for first, so that a square without a category can be told from one of category 0.
    m_category = data.hasChild("category") ? data.getValue("category")->toInt() : -1;
}

int32_t BoardPosition::getNeighbour(int32_t slot) const
{
    return slot >= 0 && slot < kMaxNeighbours ? m_neighbours[static_cast<size_t>(slot)] : 0;
}

int32_t BoardPosition::getNeighbourCount() const
{
    int32_t count = 0;
    // Stopping at the first 0 gives the full count because addNeighbour fills the slots without
    // gaps and refuses 0.
    while (count < kMaxNeighbours && m_neighbours[static_cast<size_t>(count)] != 0)
        ++count;
    return count;
}

// Ids already held are not looked for, so a link listed twice takes two slots.
bool BoardPosition::addNeighbour(uint8_t id)
{
    const int32_t slot = getNeighbourCount();
    if (id == 0 || slot == kMaxNeighbours)
        return false;
    m_neighbours[static_cast<size_t>(slot)] = id;
    return true;
}

BoardGraph::BoardGraph(const Node& data)
{
    const Vector& positions = listOf(data, "positions");
    // Runs to the fixed count, not the list's length, so that getPosition finds a square for each
    // id from 1 to 73.
    for (int32_t i = 0; i < kSquareCount; ++i)
        m_positions[static_cast<size_t>(i)] = new BoardPosition(tessaly2::asNode(positions.get(i)));

    for (const tessaly2::Ref<Abstract>& entry : listOf(data, "neighbours").children()) {
        const Node& pair = tessaly2::asNode(entry.get());
        const int32_t a = pair.getValue("id1")->toInt();
        const int32_t b = pair.getValue("id2")->toInt();
        // A pair that names no square (an id missing reads as 0) links nothing.
        if (!getPosition(a) || !getPosition(b))
            continue;
        getPosition(a)->addNeighbour(static_cast<uint8_t>(b));
        getPosition(b)->addNeighbour(static_cast<uint8_t>(a));
    }
}

tessaly2::Ref<BoardGraph> BoardGraph::fromFile(const std::string& fileName)
{
    tessaly2::Ref<tessaly2::DataFile> file = new tessaly2::DataFile(fileName);
    file->load();
    return tessaly2::Ref<BoardGraph>(new BoardGraph(*file));
}

BoardPosition* BoardGraph::getPosition(int32_t id) const
{
    if (id < 1 || id > kSquareCount)
        return nullptr;
    return m_positions[static_cast<size_t>(id - 1)].get();
}

} // namespace korvane
