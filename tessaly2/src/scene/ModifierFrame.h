#pragma once
// Frame animation: steps a sprite through its frames (Sprite::nextFrame, so
// by the sprite's own wrap style and direction), one step per frame time.
// A pass ends on the last frame going forward or on frame 0 going back; the
// loop count says how many passes to play (0 plays one, -1 plays for ever
// unless the sprite's style is once, which stops on its last frame).

#include "scene/Modifier.h"

#include <cstdint>

namespace tessaly2 {

class Abstract;
class Node;

class ModifierFrame : public Modifier {
    TESSALY2_CLASS_INFO
public:
    // A frame time below 1 ms is 1 ms: time is eaten a frame time a step,
    // so less would never use it up.
    ModifierFrame(int32_t loops, int32_t frameTimeMs);
    // "loopcount" (-1) and "frametime" (100).
    explicit ModifierFrame(const Node& data);

    // The factory's creator for "ModifierFrame".
    static Object* create(Abstract& entry);

    // Steps by the time of earlier updates: this update's milliseconds count
    // from the next one. A target that is not a sprite is left alone.
    void update(int32_t elapsedMs) override;

    int32_t getLoopsLeft() const { return m_loopsLeft; }
    int32_t getFrameTime() const { return m_frameTime; }

private:
    int32_t m_loopsLeft;
    int32_t m_frameTime;
    int32_t m_accumulated = 0;
    bool m_cycleEnded = false;
};

} // namespace tessaly2
