#include "gui/WidgetSound.h"

#include "core/ResourceManager.h"
#include "sound/SoundSample.h"

namespace tessaly2 {

namespace {

constexpr int32_t kFullVolume = 255;
constexpr int32_t kCentrePan = 128;

} // namespace

void playWidgetSound(const std::string& soundId, const std::string& section)
{
    const ResourceManager* resources = ResourceManager::instance();
    if (soundId.empty() || !resources)
        return;
    // Held while it plays: the loader thread may unload the resource at once.
    const Ref<SoundSample> sample = kindCast<SoundSample>(resources->getResource(soundId, section).get());
    if (sample)
        sample->play(kFullVolume, kCentrePan, false);
}

} // namespace tessaly2
