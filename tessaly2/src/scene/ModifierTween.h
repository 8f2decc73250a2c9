#pragma once
// Scales a sprite from one scale to another over a duration.

#include "scene/Modifier.h"

#include <cstdint>

namespace tessaly2 {

class ModifierTween : public Modifier {
    TESSALY2_CLASS_INFO
public:
    ModifierTween(int32_t durationMs, float from, float to);

    // Finishes on `to` in the update that reaches the duration.
    void update(int32_t elapsedMs) override;
    // Eases in and out (smoothstep) instead of moving evenly.
    void setSmooth(bool smooth) { m_smooth = smooth; }

private:
    int32_t m_duration;
    bool m_smooth = false;
    float m_from;
    float m_to;
    bool m_reachedEnd = false;
    int32_t m_elapsed = 0;
};

} // namespace tessaly2
