/*
 * Turns a Voice into samples and supplies the reverb, level and note helpers. renderVoice fills a
 * buffer with detuned oscillators through addOscillator or with one string through addPluck, then
 * takes it frame by frame through filter, envelope, saturation and gain. One Random seeded from
 * the voice feeds both start phases and noise, so the order of the draws is part of the sound.
 * Reverb keeps its delay lines between calls, while the helpers at the end hold no state.
 */
#include "Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace korvane::audio {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Band-limited step correction for the saw and square (polyBLEP).
double blep(double t, double dt)
{
    // Just after the wrap the result climbs from -1 to 0, just before it from 0 to 1. At phase 0
    // the raw saw is -1, and subtracting -1 gives 0, the middle of the jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Attack, decay towards sustain, and a raised-cosine release after the gate,
// so no voice starts or stops with a step.
class Envelope {
public:
    // The floors of 0.5 ms and 2 ms keep the divisions by m_attack and m_release away from zero.
    explicit Envelope(const Voice& voice)
        : m_attack(std::max(voice.attack, 0.0005)), m_decay(voice.decay), m_sustain(voice.sustain),
          m_dur(std::max(voice.dur, 0.0)), m_release(std::max(voice.release, 0.002))
    {
        // The release must start from the level reached at the gate, which may lie inside the
        // attack: dur 0.001 with attack 0.002 gives 0.5.
        m_atGate = held(m_dur);
    }

    double at(double t) const
    {
        if (t < m_dur)
            return held(t);
        const double x = std::min((t - m_dur) / m_release, 1.0);
        return m_atGate * 0.5 * (1.0 + std::cos(std::numbers::pi * x));
    }

private:
    double held(double t) const
    {
        if (t < m_attack)
            return t / m_attack;
        if (m_decay <= 0.0)
            return 1.0;
        return m_sustain + (1.0 - m_sustain) * std::exp(-(t - m_attack) / m_decay);
    }

    double m_attack, m_decay, m_sustain, m_dur, m_release;
    double m_atGate = 1.0;
};

// Zero-delay-feedback state-variable filter; stays stable while swept.
class Filter {
public:
    Filter(FilterKind kind, double q) : m_kind(kind), m_k(1.0 / std::max(q, 0.1)) {}

    double run(double input, double cutoff)
    {
        // The tangent is costly, so the coefficients are renewed only when the cutoff moves. It
        // also grows without bound towards half the sample rate, hence the upper clamp.
        if (cutoff != m_cutoff) {
            m_cutoff = cutoff;
            const double fc = std::clamp(cutoff, 10.0, 0.45 * kSampleRate);
            const double g = std::tan(std::numbers::pi * fc / kSampleRate);
            m_a1 = 1.0 / (1.0 + g * (g + m_k));
            m_a2 = g * m_a1;
            m_a3 = g * m_a2;
        }
        const double a1 = m_a1, a2 = m_a2, a3 = m_a3;
        // v1 is the band-pass and v2 the low-pass output of the present sample. The two integrator
        // states are updated from them afterwards, so a Filter must see one signal, in order.
        const double v3 = input - m_ic2;
        const double v1 = a1 * m_ic1 + a2 * v3;
        const double v2 = m_ic2 + a2 * m_ic1 + a3 * v3;
        m_ic1 = 2.0 * v1 - m_ic1;
        m_ic2 = 2.0 * v2 - m_ic2;
        switch (m_kind) {
        case FilterKind::LowPass: return v2;
        case FilterKind::HighPass: return input - m_k * v1 - v2;
        case FilterKind::BandPass: return v1;
        case FilterKind::None: break;
        }
        return input;
    }

private:
    FilterKind m_kind;
    double m_k;
    double m_ic1 = 0.0, m_ic2 = 0.0;
    double m_cutoff = -1.0;
    double m_a1 = 0.0, m_a2 = 0.0, m_a3 = 0.0;
};

// The glide is exponential, so equal times give equal musical intervals: from 440 to 880 the
// midpoint is about 622 Hz, not 660. After the span the pitch stays at freqTo, with vibrato
// multiplied on top.
double frequencyAt(const Voice& voice, double t)
{
    double f = voice.freq;
    if (voice.freqTo > 0.0 && voice.freq > 0.0) {
        const double span = voice.glide > 0.0 ? voice.glide : std::max(voice.dur, 0.001);
        f = voice.freq * std::pow(voice.freqTo / voice.freq, std::min(t / span, 1.0));
    }
    if (voice.vibratoRate > 0.0 && voice.vibratoDepth != 0.0)
        f *= std::pow(2.0, voice.vibratoDepth * std::sin(kTwoPi * voice.vibratoRate * t) / 1200.0);
    return f;
}

// One oscillator of the unison, detuned by a ratio, from its own phase.
void addOscillator(const Voice& voice, double detune, double phase, Random& random, std::vector<double>& out)
{
    double modPhase = 0.0;
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kSampleRate;
        const double f = frequencyAt(voice, t) * detune;
        const double dt = std::min(f / kSampleRate, 0.5);
        double value = 0.0;
        switch (voice.wave) {
        case Wave::Sine: value = std::sin(kTwoPi * phase); break;
        case Wave::Triangle: value = 2.0 * std::abs(2.0 * phase - 1.0) - 1.0; break;
        case Wave::Saw: value = 2.0 * phase - 1.0 - blep(phase, dt); break;
        case Wave::Square: {
            value = phase < voice.duty ? 1.0 : -1.0;
            // The rise at phase 0 and the fall at phase duty both get a correction. The shifted
            // phase is 0 where phase equals duty; 1.0 is added to keep it from going negative.
            value += blep(phase, dt) - blep(std::fmod(phase + 1.0 - voice.duty, 1.0), dt);
            break;
        }
        case Wave::Noise: value = random.signedUnit(); break;
        case Wave::Fm: {
            const double index = voice.fmDecay > 0.0 ? voice.fmIndex * std::exp(-t / voice.fmDecay) : voice.fmIndex;
            value = std::sin(kTwoPi * phase + index * std::sin(kTwoPi * modPhase));
            modPhase += dt * voice.fmRatio;
            modPhase -= std::floor(modPhase);
            break;
        }
        case Wave::Pluck: break;
        }
        out[n] += value;
        phase += dt;
        // Keeps the phase in [0, 1), which blep and the duty comparison rely on.
        phase -= std::floor(phase);
    }
}

