#pragma once
// Scan-line fill of a closed polygon (even-odd rule, pixel centres at
// half-integers) into a coverage map of the whole target surface, with an
// optional pass that softens the outline, then rendered either through the
// canvas's setPixel (origin, clip and alpha apply) or as a byte written into
// one channel of the surface's pixels. A fill costs in proportion to the
// surface, not to the polygon.

#include "graphics/Geometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tessaly2 {

class Canvas;

class PolygonFiller {
public:
    explicit PolygonFiller(Canvas& canvas);
    virtual ~PolygonFiller() = default;

    // Render into `channel` (0 alpha, 1 red, 2 green, 3 blue; others leave
    // pixels alone) instead of with the canvas colour.
    void setChannelMode(int32_t channel, int32_t value);
    // When set, fill only builds the map.
    void setCoverageOnly(bool coverageOnly) { m_coverageOnly = coverageOnly; }

    void fill(std::span<const PointF> path);
    void fillSmooth(std::span<const PointF> path);
    // Builds the map only (anti-aliased with smooth), for callers that
    // render it themselves.
    void build(std::span<const PointF> path, bool smooth);

    // The map of the last fill: 255 covered, 1-254 partly, 0 or below not.
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    int32_t coverageAt(int32_t x, int32_t y) const
    {
        return m_coverage[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
    }

private:
    struct Edge {
        double x;  // at the centre of the current row
        double dx; // per row
        int32_t index; // runs from vertex index to index + 1 (wrapping)
    };

    void setUp(std::span<const PointF> path);
    void resetTables();
    void scanPlain();
    void scanSmooth();
    // The active-table update when the walk reaches the vertices at row y.
    template <typename Compare>
    void reachVertices(int32_t y, size_t& cursor, Compare below);
    void insertEdge(int32_t i, int32_t y);
    void deleteEdge(int32_t i);
    void sortActive();
    void smoothLeft(const Edge& edge, int32_t xl, int32_t xr, int32_t y);
    void smoothRight(const Edge& edge, int32_t xl, int32_t xr, int32_t y);
    bool uncovered(int32_t x, int32_t y) const;
    void setCoverage(int32_t x, int32_t y, int32_t value);
    void render();

    Canvas& m_canvas;
    std::vector<int32_t> m_coverage; // rows of m_width
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<Edge> m_active;
    std::span<const PointF> m_points;
    std::vector<int32_t> m_order; // vertex indices by y
    bool m_coverageOnly = false;
    int32_t m_channel = 0;
    int32_t m_value = 0;
    bool m_channelMode = false;
};

} // namespace tessaly2
