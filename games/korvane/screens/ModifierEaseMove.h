#pragma once
// Glides a node to a point: fast at first, softly at the end. The share of
// the way done after t of the time is 1.205 - 1 / (4t + 0.83), about 0.0002
// at the start and 0.998 at the end; the update after the time has run out
// puts the node on the point and finishes. Made in code only. Game thread only.

#include "graphics/Geometry.h"
#include "scene/ModifierMove.h"

#include <cstdint>

namespace korvane {

class ModifierEaseMove : public tessaly2::ModifierMove {
    TESSALY2_CLASS_INFO
public:
    // A duration of 0 or less puts the node on the point at the first update.
    ModifierEaseMove(tessaly2::Point from, tessaly2::Point to, int32_t durationMs);

    // The node's coordinates are the position truncated towards zero.
    void update(int32_t elapsedMs) override;

private:
    int32_t m_targetX;
    int32_t m_targetY;
    int32_t m_elapsedMs = 0;
    int32_t m_durationMs;
};

} // namespace korvane
