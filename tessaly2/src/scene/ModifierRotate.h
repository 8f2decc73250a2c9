#pragma once
// Turns a sprite from one angle to another over a duration, or spins it a
// full turn every duration for as long as it runs.

#include "scene/Modifier.h"

#include <cstdint>

namespace tessaly2 {

class ModifierRotate : public Modifier {
    TESSALY2_CLASS_INFO
public:
    // Radians. A duration of 0 or less is over at once: the first update
    // shows `to`, the next finishes.
    ModifierRotate(float from, float to, int32_t durationMs);

    // Finishes on `to` in the update after the one that reached the
    // duration; a spinning one never finishes.
    void update(int32_t elapsedMs) override;
    void setSmooth(bool smooth) { m_smooth = smooth; }
    // The elapsed time wraps by the duration, so the angle stays within one
    // turn of `from` and keeps its precision however long it spins.
    void setSpin(bool spin) { m_spin = spin; }

private:
    float m_from;
    float m_to;
    float m_current;
    bool m_reachedEnd = false;
    int32_t m_elapsed = 0;
    int32_t m_duration;
    bool m_smooth = false;
    bool m_spin = false;
};

} // namespace tessaly2
