#pragma once
// Moves a node in a straight line from one point to another over a duration.
// The first update shows the start point; the update after the duration has
// passed places the end point exactly and finishes.

#include "graphics/Geometry.h"
#include "scene/Easing.h"
#include "scene/ModifierMove.h"

#include <cstdint>

namespace tessaly2 {

class ModifierMoveTo : public ModifierMove {
    TESSALY2_CLASS_INFO
public:
    // A duration of 0 or less places the end point at the first update.
    ModifierMoveTo(Point from, Point to, int32_t durationMs, Easing easing = &easeLinear);

    void update(int32_t elapsedMs) override;

private:
    int32_t m_endX;
    int32_t m_endY;
    int32_t m_elapsedMs = 0;
    int32_t m_durationMs;
    Easing m_easing;
};

} // namespace tessaly2
