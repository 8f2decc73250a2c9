#pragma once
// The board: 73 squares and the links between them, read once per game from
// "media/properties/board.xml". Square 73 is the hub.
// Game thread only; built once and then only read.

#include "core/Node.h"
#include "core/Object.h"
#include "core/Ref.h"

#include <array>
#include <cstdint>
#include <string>

namespace korvane {

class BoardPosition : public tessaly2::Object {
    TESSALY2_CLASS_INFO
public:
    static constexpr int32_t kMaxNeighbours = 6;

    // Reads "idPosition", "category", "isWedge", "isRoll" and "isHub"; missing
    // or mistyped entries read as the value model's fallbacks, and a square
    // without a "category" entry has category -1. No neighbours yet.
    explicit BoardPosition(const tessaly2::Node& data);

    int32_t getCategory() const { return m_category; }
    bool isWedge() const { return m_isWedge; }
    bool isRoll() const { return m_isRoll; }
    bool isHub() const { return m_isHub; }
    int32_t getId() const { return m_idPosition; }

    // Slot 0..5; 0 is an empty slot, and the used slots come first.
    int32_t getNeighbour(int32_t slot) const;
    int32_t getNeighbourCount() const;
    // Fills the first empty slot; false, storing nothing, when all six are used.
    bool addNeighbour(uint8_t id);

private:
    int32_t m_category = -1;
    bool m_isWedge = false;
    bool m_isRoll = false;
    bool m_isHub = false;
    uint8_t m_idPosition = 0;
    std::array<uint8_t, kMaxNeighbours> m_neighbours{};
};

class BoardGraph : public tessaly2::Object {
    TESSALY2_CLASS_INFO
public:
    static constexpr int32_t kSquareCount = 73;
    static constexpr int32_t kHubId = 73;
    static constexpr const char* kFileName = "media/properties/board.xml";

    // `data` is the root of the board file: element i of its list "positions"
    // is square i + 1, and each pair (id1, id2) of its list "neighbours" links
    // two squares. Missing entries give squares built from the empty node; a
    // pair naming a square outside 1-73 is skipped; a seventh neighbour is
    // dropped on that square's side only.
    explicit BoardGraph(const tessaly2::Node& data);

    // Reads the board file in the default storage mode (the media archive
    // once it is open, else a plain file). An unreadable file gives a board
    // of 73 empty squares, as missing data does.
    static tessaly2::Ref<BoardGraph> fromFile(const std::string& fileName = kFileName);

    // The square with that id; null outside 1-73.
    BoardPosition* getPosition(int32_t id) const;

private:
    std::array<tessaly2::Ref<BoardPosition>, kSquareCount> m_positions;
};

} // namespace korvane
