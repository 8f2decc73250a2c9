/*
 * Turns the text of a sound recipe into a finished mono buffer. Parsing expands each voice line
 * into one or more timed events, with all repeats and random variation already settled, and
 * collects the reverb, peak and tail settings. Rendering then adds every event into one mix, runs
 * the optional reverb, fades the end and scales to the wanted peak. The buffer's length comes from
 * the events and the tail, so it has to be worked out after parsing is complete.
 */
#include "SoundRecipe.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvane::audio {

namespace {

// A bare line is enough to switch the reverb on, leaving its settings as they were. The value is
// checked before the key name, so an unknown key with a bad value is reported for its value.
bool parseReverb(const DefLine& line, SoundRecipe& recipe, std::string& error)
{
    recipe.reverb = true;
    for (const auto& [key, value] : line.keys) {
        double number = 0.0;
        if (!parseNumber(value, number) || number < 0.0 || number > 1.0) {
            error = atLine(line, "\"" + key + "=" + value + "\": not a number from 0 to 1");
            return false;
        }
        if (key == "size")
            recipe.reverbSize = number;
        else if (key == "damp")
            recipe.reverbDamp = number;
        else if (key == "wet")
            recipe.reverbWet = number;
        else {
            error = atLine(line, "unknown reverb key \"" + key + "\"");
            return false;
        }
    }
    return true;
}

// One "voice" line: a voice and where it plays. "at" and "freq" may be lists:
// several times repeat the voice, several frequencies play one after the
// other "step" seconds apart, and equal lists pair up.
bool parseVoiceLine(const DefLine& line, SoundRecipe& recipe, std::string& error)
{
    Voice voice;
    std::vector<double> times{0.0};
    std::vector<double> freqs;
    // A negative step means that none was given; the parser below refuses negative input, so the
    // two can't be confused.
    double step = -1.0, jitter = 0.0, pitchJitter = 0.0, gainJitter = 0.0;
    for (const auto& [key, value] : line.keys) {
        if (key == "at" || key == "freq") {
            std::vector<double>& list = key == "at" ? times : freqs;
            // Clearing drops the default time of 0, and makes a repeated key replace the earlier
            // list rather than extend it.
            list.clear();
            for (const std::string& part : splitList(value)) {
                double number = 0.0;
                const bool ok = key == "at" ? parseNumber(part, number) && number >= 0.0 && number <= 60.0
                                            : parseFrequency(part, number);
                if (!ok) {
                    error = atLine(line, "\"" + key + "=" + value + "\": \"" + part + "\" is not a " +
                                             (key == "at" ? "time from 0 to 60" : "frequency or note name"));
                    return false;
                }
                list.push_back(number);
            }
            if (list.empty()) {
                error = atLine(line, "\"" + key + "\" is empty");
                return false;
            }
            continue;
        }
        double* own = key == "step" ? &step : key == "jitter" ? &jitter : key == "pitchjitter" ? &pitchJitter
                    : key == "gainjitter" ? &gainJitter : nullptr;
        if (own) {
            if (!parseNumber(value, *own) || *own < 0.0 || *own > 1200.0) {
                error = atLine(line, "\"" + key + "=" + value + "\": not a number from 0 to 1200");
                return false;
            }
            continue;
        }
        bool known = false;
        // The message left in error by the voice parser names no line, so it is wrapped with the
        // line before returning.
        if (!applyVoiceKey(voice, key, value, known, error)) {
            error = atLine(line, error);
            return false;
        }
    }
    // Defaults are taken only after all keys are read, since freq and dur may be set anywhere on
    // the line. Without a step, each note of a list starts when the duration of the one before is
    // over.
    if (freqs.empty())
        freqs.push_back(voice.freq);
    if (step < 0.0)
        step = voice.dur;
    size_t count = std::max(times.size(), freqs.size());
    // A list of one goes with any length: three times and one frequency make three events, but two
    // times and three frequencies are refused.
    if (times.size() > 1 && freqs.size() > 1 && times.size() != freqs.size()) {
        error = atLine(line, "\"at\" and \"freq\" lists differ in length");
        return false;
    }
    // The generator starts from the voice's own seed, so a line's variation doesn't depend on the
    // other lines. Draws are made only for the jitters in use: adding "jitter" to a line also
    // changes the values its pitch and gain jitter receive.
    Random random(voice.seed * 747796405u + 1u);
    for (size_t i = 0; i < count; ++i) {
        SoundRecipe::Event event;
        event.voice = voice;
        // The first event keeps the voice's seed and later ones get their own, so repeats don't
        // share one.
        event.voice.seed = voice.seed + static_cast<uint32_t>(i) * 7919u;
        // A glide keeps its interval on every frequency of the list.
        const double freq = freqs[std::min(i, freqs.size() - 1)];
        event.voice.freq = freq;
        // With frequencies 200 and 300 and a glide to 400, the second event glides to 600. Zero
        // means no glide and stays zero, also through the pitch shift below.
        if (voice.freqTo > 0.0)
            event.voice.freqTo = voice.freqTo * freq / freqs[0];
        // One time of 0.5 with three frequencies and a step of 0.2 gives 0.5, 0.7 and 0.9.
        event.at = times.size() > 1 ? times[i] : times[0] + (freqs.size() > 1 ? step * static_cast<double>(i) : 0.0);
        // The start must not fall below 0, because renderSound converts it to an unsigned frame
        // index.
        if (jitter > 0.0)
            event.at = std::max(0.0, event.at + jitter * random.signedUnit());
        if (pitchJitter > 0.0) {
            // Pitch jitter is in cents, 1200 to the octave: at 1200, a draw of 0.5 multiplies by
            // about 1.414. The cutoff moves by the same factor so that the filter keeps its place
            // relative to the note.
            const double shift = std::pow(2.0, pitchJitter * random.signedUnit() / 1200.0);
            event.voice.freq *= shift;
            event.voice.freqTo *= shift;
            event.voice.cutoff = std::min(event.voice.cutoff * shift, 20000.0);
        }
        if (gainJitter > 0.0)
            event.voice.gainDb -= gainJitter * random.unit();
        recipe.events.push_back(event);
    }
    return true;
}

} // namespace

