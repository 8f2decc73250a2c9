#include "scene/ModifierPath.h"

#include <cmath>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ModifierPath, &ModifierMove::kClassInfo);

namespace {

int32_t roundEven(float value)
{
    return static_cast<int32_t>(std::lrint(value));
}

bool isValidStart(const MotionPath* path, int32_t startIndex)
{
    return path && startIndex >= 0 && startIndex < path->getCount();
}

} // namespace

ModifierPath::ModifierPath(MotionPath* path, int32_t durationMs, PathOptions options, int32_t startIndex)
    : ModifierMove(0, 0), m_path(path), m_pathLength(path ? path->length() : 0.0), m_startIndex(startIndex),
      m_segment(startIndex), m_pointCount(path ? path->getCount() : 0), m_valid(isValidStart(path, startIndex)), m_loop((options & loop) != 0),
      m_durationMs(durationMs), m_easing((options & smooth) != 0 ? &easeSmooth : &easeLinear)
{
    if (!m_valid)
        return;
    const PointF& start = path->getPoint(startIndex);
    setStart(roundEven(start.x), roundEven(start.y));
    restart();
}

void ModifierPath::restart()
{
    m_distanceDone = 0.0;
    m_segmentStart = 0.0;
    m_elapsedMs = 0;
    m_segment = m_startIndex;
    // An open path's next lap shows its start, not the end of the last one.
    const PointF& start = m_path->getPoint(m_startIndex);
    setCurrent(start.x, start.y);
    // A closed path's repeated last point is skipped, so either way a walk
    // from point 0 has count - 1 segments.
    const int32_t count = m_path->getCount();
    m_segmentsLeft = m_path->isClosed() ? count - 1 : count - 1 - m_startIndex;
}

void ModifierPath::walkTo(double distance)
{
    const MotionPath& path = *m_path;
    while (m_segmentsLeft > 0) {
        const PointF& p = path.getPoint(m_segment);
        const PointF& q = path.getPoint(path.next(m_segment));
        const float length = static_cast<float>(std::hypot(double{q.x} - p.x, double{q.y} - p.y));
        if (length == 0.0f || m_segmentStart + length < distance) {
            m_segment = path.next(m_segment);
            --m_segmentsLeft;
            m_segmentStart += length;
            m_distanceDone = m_segmentStart;
            setCurrent(q.x, q.y);
            if (distance - m_segmentStart > 0.0)
                continue;
            return;
        }
        const double share = (distance - m_segmentStart) / length;
        setCurrent(static_cast<float>(p.x + (double{q.x} - p.x) * share),
                   static_cast<float>(p.y + (double{q.y} - p.y) * share));
        m_distanceDone = distance;
        return;
    }
    // At the end of the path: whatever is left over is rounding.
    m_distanceDone = distance;
}

void ModifierPath::update(int32_t elapsedMs)
{
    // A path that has gained or lost points since may no longer hold the
    // indexes of the walk.
    if (!m_valid || m_path->getCount() != m_pointCount) {
        setFinished();
        return;
    }
    if (m_durationMs <= 0)
        setReachedEnd(true);
    if (hasReachedEnd()) {
        const PointF& last = m_path->getPoint(m_path->getCount() - 1);
        setCurrent(last.x, last.y);
        place(roundEven(last.x), roundEven(last.y));
        setFinished();
        return;
    }
    const double distance = m_easing(getProgress(m_elapsedMs, m_durationMs)) * m_pathLength;
    if (distance > m_distanceDone)
        walkTo(distance);
    place(roundEven(getCurrentX()), roundEven(getCurrentY()));
    m_elapsedMs += elapsedMs;
    if (m_elapsedMs >= m_durationMs) {
        if (m_loop) {
            restart();
        } else {
            setReachedEnd(true);
            m_elapsedMs = m_durationMs;
        }
    }
}

} // namespace tessaly2
