#pragma once
// The sound card, through SDL's audio subsystem only (never its video).
// Without a usable device every call fails cleanly and nothing plays. It
// leaves the process's signal handling as it found it.

#include "platform/SoundOutput.h"

#include <cstdint>

namespace tessaly2::platform {

class SdlSoundOutput final : public SoundOutput {
public:
    ~SdlSoundOutput() override;

    int32_t deviceCount() override;
    bool start(Mixer& mixer) override;
    // Waits for the device's thread to leave the mixer.
    void stop() override;

private:
    static void fill(void* self, uint8_t* stream, int bytes);

    Mixer* m_mixer = nullptr; // written only while no device runs
    uint32_t m_device = 0;
};

} // namespace tessaly2::platform
