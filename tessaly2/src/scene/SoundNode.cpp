/*
 * Counts users of one sound channel and decides whether a request starts the sample again or joins
 * the play that runs. play sets the channel, the loop choice and the countdown; update lowers the
 * countdown each frame and, once a play that does not loop has run out, calls stop for one user at
 * a time. The channel is stopped when the last user goes, and -1 then marks that there is none.
 */
#include "scene/SoundNode.h"

#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "display/DisplayWindow.h"
#include "platform/Fsound.h"
#include "sound/SoundManager.h"
#include "sound/SoundSample.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(SoundNode, &GameNode::kClassInfo);

namespace {

constexpr int32_t kCentrePan = 128;

uint8_t byteAt(const Node& data, const char* key, uint8_t fallback)
{
    if (!data.hasChild(key))
        return fallback;
    return static_cast<uint8_t>(std::clamp(data.getValue(key)->toBoundedInt(), 0, 255));
}

// Unlike byteAt this does not limit the value to 0..255; setPan does that after applying the pan
// range.
int32_t intAt(const Node& data, const char* key, int32_t fallback)
{
    return data.hasChild(key) ? data.getValue(key)->toBoundedInt() : fallback;
}

bool flagAt(const Node& data, const char* key)
{
    return data.hasChild(key) && data.getValue(key)->toBool();
}

} // namespace

SoundNode::SoundNode(const Node& data)
    : GameNode(data),
      m_sample(SoundSample::find(data.getValue("sound")->toString(), data.getValue("section")->toString())),
      m_looped(flagAt(data, "looped")),
      m_volume(byteAt(data, "volume", 255)),
      m_pan(byteAt(data, "panning", kCentrePan)),
      m_screenPosPanning(flagAt(data, "screenpospanning")),
      m_panMinValue(intAt(data, "panminvalue", 0)),
      m_panMaxValue(intAt(data, "panmaxvalue", 255)),
      m_forcedRestart(flagAt(data, "forcedrestart")),
      m_forcedStop(flagAt(data, "forcedstop")),
      m_maxUsers(intAt(data, "maxusers", 1)),
      m_minStartIntervalMs(intAt(data, "minstartinterval", 200))
{
}

SoundNode::~SoundNode()
{
    // The body runs before the members are destroyed, so the channel is stopped while the node
    // still holds its sample.
    if (soundAvailable && m_channel != -1)
        platform::FSOUND_StopSound(m_channel);
}

Object* SoundNode::create(Abstract& entry)
{
    return createFromNode<SoundNode>(entry);
}

void SoundNode::setSample(SoundSample* sample)
{
    // A running play keeps its channel and countdown, which still measure the old sample until the
    // next start.
    m_sample = sample;
}

uint32_t SoundNode::lengthMs() const
{
    return soundAvailable && m_sample ? m_sample->lengthMs() : 0;
}

int32_t SoundNode::play(int32_t volume, int32_t pan, bool forceRestart, bool loop)
{
    if (!soundAvailable || !m_sample)
        return -1;
    const bool force = forceRestart || m_forcedRestart;
    const bool looped = loop || m_looped;
    // With a 1000 ms sample, a limit of 1 and an interval of 200, a second play at 900 ms left is
    // 100 ms after the start and joins; at 700 ms left it is 300 ms after and starts the sample
    // again.
    if (!force && m_users >= m_maxUsers) {
        // In 64 bits: a looping play counts below 0 without end, and a
        // reloaded sample may be shorter than what is left of the old one
        // (a start that lies "ahead" is long past, as unsigned time wraps).
        const int64_t sinceStart = static_cast<int64_t>(m_sample->lengthMs()) - m_remainingMs;
        const bool tooSoon = sinceStart >= 0 && sinceStart < std::max(m_minStartIntervalMs, 0);
        if (looped || tooSoon) {
            ++m_users;
            return m_channel;
        }
    }
    m_channel = m_sample->play(volume, pan, looped);
    m_looped = looped;
    // Capped because an unsigned length above INT32_MAX would turn negative and look like a play
    // that has run out.
    m_remainingMs = static_cast<int32_t>(std::min<uint32_t>(m_sample->lengthMs(), INT32_MAX));
    ++m_users;
    return m_channel;
}

bool SoundNode::stop(bool force)
{
    if (!soundAvailable)
        return false;
    const bool all = force || m_forcedStop;
    if (m_users <= 0 && !all)
        return false;
    // A looping play loses users only through calls to stop, since update skips it.
    m_users = all ? 0 : std::max(m_users - 1, 0);
    if (m_users != 0)
        return false;
    const bool stopped = platform::FSOUND_StopSound(m_channel);
    m_channel = -1;
    return stopped;
}

int32_t SoundNode::screenPan() const
{
    const DisplayWindow* display = DisplayWindow::instance();
    const int32_t width = display ? display->getWidth() : 0;
    if (width <= 0)
        return kCentrePan;
    // At x 200 on a display 800 wide this is 63.75, rounded to 64.
    const double pan = std::nearbyint(static_cast<double>(getAbsoluteX()) / width * 255.0);
    // Past either edge the sound stays on that side instead of wrapping round.
    return static_cast<int32_t>(std::clamp(pan, 0.0, 255.0));
}

void SoundNode::setPan(int32_t pan)
{
    if (!soundAvailable)
        return;
    // Raised to the minimum first, so that a range upside down gives its maximum.
    const int32_t p = std::min(std::max(pan, m_panMinValue), m_panMaxValue);
    m_pan = static_cast<uint8_t>(std::clamp(p, 0, 255));
    if (m_channel != -1)
        platform::FSOUND_SetPan(m_channel, m_pan);
}

void SoundNode::update(int32_t elapsedMs)
{
    if (!soundAvailable)
        return;
    // Subtracted in 64 bits and held at the lowest int32_t, so a long loop cannot wrap round to a
    // positive time left.
    m_remainingMs = static_cast<int32_t>(
        std::max<int64_t>(static_cast<int64_t>(m_remainingMs) - elapsedMs, std::numeric_limits<int32_t>::min()));
    if (m_remainingMs <= 0 && m_users > 0 && !m_looped)
        stop(false);
    if (m_screenPosPanning)
        setPan(screenPan());
}

} // namespace tessaly2
