// The sounds and music that the build makes: each decodes through the
// engine's own decoder at the length and rate its description gives, stays
// clear of full scale at a sensible level, and each music loop runs on from
// its last frame into its first. resources.xml names exactly these files.

#include "MusicScore.h"
#include "ScratchFolder.h"
#include "SoundRecipe.h"

#include "core/DataFile.h"
#include "platform/Fsound.h"
#include "platform/SoundDecoder.h"
#include "platform/SoundOutput.h"
#include "sound/SoundManager.h"
#include "sound/SoundSample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using namespace korvane::audio;
using tessaly2::platform::ByteSource;
using tessaly2::platform::PcmDecoder;
using tessaly2::platform::PcmSound;

namespace {

// Reads in binary mode so that the Ogg files compared at the end come through byte for byte. A
// file that cannot be opened gives an empty string rather than an error, so a caller comparing two
// files must check for emptiness itself.
std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Looks at the folder itself and not below it. A missing folder makes the iterator throw, which
// fails the calling test.
std::vector<fs::path> definitions(const std::string& folder)
{
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(fs::path(KORVANE_MEDIA_DIR) / folder))
        if (entry.path().extension() == ".def")
            paths.push_back(entry.path());
    // The directory iterator promises no order; sorting keeps the order of the checks and their
    // messages the same from run to run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Keeps the folder and the stem and changes root and extension: media/sounds/a.def stands for
// media/sounds/a.ogg under KORVANE_RUN_DIR.
fs::path madeFile(const std::string& folder, const fs::path& definition)
{
    return fs::path(KORVANE_RUN_DIR) / "media" / folder / (definition.stem().string() + ".ogg");
}

// What the stream announces stands beside what was really decoded, so that a test can compare the
// two. With ok false the sound is not to be relied on.
struct Decoded {
    bool ok = false;
    int32_t channels = 0;
    int32_t rate = 0;
    uint64_t announcedFrames = 0;
    PcmSound sound;
};

// Opens the file twice: one decoder is asked for its channels, rate and announced length, then
// decodeWhole reads all the samples from a source of its own. ok stays false when either step
// fails.
Decoded decode(const fs::path& path)
{
    Decoded result;
    auto decoder = PcmDecoder::open(ByteSource::openFile(path.string()));
    if (!decoder)
        return result;
    result.channels = decoder->channels();
    result.rate = decoder->rate();
    result.announcedFrames = decoder->lengthFrames();
    result.ok = tessaly2::platform::decodeWhole(ByteSource::openFile(path.string()), result.sound);
    return result;
}

// Decibels relative to a full scale of 32768: 16384 gives about -6.02. Zero would give minus
// infinity, so silence is put at -200, below every limit used here.
double levelDb(double value)
{
    return value > 0.0 ? 20.0 * std::log10(value / 32768.0) : -200.0;
}

// Widened to int before taking the magnitude, so -32768 counts as 32768. The channels are
// interleaved and share one peak.
int peakOf(const PcmSound& sound)
{
    int peak = 0;
    for (int16_t value : sound.samples)
        peak = std::max(peak, std::abs(static_cast<int>(value)));
    return peak;
}

// One level over the samples of all channels together. An empty sound gives 0, which levelDb turns
// into -200 instead of a division by zero.
double rmsOf(const PcmSound& sound)
{
    double sum = 0.0;
    for (int16_t value : sound.samples)
        sum += static_cast<double>(value) * value;
    return sound.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(sound.samples.size()));
}

// Takes a copy because it sorts. The index is cut down to a whole number: of 1500 values a share
// of 0.999 picks index 1497, leaving two above it. The values must not be empty, or size() - 1
// wraps around.
double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

