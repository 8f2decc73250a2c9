// The sound recipes and music scores refuse what they cannot make, naming
// the line, and give what the generator and the media check rely on.

#include "MusicScore.h"
#include "SoundRecipe.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace korvane::audio;

namespace {

// Complete except for a part: the two chords fill the two bars. Alone it must be refused for
// having no part, and with parts added it starts the loop score below.
const char* kScoreHead = "tempo 100\nbars 2\nchords C G\n";

} // namespace

TEST(SoundRecipe, BrokenRecipesAreRefusedNamingTheLine)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Lines count from 1, and each expected text is only a piece of the message. A recipe with
    // nothing but a comment is refused too, since it has no voice to play.
    const Case cases[] = {
        {"voice wave=sine\nvoice wave=organ\n", "line 2: \"wave=organ\""},
        {"voice freq=440 freq=220\n", "line 1: \"freq\" is given twice"},
        {"voice freq=H4\n", "line 1: \"freq=H4\""},
        {"voice dur=-1\n", "line 1: \"dur=-1\": out of range"},
        {"voice sustain=loud\n", "\"sustain=loud\": not a number"},
        {"voice colour=red\n", "unknown key \"colour\""},
        {"voice at=0,0.1 freq=C4,D4,E4\n", "lists differ in length"},
        {"peak 0\nvoice\n", "line 1: \"peak\""},
        {"whistle\n", "unknown statement \"whistle\""},
        {"# only a comment\n", "no voice"},
    };
    for (const Case& c : cases) {
        SoundRecipe recipe;
        std::string error;
        EXPECT_FALSE(parseSoundRecipe(c.text, recipe, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(SoundRecipe, ListsRepeatAVoiceOrStepThroughNotesAndTheSoundMeetsItsPeak)
{
    SoundRecipe recipe;
    std::string error;
    ASSERT_TRUE(parseSoundRecipe("peak -5\nvoice freq=C5,E5,G5 step=0.1 dur=0.2 release=0.05\n"
                                 "voice wave=noise at=0,0.5 dur=0.01 release=0.01\n",
                                 recipe, error))
        << error;
    // Three notes 0.1 s apart give events at 0, 0.1 and 0.2 s, and the two times of the noise
    // voice give two more. The events stay in the order of their voices, so index 2 is the G5 and
    // index 4 the noise at 0.5 s.
    ASSERT_EQ(recipe.events.size(), 5u);
    EXPECT_DOUBLE_EQ(recipe.events[2].at, 0.2);
    EXPECT_NEAR(recipe.events[2].voice.freq, 783.99, 0.01);
    EXPECT_DOUBLE_EQ(recipe.events[4].at, 0.5);
    // The last voice ends at 0.5 + 0.01 + 0.01 s.
    EXPECT_EQ(recipe.lengthFrames(), static_cast<size_t>(std::ceil(0.52 * kSampleRate)));
    const std::vector<float> samples = renderSound(recipe);
    // A sound has one sample per frame, unlike the music below, which has two.
    ASSERT_EQ(samples.size(), recipe.lengthFrames());
    // "peak -5" is a target the sound has to meet from both sides, an amplitude of about 0.56.
    EXPECT_NEAR(gainToDb(peakOf(samples)), -5.0, 0.01);
    // Every sound fades to silence at its end.
    EXPECT_LT(std::abs(samples.back()), 1e-4f);
}

TEST(MusicScore, BrokenScoresAreRefusedNamingTheLine)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Several cases leave out tempo, bars and chords and still expect the fault of their own line,
    // so a bad line must be reported ahead of statements missing from the score. In the first case
    // one chord fills one bar, which leaves the second bar empty.
    const Case cases[] = {
        {"tempo 100\nbars 2\nchords C\npart p role=pad\n", "the chords fill 1 bars, the score has 2"},
        {"tempo 100\nbars 1\nchords Cx\n", "line 3: \"Cx\" is not a chord"},
        {"tempo 300\n", "line 1: \"tempo\" takes one whole number from 40 to 240"},
        {"key H major\n", "line 1: \"key\""},
        {"part b role=bass\n", "line 1: part \"b\" needs a pattern"},
        {"part b role=bass pattern=x.y.\n", "may only hold"},
        {"part d role=drum sound=cowbell pattern=x...\n", "needs sound=kick"},
        {"part p role=pad pattern=x...\n", "plays no pattern"},
        {"part p octave=4\n", "has no role"},
        {"level rms=3\n", "line 1: \"rms=3\""},
    };
    for (const Case& c : cases) {
        MusicScore score;
        std::string error;
        EXPECT_FALSE(parseMusicScore(c.text, score, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " gave: " << error;
    }
    MusicScore score;
    std::string error;
    EXPECT_FALSE(parseMusicScore(kScoreHead, score, error));
    EXPECT_NE(error.find("no part"), std::string::npos) << error;
}

// Notes that ring past the end sound on at the start: a loop of one long
// pad chord has no step where it wraps, whatever its tail does.
TEST(MusicScore, TheLoopIsAsLongAsItsBarsAndRunsOnAcrossItsEnd)
{
    MusicScore score;
    std::string error;
    // The pad's 1.5 s release and the reverb both ring past the last bar, which gives the wrap
    // something to carry over.
    ASSERT_TRUE(parseMusicScore(std::string(kScoreHead) +
                                    "level rms=-14 peak=-3\nreverb size=0.5 wet=0.3\n"
                                    "part p role=pad octave=4 wave=saw attack=0.2 release=1.5\n"
                                    "part k role=drum sound=kick pattern=x...............\n",
                                score, error))
        << error;
    // 2 bars of 4 beats at 100 a minute: 4.8 s.
    EXPECT_EQ(score.lengthFrames(), static_cast<size_t>(4.8 * kSampleRate));
    const std::vector<float> samples = renderMusic(score);
    // Two samples per frame, with the channels interleaved. The release does not lengthen the
    // loop, whereas in a sound recipe it counts towards the length.
    ASSERT_EQ(samples.size(), 2 * score.lengthFrames());
    // Here the peak is a ceiling and not a target: the music may stay below -3 dB, and 0.01 dB is
    // left for rounding.
    EXPECT_LE(gainToDb(peakOf(samples)), -3.0 + 0.01);
    double largestStep = 0.0;
    // Neighbours within one channel are two samples apart, so the scan starts at 2. The largest
    // step found inside the loop is the yardstick for the step at its join.
    for (size_t i = 2; i < samples.size(); ++i)
        largestStep = std::max(largestStep, static_cast<double>(std::abs(samples[i] - samples[i - 2])));
    for (int c = 0; c < 2; ++c) {
        // The first sample of channel c against the last one of the same channel, which sits at
        // size - 2 + c. This is the step a listener hears when the loop starts over.
        const double join = std::abs(samples[static_cast<size_t>(c)] - samples[samples.size() - 2 + static_cast<size_t>(c)]);
        EXPECT_LE(join, largestStep * 0.5) << "channel " << c;
    }
}
