#pragma once
// Moves a node by a speed that an acceleration changes and a friction wears
// down, the flight of a particle. Speeds are pixels per 50 ms, accelerations
// and frictions speed units per 50 ms, so frames of any length move alike.
// Made in code only. Game thread only.

#include "scene/ModifierMove.h"

#include <cstdint>

namespace korvane {

class ModifierVelocity : public tessaly2::ModifierMove {
    TESSALY2_CLASS_INFO
public:
    // From (x, y); a negative duration runs until the node goes.
    ModifierVelocity(int32_t x, int32_t y, float speedX, float speedY, float accelerationX, float accelerationY,
                     float frictionX, float frictionY, int32_t durationMs);

    // With a duration: the update that finds it used up finishes without
    // moving. The node's coordinates are the position rounded, halves to even.
    void update(int32_t elapsedMs) override;

    float getSpeedX() const { return m_speedX; }
    float getSpeedY() const { return m_speedY; }

private:
    int32_t m_durationMs;
    int32_t m_elapsedMs = 0;
    float m_accelerationX;
    float m_accelerationY;
    float m_frictionX;
    float m_frictionY;
    float m_speedX;
    float m_speedY;
};

// The speed worn down by `friction` towards 0; friction never turns it round.
float applyFriction(float speed, float friction);

} // namespace korvane
