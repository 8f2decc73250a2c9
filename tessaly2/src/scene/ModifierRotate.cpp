/*
 * Sets a sprite's rotation from the elapsed time, then adds this update's milliseconds for the
 * next one. A spin takes only the start angle and the duration; the end angle, the smoothing and
 * the finish belong to the plain turn.
 */
#include "scene/ModifierRotate.h"

#include "scene/Easing.h"
#include "scene/Sprite.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ModifierRotate, &Modifier::kClassInfo);

namespace {

constexpr float kFullTurn = 6.2831855f;

} // namespace

ModifierRotate::ModifierRotate(float from, float to, int32_t durationMs)
    : m_from(from), m_to(to), m_current(from), m_duration(durationMs)
{
}

void ModifierRotate::update(int32_t elapsedMs)
{
    Sprite* const sprite = kindCast<Sprite>(getTarget());
    if (!sprite)
        return;
    const auto t = m_duration <= 0 ? 1.0f : static_cast<float>(static_cast<double>(m_elapsed) / m_duration);
    if (m_spin)
        m_current = static_cast<float>(m_from + double{kFullTurn} * t);
    else
        m_current = static_cast<float>(m_from + (double{m_to} - m_from) * (m_smooth ? easeSmooth(t) : t));
    if (m_reachedEnd) {
        sprite->setRotation(m_to);
        setFinished();
        return;
    }
    sprite->setRotation(m_current);
    m_elapsed += elapsedMs;
    // With a duration of 1000, 950 + 100 wraps to 50, so the overshoot carries into the next turn.
    // The check keeps the remainder from dividing by 0.
    if (m_spin) {
        if (m_duration > 0)
            m_elapsed %= m_duration;
    } else if (m_elapsed >= m_duration) {
        m_reachedEnd = true;
        m_elapsed = m_duration;
    }
}

} // namespace tessaly2
