/*
 * Reads a score and renders it as a stereo loop that can repeat without a seam. parseMusicScore
 * checks the text and fills the MusicScore; mixMusic turns each part into notes, adds each
 * rendered voice to one ring of frames and runs the bus over it; renderMusic then sets the
 * loudness and limits the peaks. The later stages rely on what the parser checked, such as one
 * chord list for each bar and a pattern wherever one is read. One random generator and one seed
 * counter run through the parts in score order, so a change to one part can alter the sound of
 * those after it.
 */
#include "MusicScore.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>

namespace korvane::audio {

namespace {

// Semitones above the key root for the scale degrees 0 to 6; the minor scale is the natural one.
const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// Reads a note letter and an optional accidental, and reports in used how many characters that
// took. The caller judges the rest: parseChord reads it as the chord quality, while the "key"
// statement accepts none.
bool parsePitchClass(const std::string& text, size_t& used, int& pc)
{
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G')
        return false;
    pc = semitone[text[0] - 'A'];
    used = 1;
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
        pc += text[1] == '#' ? 1 : -1;
        used = 2;
    }
    // Brings a flat below C back into 0 to 11: "Cb" is 0 - 1 = -1, which becomes 11.
    pc = (pc + 12) % 12;
    return true;
}

bool parseChord(const std::string& text, Chord& chord)
{
    // Semitones above the root. The suffix must match whole, so "Am7" is root 9 with "m7", and no
    // suffix means a major triad. The 14 of "add9" lies above the octave, so code that compares
    // pitch classes has to reduce it.
    static const std::pair<const char*, std::vector<int>> qualities[] = {
        {"", {0, 4, 7}},        {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},  {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}},  {"sus2", {0, 2, 7}},     {"sus4", {0, 5, 7}},   {"dim", {0, 3, 6}},
        {"add9", {0, 4, 7, 14}}, {"6", {0, 4, 7, 9}}};
    size_t used = 0;
    if (!parsePitchClass(text, used, chord.root))
        return false;
    const std::string quality = text.substr(used);
    for (const auto& [name, intervals] : qualities) {
        if (quality == name) {
            chord.intervals = intervals;
            return true;
        }
    }
    return false;
}

// The callers cast the result to an integer type, so the range they pass must fit that type.
bool wholeNumber(const std::string& text, double low, double high, double& value)
{
    return parseNumber(text, value) && value >= low && value <= high && value == std::floor(value);
}

bool parseLevels(const DefLine& line, MusicScore& score, std::string& error)
{
    // Either key may be missing, and its level then keeps the value it had.
    for (const auto& [key, value] : line.keys) {
        double number = 0.0;
        const bool known = key == "rms" || key == "peak";
        if (!known || !parseNumber(value, number) || number < -40.0 || number > -1.0) {
            error = atLine(line, known ? "\"" + key + "=" + value + "\": not a level from -40 to -1 dBFS"
                                       : "unknown level key \"" + key + "\"");
            return false;
        }
        (key == "rms" ? score.rmsDb : score.peakDb) = number;
    }
    return true;
}

bool parseReverbLine(const DefLine& line, MusicScore& score, std::string& error)
{
    // The statement alone turns the reverb on; the keys only change its settings.
    score.reverb = true;
    for (const auto& [key, value] : line.keys) {
        double number = 0.0;
        double* field = key == "size" ? &score.reverbSize : key == "damp" ? &score.reverbDamp
                      : key == "wet" ? &score.reverbWet : nullptr;
        // An unknown key leaves field null, and testing that first keeps the assignment below from
        // writing through it.
        if (!field || !parseNumber(value, number) || number < 0.0 || number > 1.0) {
            error = atLine(line, field ? "\"" + key + "=" + value + "\": not a number from 0 to 1"
                                       : "unknown reverb key \"" + key + "\"");
            return false;
        }
        *field = number;
    }
    return true;
}

