#pragma once
// The board as media/board/board.def describes it: the squares with their
// kinds and shapes on the flat board, the links between them, the light
// animations, and the perspective that puts it on the screen. boardgen
// writes board.xml from it; the board artwork is drawn from the same shapes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane::tools {

inline constexpr int kSquareCount = 73;
inline constexpr int kHubId = 73;
inline constexpr int kMaxNeighbours = 6;

struct Point {
    double x = 0.0;
    double y = 0.0;
};

enum class SquareKind { Unset, Category, Wedge, Roll, Hub };
enum class ShapeKind { Unset, RingSector, SpokeBlock, Disc };

// A square's outline on the flat board, in board units.
struct SquareShape {
    ShapeKind kind = ShapeKind::Unset;
    double angle = 0.0;     // degrees: middle of a sector, axis of a spoke
    double halfAngle = 0.0; // sector only
    double halfWidth = 0.0; // spoke only
    double innerRadius = 0.0;
    double outerRadius = 0.0; // the radius of a disc
};

struct Square {
    int id = 0;
    SquareKind kind = SquareKind::Unset;
    int category = -1; // 0..5 on category and wedge squares
    SquareShape shape;
};

struct Animation {
    std::string name;
    std::vector<std::vector<int>> steps;
};

// Flat board -> board-view pixels: a point (x, z) on the board, z towards the
// back, lands at hub + scale * (x, -z) * depth / (depth + z).
struct View {
    double hubX = 250.0;
    double hubY = 300.0;
    double scaleX = 200.0;
    double scaleY = 150.0;
    double depth = 4.0;

    Point project(Point onBoard) const;
};

class BoardLayout {
public:
    // False with a message naming the line when the text cannot be read.
    bool parse(const std::string& text, std::string& error);
    bool parseFile(const std::string& path, std::string& error);

    // Everything the game relies on: all 73 squares, the hub on 73 only, the
    // wedges on 6, 12, ..., 36 with categories 0-5 met in the order 24, 30,
    // 36, 6, 12, 18, at most six neighbours, no square linked to itself or
    // twice, a connected board, some roll-again squares, square 24 drawn
    // above square 6, animation ids in range. Every fault found is listed.
    bool validate(std::vector<std::string>& faults) const;

    const View& view() const { return m_view; }
    // Index id - 1; a square the file left out has id 0.
    const std::array<Square, kSquareCount>& squares() const { return m_squares; }
    const Square& square(int id) const { return m_squares[id - 1]; }
    // Each link once, in the order the file gives them.
    const std::vector<std::pair<int, int>>& links() const { return m_links; }
    const std::vector<Animation>& animations() const { return m_animations; }

    // The outline in board-view pixels, corners in order (arcs sampled).
    std::vector<Point> outline(int id) const;
    // The middle of the drawn square (area centroid of the outline): where
    // a token stands.
    Point centre(int id) const;
    // The middle of the square on the flat board, projected: the point of the
    // walking line through the squares.
    Point passThrough(int id) const;

    // board.xml as the game reads it (Latin-1, no XML declaration).
    std::string toXml() const;

private:
    bool parseLine(const std::vector<std::string>& words, std::string& error);

    View m_view;
    std::array<Square, kSquareCount> m_squares{};
    std::vector<std::pair<int, int>> m_links;
    std::vector<Animation> m_animations;
};

} // namespace korvane::tools
