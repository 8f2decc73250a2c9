/*
 * Interpolates a sprite's displayed width and height from the elapsed time. An update shows the
 * size for the time before it and then adds its own milliseconds, so the start size is seen first
 * and the end size is set one update after the time runs out.
 */
#include "scene/ModifierResize.h"

#include "graphics/Canvas.h"
#include "scene/Sprite.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ModifierResize, &Modifier::kClassInfo);

ModifierResize::ModifierResize(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight,
                               int32_t durationMs)
    : m_fromWidth(fromWidth), m_fromHeight(fromHeight), m_toWidth(toWidth), m_toHeight(toHeight),
      m_width(static_cast<float>(fromWidth)), m_height(static_cast<float>(fromHeight)), m_duration(durationMs)
{
}

void ModifierResize::update(int32_t elapsedMs)
{
    Sprite* const sprite = kindCast<Sprite>(getTarget());
    if (!sprite)
        return;
    // From 100 to 200 in 400 ms, updates of 100 ms show 100, 125, 150 and 175 when moving evenly;
    // the fifth lands here and sets the exact 200.
    if (m_reachedEnd) {
        setFinished();
        if (m_resizeWidth)
            sprite->setDisplayWidth(m_toWidth);
        if (m_resizeHeight)
            sprite->setDisplayHeight(m_toHeight);
        const Rect* shown = sprite->getDisplayRect();
        // Compares the whole size, so an axis left out of the resize must be at its natural length
        // too.
        if (shown && shown->size() == sprite->getSize())
            sprite->clearDisplayRect();
        return;
    }
    auto t = m_duration <= 0 ? 1.0f : static_cast<float>(static_cast<double>(m_elapsed) / m_duration);
    if (m_easing)
        t = m_easing(t);
    m_width = static_cast<float>(m_fromWidth + double(m_toWidth - m_fromWidth) * t);
    m_height = static_cast<float>(m_fromHeight + double(m_toHeight - m_fromHeight) * t);
    if (m_resizeWidth)
        sprite->setDisplayWidth(roundToInt(m_width));
    if (m_resizeHeight)
        sprite->setDisplayHeight(roundToInt(m_height));
    m_elapsed += elapsedMs;
    if (m_elapsed >= m_duration) {
        m_reachedEnd = true;
        m_elapsed = m_duration;
    }
}

} // namespace tessaly2
