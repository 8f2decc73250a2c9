/*
 * Turns playing voices into clamped 16-bit stereo. A play call claims a slot in m_voices and
 * returns a handle built from slot index and generation; later calls resolve that handle through
 * voice(), which rejects it once the sound has ended. render() walks the slots block by block,
 * adding samples from memory and streams from a small decoded buffer into the float array m_mix.
 * Every sound that stops or runs out goes through endVoice(), which also leaves a stream ready to
 * play again. The private helpers take no lock and expect the caller to hold m_lock.
 */
#include "platform/Mixer.h"

#include <algorithm>
#include <cmath>

namespace tessaly2::platform {

namespace {

constexpr uint32_t kIndexBits = 8;
// 23 generation bits above 8 index bits fill 31 bits, leaving the sign bit clear.
constexpr uint32_t kGenerationMask = 0x7FFFFF; // keeps handles positive
// Bounds the size of m_mix and how far a stream must be decoded ahead at once.
constexpr size_t kBlockFrames = 1024;

int32_t clampByte(int32_t value)
{
    return std::clamp(value, 0, 255);
}

// One interpolated value of channel `c` between frames i and j.
inline float lerp(const int16_t* pcm, int32_t channels, size_t i, size_t j, int32_t c, uint32_t fraction)
{
    const int32_t a = pcm[i * channels + c];
    const int32_t b = pcm[j * channels + c];
    // The fraction counts 65536ths, so a = 100, b = 200 and 32768 give 150. The product is 64-bit
    // because a full-range difference times the fraction overflows 32 bits.
    return static_cast<float>(a + (((b - a) * static_cast<int64_t>(fraction)) >> 16));
}

} // namespace

// A refused rate or channel count leaves the mixer as it was; more than kMaxChannels channels are
// cut down to it. Master volume and pan separation return to their defaults on each successful
// call.
bool Mixer::open(int32_t rate, int32_t channels)
{
    if (rate < 8000 || rate > 192000 || channels < 1)
        return false;
    std::lock_guard lock(m_lock);
    m_open = true;
    m_rate = rate;
    m_channelCount = std::min(channels, kMaxChannels);
    m_masterVolume = 255;
    m_panSeparation = 1.0f;
    return true;
}

void Mixer::close()
{
    // Freed outside the lock: a stream's decoder may close a file.
    std::unordered_map<uint32_t, std::shared_ptr<Sample>> samples;
    std::unordered_map<uint32_t, std::unique_ptr<Stream>> streams;
    {
        std::lock_guard lock(m_lock);
        // Voices are silenced without Stop events. Their generations stay, so handles from before
        // the close do not match sounds started after a new open().
        for (Voice& voice : m_voices) {
            voice.active = false;
            voice.sample.reset();
            voice.stream = 0;
        }
        samples.swap(m_samples);
        streams.swap(m_streams);
        m_open = false;
    }
}

bool Mixer::isOpen() const
{
    std::lock_guard lock(m_lock);
    return m_open;
}

int32_t Mixer::outputRate() const
{
    std::lock_guard lock(m_lock);
    return m_open ? m_rate : 0;
}

// The sink is not owned. Taking the lock waits out any event being delivered, so once this returns
// a replaced sink is no longer called.
void Mixer::setEventSink(SoundEventSink* sink)
{
    std::lock_guard lock(m_lock);
    m_sink = sink;
}

void Mixer::emit(SoundEventKind kind, int32_t channel, const std::string& source, int32_t value, bool absolute)
{
    if (m_sink)
        m_sink->onSoundEvent({kind, channel, source, value, absolute, m_framesRendered});
}

// Gives the 32.32 advance per output frame: a 22050 Hz source at 44100 Hz output yields
// 0x80000000, half a frame. m_rate is never zero, as it starts at 44100 and open() accepts nothing
// below 8000.
uint64_t Mixer::stepFor(int32_t sourceRate) const
{
    return (static_cast<uint64_t>(sourceRate) << 32) / static_cast<uint64_t>(m_rate);
}

// Generation 1 in slot 3 gives 1 * 256 + 3 = 259. Since generations in use start at 1, every
// handle is at least 256 and cannot be mistaken for a plain slot index.
int32_t Mixer::handleOf(size_t index) const
{
    return static_cast<int32_t>((m_voices[index].generation << kIndexBits) | index);
}

Mixer::Voice* Mixer::voice(int32_t channel)
{
    return const_cast<Voice*>(static_cast<const Mixer*>(this)->voice(channel));
}

const Mixer::Voice* Mixer::voice(int32_t channel) const
{
    if (channel < 0 || !m_open)
        return nullptr;
    const uint32_t index = static_cast<uint32_t>(channel) & ((1u << kIndexBits) - 1);
    const uint32_t generation = static_cast<uint32_t>(channel) >> kIndexBits;
    if (index >= static_cast<uint32_t>(m_channelCount))
        return nullptr;
    const Voice& found = m_voices[index];
    // Both tests are needed: an ended voice keeps its generation until the slot is claimed again,
    // and a reclaimed slot is active under a new one.
    return found.active && found.generation == generation ? &found : nullptr;
}

// Takes a slot index or a negative number, not a handle: 259 is beyond the channel count and
// fails. Returns the slot index, which callers turn into a handle with handleOf().
int32_t Mixer::allocate(int32_t channel)
{
    if (!m_open)
        return -1;
    size_t index = 0;
    if (channel < 0) {
        while (index < static_cast<size_t>(m_channelCount) && m_voices[index].active)
            ++index;
        if (index == static_cast<size_t>(m_channelCount))
            return -1;
    } else {
        if (channel >= m_channelCount)
            return -1;
        index = static_cast<size_t>(channel);
        // The old sound must end before the generation moves on, so that its Stop event carries
        // the handle its owner knows.
        if (m_voices[index].active)
            endVoice(index, SoundEventKind::Stop);
    }
    Voice& voice = m_voices[index];
    const uint32_t generation = (voice.generation + 1) & kGenerationMask;
    // Resets volume, pan, position and pause state, so nothing carries over from the slot's
    // previous sound. The generation is worked out first because this wipes it too.
    voice = Voice{};
    // Generation 0 is never handed out, so a handle of 0 names nothing.
    voice.generation = generation ? generation : 1;
    voice.active = true;
    return static_cast<int32_t>(index);
}

// Frees the slot and reports why. The name is copied before the sample reference is dropped, and a
// stream must still be in m_streams here, or its channel and position would not be updated.
void Mixer::endVoice(size_t index, SoundEventKind why)
{
    Voice& voice = m_voices[index];
    const int32_t handle = handleOf(index);
    std::string name;
    if (voice.sample) {
        name = voice.sample->name;
    } else if (auto found = m_streams.find(voice.stream); found != m_streams.end()) {
        Stream& stream = *found->second;
        name = stream.name;
        stream.channel = -1;
        // A stream that ran out starts from the beginning next time. A stopped one resumes at the
        // first unheard frame: buffer start 1000 and voice position 24.5 give 1024. Frames decoded
        // ahead are discarded and read again later.
        if (why == SoundEventKind::End)
            rewindStream(stream, 0);
        else
            rewindStream(stream, (stream.bufferPosition + (voice.position >> 32)) % std::max<uint64_t>(stream.loopLength, 1));
    }
    voice.active = false;
    voice.sample.reset();
    voice.stream = 0;
    emit(why, handle, name, 0);
}

uint32_t Mixer::loadSample(std::unique_ptr<ByteSource> source, const std::string& name, bool loop)
{
    auto sample = std::make_shared<Sample>();
    std::string refusal;
    if (!decodeWhole(std::move(source), sample->pcm, &refusal)) {
        if (!refusal.empty())
            reportSoundProblem(name, refusal);
        return 0;
    }
    sample->name = name;
    sample->loop = loop;
    // The mixer may have been closed during decoding, so m_open is checked only now, and the
    // decoded sample is dropped if it was.
    std::lock_guard lock(m_lock);
    if (!m_open)
        return 0;
    // One counter numbers samples, streams and sync points, and close() does not reset it.
    const uint32_t id = m_nextId++;
    m_samples.emplace(id, std::move(sample));
    return id;
}

bool Mixer::freeSample(uint32_t sample)
{
    // Declared before the lock so that it is destroyed after the unlock; the sample data is then
    // released without holding up render().
    std::shared_ptr<Sample> freed;
    std::lock_guard lock(m_lock);
    auto found = m_samples.find(sample);
    if (found == m_samples.end())
        return false;
    freed = found->second;
    for (size_t i = 0; i < static_cast<size_t>(m_channelCount); ++i) {
        if (m_voices[i].active && m_voices[i].sample == freed)
            endVoice(i, SoundEventKind::Stop);
    }
    m_samples.erase(found);
    return true;
}

bool Mixer::setSampleLoop(uint32_t sample, bool loop)
{
    std::lock_guard lock(m_lock);
    auto found = m_samples.find(sample);
    if (found == m_samples.end())
        return false;
    // Each voice copies this flag when it starts, so the change affects later plays only.
    found->second->loop = loop;
    return true;
}

uint32_t Mixer::sampleLength(uint32_t sample) const
{
    std::lock_guard lock(m_lock);
    auto found = m_samples.find(sample);
    return found == m_samples.end() ? 0 : static_cast<uint32_t>(found->second->pcm.frames());
}

int32_t Mixer::sampleRate(uint32_t sample) const
{
    std::lock_guard lock(m_lock);
    auto found = m_samples.find(sample);
    return found == m_samples.end() ? 0 : found->second->pcm.rate;
}

int32_t Mixer::playSample(int32_t channel, uint32_t sample, bool paused)
{
    std::lock_guard lock(m_lock);
    auto found = m_samples.find(sample);
    if (found == m_samples.end())
        return -1;
    // When a specific channel is asked for, whatever plays there is stopped by this call, even if
    // it is the same sample.
    const int32_t index = allocate(channel);
    if (index < 0)
        return -1;
    Voice& voice = m_voices[index];
    voice.sample = found->second;
    voice.loop = found->second->loop;
    voice.paused = paused;
    voice.step = stepFor(found->second->pcm.rate);
    const int32_t handle = handleOf(static_cast<size_t>(index));
    emit(SoundEventKind::Start, handle, found->second->name, paused ? 1 : 0);
    return handle;
}

bool Mixer::setVolume(int32_t channel, int32_t volume, bool absolute)
{
    std::lock_guard lock(m_lock);
    Voice* found = voice(channel);
    if (!found)
        return false;
    // The clamped value is both stored and reported, so a request for 300 appears in the event as
    // 255.
    found->volume = clampByte(volume);
    found->absolute = absolute;
    emit(SoundEventKind::Volume, channel, {}, found->volume, absolute);
    return true;
}

bool Mixer::setPan(int32_t channel, int32_t pan)
{
    std::lock_guard lock(m_lock);
    Voice* found = voice(channel);
    if (!found)
        return false;
    found->pan = clampByte(pan);
    emit(SoundEventKind::Pan, channel, {}, found->pan);
    return true;
}

bool Mixer::setPaused(int32_t channel, bool paused)
{
    std::lock_guard lock(m_lock);
    Voice* found = voice(channel);
    if (!found)
        return false;
    // A paused voice stays active and keeps its slot and position; render() just skips it.
    found->paused = paused;
    emit(SoundEventKind::Paused, channel, {}, paused ? 1 : 0);
    return true;
}

bool Mixer::stopChannel(int32_t channel)
{
    std::lock_guard lock(m_lock);
    if (!voice(channel))
        return false;
    // voice() has already validated the handle, so its low bits can be used directly as the slot
    // index.
    endVoice(static_cast<uint32_t>(channel) & ((1u << kIndexBits) - 1), SoundEventKind::Stop);
    return true;
}

// A paused sound still counts as playing, as only the slot's active flag and generation are
// compared.
bool Mixer::isPlaying(int32_t channel) const
{
    std::lock_guard lock(m_lock);
    return voice(channel) != nullptr;
}

void Mixer::setMasterVolume(int32_t volume)
{
    std::lock_guard lock(m_lock);
    m_masterVolume = clampByte(volume);
    emit(SoundEventKind::MasterVolume, -1, {}, m_masterVolume);
}

void Mixer::setPanSeparation(float separation)
{
    std::lock_guard lock(m_lock);
    // NaN must be caught before the clamp, which would let it through and spoil every gain.
    m_panSeparation = std::isfinite(separation) ? std::clamp(separation, 0.0f, 1.0f) : 1.0f;
}

uint32_t Mixer::openStream(std::unique_ptr<ByteSource> source, const std::string& name, bool loop)
{
    auto stream = std::make_unique<Stream>();
    stream->decoder = PcmDecoder::open(std::move(source));
    if (!stream->decoder)
        return 0;
    stream->name = name;
    stream->loop = loop;
    stream->loopLength = stream->decoder->lengthFrames();
    std::lock_guard lock(m_lock);
    if (!m_open)
        return 0;
    const uint32_t id = m_nextId++;
    m_streams.emplace(id, std::move(stream));
    return id;
}

bool Mixer::closeStream(uint32_t stream)
{
    // Outlives the lock, so the decoder, which may close a file, is destroyed after the unlock.
    std::unique_ptr<Stream> closed;
    std::lock_guard lock(m_lock);
    auto found = m_streams.find(stream);
    if (found == m_streams.end())
        return false;
    // The voice has to end while the map still owns the stream, because endVoice() looks it up
    // there. A channel of -1 or a stale handle yields null and is skipped.
    if (Voice* playing = voice(found->second->channel))
        endVoice(static_cast<size_t>(playing - m_voices), SoundEventKind::Stop);
    closed = std::move(found->second);
    m_streams.erase(found);
    return true;
}

int32_t Mixer::playStream(int32_t channel, uint32_t stream)
{
    std::lock_guard lock(m_lock);
    auto found = m_streams.find(stream);
    if (found == m_streams.end())
        return -1;
    Stream& target = *found->second;
    // Checked before allocate(), which could otherwise stop another sound for nothing. The
    // requested channel is ignored if the stream already plays, even paused.
    if (voice(target.channel))
        return target.channel;
    const int32_t index = allocate(channel);
    if (index < 0)
        return -1;
    // The voice position starts at 0 because it counts from the start of the stream's buffer;
    // where in the file that lies is held in bufferPosition.
    Voice& voice = m_voices[index];
    voice.stream = stream;
    voice.loop = target.loop;
    voice.step = stepFor(target.decoder->rate());
    target.channel = handleOf(static_cast<size_t>(index));
    emit(SoundEventKind::Start, target.channel, target.name, 0);
    return target.channel;
}

// Returns true for a known stream even when it was not playing.
bool Mixer::stopStream(uint32_t stream)
{
    std::lock_guard lock(m_lock);
    auto found = m_streams.find(stream);
    if (found == m_streams.end())
        return false;
    if (Voice* playing = voice(found->second->channel))
        endVoice(static_cast<size_t>(playing - m_voices), SoundEventKind::Stop);
    return true;
}

// Moves the decoder and empties the buffer, so bufferPosition again names the next frame to
// decode. A target past the end is cut to the length, and a failed seek marks the stream as ended.
// A caller that keeps the voice must also zero its position.
void Mixer::rewindStream(Stream& stream, uint64_t frame)
{
    frame = std::min(frame, stream.decoder->lengthFrames());
    stream.ended = !stream.decoder->seek(frame);
    stream.bufferFrames = 0;
    stream.bufferPosition = frame;
}

bool Mixer::setStreamPosition(uint32_t stream, uint32_t frame)
{
    std::lock_guard lock(m_lock);
    auto found = m_streams.find(stream);
    if (found == m_streams.end())
        return false;
    Stream& target = *found->second;
    rewindStream(target, frame);
    if (Voice* playing = voice(target.channel))
        playing->position = 0;
    // Reports the position after clamping; the channel is -1 if the stream is not playing.
    emit(SoundEventKind::Position, target.channel, target.name, static_cast<int32_t>(target.bufferPosition));
    return !target.ended;
}

uint32_t Mixer::streamPosition(uint32_t stream) const
{
    std::lock_guard lock(m_lock);
    auto found = m_streams.find(stream);
    if (found == m_streams.end())
        return 0;
    const Stream& target = *found->second;
    uint64_t position = target.bufferPosition;
    if (const Voice* playing = voice(target.channel))
        position += playing->position >> 32;
    // The modulo folds a looping stream back into one pass, and a stream placed exactly at its end
    // reads as 0. The minimum of 1 avoids dividing by zero when the length is 0.
    return static_cast<uint32_t>(position % std::max<uint64_t>(target.loopLength, 1));
}

uint32_t Mixer::addSyncPoint(uint32_t stream, uint32_t frame, const std::string& name)
{
    std::lock_guard lock(m_lock);
    auto found = m_streams.find(stream);
    if (found == m_streams.end())
        return 0;
    const uint32_t id = m_nextId++;
    // The frame is stored as given, without comparing it to the stream's length.
    found->second->syncPoints.push_back({id, frame, name});
    return id;
}

size_t Mixer::syncPointCount(uint32_t stream) const
{
    std::lock_guard lock(m_lock);
    auto found = m_streams.find(stream);
    return found == m_streams.end() ? 0 : found->second->syncPoints.size();
}

uint64_t Mixer::framesRendered() const
{
    std::lock_guard lock(m_lock);
    return m_framesRendered;
}

void Mixer::gains(const Voice& voice, float& left, float& right) const
{
    float level = static_cast<float>(voice.volume) / 255.0f;
    if (!voice.absolute)
        level *= static_cast<float>(m_masterVolume) / 255.0f;
    // Balance: the centre plays both sides at full level; turning one
    // way fades the other side out.
    const float pan = (static_cast<float>(voice.pan) - 128.0f) * m_panSeparation;
    left = level * (pan > 0 ? std::max(0.0f, 1.0f - pan / 127.0f) : 1.0f);
    right = level * (pan < 0 ? std::max(0.0f, 1.0f + pan / 128.0f) : 1.0f);
}

// Adds one voice to the mix. The upper 32 bits of its position select the frame, and the top 16 of
// the lower bits are the fraction for lerp().
void Mixer::mixSample(Voice& voice, size_t index, float* mix, size_t frames)
{
    const PcmSound& pcm = voice.sample->pcm;
    const size_t length = pcm.frames();
    const int16_t* data = pcm.samples.data();
    const int32_t channels = pcm.channels;
    float left, right;
    gains(voice, left, right);
    for (size_t i = 0; i < frames; ++i) {
        size_t frame = static_cast<size_t>(voice.position >> 32);
        if (frame >= length) {
            if (!voice.loop || length == 0) {
                endVoice(index, SoundEventKind::End);
                // The voice has been reset, so mixing must stop here; the rest of the block gets
                // nothing from it.
                return;
            }
            // Modulo rather than one subtraction: a step may exceed the whole sample.
            voice.position %= static_cast<uint64_t>(length) << 32;
            frame = static_cast<size_t>(voice.position >> 32);
        }
        // The last frame blends towards frame 0 when looping, which smooths the seam, and towards
        // itself otherwise.
        const size_t next = frame + 1 < length ? frame + 1 : (voice.loop ? 0 : frame);
        const uint32_t fraction = static_cast<uint32_t>(voice.position >> 16) & 0xFFFF;
        const float l = lerp(data, channels, frame, next, 0, fraction);
        // Unless there are exactly two channels, the first one feeds both sides.
        const float r = channels == 2 ? lerp(data, channels, frame, next, 1, fraction) : l;
        mix[2 * i] += l * left;
        mix[2 * i + 1] += r * right;
        voice.position += voice.step;
    }
}

// Tops the buffer up to `wanted` frames in total, counting those already there. Passes of a loop
// are laid end to end: a 100-frame loop asked for 1026 frames from its start, with an empty
// buffer, wraps ten times in one call. Fewer frames are left only once the stream has ended.
void Mixer::fillStream(Stream& stream, size_t wanted)
{
    PcmDecoder& decoder = *stream.decoder;
    const size_t channels = static_cast<size_t>(decoder.channels());
    if (stream.buffer.size() < wanted * channels)
        stream.buffer.resize(wanted * channels);
    bool wrapped = false;
    while (stream.bufferFrames < wanted && !stream.ended) {
        const size_t got = decoder.read(stream.buffer.data() + stream.bufferFrames * channels, wanted - stream.bufferFrames);
        if (got > 0) {
            stream.bufferFrames += got;
            // Any progress allows another wrap, so only two empty reads in a row end a looping
            // stream.
            wrapped = false;
            continue;
        }
        // At the end: a looping stream starts over, once per empty read so
        // that a stream with nothing in it cannot spin here.
        if (!stream.loop || wrapped || !decoder.seek(0)) {
            stream.ended = true;
            break;
        }
        wrapped = true;
    }
}

void Mixer::mixStream(Voice& voice, size_t index, Stream& stream, float* mix, size_t frames)
{
    const size_t channels = static_cast<size_t>(stream.decoder->channels());
    // The frames this block reaches, plus one to interpolate towards.
    const size_t reach = static_cast<size_t>((voice.position + voice.step * frames) >> 32) + 2;
    fillStream(stream, reach);
    const int16_t* data = stream.buffer.data();
    const size_t available = stream.bufferFrames;
    float left, right;
    gains(voice, left, right);
    for (size_t i = 0; i < frames; ++i) {
        const size_t frame = static_cast<size_t>(voice.position >> 32);
        // fillStream() has already handled looping, so running short here means that the stream is
        // over.
        if (frame >= available) {
            endVoice(index, SoundEventKind::End);
            return;
        }
        const size_t next = frame + 1 < available ? frame + 1 : frame;
        const uint32_t fraction = static_cast<uint32_t>(voice.position >> 16) & 0xFFFF;
        const float l = lerp(data, static_cast<int32_t>(channels), frame, next, 0, fraction);
        const float r = channels == 2 ? lerp(data, 2, frame, next, 1, fraction) : l;
        mix[2 * i] += l * left;
        mix[2 * i + 1] += r * right;
        voice.position += voice.step;
    }
    // Keep only what is still to be heard.
    const size_t consumed = std::min(static_cast<size_t>(voice.position >> 32), available);
    if (consumed > 0) {
        // Moves the unheard tail to the front: with 514 frames and position 512, two remain.
        // bufferPosition goes up and the voice position down by the same 512, so the reported
        // position does not jump.
        std::copy(stream.buffer.begin() + static_cast<ptrdiff_t>(consumed * channels),
                  stream.buffer.begin() + static_cast<ptrdiff_t>(available * channels), stream.buffer.begin());
        stream.bufferFrames = available - consumed;
        stream.bufferPosition = (stream.bufferPosition + consumed) % std::max<uint64_t>(stream.loopLength, 1);
        voice.position -= static_cast<uint64_t>(consumed) << 32;
    }
}

// A closed mixer writes zeros but still advances the frame count. A voice may end during the slot
// loop, which changes neither map, so the stream found there stays valid while it is mixed.
void Mixer::render(int16_t* out, size_t frames)
{
    std::lock_guard lock(m_lock);
    while (frames > 0) {
        const size_t block = std::min(frames, kBlockFrames);
        m_mix.assign(block * 2, 0.0f);
        if (m_open) {
            for (size_t i = 0; i < static_cast<size_t>(m_channelCount); ++i) {
                Voice& voice = m_voices[i];
                if (!voice.active || voice.paused)
                    continue;
                if (voice.sample) {
                    mixSample(voice, i, m_mix.data(), block);
                } else if (auto found = m_streams.find(voice.stream); found != m_streams.end()) {
                    mixStream(voice, i, *found->second, m_mix.data(), block);
                }
            }
        }
        for (size_t i = 0; i < block * 2; ++i)
            out[i] = static_cast<int16_t>(std::clamp(std::lrint(m_mix[i]), -32768L, 32767L));
        out += block * 2;
        frames -= block;
        // Added after the block, so an End event raised while mixing carries the output frame at
        // which its block began.
        m_framesRendered += block;
    }
}

} // namespace tessaly2::platform
