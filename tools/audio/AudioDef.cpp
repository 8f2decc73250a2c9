/*
 * Turns description text into numbered statements and turns the words of those statements into
 * checked values. readDefLines runs first and fills a DefLine for each line that has content;
 * callers then pass each key and value pair to applyVoiceKey, which writes one field of a Voice
 * through parseNumber or parseFrequency. Failures come back as false with a message in the
 * caller's string, and atLine adds the line number, since the value parsers don't know it. No
 * state is kept between calls.
 */
#include "AudioDef.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace korvane::audio {

namespace {

// Carriage return is in the set because getline leaves it on lines that end in CR LF. Text of
// nothing but blanks gives an empty string, which readDefLines takes as a line to skip.
std::string trimmed(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

bool inRange(double value, double low, double high)
{
    return value >= low && value <= high;
}

} // namespace

std::string atLine(const DefLine& line, const std::string& message)
{
    return "line " + std::to_string(line.number) + ": " + message;
}

bool readDefLines(const std::string& text, std::vector<DefLine>& lines, std::string& error)
{
    std::istringstream input(text);
    std::string raw;
    // Counts the raw lines, blank and comment lines included, so that messages match what an
    // editor shows.
    int number = 0;
    while (std::getline(input, raw)) {
        ++number;
        const size_t hash = raw.find('#');
        const std::string content = trimmed(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (content.empty())
            continue;
        DefLine line;
        line.number = number;
        std::istringstream words(content);
        // The first word is the keyword whatever it holds; the search for '=' starts with the
        // second word.
        words >> line.keyword;
        std::string word;
        while (words >> word) {
            // Splits at the first '=', so the value may hold more of them, and "key=" stores an
            // empty value.
            const size_t equals = word.find('=');
            if (equals == std::string::npos) {
                line.words.push_back(word);
                continue;
            }
            const std::string key = word.substr(0, equals);
            if (key.empty()) {
                error = atLine(line, "\"" + word + "\" has no key");
                return false;
            }
            // emplace leaves an existing entry alone and reports it in second, which is how a
            // repeated key is caught.
            if (!line.keys.emplace(key, word.substr(equals + 1)).second) {
                error = atLine(line, "\"" + key + "\" is given twice");
                return false;
            }
        }
        lines.push_back(std::move(line));
    }
    return true;
}

bool parseNumber(const std::string& text, double& value)
{
    // strtod on an empty text stops where it began, which is also its end, so the check below
    // would let it through as 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    // All of the text must be used, so "12x" fails. errno catches values too large for a double,
    // and isfinite catches "inf" and "nan", which strtod accepts. The value is left untouched on
    // failure.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool parseFrequency(const std::string& text, double& hz)
{
    int midi = 0;
    if (parseNoteName(text, midi)) {
        hz = midiToFreq(midi);
        return true;
    }
    double value = 0.0;
    // The limits of 1 to 20000 Hz apply to plain numbers; a note name has already returned above.
    if (!parseNumber(text, value) || !inRange(value, 1.0, 20000.0))
        return false;
    hz = value;
    return true;
}

std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // start may equal the size, so that a trailing comma yields an empty last part: "a," gives "a"
    // and "". The test for empty text is what makes an empty list give no parts.
    while (start <= text.size() && !text.empty()) {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

bool applyVoiceKey(Voice& voice, const std::string& key, const std::string& value, bool& isKnown, std::string& error)
{
    // Set before any test, so each return through bad reports a known key with a bad value; only
    // the end of the function clears it.
    isKnown = true;
    auto bad = [&](const char* what) {
        error = "\"" + key + "=" + value + "\": " + what;
        return false;
    };
    if (key == "wave") {
        static const std::pair<const char*, Wave> waves[] = {
            {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square}, {"saw", Wave::Saw},
            {"noise", Wave::Noise}, {"fm", Wave::Fm}, {"pluck", Wave::Pluck}};
        for (const auto& [name, wave] : waves) {
            if (value == name) {
                voice.wave = wave;
                return true;
            }
        }
        return bad("not a wave (sine, triangle, square, saw, noise, fm, pluck)");
    }
    if (key == "filter") {
        if (value == "lp")
            voice.filter = FilterKind::LowPass;
        else if (value == "hp")
            voice.filter = FilterKind::HighPass;
        else if (value == "bp")
            voice.filter = FilterKind::BandPass;
        else if (value == "none")
            voice.filter = FilterKind::None;
        else
            return bad("not a filter (lp, hp, bp, none)");
        return true;
    }
    if (key == "freq" || key == "to") {
        double hz = 0.0;
        if (!parseFrequency(value, hz))
            return bad("not a frequency in Hz or a note name");
        (key == "freq" ? voice.freq : voice.freqTo) = hz;
        return true;
    }
    if (key == "seed") {
        double number = 0.0;
        // The range is checked before the cast, as converting a double outside the target type is
        // undefined. A double holds every 32-bit whole number exactly, so no seed is rounded.
        if (!parseNumber(value, number) || !inRange(number, 0.0, 4294967295.0) || number != std::floor(number))
            return bad("not a whole number");
        voice.seed = static_cast<uint32_t>(number);
        return true;
    }
    if (key == "unison") {
        double number = 0.0;
        if (!parseNumber(value, number) || !inRange(number, 1.0, 16.0) || number != std::floor(number))
            return bad("not a count from 1 to 16");
        voice.unison = static_cast<int>(number);
        return true;
    }

    struct NumberKey {
        const char* name;
        double Voice::*field;
        double low, high;
    };
    // Keys that need nothing but a number and a range, both ends allowed. A row works only for a
    // double field of Voice, so the whole-number fields and those that take names are handled
    // above.
    static const NumberKey numbers[] = {
        {"glide", &Voice::glide, 0.0, 60.0},       {"duty", &Voice::duty, 0.05, 0.95},
        {"ratio", &Voice::fmRatio, 0.0, 32.0},     {"index", &Voice::fmIndex, 0.0, 50.0},
        {"fmdecay", &Voice::fmDecay, 0.0, 60.0},   {"damp", &Voice::pluckDamp, 0.0, 1.0},
        {"spread", &Voice::spread, 0.0, 200.0},    {"attack", &Voice::attack, 0.0, 30.0},
        {"decay", &Voice::decay, 0.0, 60.0},       {"sustain", &Voice::sustain, 0.0, 1.0},
        {"dur", &Voice::dur, 0.0, 60.0},           {"release", &Voice::release, 0.0, 30.0},
        {"cutoff", &Voice::cutoff, 10.0, 20000.0}, {"cutoffto", &Voice::cutoffTo, 10.0, 20000.0},
        {"q", &Voice::q, 0.1, 30.0},               {"vibrato", &Voice::vibratoRate, 0.0, 30.0},
        {"vibdepth", &Voice::vibratoDepth, 0.0, 1200.0}, {"drive", &Voice::drive, 0.0, 20.0},
        {"gain", &Voice::gainDb, -96.0, 24.0},     {"pan", &Voice::pan, -1.0, 1.0},
    };
    for (const NumberKey& entry : numbers) {
        if (key != entry.name)
            continue;
        double number = 0.0;
        if (!parseNumber(value, number))
            return bad("not a number");
        if (!inRange(number, entry.low, entry.high)) {
            // A stream prints the limits short, as 0.05, where std::to_string would give 0.050000.
            std::ostringstream range;
            range << "out of range " << entry.low << " to " << entry.high;
            error = "\"" + key + "=" + value + "\": " + range.str();
            return false;
        }
        voice.*entry.field = number;
        return true;
    }
    // No key matched. The message is filled in as well, so a caller with no further keys can
    // report it as it is.
    isKnown = false;
    error = "unknown key \"" + key + "\"";
    return false;
}

} // namespace korvane::audio
