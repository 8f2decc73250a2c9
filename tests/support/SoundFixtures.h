#pragma once
// Test sounds made on the spot: synthesised PCM, WAV bytes and files, and
// Ogg Vorbis files encoded by a helper process. Scratch folders for them:
// ScratchFolder.h.

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::testing {

// A sine of `frequency` Hz, the same on every channel, interleaved.
std::vector<int16_t> sineWave(size_t frames, int channels, int rate, double frequency, int amplitude);
// Frame i holds i + 1 on the left (or only) channel and -(i + 1) on the
// right, wrapping at 30000, so a mixed frame tells where it came from.
std::vector<int16_t> countingWave(size_t frames, int channels);

// Noise from a fixed seed: it packs poorly, so that a second of it fills
// more than one Ogg page.
std::vector<int16_t> noiseWave(size_t frames, int channels, int amplitude);

struct WavLayout {
    int bits = 16;             // 8 or 16
    bool unknownChunk = false; // an odd-sized chunk between "fmt " and "data"
};
std::vector<uint8_t> wavBytes(const std::vector<int16_t>& samples, int channels, int rate, WavLayout layout = {});

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::string& path);

// Encodes 16-bit PCM as an Ogg Vorbis file; false when the encoder failed.
bool writeOgg(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate);

} // namespace korvane::testing
