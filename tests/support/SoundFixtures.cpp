/*
 * Builds interleaved 16-bit PCM in memory and turns it into WAV bytes, plain files or Ogg Vorbis
 * files. A sample vector carries neither its channel count nor its rate, so the caller has to give
 * both again to wavBytes or writeOgg. writeOgg chains the others: wavBytes builds the container,
 * writeBytes stores it beside the target, and an external encoder reads it from there.
 */
#include "SoundFixtures.h"

#include "platform/LittleEndian.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace korvane::testing {

using tessaly2::platform::appendLe16;
using tessaly2::platform::appendLe32;
using tessaly2::platform::appendTag;

std::vector<int16_t> sineWave(size_t frames, int channels, int rate, double frequency, int amplitude)
{
    std::vector<int16_t> out(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        // At rate 8000 and 1000 Hz, frame 2 is a quarter turn and gets the full amplitude, which
        // must fit in int16_t.
        const double value = amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<int16_t>(std::lround(value));
    }
    return out;
}

std::vector<int16_t> countingWave(size_t frames, int channels)
{
    std::vector<int16_t> out(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        // Frame 0 gives 1, frame 29999 gives 30000 and frame 30000 gives 1 again. No frame is 0,
        // so none can pass for silence.
        const auto value = static_cast<int16_t>(i % 30000 + 1);
        out[i * static_cast<size_t>(channels)] = value;
        if (channels == 2)
            out[i * 2 + 1] = static_cast<int16_t>(-value);
    }
    return out;
}

std::vector<int16_t> noiseWave(size_t frames, int channels, int amplitude)
{
    std::minstd_rand draw(20240501);
    std::uniform_int_distribution<int> value(-amplitude, amplitude);
    std::vector<int16_t> out(frames * static_cast<size_t>(channels));
    for (int16_t& sample : out)
        sample = static_cast<int16_t>(value(draw));
    return out;
}

std::vector<uint8_t> wavBytes(const std::vector<int16_t>& samples, int channels, int rate, WavLayout layout)
{
    const uint32_t bytesPerValue = layout.bits == 8 ? 1 : 2;
    const uint32_t dataSize = static_cast<uint32_t>(samples.size()) * bytesPerValue;
    const uint32_t align = static_cast<uint32_t>(channels) * bytesPerValue;
    std::vector<uint8_t> out;
    appendTag(out, "RIFF");
    appendLe32(out, 0); // patched below
    appendTag(out, "WAVE");
    appendTag(out, "fmt ");
    appendLe32(out, 16);
    appendLe16(out, 1);
    appendLe16(out, static_cast<uint32_t>(channels));
    appendLe32(out, static_cast<uint32_t>(rate));
    appendLe32(out, static_cast<uint32_t>(rate) * align);
    appendLe16(out, align);
    appendLe16(out, static_cast<uint32_t>(layout.bits));
    if (layout.unknownChunk) {
        appendTag(out, "LIST");
        // The size says five though six bytes follow: RIFF chunks start on even offsets, and the
        // pad byte is not counted.
        appendLe32(out, 5);
        for (int i = 0; i < 6; ++i) // five bytes and the pad byte
            out.push_back(static_cast<uint8_t>('a' + i));
    }
    appendTag(out, "data");
    appendLe32(out, dataSize);
    for (int16_t value : samples) {
        // 8-bit WAV is unsigned around 128: -32768 becomes 0, 0 becomes 128 and 32767 becomes 255.
        if (layout.bits == 8)
            out.push_back(static_cast<uint8_t>((value >> 8) + 128));
        else
            appendLe16(out, static_cast<uint16_t>(value));
    }
    // The RIFF size leaves out its own tag and size field. A 444-byte file stores 436, lowest byte
    // first.
    const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
    return out;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The flush comes before the test, so that an error in writing buffered bytes still turns the
    // result false.
    return static_cast<bool>(out.flush());
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    // A file that can't be opened reads as an empty vector, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeOgg(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate)
{
    const std::string wavPath = path + ".source.wav";
    if (!writeBytes(wavPath, wavBytes(samples, channels, rate)))
        return false;
    const std::string command = std::string("'") + KORVANE_TEST_OGGENC + "' '" + wavPath + "' '" + path + "'";
    const int status = std::system(command.c_str());
    // The WAV goes whether or not the encoder succeeded; its status is already kept.
    std::filesystem::remove(wavPath);
    return status == 0;
}

} // namespace korvane::testing
