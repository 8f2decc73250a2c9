/*
 * Stores a path as a list of float points with an integer bounding box, and answers how to step
 * along it and how long it is. A path whose last point repeats its first is closed, and stepping
 * then treats the two as one point. Smoothing swaps the list for points sampled from a curve
 * through the old ones.
 */
#include "scene/MotionPath.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(MotionPath, &Object::kClassInfo);

namespace {

constexpr double kClosedTolerance = 0.001;

// To the nearest integer, ties to even (the default rounding mode).
int32_t roundEven(float value)
{
    return static_cast<int32_t>(std::lrint(value));
}

} // namespace

bool MotionPath::addPoint(int32_t x, int32_t y)
{
    return addPoint(PointF{static_cast<float>(x), static_cast<float>(y)});
}

// A failed allocation leaves both the points and the bounds as they were. The first point starts
// the bounds afresh as an empty rectangle; later ones only widen them.
bool MotionPath::addPoint(PointF point)
{
    try {
        m_points.push_back(point);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int32_t x = roundEven(point.x);
    const int32_t y = roundEven(point.y);
    if (m_points.size() == 1) {
        m_bounds = {x, y, 0, 0};
        return true;
    }
    const int32_t left = std::min(m_bounds.x, x);
    const int32_t top = std::min(m_bounds.y, y);
    const int32_t right = std::max(m_bounds.right(), x);
    const int32_t bottom = std::max(m_bounds.bottom(), y);
    m_bounds = {left, top, right - left, bottom - top};
    return true;
}

// A count of 0 or less empties the list and asks for its memory back. The bounds are not touched
// here; updateBounds works them out from the points.
bool MotionPath::resize(int32_t count)
{
    try {
        m_points.resize(static_cast<size_t>(std::max(count, 0)));
        if (count <= 0)
            m_points.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void MotionPath::updateBounds()
{
    if (m_points.empty()) {
        m_bounds = {};
        return;
    }
    float minX = m_points[0].x;
    float maxX = minX;
    float minY = m_points[0].y;
    float maxY = minY;
    for (const PointF& point : m_points) {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    const int32_t x = roundEven(minX);
    const int32_t y = roundEven(minY);
    // The size comes from the rounded corners, so that the right edge meets the rounded maximum:
    // 0.4 to 2.6 gives x 0 and width 3, where rounding the difference of 2.2 would give 2.
    m_bounds = {x, y, roundEven(maxX) - x, roundEven(maxY) - y};
}

bool MotionPath::isClosed() const
{
    if (m_points.empty())
        return false;
    const PointF& first = m_points.front();
    const PointF& last = m_points.back();
    return std::fabs(double{last.x} - first.x) <= kClosedTolerance &&
           std::fabs(double{last.y} - first.y) <= kClosedTolerance;
}

// In a closed path of 5 points, 4 repeats 0: the step from 3 goes to 0, and from 4 to 1, so the
// shared point is not visited twice. An open path of 5 goes from 4 back to 0.
int32_t MotionPath::next(int32_t index) const
{
    const int32_t count = getCount();
    const bool closed = isClosed();
    if (closed && index >= count - 1)
        return 1;
    if (index < (closed ? count - 2 : count - 1))
        return index + 1;
    return 0;
}

int32_t MotionPath::previous(int32_t index) const
{
    if (index > 0)
        return index - 1;
    // In the closed path of 5 points the one before 0 is 3, as 4 is the same place as 0.
    return isClosed() ? getCount() - 2 : getCount() - 1;
}

double MotionPath::length() const
{
    double total = 0.0;
    for (int32_t i = 0; i + 1 < getCount(); ++i) {
        const PointF& p = getPoint(i);
        // For a closed path the last leg is measured to point 0 instead of its repeat, the same
        // leg that a walk by next() takes.
        const PointF& q = getPoint(next(i));
        total += std::hypot(double{q.x} - p.x, double{q.y} - p.y);
    }
    return total;
}

// A Hermite cubic: it runs from a to b with slopes m0 and m1 at the ends. Appends steps + 1
// samples, both ends included, so steps must be above 0. With a = 0, b = 10 and flat ends, the
// middle sample is -2.5 + 7.5 = 5.
void MotionPath::addCubicSegment(float a, float b, float m0, float m1, int32_t steps, std::vector<float>& samples)
{
    const double cubic = 2.0 * a - 2.0 * b + m0 + m1;
    const double square = 3.0 * b - 3.0 * a - 2.0 * m0 - m1;
    const double linear = m0;
    const double constant = a;
    for (int32_t i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        samples.push_back(static_cast<float>(((cubic * t + square) * t + linear) * t + constant));
    }
}

// The result becomes the whole path, so points outside from..to are dropped. Each segment gives
// steps points, after the first point: 0 to 3 with 4 steps makes 3 * 4 + 1 = 13.
void MotionPath::smooth(int32_t from, int32_t to, int32_t steps, EndTangents ends)
{
    const int32_t count = getCount();
    from = std::max(from, 0);
    to = std::min(to, count - 1);
    if (count < 2 || from >= to)
        return;
    const bool zeroEnds = ends == EndTangents::Zero;
    const int32_t inner = std::max(steps - 1, 0);
    try {
        std::vector<PointF> smoothed;
        smoothed.reserve(static_cast<size_t>(to - from) * static_cast<size_t>(inner + 1) + 1);
        smoothed.push_back(getPoint(from));
        std::vector<float> xs;
        std::vector<float> ys;
        // Forwards here; the segment from b = e - 1 to e is the same one that
        // a walk back from `to` visits.
        for (int32_t e = from + 1; e <= to; ++e) {
            const int32_t b = e - 1;
            const PointF& pb = getPoint(b);
            const PointF& pe = getPoint(e);
            PointF startTangent;
            // The slope at a point is the full difference between its two neighbours. These come
            // from the whole path, so they may lie outside the range, and at the ends they wrap
            // round, which carries a closed path smoothly through its join.
            if (!(zeroEnds && b == from)) {
                const PointF& before = getPoint(previous(b));
                startTangent = {pe.x - before.x, pe.y - before.y};
            }
            PointF endTangent;
            if (!(zeroEnds && e == to)) {
                const PointF& after = getPoint(next(e));
                endTangent = {after.x - pb.x, after.y - pb.y};
            }
            if (inner > 0) {
                xs.clear();
                ys.clear();
                addCubicSegment(pb.x, pe.x, startTangent.x, endTangent.x, steps, xs);
                addCubicSegment(pb.y, pe.y, startTangent.y, endTangent.y, steps, ys);
                // Skips the samples at both ends; the original points are added as they are, free
                // of rounding.
                for (int32_t i = 1; i <= inner; ++i)
                    smoothed.push_back({xs[static_cast<size_t>(i)], ys[static_cast<size_t>(i)]});
            }
            smoothed.push_back(pe);
        }
        // Replaced only when complete, since the loop reads the old points and a failed allocation
        // must leave them whole.
        m_points = std::move(smoothed);
    } catch (const std::bad_alloc&) {
        return;
    }
    // The curve can swing outside the old points, so their bounds no longer hold.
    updateBounds();
}

} // namespace tessaly2
