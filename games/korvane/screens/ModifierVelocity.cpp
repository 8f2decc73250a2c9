/*
 * Moves a node by its speed, one step per update: acceleration first, then friction, then the way
 * covered. The exact position is kept in the base modifier, and the node gets it rounded.
 */
#include "screens/ModifierVelocity.h"

#include "graphics/Canvas.h"
#include "scene/GameNode.h"

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(ModifierVelocity, &tessaly2::ModifierMove::kClassInfo);

namespace {

// Per millisecond, in units per 50 ms.
constexpr float kPerMs = 0.02f;

} // namespace

float applyFriction(float speed, float friction)
{
    // Friction works against the sign and stops at 0: a speed of 0.3 under a friction of 0.5
    // becomes 0, not -0.2.
    if (speed > 0.0f)
        return speed - friction < 0.0f ? 0.0f : speed - friction;
    if (speed < 0.0f)
        return speed + friction > 0.0f ? 0.0f : speed + friction;
    return 0.0f;
}

ModifierVelocity::ModifierVelocity(int32_t x, int32_t y, float speedX, float speedY, float accelerationX,
                                   float accelerationY, float frictionX, float frictionY, int32_t durationMs)
    : ModifierMove(x, y), m_durationMs(durationMs), m_accelerationX(accelerationX), m_accelerationY(accelerationY),
      m_frictionX(frictionX), m_frictionY(frictionY), m_speedX(speedX), m_speedY(speedY)
{
}

void ModifierVelocity::update(int32_t elapsedMs)
{
    if (m_durationMs >= 0) {
        if (m_elapsedMs >= m_durationMs) {
            setFinished();
            return;
        }
        m_elapsedMs += elapsedMs;
    }
    const float ms = static_cast<float>(elapsedMs);
    float x = getCurrentX();
    float y = getCurrentY();
    tessaly2::GameNode* const node = getTarget();
    if (isMovingX()) {
        // A frame of 25 ms counts as half a unit: a speed of 10 with an acceleration of 2 and no
        // friction becomes 11 and moves 5.5 pixels.
        m_speedX = applyFriction(m_speedX + m_accelerationX * ms * kPerMs, m_frictionX * ms * kPerMs);
        x += m_speedX * ms * kPerMs;
        if (node)
            node->setX(tessaly2::roundToInt(x));
    }
    if (isMovingY()) {
        m_speedY = applyFriction(m_speedY + m_accelerationY * ms * kPerMs, m_frictionY * ms * kPerMs);
        y += m_speedY * ms * kPerMs;
        if (node)
            node->setY(tessaly2::roundToInt(y));
    }
    // Stored unrounded, so that moves of less than half a pixel a frame still add up.
    setCurrent(x, y);
}

} // namespace korvane
