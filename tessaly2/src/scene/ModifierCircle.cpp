/*
 * Places its target on a circle around the start point held by ModifierMove, from a radius and an
 * angle that ramp independently. Each update shows the time before it, then advances the clock.
 * Once both durations have passed, one more update shows the end values and finishes.
 */
#include "scene/ModifierCircle.h"

#include <cmath>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ModifierCircle, &ModifierMove::kClassInfo);

namespace {

double rampAt(double from, double to, int32_t elapsedMs, int32_t durationMs)
{
    // Tested before the division, so a duration of 0 or less never divides.
    if (elapsedMs >= durationMs)
        return to;
    return from + (to - from) * elapsedMs / durationMs;
}

} // namespace

ModifierCircle::ModifierCircle(int32_t centreX, int32_t centreY, Radius radius, Angle angle)
    : ModifierMove(centreX, centreY), m_radius(radius), m_angle(angle)
{
}

void ModifierCircle::update(int32_t elapsedMs)
{
    const double radius = rampAt(m_radius.from, m_radius.to, m_elapsedMs, m_radius.durationMs);
    const double angle = rampAt(m_angle.from, m_angle.to, m_elapsedMs, m_angle.durationMs);
    const double dx = std::cos(angle) * radius;
    const double dy = std::sin(angle) * radius;
    setCurrent(static_cast<float>(getStartX() + dx), static_cast<float>(getStartY() + dy));
    // The offset is truncated towards zero, not the sum: start 10 with dx -2.5 places at 8, while
    // setCurrent gets 7.5.
    place(getStartX() + static_cast<int32_t>(dx), getStartY() + static_cast<int32_t>(dy));
    if (hasReachedEnd()) {
        setFinished();
        return;
    }
    m_elapsedMs += elapsedMs;
    setReachedEnd(m_elapsedMs >= m_radius.durationMs && m_elapsedMs >= m_angle.durationMs);
}

} // namespace tessaly2
