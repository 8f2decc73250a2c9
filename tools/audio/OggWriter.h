#pragma once
// Encodes float PCM as Ogg Vorbis with libvorbis. Only programs of their own
// link this (the generator, the tests' encoder helper): the engine's decoder
// exports functions of the same names.

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::audio {

// `samples` interleaved, channels 1 or 2, values within -1..1. The stream's
// serial number is fixed by the caller so that the same input gives the
// same bytes. The file is written whole under a temporary name and renamed;
// false (and no file) on failure.
bool writeOggVorbis(const std::string& path, const std::vector<float>& samples, int channels, int rate,
                    float quality, uint32_t serial, std::string& error);

// 16-bit PCM WAV, for listening to what was made.
bool writeWav(const std::string& path, const std::vector<float>& samples, int channels, int rate, std::string& error);

} // namespace korvane::audio
