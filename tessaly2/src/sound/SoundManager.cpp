/*
 * Runs the sound library from start to close and drives up to two music streams through it.
 * playStream and crossFadeTo open streams and set their fades; update then moves those fades each
 * frame, counts down the start delay, and completes pauses and cross-fades once the fades reach
 * their targets. Volume changes for a stream go through setStreamVolume, which combines its own
 * level, multiplier, music volume and fade. The public operations lock recursively, since they
 * call one another, and soundAvailable turns the library work off.
 */
#include "sound/SoundManager.h"

#include "platform/Fsound.h"

#include <cmath>
#include <utility>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(SoundManager, &Task::kClassInfo);

// False until initSoundLibrary succeeds, so sound calls made before that do nothing.
std::atomic<bool> soundAvailable{false};


namespace {

constexpr int32_t E_FAIL_RESULT = static_cast<int32_t>(0x80004005u);

// The format the output must run in: PCM, stereo, 16 bit at 44100 Hz.
constexpr int32_t kPrimaryRate = 44100;

bool hasHandle(const Ref<StreamData>& stream)
{
    return stream && stream->handle;
}

} // namespace

SoundManager* SoundManager::create(int32_t mixRate, int32_t channels)
{
    // Must come before the library is started: the old manager's destructor closes the library,
    // and would otherwise close the one just opened.
    destroy();
    if (initSoundLibrary(mixRate, channels) != 0)
        platform::FSOUND_GetError();
    SoundManager* manager = install(new SoundManager());
    manager->setPrimaryFormat();
    return manager;
}

SoundManager::~SoundManager()
{
    // The manager is withdrawn and the flag cleared before the library closes, so that code
    // testing either one stops calling into it first.
    withdraw(this);
    soundAvailable = false;
    platform::FSOUND_Close();
}

int32_t SoundManager::initSoundLibrary(int32_t mixRate, int32_t channels)
{
    if (platform::FSOUND_GetVersion() < 3.75f)
        return E_FAIL_RESULT;
    // Window, mixer and output have to be chosen before FSOUND_Init, which starts the library with
    // them. DirectSound is tried first, and WinMM takes over when it reports no drivers.
    platform::FSOUND_SetHWND(nullptr);
    platform::FSOUND_SetMixer(platform::FSOUND_MIXER_QUALITY_AUTODETECT);
    platform::FSOUND_SetOutput(platform::FSOUND_OUTPUT_DSOUND);
    if (platform::FSOUND_GetNumDrivers() > 0) {
        unsigned int caps = 0;
        platform::FSOUND_GetDriverCaps(platform::FSOUND_GetDriver(), &caps);
    } else {
        platform::FSOUND_SetOutput(platform::FSOUND_OUTPUT_WINMM);
        if (platform::FSOUND_GetNumDrivers() <= 0)
            soundAvailable = false;
    }
    if (!platform::FSOUND_Init(mixRate, channels, platform::FSOUND_INIT_GLOBALFOCUS)) {
        soundAvailable = false;
        return E_FAIL_RESULT;
    }
    platform::FSOUND_SetPanSeperation(1.0f);
    soundAvailable = true;
    return 0;
}

void SoundManager::setPrimaryFormat()
{
    // The mixer always puts out signed 16-bit stereo; the rate is what is
    // left to match.
    std::lock_guard lock(m_lock);
    m_pcmOutput = soundAvailable && platform::FSOUND_GetOutputRate() == kPrimaryRate;
}

// Example: volume 200, multiplier 1, music volume 128 and fade 0.5 give 200 x 128 / 255 x 0.5 =
// 50.2, sent as 50.
void SoundManager::setStreamVolume(StreamData* stream, uint8_t volume)
{
    std::lock_guard lock(m_lock);
    if (!soundAvailable || !stream)
        return;
    // Stored before the mute test, so a volume set while muted is the one unmuting brings back.
    stream->volume = volume;
    if (m_muted || !stream->handle)
        return;
    float level = static_cast<float>(volume) * stream->multiplier;
    level *= static_cast<float>(m_musicVolume);
    level *= 1.0f / 255.0f;
    level *= stream->fade;
    // A multiplier above 1 or a fade overshoot must not wrap the byte.
    const float clamped = std::isnan(level) ? 0.0f : std::fmin(std::fmax(level, 0.0f), 255.0f);
    platform::FSOUND_SetVolumeAbsolute(stream->channel, static_cast<int>(std::nearbyint(clamped)));
}

