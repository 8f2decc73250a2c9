#pragma once
// Turns WAV (PCM, 8 or 16 bit, mono or stereo) and Ogg Vorbis bytes into
// signed 16-bit interleaved frames, a piece at a time. A decoder belongs to
// one thread at a time; the mixer calls it under its own lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly2::platform {

// Where encoded bytes come from: a file kept open, or a copy of a block.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes; 0 at the end or on a read error.
    virtual size_t read(void* out, size_t size) = 0;
    // Absolute position; false when it lies outside the source.
    virtual bool seek(uint64_t position) = 0;
    virtual uint64_t tell() const = 0;
    virtual uint64_t size() const = 0;

    // Null when the file cannot be opened.
    static std::unique_ptr<ByteSource> openFile(const std::string& path);
    static std::unique_ptr<ByteSource> copyOf(const void* bytes, size_t size);
};

class PcmDecoder {
public:
    virtual ~PcmDecoder() = default;

    int32_t channels() const { return m_channels; }
    int32_t rate() const { return m_rate; }
    // Frames in the whole sound.
    uint64_t lengthFrames() const { return m_length; }

    // Up to `frames` frames into `out` (frames x channels values); fewer
    // only at the end or when the data breaks off.
    virtual size_t read(int16_t* out, size_t frames) = 0;
    // Continues from that frame (clamped to the length).
    virtual bool seek(uint64_t frame) = 0;

    // Recognises the format by its first bytes; null for anything else, a
    // broken header or more than two channels.
    static std::unique_ptr<PcmDecoder> open(std::unique_ptr<ByteSource> source);

protected:
    int32_t m_channels = 0;
    int32_t m_rate = 0;
    uint64_t m_length = 0;
};

// A whole sound in memory.
struct PcmSound {
    int32_t channels = 0;
    int32_t rate = 0;
    std::vector<int16_t> samples; // frames x channels, interleaved

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// The most 16-bit PCM a sound decoded whole may come to: its encoded size
// times kMaxDecodeRatio, never more than kMaxDecodedBytes. The game's own
// sounds unpack to at most 13 times their size (Ogg Vorbis of a minute of
// digital silence to some 1 100) and the longest is 2.5 s, 220 KB; a length
// beyond the bound is a damaged or forged header, not a sound. Streams are
// decoded as they play and are not bounded.
constexpr uint64_t kMaxDecodeRatio = 2048;
constexpr uint64_t kMaxDecodedBytes = uint64_t{64} << 20; // some 6 minutes of 44100 Hz stereo
uint64_t maxDecodedBytes(uint64_t encodedBytes);

// Decodes everything; false (and `out` untouched) when nothing decodable is
// there, or when the sound claims or decodes to more than maxDecodedBytes of
// the source's size: then `refusal`, when given, tells why (for a message).
bool decodeWhole(std::unique_ptr<ByteSource> source, PcmSound& out, std::string* refusal = nullptr);

// The text of such a refusal: "<what> <frames> frames, more than its
// <encoded> bytes can hold (at most <limit> bytes of sound); refused".
std::string decodeRefusal(const char* what, uint64_t frames, uint64_t encodedBytes, uint64_t limitBytes);

// A sound refused or a file of sound dropped, on stderr: "sound <name>: <problem>".
void reportSoundProblem(const std::string& name, const std::string& problem);
// Silences reportSoundProblem (the fuzzers feed it damage by the million).
void setSoundProblemsQuietForTests(bool quiet);

} // namespace tessaly2::platform
