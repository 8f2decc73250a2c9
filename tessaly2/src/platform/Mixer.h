#pragma once
// The software mixer behind the FSOUND functions: up to 32 channels, shared
// by samples (decoded whole) and streams (decoded as they play), mixed into
// signed 16-bit stereo at the output rate with linear resampling.
//
// Every public function is callable on any thread: one lock guards all of
// the mixer's state, and render() holds it while it mixes. Decoding a
// sample or opening a stream happens before the lock is taken.

#include "platform/SoundDecoder.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessaly2::platform {

enum class SoundEventKind {
    Start,        // value: 1 when started paused
    Volume,       // value: 0-255; absolute: not scaled by the master volume
    Pan,          // value: 0-255, 128 centre
    Paused,       // value: 1 paused, 0 running
    Stop,         // stopped by a call
    End,          // a sample or stream that does not loop ran out
    MasterVolume, // value: 0-255; channel -1
    Position,     // a stream was moved to frame `value`
};

struct SoundEvent {
    SoundEventKind kind = SoundEventKind::Start;
    int32_t channel = -1;
    std::string source; // the sample's or stream's name
    int32_t value = 0;
    bool absolute = false;
    uint64_t frame = 0; // output frames mixed before it happened
};

// Told of every change, under the mixer's lock: it must not call back into the mixer.
class SoundEventSink {
public:
    virtual void onSoundEvent(const SoundEvent& event) = 0;

protected:
    ~SoundEventSink() = default;
};

class Mixer {
public:
    static constexpr int32_t kMaxChannels = 32;

    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Starts empty at `rate` Hz with `channels` (1 to 32) channels.
    bool open(int32_t rate, int32_t channels);
    // Drops every channel, sample and stream; their handles go stale.
    void close();
    bool isOpen() const;
    int32_t outputRate() const;
    void setEventSink(SoundEventSink* sink);

    // Sample and stream ids are never reused within the process; 0 is none.
    // A sample larger than maxDecodedBytes allows is refused, with a report.
    uint32_t loadSample(std::unique_ptr<ByteSource> source, const std::string& name, bool loop);
    bool freeSample(uint32_t sample);
    bool setSampleLoop(uint32_t sample, bool loop);
    // Frames, at the sample's own rate.
    uint32_t sampleLength(uint32_t sample) const;
    int32_t sampleRate(uint32_t sample) const;
    // `channel` is -1 for any free one, or an index that is taken over.
    // The handle, or -1 when no channel is free.
    int32_t playSample(int32_t channel, uint32_t sample, bool paused);

    // Channel handles carry a generation: once their sound has ended or
    // been stopped, these calls ignore them and return false.
    bool setVolume(int32_t channel, int32_t volume, bool absolute);
    bool setPan(int32_t channel, int32_t pan);
    bool setPaused(int32_t channel, bool paused);
    bool stopChannel(int32_t channel);
    bool isPlaying(int32_t channel) const;

    // Scales the channels whose volume was not set as absolute.
    void setMasterVolume(int32_t volume);
    // 1 full stereo, 0 everything in the middle.
    void setPanSeparation(float separation);

    uint32_t openStream(std::unique_ptr<ByteSource> source, const std::string& name, bool loop);
    bool closeStream(uint32_t stream);
    // The stream's channel; a stream that plays keeps its channel.
    int32_t playStream(int32_t channel, uint32_t stream);
    // Stops it where it is; playing again continues from there.
    bool stopStream(uint32_t stream);
    bool setStreamPosition(uint32_t stream, uint32_t frame);
    // The next frame to be heard, at the stream's own rate.
    uint32_t streamPosition(uint32_t stream) const;
    // Kept with the stream; nothing is called back. The point's id, or 0.
    uint32_t addSyncPoint(uint32_t stream, uint32_t frame, const std::string& name);
    size_t syncPointCount(uint32_t stream) const;

    // Mixes `frames` stereo frames into `out` (2 x frames values); silence
    // while closed.
    void render(int16_t* out, size_t frames);
    uint64_t framesRendered() const;

private:
    struct Sample {
        PcmSound pcm;
        std::string name;
        bool loop = false;
    };
    struct SyncPoint {
        uint32_t id;
        uint32_t frame;
        std::string name;
    };
    struct Stream {
        std::unique_ptr<PcmDecoder> decoder;
        std::string name;
        bool loop = false;
        int32_t channel = -1;      // handle while it plays
        std::vector<int16_t> buffer; // decoded, not yet heard
        size_t bufferFrames = 0;
        uint64_t bufferPosition = 0; // frame of the file at buffer[0]
        uint64_t loopLength = 0;     // frames of one pass
        bool ended = false;          // the decoder has nothing more (not looping)
        std::vector<SyncPoint> syncPoints;
    };
    struct Voice {
        uint32_t generation = 0;
        bool active = false;
        bool paused = false;
        bool absolute = false;
        int32_t volume = 255;
        int32_t pan = 128;
        bool loop = false;
        std::shared_ptr<const Sample> sample;
        uint32_t stream = 0;
        uint64_t position = 0; // 32.32 frames into the sample or the stream's buffer
        uint64_t step = 0;     // 32.32 source frames per output frame
    };

    int32_t allocate(int32_t channel);
    Voice* voice(int32_t channel);
    const Voice* voice(int32_t channel) const;
    int32_t handleOf(size_t index) const;
    void endVoice(size_t index, SoundEventKind why);
    void emit(SoundEventKind kind, int32_t channel, const std::string& source, int32_t value, bool absolute = false);
    void gains(const Voice& voice, float& left, float& right) const;
    void mixSample(Voice& voice, size_t index, float* mix, size_t frames);
    void mixStream(Voice& voice, size_t index, Stream& stream, float* mix, size_t frames);
    void fillStream(Stream& stream, size_t frames);
    void rewindStream(Stream& stream, uint64_t frame);
    uint64_t stepFor(int32_t sourceRate) const;

    mutable std::mutex m_lock;
    // Everything below is guarded by m_lock.
    bool m_open = false;
    int32_t m_rate = 44100;
    int32_t m_channelCount = 0;
    int32_t m_masterVolume = 255;
    float m_panSeparation = 1.0f;
    uint64_t m_framesRendered = 0;
    uint32_t m_nextId = 1;
    SoundEventSink* m_sink = nullptr;
    Voice m_voices[kMaxChannels];
    std::unordered_map<uint32_t, std::shared_ptr<Sample>> m_samples;
    std::unordered_map<uint32_t, std::unique_ptr<Stream>> m_streams;
    std::vector<float> m_mix;
};

} // namespace tessaly2::platform
