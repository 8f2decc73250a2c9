/*
 * Turns a polygon into a coverage map with one value for each surface pixel, then draws that map.
 * A fill runs setUp and scanPlain, which marks solid pixels; a smooth fill then restarts the edge
 * table and lets scanSmooth overwrite outline cells, and render comes last. Both scans walk the
 * rows downward, with reachVertices feeding m_active from the height-sorted m_order. m_points only
 * views the caller's points, so these must stay alive until the scans end.
 */
#include "graphics/PolygonFiller.h"

#include "graphics/Canvas.h"
#include "graphics/RasterGeometry.h"
#include "graphics/Surface.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tessaly2 {

PolygonFiller::PolygonFiller(Canvas& canvas) : m_canvas(canvas) {}

// Arms the mode for one render, which clears it again; a coverage-only fill does not render and
// leaves it armed.
void PolygonFiller::setChannelMode(int32_t channel, int32_t value)
{
    m_channel = channel;
    m_value = value;
    m_channelMode = true;
}

void PolygonFiller::setUp(std::span<const PointF> path)
{
    const Surface* surface = m_canvas.getSurface();
    // Without a surface the size is 0 by 0, so the scans return early and render draws nothing.
    m_width = surface ? surface->getWidth() : 0;
    m_height = surface ? surface->getHeight() : 0;
    m_coverage.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0);
    m_points = path;
    resetTables();
}

