#pragma once
// The base of the modifiers that move a node: a start point, the current
// position as floats, and which of the two coordinates the kind may set.

#include "scene/Modifier.h"

#include <cstdint>

namespace tessaly2 {

class ModifierMove : public Modifier {
    TESSALY2_CLASS_INFO
public:
    ModifierMove(int32_t startX, int32_t startY);

    // A kind sets a coordinate only while its flag is on (both are at first),
    // so that two moves can drive one node's x and y separately.
    void setMovingX(bool moving) { m_movingX = moving; }
    void setMovingY(bool moving) { m_movingY = moving; }
    bool isMovingX() const { return m_movingX; }
    bool isMovingY() const { return m_movingY; }

    int32_t getStartX() const { return m_startX; }
    int32_t getStartY() const { return m_startY; }
    float getCurrentX() const { return m_currentX; }
    float getCurrentY() const { return m_currentY; }

protected:
    // Sets the target's coordinates whose flags are on; nothing without a target.
    void place(int32_t x, int32_t y);
    void setStart(int32_t x, int32_t y);
    void setCurrent(float x, float y)
    {
        m_currentX = x;
        m_currentY = y;
    }
    bool hasReachedEnd() const { return m_reachedEnd; }
    void setReachedEnd(bool reached) { m_reachedEnd = reached; }

private:
    int32_t m_startX;
    int32_t m_startY;
    float m_currentX;
    float m_currentY;
    bool m_movingX = true;
    bool m_movingY = true;
    bool m_reachedEnd = false;
};

} // namespace tessaly2