// The latest end of any event decides, not the last event in the list. A negative tail selects the
// default: an event at 0.5 with duration 0.3 and release 0.1 ends at 0.9, and reverb makes that
// 1.25 seconds.
size_t SoundRecipe::lengthFrames() const
{
    double end = 0.0;
    for (const Event& event : events)
        end = std::max(end, event.at + event.voice.dur + std::max(event.voice.release, 0.002));
    const double extra = tail >= 0.0 ? tail : (reverb ? 0.35 : 0.0);
    return static_cast<size_t>(std::ceil((end + extra) * kSampleRate));
}

bool parseSoundRecipe(const std::string& text, SoundRecipe& recipe, std::string& error)
{
    std::vector<DefLine> lines;
    if (!readDefLines(text, lines, error))
        return false;
    // Settings from an earlier use are dropped here. An error further down leaves the recipe
    // partly filled, so it is only usable when true is returned.
    recipe = SoundRecipe();
    for (const DefLine& line : lines) {
        if (line.keyword == "voice") {
            if (!line.words.empty()) {
                error = atLine(line, "\"" + line.words[0] + "\" is not a key=value pair");
                return false;
            }
            if (!parseVoiceLine(line, recipe, error))
                return false;
        } else if (line.keyword == "reverb") {
            if (!parseReverb(line, recipe, error))
                return false;
        } else if (line.keyword == "peak" || line.keyword == "tail") {
            double number = 0.0;
            const bool isPeak = line.keyword == "peak";
            // The word count is tested first, so words[0] is read only when it exists.
            if (line.words.size() != 1 || !line.keys.empty() || !parseNumber(line.words[0], number) ||
                (isPeak ? number < -30.0 || number > -1.0 : number < 0.0 || number > 10.0)) {
                error = atLine(line, isPeak ? "\"peak\" takes one level from -30 to -1 dBFS"
                                            : "\"tail\" takes one time from 0 to 10 seconds");
                return false;
            }
            (isPeak ? recipe.peakDb : recipe.tail) = number;
        } else {
            error = atLine(line, "unknown statement \"" + line.keyword + "\"");
            return false;
        }
    }
    if (recipe.events.empty()) {
        error = "the recipe has no voice";
        return false;
    }
    return true;
}

std::vector<float> renderSound(const SoundRecipe& recipe)
{
    const size_t length = recipe.lengthFrames();
    std::vector<float> mix(length, 0.0f);
    for (const SoundRecipe::Event& event : recipe.events) {
        const std::vector<float> samples = renderVoice(event.voice);
        const size_t start = static_cast<size_t>(std::llround(event.at * kSampleRate));
        // Samples that would run past the computed length are dropped.
        for (size_t i = 0; i < samples.size() && start + i < length; ++i)
            mix[start + i] += samples[i];
    }
    if (recipe.reverb) {
        Reverb reverb(recipe.reverbSize, recipe.reverbDamp, recipe.reverbWet);
        for (float& value : mix) {
            float left = 0.0f, right = 0.0f;
            // The mono mix feeds both inputs, and the two outputs are averaged back to mono.
            reverb.process(value, value, left, right);
            value = 0.5f * (left + right);
        }
    }
    // A reverb tail cut at the end would click: fade the last 20 ms.
    const size_t fade = std::min<size_t>(length, kSampleRate / 50);
    // Counting runs backwards from the last sample, which gets a gain of 0; halfway into the fade
    // the gain is 0.5. It applies without reverb too.
    for (size_t i = 0; i < fade; ++i)
        mix[length - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / fade));
    // The peak is measured after the fade, so the level holds for the final samples. A peak of 0.5
    // with a target of -20 dB gives a scale of 0.1 / 0.5 = 0.2. A silent mix is left alone, as it
    // would divide by zero.
    const double peak = peakOf(mix);
    if (peak > 0.0) {
        const float scale = static_cast<float>(dbToGain(recipe.peakDb) / peak);
        for (float& value : mix)
            value *= scale;
    }
    return mix;
}

} // namespace korvane::audio
