/*
 * Sets a sprite's scale from the elapsed time, adding each update's milliseconds after the scale
 * is shown.
 */
#include "scene/ModifierTween.h"

#include "scene/Easing.h"
#include "scene/Sprite.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ModifierTween, &Modifier::kClassInfo);

ModifierTween::ModifierTween(int32_t durationMs, float from, float to) : m_duration(durationMs), m_from(from), m_to(to)
{
}

void ModifierTween::update(int32_t elapsedMs)
{
    Sprite* const sprite = kindCast<Sprite>(getTarget());
    if (!sprite)
        return;
    float value = m_to;
    // Tested before the division, so a duration of 0 or less never reaches it and finishes in the
    // first update. For 400 ms in updates of 100 the fifth update finishes.
    if (m_elapsed >= m_duration) {
        m_reachedEnd = true;
        m_elapsed = m_duration;
    } else {
        auto t = static_cast<float>(static_cast<double>(m_elapsed) / m_duration);
        if (m_smooth)
            t = easeSmooth(t);
        value = static_cast<float>(m_from + (double{m_to} - m_from) * t);
    }
    if (m_reachedEnd) {
        setFinished();
        sprite->setScale(m_to);
        return;
    }
    sprite->setScale(value);
    m_elapsed += elapsedMs;
}

} // namespace tessaly2
