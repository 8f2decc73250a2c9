/*
 * Places a node along a curve from its start to a target, fast first and slow at the end. An
 * update places the node before it adds its own time, so the first one shows the start.
 */
#include "screens/ModifierEaseMove.h"

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(ModifierEaseMove, &tessaly2::ModifierMove::kClassInfo);

ModifierEaseMove::ModifierEaseMove(tessaly2::Point from, tessaly2::Point to, int32_t durationMs)
    : ModifierMove(from.x, from.y), m_targetX(to.x), m_targetY(to.y), m_durationMs(durationMs)
{
}

void ModifierEaseMove::update(int32_t elapsedMs)
{
    // A negative duration would run the curve backwards past its start.
    if (m_durationMs <= 0)
        setReachedEnd(true);
    if (hasReachedEnd()) {
        setFinished();
        place(m_targetX, m_targetY);
        return;
    }
    // At half the time the divisor is 2.83 and the share about 0.85: a way of 200 has already
    // covered 170.
    const float done =
        1.205f - 1.0f / (4.0f * static_cast<float>(m_elapsedMs) / static_cast<float>(m_durationMs) + 0.83f);
    const float x = static_cast<float>(getStartX()) + static_cast<float>(m_targetX - getStartX()) * done;
    const float y = static_cast<float>(getStartY()) + static_cast<float>(m_targetY - getStartY()) * done;
    setCurrent(x, y);
    place(static_cast<int32_t>(x), static_cast<int32_t>(y));
    m_elapsedMs += elapsedMs;
    if (m_elapsedMs >= m_durationMs) {
        m_elapsedMs = m_durationMs;
        setReachedEnd(true);
    }
}

} // namespace korvane
