#pragma once
// A piece of music described by its score (media/music/*.def): tempo, chord
// progression and parts (pad, bass, arpeggio, a melody composed from the
// chords by a seeded generator, drums). It renders as a stereo loop whose
// last frame runs on into its first: notes that ring past the end sound on
// at the start, and the reverb runs round the loop twice so that its state
// at the start is the state at the end.

#include "AudioDef.h"

#include <string>
#include <vector>

namespace korvane::audio {

struct Chord {
    int root = 0;               // pitch class 0..11
    std::vector<int> intervals; // semitones above the root
};

struct MusicPart {
    enum class Role { Pad, Bass, Arp, Melody, Drum };
    std::string name;
    Role role = Role::Pad;
    Voice voice;
    int octave = 4;
    std::string pattern;    // one character a step; '.' rest, '-' hold
    std::string drum;       // kick, snare, hat, shaker, clap, rim
    double gate = 0.9;      // share of a note's steps it sounds for
};

struct MusicScore {
    double tempo = 100.0; // beats a minute
    int meter = 4;        // beats a bar
    int steps = 4;        // steps a beat
    int bars = 16;
    uint32_t seed = 1;
    double rmsDb = -13.0;
    double peakDb = -2.0;
    bool reverb = false;
    double reverbSize = 0.6, reverbDamp = 0.5, reverbWet = 0.2;
    int keyRoot = 0;
    bool minor = false;
    // Per bar, one chord or several sharing the bar equally.
    std::vector<std::vector<Chord>> chords;
    std::vector<MusicPart> parts;

    int stepsPerBar() const { return meter * steps; }
    double stepFrames() const { return 60.0 / tempo / steps * kSampleRate; }
    // Frames of one pass of the loop.
    size_t lengthFrames() const;
};

// False with a message naming the line when the score is broken.
bool parseMusicScore(const std::string& text, MusicScore& score, std::string& error);
// Interleaved stereo, lengthFrames() frames, levelled to the score's RMS
// level or, when that would go beyond it, its peak level.
std::vector<float> renderMusic(const MusicScore& score);
// The same before levelling, as the parts' gains make it.
std::vector<float> mixMusic(const MusicScore& score);

} // namespace korvane::audio
