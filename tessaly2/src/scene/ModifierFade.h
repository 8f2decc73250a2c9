#pragma once
// Fades a sprite's opacity from one alpha to another over a duration.

#include "scene/Modifier.h"

#include <cstdint>

namespace tessaly2 {

class ModifierFade : public Modifier {
    TESSALY2_CLASS_INFO
public:
    ModifierFade(int32_t from, int32_t to, int32_t durationMs);

    // Shows the value of the time before this update, so the first update
    // shows `from`; finishes on `to` in the update that reaches the duration.
    void update(int32_t elapsedMs) override;

private:
    int32_t m_from;
    int32_t m_to;
    float m_current;
    int32_t m_duration;
    int32_t m_elapsed = 0;
};

} // namespace tessaly2
