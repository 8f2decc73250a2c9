/*
 * Builds a sound resource from its description node and loads its sample, by way of a converted
 * WAV file when that option is on and the file is Ogg. load picks a path and storage mode first,
 * tries them, and falls back to the source file if a cached copy won't load. The outcome and the
 * sample then go to finishLoad together.
 */
#include "sound/Sound.h"

#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "sound/WavCache.h"

#include <cstdio>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Sound, &Resource::kClassInfo);

Sound::Sound(const Node& entry) : Resource(entry)
{
    if (entry.hasChild("volumemultiplier"))
        m_multiplier = entry.getValue("volumemultiplier")->toBoundedFloat();
}

Object* Sound::create(Abstract& entry)
{
    return createFromNode<Sound>(entry);
}

void Sound::load()
{
    Ref<SoundSample> sample = new SoundSample(m_multiplier);
    bool failed = false;
    std::string path = getFileName();
    StorageMode mode = getStorageMode();
    bool fromCache = false;
    const ResourceManager* manager = ResourceManager::instance();
    // On success the path and mode switch to the cache file. Otherwise both keep pointing at the
    // source, and fromCache stays false, so the retry below can't clear the conversion's failure.
    if (manager && manager->isOggToWav() && isOggFileName(path)) {
        // A failed conversion stays an error even when the source plays.
        const std::string cacheFile = prepareWavCache(path, failed);
        if (!failed && !cacheFile.empty()) {
            path = cacheFile;
            mode = kStorageFile;
            fromCache = true;
        }
    }
    if (SoundSample::load(sample.get(), path, mode, kSoundSampleMode) != 0) {
        failed = true;
        // A cache file the mixer refuses: the source itself, once.
        if (fromCache && SoundSample::load(sample.get(), getFileName(), kStorageFile, kSoundSampleMode) == 0)
            failed = false;
    }
    // The assignment is passed in instead of made here because m_sample is guarded by the state
    // lock.
    finishLoad(failed, [&] { m_sample = sample; });
}

std::string Sound::toString() const
{
    char volume[16];
    // Cut to an integer; a multiplier beyond the integers prints as 0.
    const bool inRange = m_multiplier > -2147483648.0f && m_multiplier < 2147483648.0f;
    // A multiplier of 255.9 prints as 255 and 0.5 as 0. NaN fails both range comparisons and also
    // prints as 0. The longest integer needs 11 characters and a terminator, so 16 bytes suffice.
    std::snprintf(volume, sizeof volume, "%d", inRange ? static_cast<int32_t>(m_multiplier) : 0);
    return Resource::toString() + "Object: " + (m_sample ? "not 0" : "NULL") + "; Volume: " + volume + "; ";
}

} // namespace tessaly2
