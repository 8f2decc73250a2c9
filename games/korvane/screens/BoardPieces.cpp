/*
 * Builds the board's shared parts in small steps: the data file, the graph read from it, and each
 * square's cut-out pictures. A stage value drives the work from File to Done. scanMap first finds
 * each square's rectangle and markers in the index image, and cutNextSquares then turns the
 * rectangles into masks and pictures, using the images that scanMap loaded. The getters run
 * whatever steps are left before they answer, so they can be called at any point, but an early
 * call pays for all the remaining work at once.
 */
#include "screens/BoardPieces.h"

#include "screens/GameUtilities.h"

#include "graphics/MemorySurface32.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace korvane {

using tessaly2::Rect;
using tessaly2::Ref;
using tessaly2::Surface;

namespace {

constexpr const char* kSection = "scenegame";
// Squares cut a frame: the whole board is a few frames' work.
constexpr int32_t kSquaresAStep = 16;

// A copy of the rectangle `area` of `source`, its alpha replaced by the
// mask's; black where the source is missing or does not reach, so that the
// shape stays whatever picture is lacking.
Ref<Surface> cutOut(Surface* source, Rect area, const Surface& mask)
{
    // Rows are read as 32-bit pixels below, so a picture of another depth counts as missing and
    // the piece comes out black.
    if (source && source->bytesPerPixel() != 4)
        source = nullptr;
    // Declared outside the if so that the lock lasts until the copy loop has read its last row.
    std::optional<tessaly2::SurfaceLock> lock;
    if (source) {
        lock.emplace(*source);
        if (!*lock)
            source = nullptr;
    }
    Ref<Surface> piece = tessaly2::createSurface32(area.w, area.h);
    if (!piece)
        return nullptr;
    // The part of the area the source covers. With a source 100 wide and an area at x 90 of width
    // 20, columns 100 to 109 fall outside and are written black instead of being read past the
    // row's end.
    const Rect inside = source ? area.intersected(source->bounds()) : Rect{};
    for (int32_t y = 0; y < area.h; ++y) {
        uint32_t* to = piece->row32(y);
        const uint32_t* alpha = mask.row32(y);
        for (int32_t x = 0; x < area.w; ++x) {
            const int32_t sx = area.x + x;
            const int32_t sy = area.y + y;
            const uint32_t color = inside.contains(sx, sy) ? source->row32(sy)[sx] : 0u;
            to[x] = (alpha[x] & 0xFF000000u) | (color & 0x00FFFFFFu);
        }
    }
    piece->setModified(true);
    return piece;
}

} // namespace

BoardPieces::BoardPieces(std::string boardFile) : m_boardFile(std::move(boardFile)) {}

// The step that finishes the work still returns true; only the next call returns false. File must
// come before Graph, which reads the loaded data. scanMap and cutNextSquares set the following
// stage themselves.
bool BoardPieces::prepareStep()
{
    switch (m_stage) {
    case Stage::File:
        m_boardData = new tessaly2::DataFile();
        m_boardData->fileList().push_back(m_boardFile);
        m_boardData->load();
        m_stage = Stage::Graph;
        return true;
    case Stage::Graph:
        m_graph = new BoardGraph(*m_boardData);
        m_stage = Stage::Map;
        return true;
    case Stage::Map:
        scanMap();
        return true;
    case Stage::Squares:
        cutNextSquares();
        return true;
    case Stage::Done:
        break;
    }
    return false;
}

void BoardPieces::prepareAll()
{
    while (prepareStep()) {
    }
}

tessaly2::DataFile& BoardPieces::getBoardData()
{
    prepareAll();
    return *m_boardData;
}

BoardGraph& BoardPieces::getGraph()
{
    prepareAll();
    return *m_graph;
}

const BoardPieces::Square& BoardPieces::getSquare(int32_t index)
{
    prepareAll();
    // An index out of range gives the nearest end: -1 gives the first square.
    return m_squares[static_cast<size_t>(std::clamp(index, 0, kSquareCount - 1))];
}