bool parsePart(const DefLine& line, MusicScore& score, std::string& error)
{
    MusicPart part;
    if (line.words.size() != 1) {
        error = atLine(line, "a part takes one name and then key=value pairs");
        return false;
    }
    part.name = line.words[0];
    bool hasRole = false;
    // The map hands the keys over in alphabetical order, so "pattern" arrives before "role".
    // Checks that depend on the role therefore wait until the loop is done.
    for (const auto& [key, value] : line.keys) {
        double number = 0.0;
        if (key == "role") {
            static const std::pair<const char*, MusicPart::Role> roles[] = {
                {"pad", MusicPart::Role::Pad}, {"bass", MusicPart::Role::Bass}, {"arp", MusicPart::Role::Arp},
                {"melody", MusicPart::Role::Melody}, {"drum", MusicPart::Role::Drum}};
            hasRole = false;
            for (const auto& [name, role] : roles) {
                if (value == name) {
                    part.role = role;
                    hasRole = true;
                }
            }
            if (!hasRole) {
                error = atLine(line, "\"role=" + value + "\": not a role (pad, bass, arp, melody, drum)");
                return false;
            }
        } else if (key == "octave") {
            if (!wholeNumber(value, 0, 8, number)) {
                error = atLine(line, "\"octave=" + value + "\": not an octave from 0 to 8");
                return false;
            }
            part.octave = static_cast<int>(number);
        } else if (key == "gate") {
            if (!parseNumber(value, number) || number <= 0.0 || number > 1.0) {
                error = atLine(line, "\"gate=" + value + "\": not a share above 0 and up to 1");
                return false;
            }
            part.gate = number;
        } else if (key == "pattern") {
            part.pattern = value;
        } else if (key == "sound") {
            part.drum = value;
        } else {
            bool known = false;
            // The rest are voice keys. Both an unknown key and a bad value end here with a message
            // that lacks the line number, so atLine puts it in front.
            if (!applyVoiceKey(part.voice, key, value, known, error)) {
                error = atLine(line, error);
                return false;
            }
        }
    }
    if (!hasRole) {
        error = atLine(line, "part \"" + part.name + "\" has no role");
        return false;
    }
    const bool patterned = part.role == MusicPart::Role::Bass || part.role == MusicPart::Role::Arp ||
                           part.role == MusicPart::Role::Drum;
    // True in both wrong cases: a bass, arp or drum part without a pattern, and a pad or melody
    // part with one. mixMusic takes steps modulo the pattern's size, so an empty pattern must not
    // reach it.
    if (patterned != !part.pattern.empty()) {
        error = atLine(line, patterned ? "part \"" + part.name + "\" needs a pattern"
                                       : "part \"" + part.name + "\" plays no pattern");
        return false;
    }
    // Drum patterns have no '-', as a drum hit is not held. Pad and melody parts pass with their
    // empty pattern. mixMusic plays any symbol that is not a rest or a hold, so a stray character
    // would sound as a note.
    const std::string allowed = part.role == MusicPart::Role::Bass ? ".-xo83" : part.role == MusicPart::Role::Drum ? ".xo" : ".-x";
    if (part.pattern.find_first_not_of(allowed) != std::string::npos) {
        error = atLine(line, "the pattern of \"" + part.name + "\" may only hold \"" + allowed + "\"");
        return false;
    }
    if (part.role == MusicPart::Role::Drum) {
        static const char* drums[] = {"kick", "snare", "hat", "shaker", "clap", "rim"};
        // drumVoices takes any name it doesn't know as the rim, so the name has to be checked
        // here.
        if (std::find_if(std::begin(drums), std::end(drums), [&](const char* d) { return part.drum == d; }) ==
            std::end(drums)) {
            error = atLine(line, "drum part \"" + part.name + "\" needs sound=kick, snare, hat, shaker, clap or rim");
            return false;
        }
    } else if (!part.drum.empty()) {
        error = atLine(line, "only drum parts take a sound");
        return false;
    }
    score.parts.push_back(part);
    return true;
}

// Adds rendered voices into the loop, wrapping past its end to its start.
class LoopMixer {
public:
    // Two floats a frame, left then right. frames must not be zero, since add takes positions
    // modulo it.
    explicit LoopMixer(size_t frames) : m_frames(frames), m_samples(frames * 2, 0.0f) {}

