#pragma once
// Moves a node on a circle around a centre whose radius and angle each run
// from one value to another over a duration of their own: a spiral when the
// radius changes. Finishes at the update after both durations have passed.

#include "scene/ModifierMove.h"

#include <cstdint>

namespace tessaly2 {

class ModifierCircle : public ModifierMove {
    TESSALY2_CLASS_INFO
public:
    // A duration of 0 or less holds the end value from the first update.
    struct Radius {
        int32_t from = 0;
        int32_t to = 0;
        int32_t durationMs = 0;
    };
    // Radians; 0 points right, and the angle grows towards +y.
    struct Angle {
        float from = 0.0f;
        float to = 0.0f;
        int32_t durationMs = 0;
    };

    ModifierCircle(int32_t centreX, int32_t centreY, Radius radius, Angle angle);

    void update(int32_t elapsedMs) override;

private:
    Radius m_radius;
    Angle m_angle;
    int32_t m_elapsedMs = 0;
};

} // namespace tessaly2
