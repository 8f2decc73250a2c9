/*
 * Checks SoundSample, the short effects held in memory, and the sync point list of StreamData.
 * SampleTest installs a NullSoundOutput and creates the manager, whose start-up sets
 * soundAvailable; samples are then loaded from WAV files written for each test. What play() did is
 * read from the recorded events and from rendered samples. Two tests work without the fixture: one
 * has no sound device, the other needs none.
 */
#include "sound/SoundManager.h"
#include "sound/SoundSample.h"
#include "sound/StreamData.h"

#include "core/Scrambler.h"
#include "platform/Fsound.h"
#include "platform/SoundOutput.h"

#include "ScratchFolder.h"
#include "SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessaly2;
using platform::NullSoundOutput;
using platform::SoundEvent;
using platform::SoundEventKind;
using korvane::testing::ScratchFolder;
using korvane::testing::wavBytes;
using korvane::testing::writeBytes;

namespace {

// Loudest magnitude in the buffer; 0 for silence or an empty buffer.
int32_t peak(const std::vector<int16_t>& mixed)
{
    int32_t best = 0;
    for (int16_t value : mixed)
        best = std::max(best, std::abs(static_cast<int32_t>(value)));
    return best;
}

class SampleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before create(), so that the manager opens this output.
        platform::setSoundOutputOverride(&output);
        SoundManager::create(44100, 32);
        ASSERT_TRUE(soundAvailable);
    }
    void TearDown() override
    {
        SoundManager::destroy();
        platform::setSoundOutputOverride(nullptr);
    }

    // The default layout suits most callers; the length test passes its own.
    std::string writeWav(const std::string& name, const std::vector<int16_t>& pcm, int channels, int rate,
                         korvane::testing::WavLayout layout = {})
    {
        const std::string path = folder.file(name);
        EXPECT_TRUE(writeBytes(path, wavBytes(pcm, channels, rate, layout)));
        return path;
    }

    // load() fills an existing object and returns 0 on success. The multiplier belongs to the
    // sample and scales each volume later given to play().
    Ref<SoundSample> loaded(const std::string& path, float multiplier = 1.0f)
    {
        Ref<SoundSample> sample = new SoundSample(multiplier);
        EXPECT_EQ(SoundSample::load(sample.get(), path, kStorageFile, kSoundSampleMode), 0);
        return sample;
    }

    // Both outlive the samples, which are locals of the tests.
    ScratchFolder folder;
    NullSoundOutput output;
};

} // namespace

// play() has two paths. At volume 255 and pan 128 one start call is enough. Otherwise the channel
// starts paused, gets its volume and pan, and is then released, so no sample is heard at the wrong
// level.
TEST_F(SampleTest, PlayClampsRoundsAndStartsDirectlyOnlyAtFullCentredVolume)
{
    const auto path = writeWav("click.wav", std::vector<int16_t>(2000, 9000), 1, 44100);
    // For a direct start the two sent values are unused, because no volume or pan call is made.
    struct Case {
        int32_t volume, pan;
        float multiplier;
        bool direct;
        int32_t sentVolume, sentPan;
    };
    const Case cases[] = {
        {255, 128, 1.0f, true, 0, 0},  {200, 128, 2.0f, true, 0, 0}, // 400 is clamped to 255
        {-20, 128, 1.0f, false, 0, 128}, {100, 300, 1.0f, false, 100, 255}, {100, -5, 1.0f, false, 100, 0},
        {3, 128, 0.5f, false, 2, 128},  // 1.5 rounds to 2
        {5, 128, 0.5f, false, 2, 128},  // 2.5 rounds to the even 2
        {7, 128, 0.5f, false, 4, 128},  // 3.5 rounds to the even 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan << " x" << c.multiplier);
        Ref<SoundSample> sample = loaded(path, c.multiplier);
        // Drops the events of loading and of earlier cases, so that index 0 is this start.
        output.clearEvents();
        const int32_t channel = sample->play(c.volume, c.pan, false);
        ASSERT_GE(channel, 0);
        const auto events = output.events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].kind, SoundEventKind::Start);
        if (c.direct) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].value, 0); // not paused
            continue;
        }
        ASSERT_EQ(events.size(), 4u);
        EXPECT_EQ(events[0].value, 1); // started paused
        EXPECT_EQ(events[1].kind, SoundEventKind::Volume);
        EXPECT_EQ(events[1].value, c.sentVolume);
        // Not absolute, which leaves the effect subject to the master volume.
        EXPECT_FALSE(events[1].absolute);
        EXPECT_EQ(events[2].kind, SoundEventKind::Pan);
        EXPECT_EQ(events[2].value, c.sentPan);
        EXPECT_EQ(events[3].kind, SoundEventKind::Paused);
        EXPECT_EQ(events[3].value, 0);
        // Frees the channel before the next case starts its own sound.
        platform::FSOUND_StopSound(channel);
    }
}

