/*
 * Starts a sound in the first update and then, for a waiting step, counts its length down by the
 * elapsed time. The step's own sample goes before a SoundNode target. The end is judged by the
 * length read at the start, not by asking whether the sound still plays.
 */
#include "scene/ModifierPlaySound.h"

#include "scene/SoundNode.h"
#include "sound/SoundSample.h"

#include <algorithm>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ModifierPlaySound, &Modifier::kClassInfo);

namespace {

constexpr int32_t kFullVolume = 255;
constexpr int32_t kCentrePan = 128;

} // namespace

ModifierPlaySound::ModifierPlaySound(const std::string& soundId, const std::string& section, Finish finish)
    : ModifierPlaySound(SoundSample::find(soundId, section).get(), finish)
{
}

ModifierPlaySound::ModifierPlaySound(SoundSample* sample, Finish finish)
    : m_sample(sample), m_atOnce(finish == Finish::AtOnce)
{
}

ModifierPlaySound::~ModifierPlaySound() = default;

void ModifierPlaySound::update(int32_t elapsedMs)
{
    if (!m_started) {
        m_started = true;
        uint32_t lengthMs = 0;
        if (m_sample) {
            m_sample->play(kFullVolume, kCentrePan, false);
            lengthMs = m_sample->lengthMs();
        } else if (SoundNode* node = kindCast<SoundNode>(getTarget())) {
            // The node's own volume, pan, restart and loop settings.
            node->play(node->getVolume(), node->getPan());
            lengthMs = node->lengthMs();
        } else {
            setFinished();
            return;
        }
        // Capped before the cast, since a larger unsigned length would turn negative and end the
        // wait at once.
        m_remainingMs = static_cast<int32_t>(std::min<uint32_t>(lengthMs, INT32_MAX));
    }
    if (m_atOnce) {
        setFinished();
        return;
    }
    // The starting update counts too: 500 ms in updates of 16 ms ends in the 32nd, at 512.
    m_remainingMs -= elapsedMs;
    if (m_remainingMs <= 0)
        setFinished();
}

} // namespace tessaly2
