// Encodes a 16-bit PCM WAV file as Ogg Vorbis with the audio tool's encoder,
// for the sound tests. A process of its own: the encoder's library and the
// engine's decoder export functions of the same names, so they cannot share
// a process.
//   korvane-test-oggenc in.wav out.ogg

#include "OggWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t le32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s in.wav out.ogg\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Our own fixtures only: "fmt " at 12 and "data" right after it.
    if (wav.size() < 44 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 36, "data", 4) != 0)
        return 3;
    const int channels = wav[22] | (wav[23] << 8);
    const int rate = static_cast<int>(le32(&wav[24]));
    const size_t values = std::min<size_t>(le32(&wav[40]), wav.size() - 44) / 2;
    std::vector<float> samples(values);
    for (size_t i = 0; i < values; ++i) {
        const unsigned char* p = wav.data() + 44 + i * 2;
        samples[i] = static_cast<int16_t>(p[0] | (p[1] << 8)) / 32768.0f;
    }
    std::string error;
    if (!korvane::audio::writeOggVorbis(argv[2], samples, channels, rate, 0.4f, 20240501, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 4;
    }
    return 0;
}