void BoardPieces::scanMap()
{
    // Without a usable map there are no shapes and no markers.
    m_stage = Stage::Done;
    m_map = findImage("BOARD_MAP", kSection);
    if (!m_map || m_map->bytesPerPixel() != 4)
        return;
    // The squares' shapes: the smallest rectangle around each one's pixels,
    // and its marker points, which are no part of its shape.
    struct Extent {
        // The limits start reversed, so the first pixel found sets all four, and a square without
        // pixels keeps right below left, which the loop after the scan tests for.
        int32_t left = INT32_MAX;
        int32_t top = INT32_MAX;
        int32_t right = INT32_MIN;
        int32_t bottom = INT32_MIN;
    };
    std::array<Extent, kSquareCount> extents;
    {
        tessaly2::SurfaceLock lock(*m_map);
        if (!lock)
            return;
        for (int32_t y = 0; y < m_map->getHeight(); ++y) {
            const uint32_t* row = m_map->row32(y);
            for (int32_t x = 0; x < m_map->getWidth(); ++x) {
                const uint32_t pixel = row[x];
                // The id is the red byte: a pixel 0xFF050000 has id 5 and belongs to entry 4.
                // Transparent pixels and ids outside 1 to kSquareCount are skipped, which also
                // keeps the array index in range.
                const uint32_t id = (pixel >> 16) & 0xFFu;
                if ((pixel >> 24) == 0 || id < 1 || id > kSquareCount)
                    continue;
                // Tested before the extents are widened, so a marker lying away from its square
                // does not enlarge the rectangle.
                if ((pixel & 0xFFu) == 0xFFu) {
                    m_squares[id - 1].markers.push_back({static_cast<float>(x), static_cast<float>(y)});
                    continue;
                }
                Extent& e = extents[id - 1];
                e.left = std::min(e.left, x);
                e.top = std::min(e.top, y);
                e.right = std::max(e.right, x);
                e.bottom = std::max(e.bottom, y);
            }
        }
    }
    for (int32_t i = 0; i < kSquareCount; ++i) {
        const Extent& e = extents[static_cast<size_t>(i)];
        // No shape: no pictures, never hit.
        if (e.right >= e.left)
            m_squares[static_cast<size_t>(i)].area = Rect{e.left, e.top, e.right - e.left + 1, e.bottom - e.top + 1};
    }
    m_board = findImage("BOARD", kSection);
    m_highlight = findImage("BOARD_HIGHLIGHT", kSection);
    // Reached only with a usable map; the early returns above leave the stage at Done, and no
    // cutting is tried.
    m_stage = Stage::Squares;
}

void BoardPieces::cutNextSquares()
{
    // From square 16 a step runs up to 32, or to kSquareCount if that comes first. m_nextSquare
    // keeps the place between steps.
    const int32_t end = std::min(m_nextSquare + kSquaresAStep, kSquareCount);
    for (; m_nextSquare < end; ++m_nextSquare) {
        Square& square = m_squares[static_cast<size_t>(m_nextSquare)];
        const Rect area = square.area;
        // A skipped square still counts as handled, so a failure here cannot hold up the stage.
        if (area.w <= 0 || area.h <= 0)
            continue;
        Ref<Surface> mask = tessaly2::createSurface32(area.w, area.h);
        if (!mask)
            continue;
        tessaly2::SurfaceLock lock(*m_map);
        if (!lock)
            continue;
        const auto id = static_cast<uint32_t>(m_nextSquare + 1);
        for (int32_t y = 0; y < area.h; ++y) {
            const uint32_t* from = m_map->row32(area.y + y) + area.x;
            uint32_t* to = mask->row32(y);
            for (int32_t x = 0; x < area.w; ++x) {
                const uint32_t alpha = from[x] >> 24;
                // Rectangles of neighbouring squares can overlap, so pixels with another square's
                // id are made transparent. The rest keep the map's own alpha, soft edges included.
                const bool other = alpha != 0 && ((from[x] >> 16) & 0xFFu) != id;
                to[x] = (other ? 0u : alpha << 24) | 0x00FFFFFFu;
            }
        }
        mask->setModified(true);
        square.light = cutOut(m_highlight.get(), area, *mask);
        square.piece = cutOut(m_board.get(), area, *mask);
        square.mask = mask;
    }
    if (m_nextSquare >= kSquareCount) {
        // The pictures were needed for cutting only.
        m_board = nullptr;
        m_map = nullptr;
        m_highlight = nullptr;
        m_stage = Stage::Done;
    }
}

} // namespace korvane