// The same peak and volume go through both routes. 10200 x 200 / 255 is 8000; the effect is scaled
// again by 128 / 255 to about 4016, while the music stays at 8000.
TEST_F(SampleTest, MasterVolumeScalesEffectsButNotMusic)
{
    Ref<SoundSample> sample = loaded(writeWav("beep.wav", std::vector<int16_t>(4000, 10200), 1, 44100));
    ASSERT_TRUE(platform::FSOUND_SetSFXMasterVolume(128));
    const int32_t channel = sample->play(200, 128, false);
    EXPECT_NEAR(peak(output.render(100)), 10200 * 200 / 255.0 * 128 / 255.0, 1.0);
    // Stopped so that the second peak contains the music alone.
    platform::FSOUND_StopSound(channel);

    Ref<StreamData> music = new StreamData();
    music->path = writeWav("music.wav", std::vector<int16_t>(8000, 10200), 2, 44100);
    ASSERT_TRUE(SoundManager::instance()->playStream(music.get(), nullptr, 0x132));
    // Set after playStream(), since the volume goes to the channel the stream plays on. The master
    // volume is still 128 here.
    SoundManager::instance()->setStreamVolume(music.get(), 200);
    EXPECT_NEAR(peak(output.render(100)), 10200 * 200 / 255.0, 1.0);
}

// The sound is 100 frames long and 1000 are rendered, so a loop has gone round ten times and a
// single play has long ended.
TEST_F(SampleTest, LoopingSampleKeepsPlaying)
{
    Ref<SoundSample> sample = loaded(writeWav("loop.wav", std::vector<int16_t>(100, 3000), 1, 44100));
    const int32_t channel = sample->play(255, 128, true);
    output.render(1000);
    EXPECT_EQ(peak(output.render(100)), 3000);
    EXPECT_TRUE(platform::FSOUND_StopSound(channel));
    const int32_t once = sample->play(255, 128, false);
    output.render(1000);
    // Stopping fails because the channel ended by itself, which is how the test tells a finished
    // sound from a playing one.
    EXPECT_FALSE(platform::FSOUND_StopSound(once));
}

// The length is frames x 1000 / rate. With 4410000 frames the product is 4,410,000,000, above the
// 32-bit limit of 4,294,967,295, so it needs a wider type. The 22050 Hz cases would give half the
// time if the output's 44100 were used.
TEST_F(SampleTest, LengthUsesTheSamplesOwnRateWithoutWrapping)
{
    struct Case {
        size_t frames;
        int rate;
        uint32_t ms;
    };
    // 100 s at 44100 Hz is past the 4,294,967 frames where 32 bits wrap.
    for (const Case& c : {Case{44100, 44100, 1000}, Case{22050, 22050, 1000}, Case{11025, 22050, 500},
                          Case{4410000, 44100, 100000}}) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.rate);
        Ref<SoundSample> sample =
            loaded(writeWav("long.wav", std::vector<int16_t>(c.frames, 0), 1, c.rate, {8, false}));
        EXPECT_EQ(sample->lengthMs(), c.ms);
    }
}

