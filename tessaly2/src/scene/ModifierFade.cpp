/*
 * Interpolates a sprite's alpha linearly from the time gathered in earlier updates, then adds this
 * one's.
 */
#include "scene/ModifierFade.h"

#include "scene/Sprite.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ModifierFade, &Modifier::kClassInfo);

ModifierFade::ModifierFade(int32_t from, int32_t to, int32_t durationMs)
    : m_from(from), m_to(to), m_current(static_cast<float>(from)), m_duration(durationMs)
{
}

void ModifierFade::update(int32_t elapsedMs)
{
    Sprite* const sprite = kindCast<Sprite>(getTarget());
    // Without a sprite the clock stands still and the fade does not finish.
    if (!sprite)
        return;
    // Also catches a duration of 0, which shows the end value at once and never reaches the
    // division.
    if (m_elapsed >= m_duration) {
        m_current = static_cast<float>(m_to);
        setFinished();
    } else {
        const double t = static_cast<double>(m_elapsed) / m_duration;
        m_current = static_cast<float>(m_from + (m_to - m_from) * t);
    }
    sprite->setAlpha(static_cast<int32_t>(m_current));
    m_elapsed += elapsedMs;
}

} // namespace tessaly2
