#pragma once
// What every board view of a session is made of and nothing changes: the
// board file, the board graph read from it, and the squares cut pixel-exact
// out of the board's pictures along the index image "BOARD_MAP" (red = square
// id, blue 255 = a marker point, which is no part of the shape). Making them
// takes longer than a frame may, so the title makes them a piece a frame
// while it waits for its click (prepareStep); whatever asks first for a part
// not yet made gets everything made at once. Game thread only.

#include "core/DataFile.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "graphics/Geometry.h"
#include "graphics/Surface.h"
#include "rules/BoardGraph.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

class BoardPieces : public tessaly2::Object {
public:
    static constexpr int32_t kSquareCount = BoardGraph::kSquareCount;

    // One square's cut-outs, all of its shape's smallest rectangle `area`
    // of the pictures; a square with no shape (or without the memory) has
    // none. Marker points are in the pictures' coordinates.
    struct Square {
        tessaly2::Rect area;
        // White, its alpha the square's shape: the hit mask and the glow.
        tessaly2::Ref<tessaly2::Surface> mask;
        // The highlight's and the board's pixels under the mask.
        tessaly2::Ref<tessaly2::Surface> light;
        tessaly2::Ref<tessaly2::Surface> piece;
        std::vector<tessaly2::PointF> markers;
    };

    explicit BoardPieces(std::string boardFile = BoardGraph::kFileName);

    // Makes the next piece; false once everything is made.
    bool prepareStep();
    void prepareAll();

    tessaly2::DataFile& getBoardData();
    BoardGraph& getGraph();
    // Square id - 1.
    const Square& getSquare(int32_t index);

private:
    enum class Stage { File, Graph, Map, Squares, Done };

    void scanMap();
    void cutNextSquares();

    std::string m_boardFile;
    Stage m_stage = Stage::File;
    tessaly2::Ref<tessaly2::DataFile> m_boardData;
    tessaly2::Ref<BoardGraph> m_graph;
    tessaly2::Ref<tessaly2::Surface> m_board;
    tessaly2::Ref<tessaly2::Surface> m_map;
    tessaly2::Ref<tessaly2::Surface> m_highlight;
    std::array<Square, kSquareCount> m_squares;
    int32_t m_nextSquare = 0;
};

} // namespace korvane
