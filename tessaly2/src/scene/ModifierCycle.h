#pragma once
// Pulses opacity: a hold at the low alpha, a ramp up, a hold at the high
// alpha and a ramp down, for a number of pulses (0 or less: until released),
// ending on the low alpha. It drives its target, or each sprite of its
// list when it has one.

#include "scene/Modifier.h"

#include <cstdint>
#include <vector>

namespace tessaly2 {

class Sprite;

class ModifierCycle : public Modifier {
    TESSALY2_CLASS_INFO
public:
    // Durations in milliseconds; a cycle whose four add up to 0 ramps up
    // over 1 ms, since the phases are stepped through until time remains.
    ModifierCycle(int32_t low, int32_t high, int32_t rampUpMs, int32_t rampDownMs, int32_t holdHighMs,
                  int32_t holdLowMs, int32_t loops);

    void update(int32_t elapsedMs) override;
    // New holds for the phases to come; the phase under way keeps its own.
    void setHoldTimes(int32_t holdHighMs, int32_t holdLowMs);
    // Not owned: the caller keeps the sprites alive while this runs.
    void addSprite(Sprite* sprite) { m_sprites.push_back(sprite); }

private:
    enum Phase : uint32_t { HoldLow, RampUp, HoldHigh, RampDown };

    uint32_t durationOf(uint32_t phase) const;

    uint32_t m_timeInPhase = 0;
    uint32_t m_phaseDuration = 0;
    uint32_t m_phase = HoldLow;
    int32_t m_low;
    int32_t m_value;
    int32_t m_high;
    uint32_t m_rampUp;
    uint32_t m_rampDown;
    uint32_t m_holdHigh;
    uint32_t m_holdLow;
    int32_t m_loopsCounted = 0;
    int32_t m_loopsWanted;
    std::vector<Sprite*> m_sprites;
};

} // namespace tessaly2