void PolygonFiller::resetTables()
{
    const std::span<const PointF> path = m_points;
    m_order.resize(path.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    // A strict weak order: equal heights keep their index order.
    std::sort(m_order.begin(), m_order.end(), [&](int32_t a, int32_t b) {
        return path[a].y < path[b].y || (path[a].y == path[b].y && a < b);
    });
    m_active.clear();
    m_active.reserve(path.size());
}

void PolygonFiller::insertEdge(int32_t i, int32_t y)
{
    // Caps the table at one entry per polygon edge, the capacity resetTables reserved.
    if (m_active.size() >= m_points.size())
        return;
    const int32_t n = static_cast<int32_t>(m_points.size());
    PointF p = m_points[i];
    PointF q = m_points[i + 1 < n ? i + 1 : 0];
    // Orients the edge downward, so that dx is the change in x for one row down.
    if (q.y < p.y)
        std::swap(p, q);
    // reachVertices inserts an edge only when one end is reached and the other is not, so the
    // heights differ and the divisor is not zero.
    const double dx = (double(q.x) - p.x) / (double(q.y) - p.y);
    // Starts x at the row's centre: an edge from (2, 0) to (6, 8) has dx 0.5 and enters row 0 at x
    // 2.25.
    m_active.push_back({dx * (y + 0.5 - p.y) + p.x, dx, i});
}

void PolygonFiller::deleteEdge(int32_t i)
{
    // The edge may be absent: vertices above the surface are all reached at row 0, including those
    // of edges that were never inserted.
    const auto found = std::find_if(m_active.begin(), m_active.end(), [i](const Edge& e) { return e.index == i; });
    if (found != m_active.end())
        m_active.erase(found);
}

void PolygonFiller::sortActive()
{
    std::sort(m_active.begin(), m_active.end(), [](const Edge& a, const Edge& b) { return a.x < b.x; });
}

template <typename Compare>
void PolygonFiller::reachVertices(int32_t y, size_t& cursor, Compare atOrAbove)
{
    const int32_t n = static_cast<int32_t>(m_points.size());
    // atOrAbove(vertex, limit): the vertex's y is at or above the row limit.
    while (cursor < m_points.size() && atOrAbove(m_order[cursor], y + 0.5)) {
        const int32_t i = m_order[cursor];
        const int32_t previous = i > 0 ? i - 1 : n - 1;
        // The other end decides. At or above the previous row's centre, the edge has ended and
        // leaves the table; below this row's centre, it starts here. In between, it crosses
        // neither centre and is skipped. A vertex exactly on a centre counts as reached, so a
        // rectangle from y 2.5 to 5.5 fills rows 2, 3 and 4.
        if (atOrAbove(previous, y - 0.5))
            deleteEdge(previous);
        else if (!atOrAbove(previous, y + 0.5))
            insertEdge(previous, y);
        const int32_t next = i + 1 < n ? i + 1 : 0;
        if (atOrAbove(next, y - 0.5))
            deleteEdge(i);
        else if (!atOrAbove(next, y + 0.5))
            insertEdge(i, y);
        ++cursor;
    }
}

void PolygonFiller::scanPlain()
{
    if (m_points.empty() || m_width <= 0 || m_height <= 0)
        return;
    const double yMin = m_points[m_order.front()].y;
    const double yMax = m_points[m_order.back()].y;
    const int32_t y0 = std::max(0, saturateToInt32(std::ceil(yMin - 0.5)));
    const int32_t y1 = std::min(m_height - 1, saturateToInt32(std::floor(yMax - 0.5)));
    const auto atOrAbove = [&](int32_t vertex, double limit) { return double(m_points[vertex].y) <= limit; };
    size_t cursor = 0;
    for (int32_t y = y0; y <= y1; ++y) {
        reachVertices(y, cursor, atOrAbove);
        // Edges can cross between rows, and the pairing below needs them from left to right.
        sortActive();
        for (size_t e = 0; e + 1 < m_active.size(); e += 2) {
            Edge& left = m_active[e];
            Edge& right = m_active[e + 1];
            // Takes the pixels whose centres lie in the span: from 2.25 to 6.25 gives columns 2 to
            // 5. The clamps keep the index inside the map.
            const int32_t xl = std::max(0, saturateToInt32(std::ceil(left.x - 0.5)));
            const int32_t xr = std::min(m_width - 1, saturateToInt32(std::floor(right.x - 0.5)));
            for (int32_t x = xl; x <= xr; ++x)
                m_coverage[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] = 255;
            // Stepped even when the span is empty, so that x is right for the next row's centre.
            left.x += left.dx;
            right.x += right.dx;
        }
    }
}

bool PolygonFiller::uncovered(int32_t x, int32_t y) const
{
    // Outside the surface counts as uncovered.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return true;
    return coverageAt(x, y) <= 0;
}

// Drops cells outside the map, which the smooth pass does produce: it goes as far as row m_height
// and column xr + 1.
void PolygonFiller::setCoverage(int32_t x, int32_t y, int32_t value)
{
    if (x >= 0 && y >= 0 && x < m_width && y < m_height)
        m_coverage[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] = value;
}

void PolygonFiller::smoothLeft(const Edge& edge, int32_t xl, int32_t xr, int32_t y)
{
    const double ad = std::fabs(edge.dx);
    if (ad < 1.0) {
        // A steep edge softens one pixel: x 2.25 with dx 0.5 in column 2 gives 0.5 x 255, cut to
        // 127. The result may be negative, which readers treat as uncovered.
        const double c = std::min(255.0, (1.0 - (edge.x - xl) - ad / 2.0) * 255.0);
        setCoverage(xl, y, saturateToInt32(std::trunc(c)));
        return;
    }
    // A shallow edge gets a ramp: dx 3 gives steps of 63, so 63, 126 and 189 from the outside in.
    const int32_t step = 255 / (saturateToInt32(std::ceil(ad)) + 1);
    int32_t acc = 0;
    for (int32_t i = 0; int64_t{xl} + i <= xr && i < ad; ++i) {
        acc += step;
        // Only cells with nothing on the outer side, below or above according to the slope, are
        // softened, so the interior stays solid. Row y + 1 still holds the solid pass here, while
        // row y - 1 is already softened.
        const bool open = edge.dx >= 0 ? (uncovered(xl + i, y + 1) || y + 1 >= m_height)
                                       : (uncovered(xl + i + 1, y - 1) || y == 0);
        if (open)
            setCoverage(xl + i, y, acc);
    }
}

void PolygonFiller::smoothRight(const Edge& edge, int32_t xl, int32_t xr, int32_t y)
{
    const double ad = std::fabs(edge.dx);
    if (ad < 1.0) {
        const double c = std::min(255.0, ((edge.x - xr) + ad / 2.0) * 255.0);
        if (xr != m_width)
            setCoverage(xr, y, saturateToInt32(std::trunc(c)));
        return;
    }
    const int32_t step = 255 / (saturateToInt32(std::ceil(ad)) + 1);
    int32_t acc = 0;
    for (int32_t i = 0; int64_t{xr} + 1 - i >= xl && i < ad; ++i) {
        // The ramp mirrors the left one, running leftward from one pixel past the span.
        const int32_t x = xr + 1 - i;
        acc += step;
        const bool open = edge.dx < 0 ? (uncovered(x, y + 1) || y + 1 >= m_height)
                                      : (uncovered(x - 1, y - 1) || y == 0);
        if (open)
            setCoverage(x, y, acc);
    }
}

void PolygonFiller::scanSmooth()
{
    if (m_points.empty() || m_width <= 0 || m_height <= 0)
        return;
    const float yMin = m_points[m_order.front()].y;
    const float yMax = m_points[m_order.back()].y;
    const int32_t y0 = std::max(0, saturateToInt32(std::trunc(yMin - 0.5f)));
    const int32_t y1 = std::min(m_height, saturateToInt32(std::trunc(yMax - 0.5f)));
    // Compares in single precision, unlike the solid pass, so vertices very near a centre may be
    // reached on a different row.
    const auto atOrAbove = [&](int32_t vertex, double limit) { return m_points[vertex].y <= float(limit); };
    size_t cursor = 0;
    for (int32_t y = y0; y <= y1; ++y) {
        reachVertices(y, cursor, atOrAbove);
        sortActive();
        for (size_t e = 0; e + 1 < m_active.size(); e += 2) {
            Edge& left = m_active[e];
            Edge& right = m_active[e + 1];
            const int32_t xl = std::max(0, saturateToInt32(std::trunc(left.x)));
            // The small offset puts an edge at exactly 6.0 in column 5, the last pixel it covers.
            const int32_t xr = std::min(m_width, saturateToInt32(std::trunc(right.x - 0.000001)));
            if (xl <= xr) {
                smoothLeft(left, xl, xr, y);
                smoothRight(right, xl, xr, y);
            }
            left.x += left.dx;
            right.x += right.dx;
        }
    }
}

void PolygonFiller::build(std::span<const PointF> path, bool smooth)
{
    setUp(path);
    scanPlain();
    if (smooth) {
        // The outline pass walks the polygon again from a fresh edge table
        // over the solid map.
        resetTables();
        scanSmooth();
    }
}

void PolygonFiller::fill(std::span<const PointF> path)
{
    build(path, false);
    if (!m_coverageOnly)
        render();
}

void PolygonFiller::fillSmooth(std::span<const PointF> path)
{
    build(path, true);
    // Smooth fills render regardless of the flag, and clearing it makes later plain fills render
    // too.
    m_coverageOnly = false;
    render();
}

void PolygonFiller::render()
{
    Surface* surface = m_canvas.getSurface();
    if (!surface || m_coverage.empty()) {
        m_channelMode = false;
        return;
    }
    if (!m_channelMode) {
        // Kept because the loop changes the canvas alpha for each pixel; it is restored
        // afterwards. Alpha 200 at coverage 127 draws with 99.
        const int32_t alpha = m_canvas.getAlpha();
        for (int32_t y = 0; y < m_height; ++y) {
            for (int32_t x = 0; x < m_width; ++x) {
                const int32_t c = coverageAt(x, y);
                if (c <= 0)
                    continue;
                m_canvas.setAlpha(c >= 255 ? alpha : alpha * c / 255);
                m_canvas.setPixel(x, y);
            }
        }
        m_canvas.setAlpha(alpha);
        return;
    }
    // Cleared before the checks, so a refused render uses the mode up as well.
    m_channelMode = false;
    // Written straight into the pixels, without origin or clip; 32-bit
    // surfaces only, through rows and the pitch under a lock.
    if (!isChannel(m_channel) || surface->bytesPerPixel() != 4 || surface->getWidth() != m_width ||
        surface->getHeight() != m_height)
        return;
    const ChannelBits bits = channelBitsLenient(m_channel);
    {
        SurfaceLock lock(*surface);
        if (!lock)
            return;
        for (int32_t y = 0; y < m_height; ++y) {
            uint32_t* row = surface->row32(y);
            for (int32_t x = 0; x < m_width; ++x) {
                const int32_t c = coverageAt(x, y);
                if (c <= 0)
                    continue;
                const int32_t value = c >= 255 ? m_value : m_value * c / 255;
                // Keeps the other channels' bits; a value beyond a byte wraps, 300 becoming 44.
                row[x] = (row[x] & bits.keep) | (static_cast<uint32_t>(value & 0xFF) << bits.shift);
            }
        }
    }
    surface->setModified(true);
}

} // namespace tessaly2
