#pragma once
// The building blocks of the sound and music generators: one synthesised
// voice (oscillator, envelope, filter), a reverb and the level helpers.
// Everything is deterministic: noise comes from seeded generators, never
// from the clock, so the same recipe gives the same samples.

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::audio {

constexpr int kSampleRate = 44100;

enum class Wave { Sine, Triangle, Square, Saw, Noise, Fm, Pluck };
enum class FilterKind { None, LowPass, HighPass, BandPass };

// Small, fast and seedable; the noise of every voice and the composer's choices.
class Random {
public:
    explicit Random(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    uint32_t next();
    // Uniform in [0, 1).
    double unit() { return (next() >> 8) * (1.0 / 16777216.0); }
    // Uniform in [-1, 1).
    double signedUnit() { return unit() * 2.0 - 1.0; }
    int below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<uint32_t>(n)) : 0; }

private:
    uint32_t m_state;
};

// What one voice plays. Times in seconds, levels in dB where named so.
struct Voice {
    Wave wave = Wave::Sine;
    double freq = 440.0;
    double freqTo = 0.0;    // 0: no glide
    double glide = 0.0;     // seconds for the glide; 0: the whole note
    double duty = 0.5;      // square
    double fmRatio = 1.0;   // modulator / carrier
    double fmIndex = 0.0;   // modulation depth at the start
    double fmDecay = 0.0;   // time constant of the depth; 0: constant
    double pluckDamp = 0.5; // pluck: 0 bright and long .. 1 dull and short
    int unison = 1;
    double spread = 0.0;    // cents between the outermost unison voices
    double attack = 0.002;
    double decay = 0.0;     // time constant towards sustain; 0: none
    double sustain = 1.0;   // level after the decay
    double dur = 0.1;       // gate length; the release follows it
    double release = 0.02;
    FilterKind filter = FilterKind::None;
    double cutoff = 1000.0;
    double cutoffTo = 0.0;  // 0: fixed cutoff; else swept over the note
    double q = 0.707;
    double vibratoRate = 0.0;
    double vibratoDepth = 0.0; // cents
    double drive = 0.0;     // tanh saturation; 0: clean
    double gainDb = 0.0;
    double pan = 0.0;       // -1 left .. 1 right (music only)
    uint32_t seed = 1;
};

// The voice's samples, dur + release long, at unit gain times its own gain.
std::vector<float> renderVoice(const Voice& voice);

// A stereo reverb of comb and all-pass filters. Stateful: feed it in order.
class Reverb {
public:
    // size 0..1 (room), damp 0..1 (high-frequency loss), wet level.
    Reverb(double size, double damp, double wet);
    void process(float inLeft, float inRight, float& outLeft, float& outRight);

private:
    struct Comb {
        std::vector<float> line;
        size_t pos = 0;
        float store = 0.0f;
    };
    struct AllPass {
        std::vector<float> line;
        size_t pos = 0;
    };
    float runComb(Comb& comb, float input) const;
    static float runAllPass(AllPass& pass, float input);

    std::vector<Comb> m_combs[2];
    std::vector<AllPass> m_passes[2];
    float m_feedback;
    float m_damp;
    float m_wet;
};

double dbToGain(double db);
double gainToDb(double gain);
// Peak and RMS (whole signal) as linear values.
double peakOf(const std::vector<float>& samples);
double rmsOf(const std::vector<float>& samples);

// "A4", "C#5", "Eb3" -> MIDI note number; false for anything else.
bool parseNoteName(const std::string& text, int& midi);
double midiToFreq(double midi);

} // namespace korvane::audio