// The step is an unsigned amount per millisecond; advance takes the direction from fade and
// target. Going from 1 to 0 in 500 ms gives 0.002, so a 16 ms frame moves the fade by 0.032. A
// duration of zero or less counts as 1 ms, which completes the fade at the next advance of at
// least that long.
void SoundManager::startFade(StreamData* stream, float from, float to, int32_t durationMs)
{
    std::lock_guard lock(m_lock);
    if (!soundAvailable || !stream)
        return;
    if (durationMs <= 0)
        durationMs = 1;
    stream->fade = from;
    stream->target = to;
    stream->step = std::fabs(to - from) / static_cast<float>(durationMs);
}

// Stopping at the target lets update test for the end of a fade with plain equality. The volume is
// sent again even when the fade is at rest, which is how a new music volume reaches a playing
// stream.
void SoundManager::advance(StreamData& stream, uint32_t elapsedMs)
{
    const float change = static_cast<float>(elapsedMs) * stream.step;
    if (stream.fade < stream.target)
        stream.fade = std::fmin(stream.fade + change, stream.target);
    else if (stream.fade > stream.target)
        stream.fade = std::fmax(stream.fade - change, stream.target);
    setStreamVolume(&stream, stream.volume);
}

void SoundManager::update(uint32_t elapsedMs)
{
    std::lock_guard lock(m_lock);
    // The exchange reads and resets in one step, so a request arriving at the same moment is
    // either taken now or kept for the next update.
    if (const int8_t request = m_mutedRequest.exchange(kNoMuteRequest); request != kNoMuteRequest)
        setMuted(request != 0);
    if (!soundAvailable)
        return;
    // An absent current stream is skipped, not the end of the walk: the
    // first cross-fade comes in from silence.
    if (m_current)
        advance(*m_current, elapsedMs);
    if (m_next) {
        // The incoming stream already runs at fade 0 during the delay, so it is rewound when the
        // delay ends. With a delay of 100 and frames of 40 ms, 60 and 20 remain, then the third
        // frame rewinds it, and its fade starts on the fourth. The subtraction is done in 64 bits
        // because mixing in the unsigned elapsed time would wrap below zero.
        if (m_crossFading && m_startDelay != 0) {
            const int64_t left = static_cast<int64_t>(m_startDelay) - elapsedMs;
            if (left <= 0) {
                platform::FSOUND_Stream_SetPosition(m_next->handle, 0);
                m_startDelay = 0;
            } else {
                m_startDelay = static_cast<int32_t>(left);
            }
        } else {
            advance(*m_next, elapsedMs);
        }
    }
    const bool currentDone = !m_current || m_current->fade == m_current->target;
    if (m_current && currentDone && m_pausePending) {
        // Cleared first because pauseMusic refuses to act while a pause is pending.
        m_pausePending = false;
        pauseMusic(0);
    }
    // Both fades must be over, whichever is longer. If the pause above already ended the
    // cross-fade, m_crossFading is false and the streams aren't swapped a second time.
    if (m_crossFading && currentDone && m_next && m_next->fade == m_next->target) {
        finishCrossFade();
        m_crossFading = false;
    }
}

