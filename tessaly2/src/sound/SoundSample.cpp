/*
 * Wraps one mixer sample: load fills the handle from a file or from bytes read through the media
 * archive, play starts it on a free channel, and the destructor frees it. The handle is null until
 * a load succeeds, and play and lengthMs check for that. All library calls depend on
 * soundAvailable. find reaches a loaded sample through the resource manager.
 */
#include "sound/SoundSample.h"

#include "core/DataBuffer.h"
#include "core/Ref.h"
#include "core/ResourceManager.h"
#include "platform/Fsound.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(SoundSample, &Object::kClassInfo);

SoundSample::~SoundSample()
{
    // After the manager has closed the library the flag is false, and the handle must no longer be
    // passed to it.
    if (soundAvailable && m_handle)
        platform::FSOUND_Sample_Free(m_handle);
}

int32_t SoundSample::load(SoundSample* sample, const std::string& path, StorageMode mode, uint32_t modeFlags)
{
    // Success without sound keeps a machine with no audio from reporting every sound as a failed
    // resource. The null check comes later, so even a null sample gives 0 here.
    if (!soundAvailable)
        return 0;
    if (!sample)
        return -1;
    // Loading again replaces the sound instead of leaking the old one.
    if (sample->m_handle) {
        platform::FSOUND_Sample_Free(sample->m_handle);
        sample->m_handle = nullptr;
    }
    mode = effectiveStorageMode(mode);
    if (mode == kStorageFile) {
        sample->m_handle = platform::FSOUND_Sample_Load(platform::FSOUND_FREE, path.c_str(), modeFlags, 0, 0);
    } else {
        Ref<DataBuffer> buffer = new DataBuffer();
        // With FSOUND_LOADMEMORY the name argument is the address of the bytes, and their size
        // must be given. A failed read leaves the handle null, which the return turns into -1.
        if (MediaArchive::readFile(path, *buffer, mode) == 0) {
            sample->m_handle =
                platform::FSOUND_Sample_Load(platform::FSOUND_FREE, reinterpret_cast<const char*>(buffer->data()),
                                             modeFlags | platform::FSOUND_LOADMEMORY, 0, buffer->size());
        }
    }
    return sample->m_handle ? 0 : -1;
}

// Volume 1 with multiplier 255 plays at 255; volume 5 with multiplier 0.5 gives 2.5, which rounds
// to 2.
int32_t SoundSample::play(int32_t volume, int32_t pan, bool loop)
{
    if (!soundAvailable)
        return -1;
    float level = static_cast<float>(volume) * m_multiplier;
    if (std::isnan(level))
        level = 0.0f;
    // Clamping before rounding gives the same byte and keeps the
    // conversion in range; nearbyint rounds ties to even.
    const int32_t v = static_cast<int32_t>(std::nearbyint(std::clamp(level, 0.0f, 255.0f)));
    const int32_t p = std::clamp(pan, 0, 255);
    if (!m_handle)
        return -1;
    // Set on the sample before it starts, because a channel begins with the sample's loop mode.
    platform::FSOUND_Sample_SetMode(m_handle, loop ? platform::FSOUND_LOOP_NORMAL : platform::FSOUND_LOOP_OFF);
    if (v == 255 && p == 128)
        return platform::FSOUND_PlaySound(platform::FSOUND_FREE, m_handle);
    // Started paused so that volume and pan are in place before anything is heard.
    const int32_t channel = platform::FSOUND_PlaySoundEx(platform::FSOUND_FREE, m_handle, nullptr, true);
    if (channel == -1)
        return -1;
    platform::FSOUND_SetVolume(channel, v);
    platform::FSOUND_SetPan(channel, p);
    platform::FSOUND_SetPaused(channel, false);
    return channel;
}

// 66150 frames at 44100 Hz give 1500 ms. Results past 32 bits are capped at UINT32_MAX instead of
// wrapping.
uint32_t SoundSample::lengthMs() const
{
    if (!soundAvailable || !m_handle)
        return 0;
    const uint64_t frames = platform::FSOUND_Sample_GetLength(m_handle);
    // The sample's own rate, in 64 bits: long sounds and sounds at other
    // rates than the output's get their true length.
    int rate = 0;
    // The output's rate stands in when the sample reports none.
    if (!platform::FSOUND_Sample_GetDefaults(m_handle, &rate, nullptr, nullptr, nullptr) || rate <= 0)
        rate = platform::FSOUND_GetOutputRate();
    if (rate <= 0)
        return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(frames * 1000 / static_cast<uint64_t>(rate), UINT32_MAX));
}

Ref<SoundSample> SoundSample::find(const std::string& soundId, const std::string& section)
{
    ResourceManager* const resources = ResourceManager::instance();
    if (!resources)
        return nullptr;
    // The temporary Ref from getResource lives until the end of the statement, by which time the
    // returned Ref holds the sample.
    return kindCast<SoundSample>(resources->getResource(soundId, section).get());
}

} // namespace tessaly2
