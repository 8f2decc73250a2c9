#pragma once
// Ogg Vorbis sounds converted once into 16-bit PCM WAV files in the game's
// temporary folder, from which the samples are then loaded. Runs on the
// loader thread, as part of loading a Sound resource.
//
// Cache file layout: "RIFF", size, "WAVE", a 16-byte "fmt " chunk (PCM),
// a "dep " chunk (u16 4, "test", the source's last-write time as a FILETIME:
// low u32, high u32), then "data" with the interleaved samples.

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly2 {

struct DecodedPcm {
    int32_t channels = 0;
    int32_t rate = 0;
    std::vector<uint8_t> bytes; // signed 16-bit little-endian, interleaved
};

// By the extension, in any case.
bool isOggFileName(const std::string& path);

// The temporary folder + '/' + the base name without extension + '_' + a
// hash of the whole normalised path + "_new.wav": sources of one base name
// in different folders get different files.
std::string wavCacheFileName(const std::string& sourcePath);

// The whole stream; a decode that ends early leaves silence in the rest.
// False when the file cannot be opened or is no Ogg Vorbis stream, and,
// with a report, when its length claims more than platform::maxDecodedBytes
// of its size.
bool decodeOggToPcm(const std::string& sourcePath, DecodedPcm& out);

// Writes the cache file under a temporary name and renames it into place,
// so that a crash never leaves a truncated file that later loads reuse.
bool writeWavCache(const std::string& cacheFileName, const std::string& sourcePath, const DecodedPcm& pcm);

// Whether a cache file is one writeWavCache made for a sound of that
// source, by its header alone: the layout above, the file exactly as long as
// its header says, and no more PCM than the source can decode to (than any
// sound can, when the source is missing).
bool isUsableWavCache(const std::string& cacheFileName, const std::string& sourcePath);

// The cache step of loading a sound: an empty cache file is deleted, and so
// is one that isUsableWavCache refuses, with a report; a missing one is made
// when sound is available and the output runs in PCM.
// While the game's name is unknown or refused nothing is read or written
// (the folder would be the one all games share): the source is loaded.
// Returns the cache file to load from, or empty to load the source itself;
// `failed` tells that a conversion was tried and failed.
std::string prepareWavCache(const std::string& sourcePath, bool& failed);

} // namespace tessaly2