// Playing the current stream again reuses its open handle, which is how a paused stream resumes. A
// different stream is opened anew.
bool SoundManager::playStream(StreamData* stream, StreamData* previous, uint32_t mode)
{
    std::lock_guard lock(m_lock);
    if (!soundAvailable || !stream)
        return false;
    if (stream == previous)
        return true;
    m_paused = false;
    m_pausePending = false;
    if (stream != m_current.get()) {
        // In a cross-fade the current stream must go on sounding, so just the incoming stream's
        // own old handle is closed. Otherwise the new stream replaces the current one, and stays
        // current even if opening it fails.
        if (m_crossFading) {
            closeStream(stream);
        } else {
            closeStream(m_current.get());
            m_current = stream;
        }
        stream->handle = platform::FSOUND_Stream_Open(stream->path.c_str(), mode, 0, 0);
        if (!stream->handle)
            return false;
        for (uint32_t offset : stream->syncPoints)
            platform::FSOUND_Stream_AddSyncPoint(stream->handle, offset, "");
    }
    if (stream->handle) {
        // The position saved by pauseMusic is used once and then zeroed, so a later play doesn't
        // jump there again.
        if (stream->position != 0) {
            platform::FSOUND_Stream_SetPosition(stream->handle, stream->position);
            stream->position = 0;
        }
        // Each play may land on another channel, so the volume is applied after the channel is
        // known.
        stream->channel = platform::FSOUND_Stream_Play(platform::FSOUND_FREE, stream->handle);
        setStreamVolume(stream, stream->volume);
    }
    return stream->channel >= 0;
}

void SoundManager::crossFadeTo(StreamData* stream, int32_t fadeOutMs, float level, int32_t fadeInMs, int32_t delayMs,
                               uint32_t mode)
{
    std::lock_guard lock(m_lock);
    if (!soundAvailable || !stream)
        return;
    // Asking for the music that is already current changes nothing, compared by path, so two
    // StreamData objects for the same file count as one.
    if (!m_crossFading && m_current && m_current->path == stream->path)
        return;
    // A cross-fade still under way is cut short: if A is fading into B when C is asked for, A
    // closes, B becomes current and fades out from the level it had reached, and C comes in.
    if (m_crossFading)
        finishCrossFade();
    m_startDelay = delayMs;
    // Has to be set before playStream, which otherwise would close the current stream and put the
    // new one in its place.
    m_crossFading = true;
    m_next = stream;
    if (m_current)
        startFade(m_current.get(), m_current->fade, 0.0f, fadeOutMs);
    stream->fade = 0.0f;
    stream->target = level;
    stream->step = std::fabs(level) / static_cast<float>(fadeInMs <= 0 ? 1 : fadeInMs);
    playStream(stream, m_current.get(), mode);
}

// The handle is kept if stopping or closing fails, so a later call can try again. False also
// covers a stream that wasn't open.
bool SoundManager::closeStream(StreamData* stream)
{
    std::lock_guard lock(m_lock);
    if (!soundAvailable || !stream || !stream->handle)
        return false;
    if (!platform::FSOUND_Stream_Stop(stream->handle) || !platform::FSOUND_Stream_Close(stream->handle))
        return false;
    stream->handle = nullptr;
    stream->channel = -1;
    return true;
}

void SoundManager::finishCrossFade()
{
    std::lock_guard lock(m_lock);
    if (!soundAvailable)
        return;
    closeStream(m_current.get());
    // The closed stream ends up in m_next. m_crossFading is left to the caller, since crossFadeTo
    // starts another fade right away.
    std::swap(m_current, m_next);
}

void SoundManager::stopMusic()
{
    std::lock_guard lock(m_lock);
    if (!soundAvailable)
        return;
    closeStream(m_current.get());
    closeStream(m_next.get());
}

