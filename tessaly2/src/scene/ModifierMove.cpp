/*
 * Holds the start and current position for the kinds that derive from it, and passes coordinates
 * on to the target for the axes whose flags are on.
 */
#include "scene/ModifierMove.h"

#include "scene/GameNode.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ModifierMove, &Modifier::kClassInfo);

ModifierMove::ModifierMove(int32_t startX, int32_t startY)
    : m_startX(startX), m_startY(startY), m_currentX(static_cast<float>(startX)),
      m_currentY(static_cast<float>(startY))
{
}

void ModifierMove::setStart(int32_t x, int32_t y)
{
    m_startX = x;
    m_startY = y;
    // The current position follows, or it would still hold the old start.
    setCurrent(static_cast<float>(x), static_cast<float>(y));
}

void ModifierMove::place(int32_t x, int32_t y)
{
    GameNode* const target = getTarget();
    if (!target)
        return;
    if (m_movingX)
        target->setX(x);
    if (m_movingY)
        target->setY(y);
}

} // namespace tessaly2
