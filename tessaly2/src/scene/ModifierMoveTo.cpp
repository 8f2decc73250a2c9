#include "scene/ModifierMoveTo.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ModifierMoveTo, &ModifierMove::kClassInfo);

ModifierMoveTo::ModifierMoveTo(Point from, Point to, int32_t durationMs, Easing easing)
    : ModifierMove(from.x, from.y), m_endX(to.x), m_endY(to.y), m_durationMs(durationMs),
      m_easing(easing ? easing : &easeLinear)
{
}

void ModifierMoveTo::update(int32_t elapsedMs)
{
    if (m_durationMs <= 0)
        setReachedEnd(true);
    if (hasReachedEnd()) {
        setFinished();
        place(m_endX, m_endY);
        return;
    }
    const double t = m_easing(getProgress(m_elapsedMs, m_durationMs));
    const double x = getStartX() + (m_endX - getStartX()) * t;
    const double y = getStartY() + (m_endY - getStartY()) * t;
    setCurrent(static_cast<float>(x), static_cast<float>(y));
    // Truncated from the double: a float rounding first would turn 8.9999998
    // (ten times a float 0.9) into 9 and move the node a pixel early.
    place(static_cast<int32_t>(x), static_cast<int32_t>(y));
    m_elapsedMs += elapsedMs;
    if (m_elapsedMs >= m_durationMs) {
        setReachedEnd(true);
        m_elapsedMs = m_durationMs;
    }
}

} // namespace tessaly2