bool SoundManager::pauseMusic(int32_t fadeMs)
{
    std::lock_guard lock(m_lock);
    if (!soundAvailable || !m_current || m_paused || m_pausePending)
        return false;
    // Nothing stops yet; update calls back with 0 once the current fade is down. The fade then
    // stays at 0, and playStream doesn't raise it, so music resumed after this needs a new
    // startFade to be heard.
    if (fadeMs != 0) {
        m_pausePending = true;
        startFade(m_current.get(), m_current->fade, 0.0f, fadeMs);
        if (m_crossFading && m_next) {
            startFade(m_next.get(), m_next->fade, 0.0f, fadeMs);
            // A running delay would keep update from advancing the incoming stream's fade.
            m_startDelay = 0;
        }
        return false;
    }
    if (!m_current->handle) {
        m_pausePending = false;
        return false;
    }
    // An immediate pause settles the cross-fade first, so the position saved below belongs to the
    // incoming stream, which is the one to resume.
    if (m_crossFading) {
        platform::FSOUND_Stream_Stop(m_current->handle);
        finishCrossFade();
        m_crossFading = false;
    }
    m_current->position = platform::FSOUND_Stream_GetPosition(m_current->handle);
    const bool stopped = platform::FSOUND_Stream_Stop(m_current->handle);
    m_pausePending = false;
    if (!stopped)
        return false;
    m_paused = true;
    return true;
}

void SoundManager::setMuted(bool muted)
{
    std::lock_guard lock(m_lock);
    if (!soundAvailable)
        return;
    // Must change before the loops: setStreamVolume sends nothing while m_muted is set, so
    // unmuting would leave the music silent.
    m_muted = muted;
    if (muted) {
        platform::FSOUND_SetSFXMasterVolume(0);
        // The effects master volume doesn't govern the streams, whose channels get absolute
        // volumes, so each is silenced by itself.
        for (const Ref<StreamData>& stream : {m_current, m_next}) {
            if (hasHandle(stream))
                platform::FSOUND_SetVolumeAbsolute(stream->channel, 0);
        }
    } else {
        platform::FSOUND_SetSFXMasterVolume(m_effectsVolume);
        for (const Ref<StreamData>& stream : {m_current, m_next}) {
            if (stream)
                setStreamVolume(stream.get(), stream->volume);
        }
    }
}

void SoundManager::requestMuted(bool muted)
{
    // Takes no lock, so the caller never waits for a running update.
    m_mutedRequest.store(muted ? 1 : 0);
}

bool SoundManager::isMuted() const
{
    std::lock_guard lock(m_lock);
    return m_muted;
}

uint8_t SoundManager::getEffectsVolume() const
{
    std::lock_guard lock(m_lock);
    return m_effectsVolume;
}

void SoundManager::setEffectsVolume(uint8_t volume)
{
    std::lock_guard lock(m_lock);
    m_effectsVolume = volume;
}

void SoundManager::applyEffectsVolume()
{
    std::lock_guard lock(m_lock);
    if (soundAvailable && !m_muted)
        platform::FSOUND_SetSFXMasterVolume(m_effectsVolume);
}

uint8_t SoundManager::getMusicVolume() const
{
    std::lock_guard lock(m_lock);
    return m_musicVolume;
}

void SoundManager::setMusicVolume(uint8_t volume)
{
    std::lock_guard lock(m_lock);
    // Stored only; a playing stream takes it up when its volume is next sent, normally in advance.
    m_musicVolume = volume;
}

Ref<StreamData> SoundManager::getCurrent() const
{
    std::lock_guard lock(m_lock);
    // The returned Ref keeps the stream alive after the lock is released, even if the manager
    // moves on to another.
    return m_current;
}

Ref<StreamData> SoundManager::getNext() const
{
    std::lock_guard lock(m_lock);
    return m_next;
}

bool SoundManager::isCrossFading() const
{
    std::lock_guard lock(m_lock);
    return m_crossFading;
}

bool SoundManager::isPaused() const
{
    std::lock_guard lock(m_lock);
    return m_paused;
}

bool SoundManager::isPausePending() const
{
    std::lock_guard lock(m_lock);
    return m_pausePending;
}

int32_t SoundManager::getStartDelay() const
{
    std::lock_guard lock(m_lock);
    return m_startDelay;
}

bool SoundManager::hasPcmOutput() const
{
    std::lock_guard lock(m_lock);
    return m_pcmOutput;
}

} // namespace tessaly2
