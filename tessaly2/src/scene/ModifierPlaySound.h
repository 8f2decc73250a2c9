#pragma once
// Plays a sound once at full volume, centred, and finishes either at once or
// when the sound's length has passed: a sound step in a sequence. A step
// without a sound of its own plays its target when that is a SoundNode,
// with the node's settings. Without sound output the length is 0, so a
// waiting step ends at its first update.

#include "core/Ref.h"
#include "scene/Modifier.h"

#include <cstdint>
#include <string>

namespace tessaly2 {

class SoundSample;

class ModifierPlaySound : public Modifier {
    TESSALY2_CLASS_INFO
public:
    enum class Finish { AfterTheSound, AtOnce };

    // Looks the sound resource up now and holds its sample, so the resource
    // may be unloaded meanwhile. Without such a resource (or without a
    // resource manager) the step plays its SoundNode target, or nothing and
    // finishes at its first update. Game thread; the lookup takes the resource manager's lock.
    ModifierPlaySound(const std::string& soundId, const std::string& section, Finish finish);
    // With a sample at hand; null plays the SoundNode target or nothing.
    ModifierPlaySound(SoundSample* sample, Finish finish);
    ~ModifierPlaySound() override;

    void update(int32_t elapsedMs) override;

    const SoundSample* getSample() const { return m_sample.get(); }

private:
    Ref<SoundSample> m_sample;
    bool m_started = false;
    bool m_atOnce;
    int32_t m_remainingMs = 0;
};

} // namespace tessaly2
