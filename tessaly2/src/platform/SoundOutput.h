#pragma once
// Where the mixer's sound goes: the audio device, or a null output that
// tests pull from by hand and that records everything the mixer was told.

#include "platform/Mixer.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tessaly2::platform {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Output devices on offer; 0 when there is none.
    virtual int32_t deviceCount() = 0;
    // Starts pulling from the mixer at its rate, stereo, signed 16 bit.
    virtual bool start(Mixer& mixer) = 0;
    // Returns once the mixer is no longer called.
    virtual void stop() = 0;
};

// Renders only when asked. Every call is callable on any thread.
class NullSoundOutput final : public SoundOutput, public SoundEventSink {
public:
    ~NullSoundOutput() override;

    // An output that refuses to start, for the paths without sound.
    void setAvailable(bool available);
    // Keeps what render() mixed, for mixed() and writeWav().
    void setCapturing(bool capturing);

    int32_t deviceCount() override;
    bool start(Mixer& mixer) override;
    void stop() override;

    // Mixes `frames` stereo frames; silence when not started.
    std::vector<int16_t> render(size_t frames);
    std::vector<int16_t> mixed() const;
    std::vector<SoundEvent> events() const;
    void clearEvents();
    // What was captured, as a 16-bit stereo WAV file at the mixer's rate.
    bool writeWav(const std::string& path) const;

    void onSoundEvent(const SoundEvent& event) override;

private:
    mutable std::mutex m_lock;
    // Guarded by m_lock.
    Mixer* m_mixer = nullptr;
    bool m_available = true;
    bool m_capturing = false;
    int32_t m_rate = 0;
    std::vector<int16_t> m_mixed;
    std::vector<SoundEvent> m_events;
};

// The bytes of a 16-bit PCM WAV file holding `samples` (interleaved).
std::vector<uint8_t> wavFileBytes(const int16_t* samples, size_t count, int32_t channels, int32_t rate);

} // namespace tessaly2::platform
