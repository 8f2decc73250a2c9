/*
 * Looks up a sound sample by id and section and plays it with fixed volume and pan, or does
 * nothing without one.
 */
#include "gui/WidgetSound.h"

#include "sound/SoundSample.h"

namespace tessaly2 {

namespace {

constexpr int32_t kFullVolume = 255;
constexpr int32_t kCentrePan = 128;

} // namespace

void playWidgetSound(const std::string& soundId, const std::string& section)
{
    if (soundId.empty())
        return;
    if (const Ref<SoundSample> sample = SoundSample::find(soundId, section))
        sample->play(kFullVolume, kCentrePan, false);
}

} // namespace tessaly2
