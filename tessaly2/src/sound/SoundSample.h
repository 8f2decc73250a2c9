#pragma once
// A whole sound held by the mixer, played on any free channel with a
// volume, a pan and an optional loop: the payload of a Sound resource.
// Loaded on the loader thread, played on the game thread.

#include "core/MediaArchive.h"
#include "core/Object.h"
#include "core/Ref.h"

#include <cstdint>
#include <string>

namespace tessaly2 {

namespace platform {
struct FSOUND_SAMPLE;
}

// Mode flags of the sound resources: 16 bit, mono, signed (the file's header rules).
constexpr uint32_t kSoundSampleMode = 0x130;

class SoundSample : public Object {
    TESSALY2_CLASS_INFO
public:
    explicit SoundSample(float multiplier = 1.0f) : m_multiplier(multiplier) {}
    ~SoundSample() override;

    // 0 when the sample has a handle (and without sound), -1 otherwise.
    // Storage mode 1 reads the file by path; the others go through the
    // media archive's reader.
    static int32_t load(SoundSample* sample, const std::string& path, StorageMode mode, uint32_t modeFlags);
    // The loaded sample of a Sound resource, held: the loader thread may
    // unload the resource at any moment after the lookup. Null for a missing
    // id, another kind of resource, or no resource manager.
    static Ref<SoundSample> find(const std::string& soundId, const std::string& section);

    // volume x multiplier rounded (ties to even) and clamped to 0..255, pan
    // clamped to 0..255 (128 centre). The channel, or -1.
    int32_t play(int32_t volume, int32_t pan, bool loop);
    // At the sample's own rate; 0 without sound.
    uint32_t lengthMs() const;

    platform::FSOUND_SAMPLE* getHandle() const { return m_handle; }
    float getMultiplier() const { return m_multiplier; }
    void setMultiplier(float multiplier) { m_multiplier = multiplier; }

private:
    platform::FSOUND_SAMPLE* m_handle = nullptr;
    float m_multiplier;
};

} // namespace tessaly2
