/*
 * Steps a four-phase clock and turns its position into one alpha, written to the target if it is a
 * sprite, or to the listed sprites instead. Elapsed time is added after the alpha is applied, so
 * an update shows the moment before it. The step loop needs at least one phase with a duration,
 * which the constructor and setHoldTimes both ensure.
 */
#include "scene/ModifierCycle.h"

#include "scene/Sprite.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ModifierCycle, &Modifier::kClassInfo);

ModifierCycle::ModifierCycle(int32_t low, int32_t high, int32_t rampUpMs, int32_t rampDownMs, int32_t holdHighMs,
                             int32_t holdLowMs, int32_t loops)
    : m_low(low), m_value(low), m_high(high), m_rampUp(static_cast<uint32_t>(rampUpMs)),
      m_rampDown(static_cast<uint32_t>(rampDownMs)), m_holdHigh(static_cast<uint32_t>(holdHighMs)),
      m_holdLow(static_cast<uint32_t>(holdLowMs)), m_loopsWanted(loops)
{
    // Summed in 64 bits, so large durations cannot wrap to 0 and pass for an empty cycle, which
    // would keep update stepping forever.
    if (uint64_t{m_rampUp} + m_rampDown + m_holdHigh + m_holdLow == 0)
        m_rampUp = 1;
}

void ModifierCycle::setHoldTimes(int32_t holdHighMs, int32_t holdLowMs)
{
    m_holdHigh = static_cast<uint32_t>(holdHighMs);
    m_holdLow = static_cast<uint32_t>(holdLowMs);
    if (uint64_t{m_rampUp} + m_rampDown + m_holdHigh + m_holdLow == 0)
        m_rampUp = 1;
}

uint32_t ModifierCycle::durationOf(uint32_t phase) const
{
    switch (phase) {
    case RampUp:
        return m_rampUp;
    case HoldHigh:
        return m_holdHigh;
    case RampDown:
        return m_rampDown;
    default:
        return m_holdLow;
    }
}

void ModifierCycle::update(int32_t elapsedMs)
{
    // The initial duration is 0, so the first update leaves HoldLow at once and starts with the
    // ramp up. Time left over carries on: 250 ms into a 100 ms ramp up, with a 50 ms hold, lands
    // 100 ms into the ramp down.
    while (m_timeInPhase >= m_phaseDuration) {
        m_timeInPhase -= m_phaseDuration;
        m_phase = (m_phase + 1) % 4;
        m_phaseDuration = durationOf(m_phase);
        // Counted on entering the low hold, so the last pulse ends without waiting that hold out.
        if (m_phase == HoldLow)
            ++m_loopsCounted;
    }
    if (m_loopsWanted > 0 && m_loopsCounted >= m_loopsWanted) {
        m_value = m_low;
        setFinished();
    } else {
        // The whole value is truncated, not the step alone: on the way down
        // 255 - 42.5 gives 212, where a truncated step would give 213.
        const auto ramp = [this](int32_t from, int32_t to) {
            // The loop above leaves the time below the phase's duration, so the divisor is never
            // 0.
            return static_cast<int32_t>(from + (static_cast<double>(to) - from) * m_timeInPhase / m_phaseDuration);
        };
        switch (m_phase) {
        case HoldLow:
            m_value = m_low;
            break;
        case RampUp:
            m_value = ramp(m_low, m_high);
            break;
        case HoldHigh:
            m_value = m_high;
            break;
        default:
            m_value = ramp(m_high, m_low);
            break;
        }
    }
    if (m_sprites.empty()) {
        if (Sprite* const sprite = kindCast<Sprite>(getTarget()))
            sprite->setAlpha(m_value);
    } else {
        for (Sprite* sprite : m_sprites)
            sprite->setAlpha(m_value);
    }
    m_timeInPhase += static_cast<uint32_t>(elapsedMs);
}

} // namespace tessaly2
