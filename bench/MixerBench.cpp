// The mixer's cost per second of audio: 32 channels playing at once, half of
// them at the output rate and half resampled, one of them a stream.

#include "platform/Mixer.h"
#include "platform/SoundDecoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace tessaly2::platform;

namespace {

// Builds a PCM WAV file in memory: a 440 Hz sine at amplitude 8000, the same in each channel,
// interleaved as 16-bit samples behind a 44-byte header.
std::vector<uint8_t> toneWav(int32_t frames, int32_t channels, int32_t rate)
{
    std::vector<int16_t> pcm(static_cast<size_t>(frames * channels));
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < channels; ++c)
            pcm[static_cast<size_t>(i * channels + c)] =
                static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
    std::vector<uint8_t> bytes(44 + pcm.size() * 2);
    // Writes the low size bytes of value, lowest first, whatever the host's byte order: 176436 in
    // 4 bytes becomes 34 B1 02 00.
    auto le = [&](size_t at, uint32_t value, int size) {
        for (int b = 0; b < size; ++b)
            bytes[at + static_cast<size_t>(b)] = static_cast<uint8_t>(value >> (8 * b));
    };
    std::copy_n("RIFF", 4, bytes.begin());
    // The RIFF size leaves out its own first 8 bytes: one second of 44100 Hz stereo is 176400
    // bytes of data, 176444 in all, so 176436 here.
    le(4, static_cast<uint32_t>(bytes.size() - 8), 4);
    std::copy_n("WAVEfmt ", 8, bytes.begin() + 8);
    le(16, 16, 4);
    le(20, 1, 2);
    le(22, static_cast<uint32_t>(channels), 2);
    le(24, static_cast<uint32_t>(rate), 4);
    le(28, static_cast<uint32_t>(rate * channels * 2), 4);
    le(32, static_cast<uint32_t>(channels * 2), 2);
    le(34, 16, 2);
    std::copy_n("data", 4, bytes.begin() + 36);
    le(40, static_cast<uint32_t>(pcm.size() * 2), 4);
    for (size_t i = 0; i < pcm.size(); ++i)
        le(44 + 2 * i, static_cast<uint16_t>(pcm[i]), 2);
    return bytes;
}

void BM_MixOneSecondOf32Channels(benchmark::State& state)
{
    Mixer mixer;
    mixer.open(44100, Mixer::kMaxChannels);
    // Both tones last one second; only the second has a rate other than the mixer's 44100.
    const auto native = toneWav(44100, 2, 44100);
    const auto resampled = toneWav(22050, 1, 22050);
    const uint32_t stereo = mixer.loadSample(ByteSource::copyOf(native.data(), native.size()), "native", true);
    const uint32_t mono = mixer.loadSample(ByteSource::copyOf(resampled.data(), resampled.size()), "resampled", true);
    const uint32_t stream = mixer.openStream(ByteSource::copyOf(native.data(), native.size()), "music", true);
    mixer.playStream(-1, stream);
    // Starts at 1 because the stream is already playing. Odd turns play the stereo tone, even ones
    // the mono, each with its own volume and pan.
    for (int32_t i = 1; i < Mixer::kMaxChannels; ++i) {
        const int32_t channel = mixer.playSample(-1, i % 2 ? stereo : mono, false);
        mixer.setVolume(channel, 64 + i, false);
        mixer.setPan(channel, i * 8);
    }
    // One second in the device's usual 1024-frame pieces.
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        // 43 full pieces make 44032 frames, so the last call renders the remaining 68.
        for (size_t done = 0; done < 44100; done += 1024)
            mixer.render(out.data(), std::min<size_t>(1024, 44100 - done));
        benchmark::DoNotOptimize(out.data());
    }
    // An iteration renders one second of audio, so iterations per second is the multiple of real
    // time: 5 ms each gives 200.
    state.counters["audio_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    mixer.close();
}

} // namespace

BENCHMARK(BM_MixOneSecondOf32Channels)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