    void add(const Voice& voice, size_t start)
    {
        const std::vector<float> samples = renderVoice(voice);
        // Equal-power panning, scaled so that the centre keeps its level: pan 0 gives an angle of
        // pi/4 and 0.707 * 1.414 = 1 on both sides, while pan -1 gives 1.414 on the left and 0 on
        // the right.
        const double angle = (std::clamp(voice.pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
        const float left = static_cast<float>(std::cos(angle) * std::numbers::sqrt2);
        const float right = static_cast<float>(std::sin(angle) * std::numbers::sqrt2);
        for (size_t i = 0; i < samples.size(); ++i) {
            // The tail of a voice that runs past the end sounds over the loop's start, as it would
            // on a repeat. A voice longer than the loop goes round again and adds to itself.
            const size_t frame = (start + i) % m_frames;
            m_samples[2 * frame] += samples[i] * left;
            m_samples[2 * frame + 1] += samples[i] * right;
        }
    }

    // A reference to the mixer's own buffer, so it is valid only as long as the mixer lives.
    std::vector<float>& samples() { return m_samples; }

private:
    size_t m_frames;
    std::vector<float> m_samples;
};

// The drum kit, each sound a few voices.
std::vector<Voice> drumVoices(const std::string& name)
{
    std::vector<Voice> voices;
    // The reference returned points into the vector and may dangle after the next call, as
    // push_back can move the elements. Finish setting up one voice before making another.
    auto make = [&](Wave wave, double freq, double decay, double dur) -> Voice& {
        Voice voice;
        voice.wave = wave;
        voice.freq = freq;
        voice.attack = 0.0005;
        voice.decay = decay;
        voice.sustain = 0.0;
        voice.dur = dur;
        voice.release = 0.03;
        voices.push_back(voice);
        return voices.back();
    };
    if (name == "kick") {
        Voice& body = make(Wave::Sine, 150.0, 0.16, 0.28);
        body.freqTo = 46.0;
        body.glide = 0.07;
        body.drive = 1.2;
        Voice& click = make(Wave::Noise, 0.0, 0.004, 0.01);
        click.filter = FilterKind::HighPass;
        click.cutoff = 2500.0;
        click.gainDb = -16.0;
    } else if (name == "snare") {
        Voice& rattle = make(Wave::Noise, 0.0, 0.07, 0.16);
        rattle.filter = FilterKind::BandPass;
        rattle.cutoff = 2600.0;
        rattle.q = 0.7;
        Voice& body = make(Wave::Triangle, 210.0, 0.05, 0.1);
        body.freqTo = 175.0;
        body.gainDb = -5.0;
    } else if (name == "hat") {
        Voice& hat = make(Wave::Noise, 0.0, 0.022, 0.04);
        hat.filter = FilterKind::HighPass;
        hat.cutoff = 8000.0;
        hat.release = 0.02;
    } else if (name == "shaker") {
        Voice& shaker = make(Wave::Noise, 0.0, 0.03, 0.05);
        shaker.attack = 0.012;
        shaker.filter = FilterKind::BandPass;
        shaker.cutoff = 6500.0;
        shaker.q = 1.0;
    } else if (name == "clap") {
        // Three bursts 11 ms apart, at 0, 0.011 and 0.022 s: two very short ones and a longer one
        // that forms the tail.
        for (int i = 0; i < 3; ++i) {
            Voice& burst = make(Wave::Noise, 0.0, i < 2 ? 0.006 : 0.07, i < 2 ? 0.01 : 0.12);
            burst.filter = FilterKind::BandPass;
            burst.cutoff = 1500.0;
            burst.q = 1.2;
            burst.glide = 0.011 * i; // start offset, read by the caller
        }
    } else { // rim
        Voice& tick = make(Wave::Sine, 1700.0, 0.012, 0.02);
        tick.gainDb = -3.0;
        make(Wave::Triangle, 800.0, 0.018, 0.03);
    }
    return voices;
}

// A melody composed over the chords: phrases of four bars in the form
// A A' B A'', bars built from rhythm cells, chord tones on the strong steps,
// steps of the scale between them, each phrase ending on a chord root.
class MelodyWriter {
public:
    struct Note {
        int step = 0;   // from the start of the loop
        int length = 1; // in steps
        int degree = 0; // scale degree from the part's octave
        double accentDb = 0.0;
    };

    // Keeps references, so the score and the generator must outlive the writer. Its draws come out
    // of the same sequence the other parts use.
    MelodyWriter(const MusicScore& score, Random& random) : m_score(score), m_random(random) {}

    std::vector<Note> write()
    {
        const int phraseBars = std::min(4, m_score.bars);
        // Rounds up: 16 bars make (16 + 3) / 4 = 4 phrases, and a 3-bar score makes one phrase of
        // 3 bars.
        const int phrases = (m_score.bars + phraseBars - 1) / phraseBars;
        // Rhythm cells of 16 steps: 'x' a note, '-' it holds, '.' rest.
        static const char* cells[] = {"x--.x-x-x---x-..", "x-x-x---x--.x-x-", "x---x--xx---x---",
                                      "x--x--x-x---....", "..x-x-x-x---x---", "x-.xx-x-x-.xx---",
                                      "x---x-x-x-x-x---", "x--x--x---x-x-x-"};
        static const char* cadences[] = {"x-------x-------", "x-----x-x-------", "x---x---x-------"};
        const int cellCount = static_cast<int>(std::size(cells));
        // All choices are drawn up front, even those for a phrase B that a short score never
        // reaches. The order of the draws matters: changing it gives another melody for the same
        // seed.
        const int a1 = m_random.below(cellCount), a2 = m_random.below(cellCount);
        const int b1 = m_random.below(cellCount), b2 = m_random.below(cellCount);
        const int cadenceA = m_random.below(3), cadenceB = m_random.below(3);

        std::vector<Note> first; // phrase A, for the repeats
        int firstBar = 0;
        std::vector<Note> notes;
        for (int p = 0; p < phrases; ++p) {
            const int form = p % 4; // 0 A, 1 A', 2 B, 3 A''
            const int startBar = p * phraseBars;
            std::vector<Note> phrase;
            // The fifth phrase is composed anew from the same cells and replaces first, so the
            // repeats after it follow the new phrase and not the opening one.
            if (form == 0 || first.empty()) {
                phrase = compose(startBar, phraseBars, {cells[a1], cells[a2], cells[a1], cadences[cadenceA]}, 0);
                first = phrase;
                firstBar = startBar;
            } else if (form == 2) {
                // The lift of 2 starts phrase B two degrees higher and moves its turning points up
                // by as much.
                phrase = compose(startBar, phraseBars, {cells[b1], cells[b2], cells[b1], cadences[cadenceB]}, 2);
            } else {
                phrase = repeat(first, firstBar, startBar, form == 3);
            }
            notes.insert(notes.end(), phrase.begin(), phrase.end());
        }
        return notes;
    }

private:
    const int* scale() const { return m_score.minor ? kMinor : kMajor; }

    // Semitones from the C of the part's octave. The division rounds down, where plain C++
    // division would round towards zero and index before the scale: degree -1 gives octave -1 and
    // index 6, in major 11 - 12 = -1, a semitone below the key root. mixMusic has the same formula
    // with the octave added, and the two must agree.
    int pitchOf(int degree) const
    {
        const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
        return m_score.keyRoot + scale()[degree - octave * 7] + 12 * octave;
    }

    const Chord& chordAt(int step) const
    {
        const int spb = m_score.stepsPerBar();
        const int bar = (step / spb) % m_score.bars;
        const auto& bar_chords = m_score.chords[static_cast<size_t>(bar)];
        // Shares the bar evenly among its chords: with 16 steps and two chords, step 7 gives 14 /
        // 16 = 0 and step 8 gives 16 / 16 = 1. chordAt in mixMusic must split bars the same way,
        // or the melody would follow other chords than the rest.
        const size_t index = static_cast<size_t>((step % spb) * static_cast<int>(bar_chords.size()) / spb);
        return bar_chords[index];
    }

    bool isChordTone(int degree, const Chord& chord, bool rootOnly) const
    {
        // Low degrees can have a negative pitch, and % keeps the sign, so 12 is added before the
        // second %.
        const int pc = ((pitchOf(degree) % 12) + 12) % 12;
        if (rootOnly)
            return pc == chord.root;
        for (int interval : chord.intervals)
            if ((chord.root + interval) % 12 == pc)
                return true;
        return false;
    }

    // The chord tone nearest to `from`, or sometimes the next nearest.
    int nearestChordTone(int from, const Chord& chord, bool rootOnly, bool vary)
    {
        std::vector<int> candidates;
        // Searches outwards and tries the upper side first, so a tie goes up. From degree 2 in C
        // major over a G chord it finds degree 1 (D) and then degree 4 (G). Results stay within -3
        // to 10, which keeps the melody within two octaves.
        for (int distance = 0; distance <= 7 && candidates.size() < 3; ++distance) {
            for (int sign : {1, -1}) {
                const int degree = from + sign * distance;
                if (degree < -3 || degree > 10 || (distance == 0 && sign < 0))
                    continue;
                if (isChordTone(degree, chord, rootOnly))
                    candidates.push_back(degree);
            }
        }
        // Happens when no chord tone lies on the scale, as with a root outside the key; the degree
        // then stays as it was.
        if (candidates.empty())
            return from;
        // The number is drawn only when there is a choice to make, so how many draws a phrase uses
        // depends on its chords.
        if (vary && candidates.size() > 1 && m_random.unit() < 0.35)
            return candidates[1];
        return candidates[0];
    }

    std::vector<Note> compose(int startBar, int bars, std::vector<const char*> rhythm, int lift)
    {
        std::vector<Note> phrase;
        const int spb = m_score.stepsPerBar();
        // Starts from where the previous phrase ended, so the line carries on across phrases.
        int degree = m_last + lift;
        int direction = m_random.unit() < 0.5 ? 1 : -1;
        for (int b = 0; b < bars; ++b) {
            // Index 3 is the cadence. A phrase of fewer than four bars doesn't reach it, but its
            // last note is still moved to a chord root below.
            const std::string cell = fitCell(rhythm[static_cast<size_t>(std::min(b, 3))], spb);
            for (int s = 0; s < spb; ++s) {
                if (cell[static_cast<size_t>(s)] != 'x')
                    continue;
                Note note;
                note.step = (startBar + b) * spb + s;
                // Holds stop at the bar line, so no note is tied into the next bar.
                while (s + note.length < spb && cell[static_cast<size_t>(s + note.length)] == '-')
                    ++note.length;
                const Chord& chord = chordAt(note.step);
                // With 4 steps to the beat, steps 0 and 8 are strong, and so is a note held for 4
                // steps or more.
                const bool strong = s % (2 * m_score.steps) == 0 || note.length >= m_score.steps;
                const bool last = b == bars - 1 && cell.find('x', static_cast<size_t>(s) + 1) == std::string::npos;
                if (last) {
                    degree = nearestChordTone(degree, chord, true, false);
                } else if (strong) {
                    degree = nearestChordTone(degree, chord, false, true);
                } else {
                    // A weak note moves one degree 70% of the time, two degrees 20% and stays put
                    // 10%.
                    const double roll = m_random.unit();
                    const int move = roll < 0.7 ? 1 : roll < 0.9 ? 2 : 0;
                    // Past either bound the direction is forced back, otherwise a run of steps
                    // could wander off. Between the bounds it turns round by chance a quarter of
                    // the time.
                    if (degree > 6 + lift)
                        direction = -1;
                    else if (degree < -1 + lift)
                        direction = 1;
                    else if (m_random.unit() < 0.25)
                        direction = -direction;
                    degree += move * direction;
                }
                note.degree = degree;
                note.accentDb = (strong ? 0.0 : -2.5) + 0.6 * m_random.signedUnit();
                phrase.push_back(note);
            }
        }
        // Kept without the lift being taken off, so the phrase after B begins from B's real last
        // note.
        m_last = degree;
        return phrase;
    }

    // Phrase A again over other chords: the same rhythm and contour, strong
    // notes moved onto the new chord, and a cadence on the tonic at the end
    // of the piece.
    std::vector<Note> repeat(const std::vector<Note>& source, int sourceBar, int startBar, bool toTonic)
    {
        std::vector<Note> phrase;
        // Moves the notes by whole bars, so their place in the bar stays the same: from bar 0 to
        // bar 4 with 16 steps is 64 steps.
        const int shift = (startBar - sourceBar) * m_score.stepsPerBar();
        for (size_t i = 0; i < source.size(); ++i) {
            Note note = source[i];
            note.step += shift;
            const Chord& chord = chordAt(note.step);
            const int inBar = note.step % m_score.stepsPerBar();
            const bool strong = inBar % (2 * m_score.steps) == 0 || note.length >= m_score.steps;
            const bool last = i + 1 == source.size();
            if (last) {
                // Only the root counts, as the search below asks for roots only. It finds degree 0
                // or 7, whichever is nearer: from 5 it goes up to 7, from 3 down to 0.
                Chord tonic;
                tonic.root = m_score.keyRoot;
                tonic.intervals = {0};
                note.degree = nearestChordTone(note.degree, toTonic ? tonic : chord, true, false);
            } else if (strong && !isChordTone(note.degree, chord, false)) {
                note.degree = nearestChordTone(note.degree, chord, false, false);
            }
            phrase.push_back(note);
        }
        if (!phrase.empty())
            m_last = phrase.back().degree;
        return phrase;
    }

    // Cells are written for 16 steps; other bar lengths take them cut or padded.
    static std::string fitCell(const char* cell, int spb)
    {
        // The result must be exactly spb characters, as compose indexes it by step: 12 steps keep
        // the first 12 characters, 20 steps add four rests.
        std::string text(cell);
        if (static_cast<int>(text.size()) > spb)
            text.resize(static_cast<size_t>(spb));
        while (static_cast<int>(text.size()) < spb)
            text += '.';
        return text;
    }

    const MusicScore& m_score;
    Random& m_random;
    // The last degree written, handed from phrase to phrase by compose and repeat; the melody sets
    // out from the third of the scale.
    int m_last = 2;
};

// A look-ahead peak limiter over the loop as a ring: the gain falls ahead
// of a peak over `window` frames, rises again slowly, and at the start
// carries on from the end.
void limitLoop(std::vector<float>& samples, double ceiling)
{
    const size_t frames = samples.size() / 2;
    if (frames == 0)
        return;
    const size_t window = kSampleRate / 300; // 3.3 ms
    // The share of a gain cut that is left after one frame. After 0.12 s about 37% of the cut
    // remains.
    const double rise = std::exp(-1.0 / (0.12 * kSampleRate));
    std::vector<double> gain(frames);
    for (size_t n = 0; n < frames; ++n) {
        // The louder channel sets the gain for both, so a peak on one side doesn't shift the
        // stereo image. With a ceiling of 0.5, a level of 0.8 needs a gain of 0.625.
        const double level = std::max(std::abs(samples[2 * n]), std::abs(samples[2 * n + 1]));
        gain[n] = level > ceiling ? ceiling / level : 1.0;
    }
    // Slow recovery after each cut, twice round so the start sees the end.
    std::vector<double> held(frames);
    double state = 1.0;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t n = 0; n < frames; ++n) {
            // Drops at once to a lower gain, but climbs back only at the slow rate. The second
            // pass overwrites held with a state that already knows the cuts near the loop's end.
            state = std::min(gain[n], 1.0 - (1.0 - state) * rise);
            held[n] = state;
        }
    }
    // The lowest gain of the frames ahead, then averaged over the frames
    // behind: a ramp that reaches each peak's gain by the peak.
    std::vector<double> ahead(frames);
    // A sliding minimum: an entry is dropped when a later one is as low or lower, since it can
    // never again be the lowest. Each index goes in and out at most once, so the cost grows with
    // the loop's length and not with the window's.
    std::deque<size_t> lowest; // indices into the ring, their gains rising
    const auto heldAt = [&](size_t i) { return held[i % frames]; };
    // Runs window frames past the end, and heldAt wraps, so the last frames look ahead into the
    // loop's start.
    for (size_t i = 0; i < frames + window; ++i) {
        while (!lowest.empty() && heldAt(lowest.back()) >= heldAt(i))
            lowest.pop_back();
        lowest.push_back(i);
        if (i < window)
            continue;
        const size_t n = i - window;
        // Leaves the frames n to n + window. It can't empty the queue, because i itself has just
        // been added.
        while (lowest.front() < n)
            lowest.pop_front();
        ahead[n] = heldAt(lowest.front());
    }
    // Starts with the window + 1 frames before frame 0, taken from the loop's end. The loop must
    // have at least window + 1 frames, as the unsigned indices here and below would otherwise
    // wrap.
    double sum = 0.0;
    for (size_t k = 1; k <= window + 1; ++k)
        sum += ahead[(frames * 2 - k) % frames];
    for (size_t n = 0; n < frames; ++n) {
        // The sum now covers frames n - window to n. Each of those minimums looked far enough
        // ahead to include frame n, so their average is no higher than the gain frame n needs, and
        // the ramp is complete when the peak arrives.
        sum += ahead[n] - ahead[(n + frames - window - 1) % frames];
        const float g = static_cast<float>(sum / static_cast<double>(window + 1));
        samples[2 * n] *= g;
        samples[2 * n + 1] *= g;
    }
}