// A plucked string: a noise burst circulating in a tuned, damped delay line.
void addPluck(const Voice& voice, Random& random, std::vector<double>& out)
{
    const double f = std::clamp(voice.freq, 20.0, 5000.0);
    // Averaging two neighbouring samples below delays by another half sample, which is taken off
    // here. At 440 Hz the period is 100.23 samples and delay becomes 99.73.
    const double delay = std::max(kSampleRate / f - 0.5, 2.0);
    const size_t size = static_cast<size_t>(delay) + 4;
    std::vector<double> line(size, 0.0);
    const double damp = std::clamp(voice.pluckDamp, 0.0, 1.0);
    const double seconds = 4.0 * (1.0 - damp) + 0.15;
    // The factor for one trip round the line, so that f * seconds trips bring the level to 0.001.
    // With damp 0.5 that takes 2.15 seconds.
    const double loss = std::pow(0.001, 1.0 / (f * seconds));
    // The string starts filled with a burst of noise without offset: an
    // offset would ring on as a slowly fading step.
    double smooth = 0.0, mean = 0.0;
    for (double& value : line) {
        smooth += (random.signedUnit() - smooth) * (1.0 - 0.8 * damp);
        value = smooth;
        mean += smooth;
    }
    mean /= static_cast<double>(size);
    for (double& value : line)
        value -= mean;
    size_t write = 0;
    for (size_t n = 0; n < out.size(); ++n) {
        // Adding size keeps the position positive before the modulo. For delay 99.73 and size 103
        // at write 0 it is 3.27: a blends slots 3 and 4, and b, one sample older, slots 2 and 3.
        const double readPos = static_cast<double>(write) + static_cast<double>(size) - delay;
        const size_t i0 = static_cast<size_t>(readPos) % size;
        const size_t i1 = (i0 + size - 1) % size;
        const double frac = readPos - std::floor(readPos);
        const double a = line[i0] * (1.0 - frac) + line[(i0 + 1) % size] * frac;
        const double b = line[i1] * (1.0 - frac) + line[i0] * frac;
        const double y = loss * 0.5 * (a + b);
        line[write] = y;
        write = (write + 1) % size;
        out[n] += y;
    }
}

} // namespace