// Across the join the step from the last frame to the first, and the change
// of slope on either side of it, are no larger than the loop's own steps
// and slope changes are almost everywhere else.
void expectSeamless(const PcmSound& sound, const std::string& name)
{
    const size_t frames = sound.frames();
    // Four frames are the least that keep the last two and the first two apart, and they leave two
    // entries in each list for percentile. A failure here leaves this helper but not the test that
    // called it.
    ASSERT_GT(frames, 3u);
    for (int c = 0; c < sound.channels; ++c) {
        // Samples are interleaved by frame: in stereo, frame 5 of channel 1 is sample 11.
        auto at = [&](size_t n) { return static_cast<double>(sound.samples[n * static_cast<size_t>(sound.channels) + static_cast<size_t>(c)]); };
        std::vector<double> steps, bends;
        steps.reserve(frames);
        bends.reserve(frames);
        // Runs over inner frames, since a bend needs a neighbour on both sides. A bend is the
        // second difference: 10, 20, 30 gives 0, while 10, 20, 10 gives 20. The join itself is not
        // part of the measure.
        for (size_t n = 1; n + 1 < frames; ++n) {
            steps.push_back(std::abs(at(n + 1) - at(n)));
            bends.push_back(std::abs(at(n + 1) - 2.0 * at(n) + at(n - 1)));
        }
        // The limit is not the maximum, so a few sharp attacks in the piece cannot excuse a click
        // at the join. In a loop of 30 seconds roughly 1,300 steps lie above it.
        const double stepLimit = percentile(steps, 0.999);
        const double bendLimit = percentile(bends, 0.999);
        const double last = at(frames - 1), beforeLast = at(frames - 2), first = at(0), second = at(1);
        EXPECT_LE(std::abs(first - last), stepLimit) << name << " channel " << c << ": the loop jumps at its join";
        // The same second difference taken around the join: here centred on the last frame, with
        // the first as its right neighbour, and in the next check centred on the first frame.
        EXPECT_LE(std::abs(first - 2.0 * last + beforeLast), bendLimit) << name << " channel " << c << ": the slope breaks before the join";
        EXPECT_LE(std::abs(second - 2.0 * first + last), bendLimit) << name << " channel " << c << ": the slope breaks after the join";
    }
}

} // namespace

TEST(SoundEffects, EveryRecipeDecodesAtItsLengthMonoAt44100AndPeaksBelowFullScale)
{
    const auto recipes = definitions("sounds");
    ASSERT_FALSE(recipes.empty());
    for (const fs::path& definition : recipes) {
        SCOPED_TRACE(definition.filename().string());
        SoundRecipe recipe;
        std::string error;
        ASSERT_TRUE(parseSoundRecipe(readText(definition), recipe, error)) << error;
        const Decoded decoded = decode(madeFile("sounds", definition));
        ASSERT_TRUE(decoded.ok) << "does not decode";
        EXPECT_EQ(decoded.channels, 1);
        EXPECT_EQ(decoded.rate, 44100);
        // The length is checked twice, as the stream announces it and as the samples count it.
        EXPECT_EQ(decoded.announcedFrames, recipe.lengthFrames());
        EXPECT_EQ(decoded.sound.frames(), recipe.lengthFrames());
        // Effects stand out over the music without touching full scale.
        const double peak = levelDb(peakOf(decoded.sound));
        EXPECT_LT(peakOf(decoded.sound), 32767);
        // From -8 to -2 dB is a peak sample between about 13,046 and 26,028.
        EXPECT_GE(peak, -8.0);
        EXPECT_LE(peak, -2.0);
    }
}

TEST(Music, EveryScoreDecodesAsAStereoLoopOfThirtySecondsOrMoreLevelledUnderTheEffects)
{
    const auto scores = definitions("music");
    ASSERT_FALSE(scores.empty());
    for (const fs::path& definition : scores) {
        SCOPED_TRACE(definition.filename().string());
        MusicScore score;
        std::string error;
        ASSERT_TRUE(parseMusicScore(readText(definition), score, error)) << error;
        const Decoded decoded = decode(madeFile("music", definition));
        ASSERT_TRUE(decoded.ok) << "does not decode";
        EXPECT_EQ(decoded.channels, 2);
        EXPECT_EQ(decoded.rate, 44100);
        EXPECT_EQ(decoded.sound.frames(), score.lengthFrames());
        EXPECT_GE(decoded.sound.frames(), 30u * 44100u);
        EXPECT_LT(levelDb(peakOf(decoded.sound)), -1.0);
        // The mean level over both channels has to lie between about 4,125 and 10,362 in sample
        // units, which keeps the pieces at a similar loudness.
        const double rms = levelDb(rmsOf(decoded.sound));
        EXPECT_GE(rms, -18.0);
        EXPECT_LE(rms, -10.0);
        expectSeamless(decoded.sound, definition.filename().string());
    }
}

