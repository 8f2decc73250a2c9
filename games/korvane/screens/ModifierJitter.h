#pragma once
// Shakes a node round the point where it stood when the shake began: legs of
// one period each, every leg a straight run to a goal drawn from the game's
// generator within a box of the ranges centred on that point (a range of 10
// reaches 5 to the left and 4 to the right). When the time is up the node
// returns to the point and the shake finishes. Made in code only.
// Game thread only.

#include "scene/ModifierMove.h"

#include <cstdint>

namespace korvane {

class ModifierJitter : public tessaly2::ModifierMove {
    TESSALY2_CLASS_INFO
public:
    // A negative total shakes until the node goes. A range below 1 keeps
    // that axis still and a period below 1 ms counts as 1 ms, since both
    // divide.
    ModifierJitter(int32_t rangeX, int32_t rangeY, int32_t periodMs, int32_t totalMs);

    // Takes the node's position as the resting point and draws the first goal.
    void setTarget(tessaly2::GameNode* target) override;
    // The node's coordinates are the position rounded, halves to even.
    void update(int32_t elapsedMs) override;

    int32_t getCentreX() const { return m_centreX; }
    int32_t getCentreY() const { return m_centreY; }
    int32_t getGoalX() const { return m_goalX; }
    int32_t getGoalY() const { return m_goalY; }

private:
    void drawGoal();

    int32_t m_centreX = 0;
    int32_t m_centreY = 0;
    int32_t m_goalX = 0;
    int32_t m_goalY = 0;
    int32_t m_rangeX;
    int32_t m_rangeY;
    int32_t m_legElapsedMs = 0;
    int32_t m_remainingMs;
    int32_t m_periodMs;
};

} // namespace korvane