// In this mode the caller passes the plain path and the reader looks for the file with ".!" added.
// The bytes are restored in memory and the library decodes them from there.
TEST_F(SampleTest, LoadsThroughTheMediaReaderInOtherStorageModes)
{
    auto bytes = wavBytes(std::vector<int16_t>(300, 1234), 1, 44100);
    descrambleBuffer(bytes.data(), bytes.size()); // its own inverse: this scrambles
    const std::string path = folder.file("hidden.wav");
    ASSERT_TRUE(writeBytes(path + ".!", bytes));
    Ref<SoundSample> sample = new SoundSample();
    ASSERT_EQ(SoundSample::load(sample.get(), path, kStorageScrambledFile, kSoundSampleMode), 0);
    sample->play(255, 128, false);
    // Full centred volume is a direct start, a single event, so back() is the start and carries
    // its source. The size is that of the whole file, header included.
    EXPECT_EQ(output.events().back().source, "memory:" + std::to_string(bytes.size()));
    // The original sample value comes out, so the bytes were restored before decoding.
    EXPECT_EQ(peak(output.render(10)), 1234);
}

// Both kinds of failure return -1 and leave the object usable: play() then answers -1 and
// lengthMs() 0, and another load may be tried on it.
TEST_F(SampleTest, AMissingOrUndecodableFileLeavesNoHandle)
{
    Ref<SoundSample> sample = new SoundSample();
    EXPECT_EQ(SoundSample::load(sample.get(), folder.file("missing.wav"), kStorageFile, kSoundSampleMode), -1);
    EXPECT_EQ(sample->play(255, 128, false), -1);
    EXPECT_EQ(sample->lengthMs(), 0u);
    const std::string junk = folder.file("junk.wav");
    // These bytes exist as a file but have no sound header, so opening works and decoding fails.
    ASSERT_TRUE(writeBytes(junk, std::vector<uint8_t>(100, 7)));
    EXPECT_EQ(SoundSample::load(sample.get(), junk, kStorageFile, kSoundSampleMode), -1);
    EXPECT_EQ(SoundSample::load(sample.get(), folder.file("absent.wav"), kStorageScrambledFile, kSoundSampleMode),
              -1);
}

// Without a device load() reports success even for a missing file, so a game that checks the
// result goes on silently. Playing gives no channel.
TEST(SampleWithoutSound, LoadSucceedsAndPlayingDoesNothing)
{
    NullSoundOutput output;
    output.setAvailable(false);
    platform::setSoundOutputOverride(&output);
    SoundManager::create(44100, 32);
    ASSERT_FALSE(soundAvailable);
    Ref<SoundSample> sample = new SoundSample();
    EXPECT_EQ(SoundSample::load(sample.get(), "missing.wav", kStorageFile, kSoundSampleMode), 0);
    EXPECT_EQ(sample->play(255, 128, false), -1);
    EXPECT_EQ(sample->lengthMs(), 0u);
    SoundManager::destroy();
    platform::setSoundOutputOverride(nullptr);
}

// Collects the value of each Point in document order. The Integer node and the Point without a
// value are skipped, and 0x20 is read as hexadecimal 32.
TEST(StreamSyncPoints, ReadsTheValuesOfTheListsNodes)
{
    ScratchFolder folder;
    const std::string path = folder.file("sync.xml");
    const std::string xml = "<root>\n"
                            "  <Vector id=\"SyncPoints\">\n"
                            "    <Point value=\"100\"/>\n"
                            "    <Integer value=\"7\"/>\n"
                            "    <Point other=\"1\"/>\n"
                            "    <Point value=\"0x20\"/>\n"
                            "    <Point value=\"44100\"/>\n"
                            "  </Vector>\n"
                            "</root>\n";
    ASSERT_TRUE(writeBytes(path, std::vector<uint8_t>(xml.begin(), xml.end())));
    Ref<StreamData> stream = new StreamData();
    stream->syncPointsFile = path;
    EXPECT_TRUE(stream->loadSyncPoints());
    EXPECT_EQ(stream->syncPoints, (std::vector<uint32_t>{100, 32, 44100}));

    Ref<StreamData> broken = new StreamData();
    broken->syncPointsFile = folder.file("missing.xml");
    // A missing list is no error: the result is true and the stream simply has no sync points.
    EXPECT_TRUE(broken->loadSyncPoints());
    EXPECT_TRUE(broken->syncPoints.empty());
}