TEST(AudioResources, ResourcesNameEveryMadeSoundAndStreamAsAPlainFileOfTheRunFolder)
{
    tessaly2::DataFile resources;
    ASSERT_TRUE(resources.loadFile((fs::path(KORVANE_MEDIA_DIR) / "properties" / "resources.xml").string()));
    std::map<std::string, std::string> named; // file -> kind
    auto* list = dynamic_cast<tessaly2::Vector*>(resources.getChild("Sections"));
    ASSERT_NE(list, nullptr);
    for (const auto& section : list->children()) {
        auto* sectionNode = dynamic_cast<tessaly2::Node*>(section.get());
        if (!sectionNode)
            continue;
        for (const auto& entry : sectionNode->children()) {
            auto* resource = dynamic_cast<tessaly2::Node*>(entry.get());
            if (!resource || (resource->getTypeName() != "Sound" && resource->getTypeName() != "Stream"))
                continue;
            const std::string file = resource->getValue("file")->toString();
            SCOPED_TRACE(file);
            // emplace does not replace an entry, so a second resource with the same file shows up
            // as a false result.
            EXPECT_TRUE(named.emplace(file, resource->getTypeName()).second) << "named twice";
            // Sounds say so; streams are always opened on disk.
            if (resource->getTypeName() == "Sound") {
                EXPECT_EQ(resource->getValue("archive")->toString(), "file");
            }
            EXPECT_TRUE(fs::is_regular_file(fs::path(KORVANE_RUN_DIR) / file)) << "not in the run folder";
        }
    }
    // The opposite direction: starting from the definitions, each one must have been named above,
    // and with the kind that belongs to its folder.
    for (const auto& [folder, kind] : {std::pair{"sounds", "Sound"}, std::pair{"music", "Stream"}}) {
        for (const fs::path& definition : definitions(folder)) {
            const std::string file = std::string("media/") + folder + "/" + definition.stem().string() + ".ogg";
            EXPECT_EQ(named.count(file) ? named[file] : std::string("nothing"), kind) << file << " is not named as a " << kind;
        }
    }
}

// What the game does with them: each sound loads as a sample of the mixer
// with its own length, and each stream opens for looping.
TEST(AudioResources, TheMixerTakesEverySoundAsASampleAndEveryPieceAsALoopingStream)
{
    tessaly2::platform::NullSoundOutput output;
    // Set before the manager is created, so that the mixer runs against this output and the test
    // needs no sound device.
    tessaly2::platform::setSoundOutputOverride(&output);
    tessaly2::SoundManager::create(44100, 32);
    ASSERT_TRUE(tessaly2::soundAvailable);
    for (const fs::path& definition : definitions("sounds")) {
        SCOPED_TRACE(definition.filename().string());
        SoundRecipe recipe;
        std::string error;
        ASSERT_TRUE(parseSoundRecipe(readText(definition), recipe, error)) << error;
        tessaly2::Ref<tessaly2::SoundSample> sample = new tessaly2::SoundSample(1.0f);
        ASSERT_EQ(tessaly2::SoundSample::load(sample.get(), madeFile("sounds", definition).string(), tessaly2::kStorageFile,
                                              tessaly2::kSoundSampleMode),
                  0);
        // Multiplying before dividing keeps the milliseconds: 22050 frames give 500.
        EXPECT_EQ(sample->lengthMs(), recipe.lengthFrames() * 1000 / 44100);
    }
    for (const fs::path& definition : definitions("music")) {
        SCOPED_TRACE(definition.filename().string());
        auto* stream = tessaly2::platform::FSOUND_Stream_Open(madeFile("music", definition).string().c_str(), 0x132, 0, 0);
        EXPECT_NE(stream, nullptr);
        // A piece that fails to open is reported and skipped, so the remaining ones are still
        // tried. Each opened stream is closed before the manager goes.
        if (stream) {
            EXPECT_TRUE(tessaly2::platform::FSOUND_Stream_Close(stream));
        }
    }
    // Reverse order of the setup: the manager goes while its output still exists, then the
    // override is cleared before the local output leaves scope.
    tessaly2::SoundManager::destroy();
    tessaly2::platform::setSoundOutputOverride(nullptr);
}

TEST(AudioGenerator, MakesTheSameBytesAgain)
{
    const fs::path definition = fs::path(KORVANE_MEDIA_DIR) / "sounds" / "sound_game_throwdie.def";
    const korvane::testing::ScratchFolder folder{"audiogen"};
    const fs::path again = folder / "again.ogg";
    // Each path is quoted for the shell, as build folders may contain spaces.
    const std::string command = std::string("\"") + KORVANE_AUDIOGEN + "\" sound \"" + definition.string() + "\" \"" + again.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string first = readText(madeFile("sounds", definition));
    const std::string second = readText(again);
    // Two unreadable files would both be empty and compare equal, so one of them must have
    // content.
    EXPECT_FALSE(first.empty());
    // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
    EXPECT_TRUE(first == second) << "the generator's output changed between runs";
}