// Compares by value, so the same chord written in two bars counts as one long chord for the pads.
bool sameChord(const Chord& a, const Chord& b)
{
    return a.root == b.root && a.intervals == b.intervals;
}

// The next character's run of '-' holds: the note's length in steps.
int heldLength(const std::string& pattern, size_t at)
{
    // Looks round the pattern's end, as the pattern repeats: in "-x-" the note at 1 holds for 3
    // steps. The length never exceeds the pattern's.
    int length = 1;
    while (length < static_cast<int>(pattern.size()) && pattern[(at + static_cast<size_t>(length)) % pattern.size()] == '-')
        ++length;
    return length;
}

} // namespace

size_t MusicScore::lengthFrames() const
{
    // Rounds once over the whole loop; rounding each step would let the error grow with the number
    // of steps.
    return static_cast<size_t>(std::llround(bars * stepsPerBar() * stepFrames()));
}

bool parseMusicScore(const std::string& text, MusicScore& score, std::string& error)
{
    std::vector<DefLine> lines;
    if (!readDefLines(text, lines, error))
        return false;
    // Clears earlier contents, so parts and chords don't pile up over calls. A later failure
    // leaves the score partly filled, so it is usable only after true.
    score = MusicScore();
    for (const DefLine& line : lines) {
        const std::string& keyword = line.keyword;
        if (keyword == "tempo" || keyword == "meter" || keyword == "steps" || keyword == "bars" || keyword == "seed") {
            struct Limit {
                const char* name;
                double low, high;
            };
            static const Limit limits[] = {
                {"tempo", 40, 240}, {"meter", 2, 7}, {"steps", 1, 8}, {"bars", 1, 256}, {"seed", 0, 4294967295.0}};
            // The search always finds an entry, because the table lists the same keywords as the
            // condition above. A new keyword has to go into both.
            const Limit& limit = *std::find_if(std::begin(limits), std::end(limits),
                                               [&](const Limit& l) { return keyword == l.name; });
            double number = 0.0;
            if (line.words.size() != 1 || !line.keys.empty() || !wholeNumber(line.words[0], limit.low, limit.high, number)) {
                error = atLine(line, "\"" + keyword + "\" takes one whole number from " +
                                         std::to_string(static_cast<long long>(limit.low)) + " to " +
                                         std::to_string(static_cast<long long>(limit.high)));
                return false;
            }
            if (keyword == "tempo")
                score.tempo = number;
            else if (keyword == "meter")
                score.meter = static_cast<int>(number);
            else if (keyword == "steps")
                score.steps = static_cast<int>(number);
            else if (keyword == "bars")
                score.bars = static_cast<int>(number);
            else
                score.seed = static_cast<uint32_t>(number);
        } else if (keyword == "level") {
            if (!parseLevels(line, score, error))
                return false;
        } else if (keyword == "reverb") {
            if (!parseReverbLine(line, score, error))
                return false;
        } else if (keyword == "key") {
            size_t used = 0;
            // The note must use up the whole word, so "key Am minor" is refused: one character of
            // two is read.
            if (line.words.size() != 2 || !parsePitchClass(line.words[0], used, score.keyRoot) ||
                used != line.words[0].size() || (line.words[1] != "major" && line.words[1] != "minor")) {
                error = atLine(line, "\"key\" takes a note and major or minor, as in \"key C major\"");
                return false;
            }
            score.minor = line.words[1] == "minor";
        } else if (keyword == "chords") {
            if (line.words.empty() || !line.keys.empty()) {
                error = atLine(line, "\"chords\" takes one chord a bar, as in \"C Am F G\" (\"Dm+G\" shares a bar)");
                return false;
            }
            for (const std::string& word : line.words) {
                std::vector<Chord> bar;
                size_t start = 0;
                // "Dm+G" gives "Dm" and then "G" in one bar. A '+' at either end leaves an empty
                // name, which parseChord refuses.
                while (true) {
                    const size_t plus = word.find('+', start);
                    const std::string name = word.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
                    Chord chord;
                    if (!parseChord(name, chord)) {
                        error = atLine(line, "\"" + name + "\" is not a chord");
                        return false;
                    }
                    bar.push_back(chord);
                    if (plus == std::string::npos)
                        break;
                    start = plus + 1;
                }
                // Adds to what is there, so the chords may be spread over several statements.
                score.chords.push_back(bar);
            }
        } else if (keyword == "part") {
            if (!parsePart(line, score, error))
                return false;
        } else {
            error = atLine(line, "unknown statement \"" + keyword + "\"");
            return false;
        }
    }
    // Checked only at the end, as "bars" may come after "chords". The renderer indexes the chords
    // by bar and depends on the counts being equal. A shared bar counts as one.
    if (static_cast<int>(score.chords.size()) != score.bars) {
        error = "the chords fill " + std::to_string(score.chords.size()) + " bars, the score has " +
                std::to_string(score.bars);
        return false;
    }
    if (score.parts.empty()) {
        error = "the score has no part";
        return false;
    }
    return true;
}