// These steps are reversible, so a state other than zero never becomes zero. Zero would repeat for
// ever, which is why the constructor replaces a zero seed.
uint32_t Random::next()
{
    uint32_t x = m_state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_state = x;
    return x;
}

std::vector<float> renderVoice(const Voice& voice)
{
    // Uses the same least release as Envelope, so the buffer holds the whole fade; dur and release
    // 0 still give 89 frames.
    const size_t length = static_cast<size_t>(std::ceil((std::max(voice.dur, 0.0) + std::max(voice.release, 0.002)) * kSampleRate));
    std::vector<double> signal(length, 0.0);
    Random random(voice.seed * 2654435761u + 12345u);
    if (voice.wave == Wave::Pluck) {
        addPluck(voice, random, signal);
    } else {
        const int count = std::max(voice.unison, 1);
        for (int k = 0; k < count; ++k) {
            // Spaces the voices evenly around the pitch: three with spread 20 get -10, 0 and 10
            // cents. A single voice must skip the division by count - 1.
            const double cents = count > 1 ? voice.spread * (static_cast<double>(k) / (count - 1) - 0.5) : 0.0;
            const double phase = count > 1 ? random.unit() : 0.0;
            addOscillator(voice, std::pow(2.0, cents / 1200.0), phase, random, signal);
        }
        // Voices with random phases add in power rather than amplitude, so four are scaled by 0.5
        // and not by 0.25.
        const double norm = 1.0 / std::sqrt(static_cast<double>(count));
        for (double& value : signal)
            value *= norm;
    }

    const Envelope envelope(voice);
    Filter filter(voice.filter, voice.q);
    const double gain = dbToGain(voice.gainDb);
    const double driveNorm = voice.drive > 0.0 ? 1.0 / std::tanh(voice.drive) : 1.0;
    const double sweep = std::max(voice.dur, 0.001);
    std::vector<float> out(length);
    for (size_t n = 0; n < length; ++n) {
        const double t = static_cast<double>(n) / kSampleRate;
        double value = signal[n];
        if (voice.filter != FilterKind::None) {
            double cutoff = voice.cutoff;
            if (voice.cutoffTo > 0.0)
                cutoff = voice.cutoff * std::pow(voice.cutoffTo / voice.cutoff, std::min(t / sweep, 1.0));
            value = filter.run(value, cutoff);
        }
        // The envelope comes before the saturation, so a fading note also loses its distortion.
        // The gain comes last and leaves the tone alone.
        value *= envelope.at(t);
        if (voice.drive > 0.0)
            value = std::tanh(voice.drive * value) * driveNorm;
        out[n] = static_cast<float>(value * gain);
    }
    return out;
}

