/*
 * Shakes a node in straight legs around a fixed centre. setTarget records the centre and draws the
 * first goal; update moves along the leg and, at its end, starts the next one from where the node
 * stands. Goals are measured from the centre and not from the last position, so the shaking does
 * not wander off.
 */
#include "screens/ModifierJitter.h"

#include "graphics/Canvas.h"
#include "rules/Random.h"
#include "scene/GameNode.h"

#include <algorithm>

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(ModifierJitter, &tessaly2::ModifierMove::kClassInfo);

namespace {

// An offset from the centre in -range/2 .. range - 1 - range/2; none
// without a generator.
int32_t drawOffset(int32_t range)
{
    Random* const random = Random::instance();
    if (!random)
        return 0;
    const auto r = static_cast<uint32_t>(random->nextInt());
    // The remainder is taken unsigned, so it is never negative: a range of 7 gives 0 to 6, less 3,
    // and a range of 1 gives only 0.
    return static_cast<int32_t>(r % static_cast<uint32_t>(range)) - range / 2;
}

} // namespace

ModifierJitter::ModifierJitter(int32_t rangeX, int32_t rangeY, int32_t periodMs, int32_t totalMs)
    : ModifierMove(0, 0), m_rangeX(std::max(rangeX, 1)), m_rangeY(std::max(rangeY, 1)), m_remainingMs(totalMs),
      m_periodMs(std::max(periodMs, 1))
{
}

void ModifierJitter::setTarget(tessaly2::GameNode* target)
{
    Modifier::setTarget(target);
    if (!target)
        return;
    m_centreX = target->getX();
    m_centreY = target->getY();
    setStart(m_centreX, m_centreY);
    drawGoal();
}

void ModifierJitter::drawGoal()
{
    m_goalX = m_centreX + drawOffset(m_rangeX);
    m_goalY = m_centreY + drawOffset(m_rangeY);
}

void ModifierJitter::update(int32_t elapsedMs)
{
    if (m_remainingMs == 0)
        setReachedEnd(true);
    if (hasReachedEnd()) {
        setFinished();
        place(m_centreX, m_centreY);
        return;
    }
    // Held at 0 because a negative rest means endless: 5 ms left and a frame of 16 must give 0 and
    // not -11.
    if (m_remainingMs > 0)
        m_remainingMs = std::max(m_remainingMs - elapsedMs, 0);
    m_legElapsedMs += elapsedMs;
    // A late frame stops at the goal: 64 ms in a period of 50 count as the full leg, and the 14
    // over are dropped.
    const float share = std::min(static_cast<float>(m_legElapsedMs) / static_cast<float>(m_periodMs), 1.0f);
    const float x = static_cast<float>(getStartX()) + static_cast<float>(m_goalX - getStartX()) * share;
    const float y = static_cast<float>(getStartY()) + static_cast<float>(m_goalY - getStartY()) * share;
    setCurrent(x, y);
    place(tessaly2::roundToInt(x), tessaly2::roundToInt(y));
    if (m_legElapsedMs >= m_periodMs) {
        m_legElapsedMs = 0;
        if (const tessaly2::GameNode* node = getTarget())
            setStart(node->getX(), node->getY());
        drawGoal();
    }
}

} // namespace korvane