std::vector<float> mixMusic(const MusicScore& score)
{
    const size_t frames = score.lengthFrames();
    const int spb = score.stepsPerBar();
    const int totalSteps = score.bars * spb;
    const double stepSeconds = score.stepFrames() / kSampleRate;
    // Each step is rounded from the loop's start and not from the step before, so timing errors
    // don't add up.
    auto frameOf = [&](int step) { return static_cast<size_t>(std::llround(step * score.stepFrames())) % frames; };
    auto chordAt = [&](int step) -> const Chord& {
        const auto& bar = score.chords[static_cast<size_t>((step / spb) % score.bars)];
        return bar[static_cast<size_t>((step % spb) * static_cast<int>(bar.size()) / spb)];
    };
    // The voice is a copy, so the part's own settings stay as they are for the next note.
    // Frequency, duration and seed are replaced for each note, while the accent is added to the
    // part's gain.
    auto play = [&](LoopMixer& mixer, Voice voice, int midi, int step, int length, double gate, double accentDb,
                    uint32_t seed) {
        voice.freq = midiToFreq(midi);
        voice.dur = length * stepSeconds * gate;
        voice.gainDb += accentDb;
        voice.seed = seed;
        mixer.add(voice, frameOf(step));
    };

    LoopMixer mixer(frames);
    Random random(score.seed);
    // Raised before each voice, so every voice has a seed of its own, and the same score renders
    // the same way again.
    uint32_t seed = score.seed;
    for (const MusicPart& part : score.parts) {
        // Octave 4 gives MIDI note 60, middle C.
        const int base = 12 * (part.octave + 1);
        // The pattern runs on from the loop's start without regard to bar lines, so one that
        // doesn't fill whole bars shifts against them.
        const auto patternAt = [&](int step) { return part.pattern[static_cast<size_t>(step) % part.pattern.size()]; };
        switch (part.role) {
        case MusicPart::Role::Pad: {
            // Each chord held until the next, voiced close round the octave's
            // fifth so that the voices move as little as they can.
            int step = 0;
            while (step < totalSteps) {
                const Chord& chord = chordAt(step);
                int length = 1;
                // Stops at the loop's end, so a chord that also opens the loop is struck again
                // there.
                while (step + length < totalSteps && sameChord(chordAt(step + length), chord))
                    ++length;
                // The range from centre - 5 to centre + 6 holds twelve semitones, so each chord
                // tone fits in exactly one place and the two loops below can't undo each other. In
                // C at octave 4 the range is 62 to 73: a C chord becomes 72, 64, 67 and a G chord
                // 67, 71, 62.
                const int centre = base + score.keyRoot + 7;
                for (int interval : chord.intervals) {
                    int midi = base + chord.root + interval;
                    while (midi > centre + 6)
                        midi -= 12;
                    while (midi < centre - 5)
                        midi += 12;
                    play(mixer, part.voice, midi, step, length, 1.0, 0.0, ++seed);
                }
                step += length;
            }
            break;
        }
        case MusicPart::Role::Bass:
        case MusicPart::Role::Arp: {
            int arpIndex = 0;
            const Chord* previous = nullptr;
            for (int step = 0; step < totalSteps; ++step) {
                const char symbol = patternAt(step);
                const Chord& chord = chordAt(step);
                // Compares addresses, not contents, so the arpeggio starts again at a new bar even
                // if the chord is the same. This comes before rests are skipped, so a change on a
                // silent step counts too.
                if (&chord != previous)
                    arpIndex = 0;
                previous = &chord;
                if (symbol == '.' || symbol == '-')
                    continue;
                int midi = 0;
                if (part.role == MusicPart::Role::Bass) {
                    // Roots from G sharp up go an octave lower, so the roots stay between 4
                    // semitones below base and 7 above it: A is 9 - 12 = -3.
                    const int root = base + (chord.root >= 8 ? chord.root - 12 : chord.root);
                    // The chord's second tone, which for a "sus4" chord is the fourth, 5 semitones
                    // up.
                    const int third = chord.intervals.size() > 1 ? chord.intervals[1] : 4;
                    midi = root + (symbol == 'o' ? 7 : symbol == '8' ? 12 : symbol == '3' ? third : 0);
                } else {
                    std::vector<int> tones;
                    for (int octave = 0; octave < 2; ++octave)
                        for (int interval : chord.intervals)
                            tones.push_back(base + chord.root + interval + 12 * octave);
                    // Two octaves of an "add9" chord come out of the loops as 0, 4, 7, 14, 12, 16,
                    // 19, 26, so they need sorting to climb evenly.
                    std::sort(tones.begin(), tones.end());
                    // Advances only on notes that sound, and starts again at the bottom after the
                    // highest tone.
                    midi = tones[static_cast<size_t>(arpIndex++) % tones.size()];
                }
                const double accent = step % score.steps == 0 ? 0.0 : -2.0;
                play(mixer, part.voice, midi, step, heldLength(part.pattern, static_cast<size_t>(step) % part.pattern.size()),
                     part.gate, accent + 0.4 * random.signedUnit(), ++seed);
            }
            break;
        }
        case MusicPart::Role::Melody: {
            // Gets the shared generator, so a melody changes the random accents of the parts after
            // it.
            MelodyWriter writer(score, random);
            for (const MelodyWriter::Note& note : writer.write()) {
                const int degree = note.degree;
                // The same rounding down as in MelodyWriter::pitchOf, needed for degrees below 0.
                const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
                const int* scale = score.minor ? kMinor : kMajor;
                const int midi = base + score.keyRoot + scale[degree - octave * 7] + 12 * octave;
                play(mixer, part.voice, midi, note.step, note.length, part.gate, note.accentDb, ++seed);
            }
            break;
        }
        case MusicPart::Role::Drum: {
            const std::vector<Voice> kit = drumVoices(part.drum);
            for (int step = 0; step < totalSteps; ++step) {
                const char symbol = patternAt(step);
                if (symbol == '.')
                    continue;
                // Drawn once a hit, so all voices of the drum keep their balance; 'o' is a hit 7
                // dB softer.
                const double accent = (symbol == 'o' ? -7.0 : 0.0) + 0.5 * random.signedUnit();
                // A copy for each hit, as the gain is added to below and would otherwise build up
                // from hit to hit.
                for (Voice voice : kit) {
                    // The clap's bursts follow one another by their offset.
                    const size_t offset = part.drum == "clap" ? static_cast<size_t>(voice.glide * kSampleRate) : 0;
                    // Cleared once the offset is taken, or the renderer would read it as a real
                    // glide time.
                    if (part.drum == "clap")
                        voice.glide = 0.0;
                    // Of the part's voice settings, a drum uses only the gain and the pan.
                    voice.gainDb += part.voice.gainDb + accent;
                    voice.pan = part.voice.pan;
                    voice.seed = ++seed;
                    mixer.add(voice, (frameOf(step) + offset) % frames);
                }
            }
            break;
        }
        }
    }

    // The bus: a low cut against rumble and offset, then the reverb, each run
    // round the loop twice so the second pass starts in the state the loop
    // ends in; only the second pass is kept.
    std::vector<float>& samples = mixer.samples();
    std::vector<float> out(samples.size());
    // Without a reverb statement it still runs, with a wet share of 0, so both cases take the same
    // path.
    Reverb reverb(score.reverbSize, score.reverbDamp, score.reverb ? score.reverbWet : 0.0);
    // The factor of a one-pole high-pass at 25 Hz. A constant input adds no difference from sample
    // to sample, so its output dies away to zero.
    const double cut = std::exp(-2.0 * std::numbers::pi * 25.0 / kSampleRate);
    double lowState[2] = {0.0, 0.0}, lastIn[2] = {0.0, 0.0};
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t frame = 0; frame < frames; ++frame) {
            float filtered[2];
            for (int c = 0; c < 2; ++c) {
                const double input = samples[2 * frame + static_cast<size_t>(c)];
                lowState[c] = cut * (lowState[c] + input - lastIn[c]);
                // Must follow the line above, which needs the previous input. Neither state is
                // reset between the passes, and that carries the loop's end into its start.
                lastIn[c] = input;
                filtered[c] = static_cast<float>(lowState[c]);
            }
            reverb.process(filtered[0], filtered[1], out[2 * frame], out[2 * frame + 1]);
        }
    }

    return out;
}

std::vector<float> renderMusic(const MusicScore& score)
{
    const std::vector<float> mix = mixMusic(score);
    const double rms = rmsOf(mix);
    // A silent mix has no level to raise, and the division below would be by zero.
    if (rms <= 0.0)
        return mix;
    // Levelled to the RMS aim, with the few peaks above the ceiling held
    // down by the limiter; a second round makes up for what it took.
    const double ceiling = dbToGain(score.peakDb);
    double gain = dbToGain(score.rmsDb) / rms;
    std::vector<float> out;
    for (int round = 0; round < 3; ++round) {
        // Each round starts from the untouched mix, so the limiter acts once on the result however
        // many rounds there are.
        out = mix;
        for (float& value : out)
            value *= static_cast<float>(gain);
        limitLoop(out, ceiling);
        // Corrects by the ratio of aim to result: an aim of 0.1 and a measured 0.08 raise the gain
        // by 1.25. The limiter runs after the gain in each round, so the ceiling has priority and
        // the RMS only comes close to its aim.
        gain *= dbToGain(score.rmsDb) / rmsOf(out);
    }
    return out;
}

} // namespace korvane::audio
