#pragma once
// Shows a sprite stretched from one displayed size to another over a
// duration (Sprite::setDisplayWidth and setDisplayHeight, so the anchor
// stays put). Ending on the sprite's natural size drops the display
// rectangle, so the sprite draws unstretched again.

#include "scene/Easing.h"
#include "scene/Modifier.h"

#include <cstdint>

namespace tessaly2 {

class ModifierResize : public Modifier {
    TESSALY2_CLASS_INFO
public:
    // A duration of 0 or less is over at once: the first update shows the
    // end size, the next finishes.
    ModifierResize(int32_t fromWidth, int32_t fromHeight, int32_t toWidth, int32_t toHeight, int32_t durationMs);

    // Finishes on the end size in the update after the one that reached the
    // duration.
    void update(int32_t elapsedMs) override;
    // Null moves evenly.
    void setEasing(Easing easing) { m_easing = easing; }
    // Off leaves that axis as it is.
    void setResizeWidth(bool resize) { m_resizeWidth = resize; }
    void setResizeHeight(bool resize) { m_resizeHeight = resize; }

private:
    int32_t m_fromWidth;
    int32_t m_fromHeight;
    int32_t m_toWidth;
    int32_t m_toHeight;
    float m_width;
    float m_height;
    bool m_resizeWidth = true;
    bool m_resizeHeight = true;
    bool m_reachedEnd = false;
    int32_t m_elapsed = 0;
    int32_t m_duration;
    Easing m_easing = nullptr;
};

} // namespace tessaly2
