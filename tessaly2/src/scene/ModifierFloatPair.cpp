/*
 * Drives a sprite's rotation and scale from one shared progress value, optionally eased. Reaching
 * the duration only sets a flag; the following update applies the exact end values and finishes.
 */
#include "scene/ModifierFloatPair.h"

#include "scene/Easing.h"
#include "scene/Sprite.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ModifierFloatPair, &Modifier::kClassInfo);

ModifierFloatPair::ModifierFloatPair(float rotationFrom, float rotationTo, float scaleFrom, float scaleTo,
                                     int32_t durationMs)
    : m_rotationFrom(rotationFrom), m_rotationTo(rotationTo), m_rotation(rotationFrom), m_scaleFrom(scaleFrom),
      m_scaleTo(scaleTo), m_scale(scaleFrom), m_duration(durationMs)
{
}

void ModifierFloatPair::update(int32_t elapsedMs)
{
    Sprite* const sprite = kindCast<Sprite>(getTarget());
    if (!sprite)
        return;
    // A duration of 0 or less counts as complete from the start, yet still takes a second update
    // to finish.
    auto t = m_duration <= 0 ? 1.0f : static_cast<float>(static_cast<double>(m_elapsed) / m_duration);
    if (m_smooth)
        t = easeSmooth(t);
    m_scale = static_cast<float>(m_scaleFrom + (double{m_scaleTo} - m_scaleFrom) * t);
    m_rotation = static_cast<float>(m_rotationFrom + (double{m_rotationTo} - m_rotationFrom) * t);
    if (m_reachedEnd) {
        setFinished();
        sprite->setScale(m_scaleTo);
        sprite->setRotation(m_rotationTo);
        return;
    }
    if (m_tweenScale)
        sprite->setScale(m_scale);
    sprite->setRotation(m_rotation);
    m_elapsed += elapsedMs;
    if (m_elapsed >= m_duration) {
        m_reachedEnd = true;
        // Cut back so the closing update computes with a progress of 1: 100 ms in steps of 40
        // shows 0, 40 and 80, then 120 becomes 100.
        m_elapsed = m_duration;
    }
}

} // namespace tessaly2
