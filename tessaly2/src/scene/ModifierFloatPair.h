#pragma once
// Turns and scales a sprite together over one duration.

#include "scene/Modifier.h"

#include <cstdint>

namespace tessaly2 {

class ModifierFloatPair : public Modifier {
    TESSALY2_CLASS_INFO
public:
    // Radians and scale factors. A duration of 0 or less is over at once:
    // the first update shows the end values, the next finishes.
    ModifierFloatPair(float rotationFrom, float rotationTo, float scaleFrom, float scaleTo, int32_t durationMs);

    // Finishes on the end values in the update after the one that reached
    // the duration.
    void update(int32_t elapsedMs) override;
    void setSmooth(bool smooth) { m_smooth = smooth; }
    // Off: only the rotation moves until the end sets both.
    void setTweenScale(bool tweenScale) { m_tweenScale = tweenScale; }

private:
    float m_rotationFrom;
    float m_rotationTo;
    float m_rotation;
    float m_scaleFrom;
    float m_scaleTo;
    float m_scale;
    bool m_tweenScale = true;
    bool m_reachedEnd = false;
    int32_t m_elapsed = 0;
    int32_t m_duration;
    bool m_smooth = false;
};

} // namespace tessaly2
