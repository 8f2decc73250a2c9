// Makes one sound effect or one piece of music from its description.
//   korvane-audiogen sound|music IN.def OUT.ogg [--wav OUT.wav] [--levels]
// --wav also writes the samples before encoding, for listening; --levels
// prints the peak and RMS levels.

#include "MusicScore.h"
#include "OggWriter.h"
#include "SoundRecipe.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace korvane::audio;

namespace {

// The stream serial number from the description's name: fixed, and different
// between the files of the set.
uint32_t serialFor(const std::string& path)
{
    // A 32-bit FNV-1a hash of the file name alone, so moving the description to another directory
    // keeps the serial. The product wraps modulo 2^32, which unsigned arithmetic defines.
    uint32_t hash = 2166136261u;
    for (unsigned char c : std::filesystem::path(path).filename().string()) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// Returns 2 for a wrong command line, apart from the 1 that main gives when reading, parsing or
// writing fails.
int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s sound|music IN.def OUT.ogg [--wav OUT.wav] [--levels]\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return usage(argv[0]);
    const std::string kind = argv[1];
    const std::string input = argv[2];
    const std::string output = argv[3];
    std::string wavPath;
    bool levels = false;
    for (int i = 4; i < argc; ++i) {
        // "--wav" as the last argument has no path after it, fails this test and ends in the usage
        // text.
        if (std::strcmp(argv[i], "--wav") == 0 && i + 1 < argc)
            wavPath = argv[++i];
        else if (std::strcmp(argv[i], "--levels") == 0)
            levels = true;
        else
            return usage(argv[0]);
    }
    if (kind != "sound" && kind != "music")
        return usage(argv[0]);

    std::ifstream file(input, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "%s: cannot read\n", input.c_str());
        return 1;
    }
    std::stringstream text;
    text << file.rdbuf();

    std::string error;
    std::vector<float> samples;
    // The values for a sound: one channel. The music branch below changes both, because
    // renderMusic returns left and right samples interleaved.
    int channels = 1;
    float quality = 0.5f;
    if (kind == "sound") {
        SoundRecipe recipe;
        if (!parseSoundRecipe(text.str(), recipe, error)) {
            std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
            return 1;
        }
        samples = renderSound(recipe);
    } else {
        MusicScore score;
        if (!parseMusicScore(text.str(), score, error)) {
            std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
            return 1;
        }
        samples = renderMusic(score);
        channels = 2;
        quality = 0.4f;
    }
    // The sample count covers all channels, so it is divided by channels first to get frames and
    // then by the rate to get seconds.
    if (levels)
        std::printf("%s: %.2f s, peak %.1f dBFS, RMS %.1f dBFS\n", output.c_str(),
                    static_cast<double>(samples.size()) / channels / kSampleRate, gainToDb(peakOf(samples)),
                    gainToDb(rmsOf(samples)));
    // Written before the Ogg file; if it fails, the program stops and the Ogg file is not
    // attempted.
    if (!wavPath.empty() && !writeWav(wavPath, samples, channels, kSampleRate, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The serial comes from the input's name, so the same description gives the same serial
    // whatever the output is called.
    if (!writeOggVorbis(output, samples, channels, kSampleRate, quality, serialFor(input), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
