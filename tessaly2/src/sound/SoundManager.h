#pragma once
// Starts the sound library and plays the game's music: one current stream
// and, during a cross-fade, an incoming one, each with its own fade; an
// optional start delay for the incoming stream; pause with resume from the
// same frame; a mute that silences effects and music together. Once per
// frame, as a task, it moves the fades on.
//
// The game thread drives it; the mute also comes from the host's thread
// (the window losing the focus). Every operation takes the manager's lock.

#include "core/Ref.h"
#include "core/Service.h"
#include "core/Task.h"
#include "sound/StreamData.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace tessaly2 {

// Whether the sound library is usable: when false every sound operation of
// the engine does nothing and reports failure. Read on any thread.
extern std::atomic<bool> soundAvailable;

class SoundManager : public Task, public Service<SoundManager> {
    TESSALY2_CLASS_INFO
public:
    // Starts the library and its output (a failure only leaves
    // soundAvailable false) and makes the process-wide manager, destroying
    // an earlier one first. Start-up calls it with 44100 and 32. Made and
    // destroyed on the host thread.
    static SoundManager* create(int32_t mixRate, int32_t channels);
    using Service::destroy;

    ~SoundManager() override;

    void update(uint32_t elapsedMs) override;

    // Whether the stream now plays. `previous` being the stream does nothing.
    bool playStream(StreamData* stream, StreamData* previous, uint32_t mode);
    // Fades the current music out over `fadeOutMs` while `stream` starts
    // after `delayMs` from its beginning and fades in to `level` within `fadeInMs`.
    void crossFadeTo(StreamData* stream, int32_t fadeOutMs, float level, int32_t fadeInMs, int32_t delayMs,
                     uint32_t mode);
    // With a fade, the pause completes once the music has faded out (and
    // this returns false); without one it happens at once.
    bool pauseMusic(int32_t fadeMs);
    void stopMusic();
    bool closeStream(StreamData* stream);
    // Closes the current stream and makes the incoming one current.
    void finishCrossFade();

    void setStreamVolume(StreamData* stream, uint8_t volume);
    void startFade(StreamData* stream, float from, float to, int32_t durationMs);
    void setMuted(bool muted);
    // Any thread: the mute that the window's focus notifications ask for on
    // the host's thread. The next update applies it on the game thread, so
    // that the host's thread never drives the library while a frame does;
    // of two requests before an update the later wins.
    void requestMuted(bool muted);

    // The fields the option screens and the full-screen controls use.
    bool isMuted() const;
    uint8_t getEffectsVolume() const;
    // Stores the level that unmuting restores; applyEffectsVolume hands it
    // to the library.
    void setEffectsVolume(uint8_t volume);
    // The library's effects master volume becomes the stored level; nothing
    // while muted or without sound.
    void applyEffectsVolume();
    uint8_t getMusicVolume() const;
    void setMusicVolume(uint8_t volume);
    Ref<StreamData> getCurrent() const;
    Ref<StreamData> getNext() const;
    bool isCrossFading() const;
    bool isPaused() const;
    bool isPausePending() const;
    int32_t getStartDelay() const;
    // Whether the output runs in the PCM format the manager named, which
    // the conversion of Ogg Vorbis sounds into WAV files relies on.
    bool hasPcmOutput() const;

protected:
    SoundManager() = default;

private:
    // 0, or E_FAIL (0x80004005) when the library could not be started.
    static int32_t initSoundLibrary(int32_t mixRate, int32_t channels);
    // Checks that the output runs as 16-bit stereo PCM at 44100 Hz.
    void setPrimaryFormat();
    void advance(StreamData& stream, uint32_t elapsedMs);

    // A recursive lock: the update completes a pending pause through
    // pauseMusic, which locks again.
    mutable std::recursive_mutex m_lock;
    // Everything below is guarded by m_lock.
    bool m_pcmOutput = false;
    bool m_muted = false;
    uint8_t m_effectsVolume = 255;
    uint8_t m_musicVolume = 255;
    // Held, not owned: a Stream resource owns its data, but a stream that
    // is unloaded while it plays must not leave the manager dangling.
    Ref<StreamData> m_current;
    Ref<StreamData> m_next;
    bool m_crossFading = false;
    int32_t m_startDelay = 0;
    bool m_pausePending = false;
    bool m_paused = false;
    // kNoMuteRequest, or the muted flag asked for; not under m_lock.
    static constexpr int8_t kNoMuteRequest = -1;
    std::atomic<int8_t> m_mutedRequest{kNoMuteRequest};
};

} // namespace tessaly2