// The feedback runs from 0.7 to 0.98 and stays below 1, so the echoes die away at any size.
Reverb::Reverb(double size, double damp, double wet)
    : m_feedback(static_cast<float>(0.7 + 0.28 * std::clamp(size, 0.0, 1.0))),
      m_damp(static_cast<float>(0.4 * std::clamp(damp, 0.0, 1.0))), m_wet(static_cast<float>(wet))
{
    static const int combTuning[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int passTuning[] = {556, 441, 341, 225};
    for (int side = 0; side < 2; ++side) {
        // The right side's lines are 23 samples longer, so the same mono input rings differently
        // on the two sides.
        const int spread = side == 0 ? 0 : 23;
        for (int tuning : combTuning)
            m_combs[side].push_back(Comb{std::vector<float>(static_cast<size_t>(tuning + spread), 0.0f)});
        for (int tuning : passTuning)
            m_passes[side].push_back(AllPass{std::vector<float>(static_cast<size_t>(tuning + spread), 0.0f)});
    }
}

float Reverb::runComb(Comb& comb, float input) const
{
    const float output = comb.line[comb.pos];
    comb.store = output * (1.0f - m_damp) + comb.store * m_damp;
    // Denormal values of a dying tail would slow the loop down a hundredfold.
    if (std::abs(comb.store) < 1e-20f)
        comb.store = 0.0f;
    comb.line[comb.pos] = input + comb.store * m_feedback;
    if (++comb.pos == comb.line.size())
        comb.pos = 0;
    return output;
}

float Reverb::runAllPass(AllPass& pass, float input)
{
    float buffered = pass.line[pass.pos];
    if (std::abs(buffered) < 1e-20f)
        buffered = 0.0f;
    pass.line[pass.pos] = input + buffered * 0.5f;
    if (++pass.pos == pass.line.size())
        pass.pos = 0;
    return buffered - input;
}

void Reverb::process(float inLeft, float inRight, float& outLeft, float& outRight)
{
    // Both inputs feed one mono signal, kept small because eight combs with long feedback add up.
    const float input = (inLeft + inRight) * 0.015f;
    float result[2];
    for (int side = 0; side < 2; ++side) {
        float sum = 0.0f;
        for (Comb& comb : m_combs[side])
            sum += runComb(comb, input);
        for (AllPass& pass : m_passes[side])
            sum = runAllPass(pass, sum);
        result[side] = sum;
    }
    // The dry signal stays at full level. The inputs come by value, so the outputs may be the same
    // variables.
    outLeft = inLeft + m_wet * result[0];
    outRight = inRight + m_wet * result[1];
}

double dbToGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

double gainToDb(double gain)
{
    // Silence has no logarithm, so it reports -200.
    return gain > 0.0 ? 20.0 * std::log10(gain) : -200.0;
}

double peakOf(const std::vector<float>& samples)
{
    double peak = 0.0;
    for (float value : samples)
        peak = std::max(peak, static_cast<double>(std::abs(value)));
    return peak;
}

double rmsOf(const std::vector<float>& samples)
{
    if (samples.empty())
        return 0.0;
    double sum = 0.0;
    for (float value : samples)
        sum += static_cast<double>(value) * value;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

bool parseNoteName(const std::string& text, int& midi)
{
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (text.size() < 2)
        return false;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter < 'A' || letter > 'G')
        return false;
    int note = semitone[letter - 'A'];
    size_t i = 1;
    if (text[i] == '#') {
        ++note;
        ++i;
    } else if (text[i] == 'b') {
        --note;
        ++i;
    }
    if (i >= text.size())
        return false;
    int octave = 0;
    bool negative = false;
    if (text[i] == '-') {
        negative = true;
        ++i;
    }
    // Exactly one digit must remain, so A10 is refused and midi stays untouched.
    if (i + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return false;
    octave = text[i] - '0';
    if (negative)
        octave = -octave;
    // A4 gives 5 * 12 + 9 = 69. An accidental does not change the octave number: Cb4 is 59, one
    // below C4.
    midi = (octave + 1) * 12 + note;
    return true;
}

double midiToFreq(double midi)
{
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

} // namespace korvane::audio
