#pragma once
// A polyline of float points with its bounding box, a closed test and its
// length, and a smoothing that turns a run of points into sampled cubic
// curves. The canvas draws and fills the points; ModifierPath moves a node
// along them. Game thread only.

#include "core/Object.h"
#include "graphics/Geometry.h"

#include <cstdint>
#include <vector>

namespace tessaly2 {

class MotionPath : public Object {
    TESSALY2_CLASS_INFO
public:
    // The tangents at the two ends of a smoothed run: taken from the
    // neighbours (which wrap around on an open path too), or zero, so that
    // the curve leaves and reaches the end points straight.
    enum class EndTangents { Neighbours, Zero };

    MotionPath() = default;

    // Appends the point and widens the bounds; false, with the path as it
    // was, when memory runs out.
    bool addPoint(int32_t x, int32_t y);
    bool addPoint(PointF point);
    // Sets the number of points; new ones are zero. Code that writes float
    // points through getPoints calls updateBounds afterwards. False, with the
    // path as it was, when memory runs out.
    bool resize(int32_t count);
    void updateBounds();

    int32_t getCount() const { return static_cast<int32_t>(m_points.size()); }
    const PointF& getPoint(int32_t index) const { return m_points[static_cast<size_t>(index)]; }
    PointF* getPoints() { return m_points.data(); }
    const PointF* getPoints() const { return m_points.data(); }
    // The points' extremes, each rounded to the nearest integer (ties to
    // even); width and height are the rounded maximum minus the minimum.
    const Rect& getBounds() const { return m_bounds; }

    // The last point lies within 0.001 of the first in x and in y; then it
    // repeats the first and the walks below skip it. False without points.
    bool isClosed() const;
    // The walks: on a closed path next skips the repeated last point; on an
    // open path both wrap between the last point and the first.
    int32_t next(int32_t index) const;
    int32_t previous(int32_t index) const;
    // The sum of the segment lengths, in double precision; 0 with fewer than
    // two points. A closed path's last segment runs to point 0.
    double length() const;

    // Replaces the points by the run from `from` to `to` (clamped to the
    // path) in which each segment becomes a cubic Hermite curve sampled at
    // t = i / steps: point `from`, then for each segment its steps - 1 inner
    // samples and its end point, so the given points stay where they were.
    // Points outside the run are dropped. Nothing changes with fewer than two
    // points or a run that does not go forwards; with steps of 1 or less the
    // run is kept as it is. When memory runs out the path stays as it was.
    void smooth(int32_t from, int32_t to, int32_t steps, EndTangents ends);
    // One coordinate of the Hermite curve from a to b with tangents m0 and
    // m1, evaluated in double precision at t = i / steps for i = 0 .. steps
    // and appended as floats. Computing t from i rather than adding 1 / steps
    // keeps rounding from dropping the sample at t = 1.
    static void addCubicSegment(float a, float b, float m0, float m1, int32_t steps, std::vector<float>& samples);

private:
    std::vector<PointF> m_points;
    Rect m_bounds;
};

} // namespace tessaly2
