#pragma once
// A node that owns one sound effect and plays it on request: a limit on
// overlapping plays, a minimum time before a sound still playing starts
// again, an optional loop, and a pan that may follow the node across the
// screen. Without sound output every operation does nothing and reports
// failure. Game thread only.

#include "core/Ref.h"
#include "scene/GameNode.h"

#include <cstdint>

namespace tessaly2 {

class SoundSample;

class SoundNode : public GameNode {
    TESSALY2_CLASS_INFO
public:
    // Nothing to play until a sample is set.
    SoundNode() = default;
    // The node's keys, then "sound" and "section" (the Sound resource, held
    // from now on), "looped", "volume", "panning", "screenpospanning",
    // "panminvalue", "panmaxvalue", "forcedrestart", "forcedstop",
    // "maxusers" and "minstartinterval". Volume and pan are kept to 0..255.
    explicit SoundNode(const Node& data);
    SoundNode(const SoundNode&) = delete;
    SoundNode& operator=(const SoundNode&) = delete;
    // Stops the last play.
    ~SoundNode() override;

    // The factory's creator for "SoundNode".
    static Object* create(Abstract& entry);

    // Starts the sound, or counts one more user of the play that runs: when
    // the users are at the limit, a looping play goes on, and so does one
    // started less than the minimum interval ago. A false forceRestart or
    // loop stands for the node's own setting; the loop choice is kept. The
    // channel, or -1 without sound or sample.
    int32_t play(int32_t volume, int32_t pan, bool forceRestart = false, bool loop = false);
    // One user less (all of them when forced, or with the node's forced
    // stop); the sound stops when none is left. Whether it stopped a sound
    // that still played: a channel whose sound has ended is ignored.
    bool stop(bool force = false);
    // Kept to the node's pan range, then given to the channel.
    void setPan(int32_t pan);
    // The pan for the node's absolute x across the display: 0 at the left
    // edge, 255 at the right, held there beyond either; centred without a
    // display or with one of no width.
    int32_t screenPan() const;
    // Counts the play down and lets one user go a frame once it has run
    // out (unless it loops); moves the pan with the node when asked to.
    void update(int32_t elapsedMs) override;

    // The sample's length in milliseconds; 0 without sound or sample.
    uint32_t lengthMs() const;

    SoundSample* getSample() const { return m_sample.get(); }
    void setSample(SoundSample* sample);
    int32_t getChannel() const { return m_channel; }
    int32_t getUsers() const { return m_users; }
    int32_t getRemainingMs() const { return m_remainingMs; }
    bool isLooped() const { return m_looped; }
    int32_t getVolume() const { return m_volume; }
    int32_t getPan() const { return m_pan; }
    void setScreenPosPanning(bool follow) { m_screenPosPanning = follow; }
    void setPanRange(int32_t minimum, int32_t maximum)
    {
        m_panMinValue = minimum;
        m_panMaxValue = maximum;
    }
    void setForcedRestart(bool forced) { m_forcedRestart = forced; }
    void setForcedStop(bool forced) { m_forcedStop = forced; }
    void setMaxUsers(int32_t users) { m_maxUsers = users; }
    void setMinStartInterval(int32_t ms) { m_minStartIntervalMs = ms; }

private:
    Ref<SoundSample> m_sample;
    int32_t m_channel = -1;
    bool m_looped = false;
    int32_t m_users = 0;
    uint8_t m_volume = 255;
    uint8_t m_pan = 128;
    bool m_screenPosPanning = false;
    int32_t m_panMinValue = 0;
    int32_t m_panMaxValue = 255;
    bool m_forcedRestart = false;
    bool m_forcedStop = false;
    int32_t m_maxUsers = 1;
    // Left of the last play: its length when it started, below 0 once it
    // has run out.
    int32_t m_remainingMs = 0;
    int32_t m_minStartIntervalMs = 200;
};

} // namespace tessaly2
