/*
 * Plays, stops and mixes short generated sounds through the FSOUND functions and compares the
 * resulting 16-bit stereo frames with values worked out beforehand. Most mixing tests install a
 * NullSoundOutput, so that output.render(n) mixes exactly n frames on the calling thread and time
 * moves only when a test asks. The output must be set before FSOUND_Init and outlive FSOUND_Close,
 * since the mixer state behind these functions is global. Decoder tests skip the mixer and call
 * decodeWhole or PcmDecoder directly. A setter that returns false doubles as the check that a
 * channel has ended.
 */
#include "platform/Fsound.h"
#include "platform/SoundDecoder.h"
#include "platform/SoundOutput.h"

#include "OggPages.h"
#include "ScratchFolder.h"
#include "SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace tessaly2::platform;
using korvane::testing::countingWave;
using korvane::testing::ScratchFolder;
using korvane::testing::sineWave;
using korvane::testing::wavBytes;
using korvane::testing::WavLayout;

namespace {

// The name argument carries the address of the bytes instead of a path, so the length has to be
// passed along with FSOUND_LOADMEMORY. A refused sound comes back as null.
FSOUND_SAMPLE* loadMemory(const std::vector<uint8_t>& bytes, unsigned int mode = FSOUND_NORMAL)
{
    return FSOUND_Sample_Load(FSOUND_FREE, reinterpret_cast<const char*>(bytes.data()), mode | FSOUND_LOADMEMORY, 0,
                              static_cast<int>(bytes.size()));
}

// Steps by two through interleaved left and right values, so channel is 0 for left and 1 for
// right. An empty mix gives 0.
double peak(const std::vector<int16_t>& mixed, size_t channel)
{
    // Held in 32 bits because the magnitude of -32768 is 32768, one more than an int16_t can hold.
    int32_t best = 0;
    for (size_t i = channel; i < mixed.size(); i += 2)
        best = std::max(best, std::abs(static_cast<int32_t>(mixed[i])));
    return best;
}

// Looks at the kind alone, so the count covers all channels since the output began logging.
size_t countEvents(const std::vector<SoundEvent>& events, SoundEventKind kind)
{
    return static_cast<size_t>(
        std::count_if(events.begin(), events.end(), [kind](const SoundEvent& e) { return e.kind == kind; }));
}

// Gives each test a freshly opened mixer with 32 channels at 44100 Hz. Sounds at that rate need no
// resampling, which lets tests compare frames by exact value.
class MixingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the driver count and FSOUND_Init, because both ask the current output;
        // otherwise they would turn to the machine's own audio device.
        setSoundOutputOverride(&output);
        ASSERT_EQ(FSOUND_GetNumDrivers(), 1);
        ASSERT_TRUE(FSOUND_Init(44100, 32, FSOUND_INIT_GLOBALFOCUS));
    }
    void TearDown() override
    {
        // Closed while the output is still installed and alive: the member is destroyed after
        // TearDown, so no pointer to it may remain by then.
        FSOUND_Close();
        setSoundOutputOverride(nullptr);
    }

    NullSoundOutput output;
};

} // namespace

TEST(SoundDecoding, WavLayoutsDecodeToSigned16BitFrames)
{
    // Values at the edges of a byte: they show sign handling, byte order and what is lost at 8
    // bits. Six values make six mono frames or three stereo frames.
    const std::vector<int16_t> pcm = {-32768, -256, 0, 255, 256, 32767};
    struct Case {
        int channels;
        WavLayout layout;
    };
    for (const Case& c : {Case{1, {16, false}}, Case{2, {16, true}}, Case{1, {8, true}}, Case{2, {8, false}}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.layout.bits << " bits");
        PcmSound sound;
        // The rate differs from the mixer's 44100 Hz, so the check below shows that decoding
        // reports the file's own rate and does not convert.
        const auto bytes = wavBytes(pcm, c.channels, 22050, c.layout);
        ASSERT_TRUE(decodeWhole(ByteSource::copyOf(bytes.data(), bytes.size()), sound));
        EXPECT_EQ(sound.channels, c.channels);
        EXPECT_EQ(sound.rate, 22050);
        EXPECT_EQ(sound.frames(), pcm.size() / static_cast<size_t>(c.channels));
        std::vector<int16_t> expected = pcm;
        // The shift rounds towards minus infinity: 255 becomes 0, 32767 becomes 127 * 256 = 32512,
        // while -256 and -32768 stay as they are.
        if (c.layout.bits == 8) // only the high byte survives
            for (int16_t& value : expected)
                value = static_cast<int16_t>((value >> 8) * 256);
        EXPECT_EQ(sound.samples, expected);
    }
}

TEST(SoundDecoding, BrokenOrForeignDataIsRefusedAndShortDataKeptWhole)
{
    // 100 mono frames of 16 bits: a 44-byte header and 200 bytes of data. The cases below damage
    // copies of this file.
    auto bytes = wavBytes(countingWave(100, 1), 1, 44100);
    PcmSound sound;
    auto bad = bytes;
    bad[20] = 3; // a format tag other than PCM
    EXPECT_FALSE(decodeWhole(ByteSource::copyOf(bad.data(), bad.size()), sound));
    // Starts again from the intact bytes, so the channel count is the one thing wrong in this
    // case.
    bad = bytes;
    bad[22] = 3; // three channels
    EXPECT_FALSE(decodeWhole(ByteSource::copyOf(bad.data(), bad.size()), sound));
    const std::string text = "RIFF and nothing else";
    EXPECT_FALSE(decodeWhole(ByteSource::copyOf(text.data(), text.size()), sound));
    // Cut at 30 bytes, the data ends inside the format chunk, whose fields run from byte 20 to
    // byte 35.
    EXPECT_FALSE(decodeWhole(ByteSource::copyOf(bytes.data(), 30), sound));

    // The data chunk claims 200 bytes, 151 are there: 75 whole frames.
    bytes.resize(44 + 151);
    ASSERT_TRUE(decodeWhole(ByteSource::copyOf(bytes.data(), bytes.size()), sound));
    EXPECT_EQ(sound.frames(), 75u);
    // The wave counts up from 1, so the 75th frame holds 75. The odd last byte is half a sample
    // and is dropped.
    EXPECT_EQ(sound.samples.back(), 75);
}

TEST(SoundDecoding, OggVorbisFromFileAndMemory)
{
    ScratchFolder folder;
    const std::string path = folder.file("tone.ogg");
    ASSERT_TRUE(korvane::testing::writeOgg(path, sineWave(44100, 2, 44100, 440.0, 12000), 2, 44100));
    PcmSound fromFile;
    ASSERT_TRUE(decodeWhole(ByteSource::openFile(path), fromFile));
    EXPECT_EQ(fromFile.channels, 2);
    EXPECT_EQ(fromFile.rate, 44100);
    // Vorbis is lossy in its values but not in its length, so the frame count is exact while the
    // loudness below gets a tolerance.
    EXPECT_EQ(fromFile.frames(), 44100u);
    int32_t loudest = 0;
    for (int16_t value : fromFile.samples)
        loudest = std::max(loudest, std::abs(static_cast<int32_t>(value)));
    EXPECT_NEAR(loudest, 12000, 1500);

    const auto bytes = korvane::testing::readBytes(path);
    PcmSound fromMemory;
    ASSERT_TRUE(decodeWhole(ByteSource::copyOf(bytes.data(), bytes.size()), fromMemory));
    // Both sources feed the same decoder, so the samples must agree exactly even though they
    // differ from the original sine.
    EXPECT_EQ(fromMemory.samples, fromFile.samples);
}

// The decoder builds its codebooks without looking at the outcome and then
// divides by the size of a book that failed to build: a code one bit longer
// or shorter ended the process with a division by zero when the stream was
// moved (so the sanitizer builds saw it; the others read a freed book).
TEST(SoundDecoding, AnOggWhoseCodebookCodesDoNotFillTheirTreeIsRefused)
{
    ScratchFolder folder;
    const std::string path = folder.file("tone.ogg");
    ASSERT_TRUE(korvane::testing::writeOgg(path, korvane::testing::noiseWave(22050, 1, 9000), 1, 22050));
    const auto good = korvane::testing::readBytes(path);
    PcmSound sound;
    // The untouched file must decode first; otherwise a refusal below could come from something
    // other than the changed code length.
    ASSERT_TRUE(decodeWhole(ByteSource::copyOf(good.data(), good.size()), sound));
    for (const int by : {1, -1}) {
        SCOPED_TRACE(by > 0 ? "a code too long" : "a code too short");
        auto bytes = good;
        ASSERT_TRUE(korvane::testing::changeLastCodeLength(bytes, by));
        EXPECT_FALSE(decodeWhole(ByteSource::copyOf(bytes.data(), bytes.size()), sound));
        auto stream = PcmDecoder::open(ByteSource::copyOf(bytes.data(), bytes.size()));
        // An EXPECT rather than an ASSERT, so that if a stream does open, the block below still
        // runs and exercises it.
        EXPECT_EQ(stream, nullptr);
        // Where the process ended: a stream played to its end and moved back.
        if (stream) {
            // The sound is mono, so 1024 values are room for 1024 frames.
            std::vector<int16_t> piece(1024);
            while (stream->read(piece.data(), 1024) > 0) {
            }
            // Moves back from the end to the middle, then reads, so the decoder has to find its
            // place and set itself up again.
            stream->seek(stream->lengthFrames() / 2);
            stream->read(piece.data(), 1024);
            stream->seek(0);
        }
    }
}

TEST_F(MixingTest, FullVolumeCentredSampleIsReproducedExactly)
{
    // The wave runs 1, 2, ... 500, so each output frame names the source frame it came from, and a
    // skipped or doubled frame shows at once.
    FSOUND_SAMPLE* sample = loadMemory(wavBytes(countingWave(500, 1), 1, 44100));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(FSOUND_Sample_GetLength(sample), 500u);
    const int channel = FSOUND_PlaySound(FSOUND_FREE, sample);
    ASSERT_GE(channel, 0);
    // 100 frames more than the sound has, so that its end falls inside this mix.
    const auto mixed = output.render(600);
    for (size_t i = 0; i < 500; ++i) {
        // A centred mono sound reaches both sides at full level: neither the pan nor the default
        // volumes take anything away.
        ASSERT_EQ(mixed[2 * i], static_cast<int16_t>(i + 1)) << i;
        ASSERT_EQ(mixed[2 * i + 1], static_cast<int16_t>(i + 1)) << i;
    }
    EXPECT_EQ(mixed[2 * 500], 0);
    // It ended by itself: the handle is stale now.
    EXPECT_FALSE(FSOUND_SetVolume(channel, 10));
    EXPECT_EQ(FSOUND_GetError(), FSOUND_ERR_CHANNEL);
    const auto events = output.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().kind, SoundEventKind::Start);
    // A sound loaded from memory has no path, so its source is named by its size in bytes: 44 of
    // header plus 500 frames of 2 bytes.
    EXPECT_EQ(events.front().source, "memory:" + std::to_string(44 + 1000));
    EXPECT_EQ(events.back().kind, SoundEventKind::End);
    EXPECT_EQ(events.back().channel, channel);
    EXPECT_EQ(events.back().frame, 0u); // within the first block
}

TEST_F(MixingTest, VolumePanAndTheMasterVolume)
{
    // 10200 is 40 * 255, so each volume step is worth exactly 40: volume 128 gives 128 * 40 =
    // 5120. The constant level makes the peak equal the gain, wherever the mix starts.
    FSOUND_SAMPLE* sample = loadMemory(wavBytes(std::vector<int16_t>(4000, 10200), 1, 44100));
    ASSERT_NE(sample, nullptr);
    struct Case {
        int volume, pan, master;
        bool absolute;
        double left, right;
    };
    // Pan 128 leaves both sides at full level, 0 silences the right and 255 the left. The master
    // volume multiplies a channel set with FSOUND_SetVolume and leaves one set with
    // FSOUND_SetVolumeAbsolute alone, even at 0.
    const Case cases[] = {
        {128, 128, 255, false, 10200 * 128 / 255.0, 10200 * 128 / 255.0},
        {255, 0, 255, false, 10200, 0},
        {255, 255, 255, false, 0, 10200},
        {255, 128, 128, false, 10200 * 128 / 255.0, 10200 * 128 / 255.0}, // relative: scaled
        {255, 128, 128, true, 10200, 10200},                                // absolute: not scaled
        {255, 128, 0, true, 10200, 10200},
        {400, -9, 255, false, 10200, 0}, // out of range: clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan << " master " << c.master
                                        << (c.absolute ? " absolute" : ""));
        ASSERT_TRUE(FSOUND_SetSFXMasterVolume(c.master));
        // Started paused so that volume and pan are in place before the first frame is mixed; no
        // frame is heard at the defaults.
        const int channel = FSOUND_PlaySoundEx(FSOUND_FREE, sample, nullptr, true);
        ASSERT_GE(channel, 0);
        ASSERT_TRUE(c.absolute ? FSOUND_SetVolumeAbsolute(channel, c.volume) : FSOUND_SetVolume(channel, c.volume));
        ASSERT_TRUE(FSOUND_SetPan(channel, c.pan));
        ASSERT_TRUE(FSOUND_SetPaused(channel, false));
        const auto mixed = output.render(100);
        EXPECT_NEAR(peak(mixed, 0), c.left, 1.0);
        EXPECT_NEAR(peak(mixed, 1), c.right, 1.0);
        // The sample has 4000 frames and 100 were mixed, so without the stop the rest would add to
        // the next case.
        EXPECT_TRUE(FSOUND_StopSound(channel));
    }
}

TEST_F(MixingTest, MasterVolumeChangesReachPlayingChannels)
{
    FSOUND_SAMPLE* sample = loadMemory(wavBytes(std::vector<int16_t>(4000, 10200), 1, 44100));
    const int effect = FSOUND_PlaySound(FSOUND_FREE, sample);
    ASSERT_GE(effect, 0);
    EXPECT_NEAR(peak(output.render(100), 0), 10200, 1);
    // Changed while the effect is playing: the new master volume applies from the next mix,
    // without touching the channel.
    FSOUND_SetSFXMasterVolume(0);
    EXPECT_EQ(peak(output.render(100), 0), 0);
    const int music = FSOUND_PlaySound(FSOUND_FREE, sample);
    // The effect still runs, silenced by the master volume. A peak of 10200 instead of 20400 shows
    // that it adds nothing to the music.
    FSOUND_SetVolumeAbsolute(music, 255);
    EXPECT_NEAR(peak(output.render(100), 0), 10200, 1); // only the absolute one is heard
}

TEST_F(MixingTest, StaleChannelHandleIsIgnored)
{
    FSOUND_SAMPLE* sample = loadMemory(wavBytes(std::vector<int16_t>(4000, 5000), 1, 44100));
    // A handle holds the channel slot in its low byte and a generation above it. Reusing a slot
    // changes the generation, so an old handle cannot reach the sound that took its place.
    const int first = FSOUND_PlaySound(FSOUND_FREE, sample);
    ASSERT_TRUE(FSOUND_StopSound(first));
    const int second = FSOUND_PlaySound(FSOUND_FREE, sample);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first); // the same slot, a new generation
    EXPECT_EQ(second & 0xFF, first & 0xFF);
    // Each of these calls would silence the second sound if it got through; the peak of 5000 below
    // shows that none did.
    EXPECT_FALSE(FSOUND_SetVolume(first, 0));
    EXPECT_FALSE(FSOUND_SetPaused(first, true));
    EXPECT_FALSE(FSOUND_StopSound(first));
    EXPECT_FALSE(FSOUND_SetVolume(0, 0)); // 0 is never a handle
    EXPECT_NEAR(peak(output.render(100), 0), 5000, 1);

    // A freed sample's handle is ignored too, and its channels stop.
    FSOUND_Sample_Free(sample);
    EXPECT_EQ(peak(output.render(100), 0), 0);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), -1);
    EXPECT_EQ(FSOUND_Sample_GetLength(sample), 0u);
}

TEST_F(MixingTest, PausedStartIsSilentUntilUnpaused)
{
    FSOUND_SAMPLE* sample = loadMemory(wavBytes(countingWave(1000, 1), 1, 44100));
    const int channel = FSOUND_PlaySoundEx(FSOUND_FREE, sample, nullptr, true);
    ASSERT_GE(channel, 0);
    // The 300 frames mixed here must not use up any of the sound: a paused channel keeps its
    // position, or playback would go on from 301.
    EXPECT_EQ(peak(output.render(300), 0), 0);
    ASSERT_TRUE(FSOUND_SetPaused(channel, false));
    const auto mixed = output.render(2);
    EXPECT_EQ(mixed[0], 1); // from its first frame
    EXPECT_EQ(mixed[2], 2);
}

TEST_F(MixingTest, OtherRatesAreResampledAndLoopsWrap)
{
    // 441 Hz at 22050 Hz is 50 source frames a period. The mixer plays at twice that rate, so each
    // period is stretched to 100 output frames.
    FSOUND_SAMPLE* sample = loadMemory(wavBytes(sineWave(22050, 1, 22050, 441.0, 8000), 1, 22050));
    ASSERT_NE(sample, nullptr);
    int rate = 0;
    ASSERT_TRUE(FSOUND_Sample_GetDefaults(sample, &rate, nullptr, nullptr, nullptr));
    EXPECT_EQ(rate, 22050);
    // The length is counted in the sample's own frames, not in the 44100 output frames it lasts.
    EXPECT_EQ(FSOUND_Sample_GetLength(sample), 22050u);
    EXPECT_EQ(FSOUND_GetOutputRate(), 44100);
    const int channel = FSOUND_PlaySound(FSOUND_FREE, sample);
    const auto mixed = output.render(44100);
    EXPECT_TRUE(FSOUND_SetVolume(channel, 255)); // one second at 22050 Hz lasts 44100 output frames
    EXPECT_NEAR(peak(mixed, 0), 8000, 20);
    // 441 Hz at 44100 Hz: 100 output frames per period.
    for (size_t i = 2000; i < 2100; ++i)
        ASSERT_NEAR(mixed[2 * i], 8000 * std::sin(2 * M_PI * static_cast<double>(i) / 100.0), 60) << i;
    // The channel was still alive after exactly 44100 frames; a few more carry it past the last
    // source frame, and the handle goes stale.
    output.render(10);
    EXPECT_FALSE(FSOUND_SetVolume(channel, 255));

    // The loop mode is set on the sample, and the next play takes it up. After three times its
    // length the sound must still be playing at full level.
    FSOUND_Sample_SetMode(sample, FSOUND_LOOP_NORMAL);
    const int looping = FSOUND_PlaySound(FSOUND_FREE, sample);
    output.render(3 * 44100);
    EXPECT_TRUE(FSOUND_SetVolume(looping, 255));
    EXPECT_NEAR(peak(output.render(1000), 0), 8000, 20);
}

TEST_F(MixingTest, ChannelsRunOutAtThirtyTwo)
{
    FSOUND_SAMPLE* sample = loadMemory(wavBytes(std::vector<int16_t>(100, 100), 1, 44100));
    // FSOUND_Init asked for 32 channels. No frame is mixed between these calls, so none of the
    // 100-frame sounds can end and give its slot back.
    for (int i = 0; i < 32; ++i)
        ASSERT_GE(FSOUND_PlaySound(FSOUND_FREE, sample), 0) << i;
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), -1);
    output.render(200); // all ended
    EXPECT_GE(FSOUND_PlaySound(FSOUND_FREE, sample), 0);
}

TEST_F(MixingTest, StreamStopsWhereItIsAndResumesFromASetPosition)
{
    ScratchFolder folder;
    const std::string path = folder.file("music.wav");
    // In this stereo wave the left side counts 1, 2, 3 and the right side holds the negated value,
    // so swapped sides would show as well.
    ASSERT_TRUE(korvane::testing::writeBytes(path, wavBytes(countingWave(20000, 2), 2, 44100)));
    FSOUND_STREAM* stream = FSOUND_Stream_Open(path.c_str(), FSOUND_NORMAL | FSOUND_LOOP_NORMAL, 0, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_NE(FSOUND_Stream_AddSyncPoint(stream, 100, ""), nullptr);
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    ASSERT_GE(channel, 0);
    auto mixed = output.render(3000);
    EXPECT_EQ(mixed[0], 1);
    EXPECT_EQ(mixed[1], -1);
    EXPECT_EQ(mixed[2 * 2999], 3000);
    // The position is what has been mixed, not what may have been read ahead, so playback can
    // later resume without a gap or a repeat.
    EXPECT_EQ(FSOUND_Stream_GetPosition(stream), 3000u);

    const unsigned int position = FSOUND_Stream_GetPosition(stream);
    ASSERT_TRUE(FSOUND_Stream_Stop(stream));
    // Stopping the stream ends its channel, so a later play yields a handle of its own.
    EXPECT_FALSE(FSOUND_SetVolumeAbsolute(channel, 0));
    EXPECT_EQ(peak(output.render(500), 0), 0);
    // Set while the stream is stopped, so that the next play starts from there: position 3000
    // counts from zero and is the frame holding 3001.
    ASSERT_TRUE(FSOUND_Stream_SetPosition(stream, position));
    const int again = FSOUND_Stream_Play(FSOUND_FREE, stream);
    ASSERT_GE(again, 0);
    mixed = output.render(2);
    EXPECT_EQ(mixed[0], 3001); // the very next frame
    EXPECT_TRUE(FSOUND_Stream_Close(stream));
    // A closed stream is no longer known, so closing it again returns false, and its channel
    // handle has gone stale with it.
    EXPECT_FALSE(FSOUND_Stream_Close(stream));
    EXPECT_FALSE(FSOUND_SetVolumeAbsolute(again, 0));
}

TEST_F(MixingTest, LoopingStreamWrapsAndOneShotStreamEnds)
{
    ScratchFolder folder;
    const std::string path = folder.file("short.wav");
    ASSERT_TRUE(korvane::testing::writeBytes(path, wavBytes(countingWave(1000, 1), 1, 44100, {16, true})));
    FSOUND_STREAM* looping = FSOUND_Stream_Open(path.c_str(), FSOUND_NORMAL | FSOUND_LOOP_NORMAL, 0, 0);
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, looping), 0);
    // 2500 frames are two full rounds of 1000 and half a third. Frame 1000 holds 1 again, with no
    // gap at the seam, and both the last value and the position come to 500.
    auto mixed = output.render(2500);
    EXPECT_EQ(mixed[2 * 999], 1000);
    EXPECT_EQ(mixed[2 * 1000], 1);
    EXPECT_EQ(mixed[2 * 2499], 500);
    EXPECT_EQ(FSOUND_Stream_GetPosition(looping), 500u);
    FSOUND_Stream_Close(looping);

    FSOUND_STREAM* once = FSOUND_Stream_Open(path.c_str(), FSOUND_NORMAL, 0, 0);
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, once);
    mixed = output.render(1200);
    EXPECT_EQ(mixed[2 * 999], 1000);
    EXPECT_EQ(mixed[2 * 1000], 0);
    EXPECT_FALSE(FSOUND_SetVolumeAbsolute(channel, 1));
    EXPECT_EQ(FSOUND_Stream_GetPosition(once), 0u); // rewound for the next play
    // Just the one-shot stream counts here: neither the wraps of the looping stream nor closing it
    // is logged as an End.
    EXPECT_EQ(countEvents(output.events(), SoundEventKind::End), 1u);
    EXPECT_EQ(FSOUND_Stream_Open(folder.file("missing.ogg").c_str(), FSOUND_NORMAL, 0, 0), nullptr);
    EXPECT_EQ(FSOUND_GetError(), FSOUND_ERR_FILE_NOTFOUND);
}

TEST_F(MixingTest, OggVorbisStreamAndSampleAtAnotherRate)
{
    ScratchFolder folder;
    const std::string path = folder.file("tune.ogg");
    ASSERT_TRUE(korvane::testing::writeOgg(path, sineWave(11025, 1, 22050, 220.5, 9000), 1, 22050));
    FSOUND_STREAM* stream = FSOUND_Stream_Open(path.c_str(), FSOUND_NORMAL | FSOUND_LOOP_NORMAL, 0, 0);
    ASSERT_NE(stream, nullptr);
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    const auto mixed = output.render(30000); // 15000 source frames: it loops once
    EXPECT_NEAR(peak(mixed, 0), 9000, 1200);
    // The position is in source frames and starts over at the loop: 30000 output frames use 15000
    // source frames, less one round of 11025, which leaves 3975.
    EXPECT_EQ(FSOUND_Stream_GetPosition(stream), 15000u - 11025u);

    // The same file loaded whole as a sample. It keeps its own rate, so the length is 11025 and
    // not the 22050 output frames it lasts.
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), FSOUND_NORMAL, 0, 0);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(FSOUND_Sample_GetLength(sample), 11025u);
}

// A sound's length comes from its last page: forged, it once had a sample
// set aside 4 GB and the cache write as much again.
TEST_F(MixingTest, AnOggClaimingTwoBillionFramesIsRefusedWholeAndStillStreams)
{
    ScratchFolder folder;
    const std::string path = folder.file("forged.ogg");
    // More than one page: the first audio page's own position is kept.
    ASSERT_TRUE(korvane::testing::writeOgg(path, korvane::testing::noiseWave(22050, 1, 9000), 1, 22050));
    auto bytes = korvane::testing::readBytes(path);
    ASSERT_TRUE(korvane::testing::forgeOggLength(bytes, 2000000000));
    ASSERT_TRUE(korvane::testing::writeBytes(path, bytes));
    // Opening alone does not judge the claimed length; it is decodeWhole that refuses it, before
    // making room for the samples.
    ASSERT_EQ(PcmDecoder::open(ByteSource::openFile(path))->lengthFrames(), 2000000000u);

    PcmSound sound;
    std::string refusal;
    EXPECT_FALSE(decodeWhole(ByteSource::openFile(path), sound, &refusal));
    // Searching backwards from position 0 can match at the start alone, so this checks that the
    // refusal begins with the given words.
    EXPECT_EQ(refusal.rfind("it claims 2000000000 frames, more than its " + std::to_string(bytes.size()) + " bytes", 0), 0u)
        << refusal;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), FSOUND_NORMAL, 0, 0), nullptr);
    // The same bytes from memory must be refused too, so the check does not depend on having a
    // file.
    EXPECT_EQ(loadMemory(bytes), nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("sound " + path + ": it claims 2000000000 frames"), std::string::npos) << said;

    // Music is decoded as it plays: the stream plays what is there and ends.
    FSOUND_STREAM* stream = FSOUND_Stream_Open(path.c_str(), FSOUND_NORMAL, 0, 0);
    ASSERT_NE(stream, nullptr);
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    // The file really holds 22050 source frames. Asking for 25000 runs past them, so the stream
    // has to end on the data and not on the claimed length.
    const auto mixed = output.render(50000); // 25000 source frames
    EXPECT_GT(peak(mixed, 0), 4000);
    EXPECT_EQ(countEvents(output.events(), SoundEventKind::End), 1u);
    FSOUND_Stream_Close(stream);

    // Ten seconds of digital silence pack some 340 times: well inside the bound.
    const std::string silence = folder.file("silence.ogg");
    // Ten seconds of stereo come to 1764000 bytes of samples from a very small file, so a limit on
    // the ratio of frames to bytes must leave room for honest sounds like this one.
    ASSERT_TRUE(korvane::testing::writeOgg(silence, std::vector<int16_t>(2 * 441000, 0), 2, 44100));
    ASSERT_TRUE(decodeWhole(ByteSource::openFile(silence), sound));
    EXPECT_EQ(sound.frames(), 441000u);
}

TEST_F(MixingTest, NullOutputWritesWhatItMixed)
{
    // Turned on before mixing, since the frames have to be kept as they are mixed for writeWav and
    // mixed() to find them.
    output.setCapturing(true);
    FSOUND_SAMPLE* sample = loadMemory(wavBytes(countingWave(300, 1), 1, 44100));
    FSOUND_PlaySound(FSOUND_FREE, sample);
    output.render(400);
    ScratchFolder folder;
    const std::string path = folder.file("mixed.wav");
    ASSERT_TRUE(output.writeWav(path));
    const auto bytes = korvane::testing::readBytes(path);
    PcmSound written;
    ASSERT_TRUE(decodeWhole(ByteSource::copyOf(bytes.data(), bytes.size()), written));
    EXPECT_EQ(written.channels, 2);
    EXPECT_EQ(written.rate, 44100);
    // The captured frames pass through the WAV writer and the decoder unchanged, including the 100
    // silent frames after the sound.
    EXPECT_EQ(written.samples, output.mixed());
    EXPECT_EQ(written.samples[2 * 299], 300);
}

TEST(SoundWithoutDevice, EverythingFailsCleanly)
{
    NullSoundOutput output;
    // Makes the output report no device, so FSOUND_Init fails and the calls below meet a mixer
    // that was never opened.
    output.setAvailable(false);
    setSoundOutputOverride(&output);
    EXPECT_EQ(FSOUND_GetNumDrivers(), 0);
    EXPECT_FALSE(FSOUND_Init(44100, 32, 0));
    EXPECT_EQ(FSOUND_GetError(), FSOUND_ERR_INIT);
    const auto bytes = wavBytes(countingWave(10, 1), 1, 44100);
    // Each function answers with its own failure value: null for samples and streams, -1 for a
    // channel, false for a setter and 0 for the rate. A game without sound can therefore keep
    // calling them.
    EXPECT_EQ(loadMemory(bytes), nullptr);
    EXPECT_EQ(FSOUND_Stream_Open("whatever.ogg", FSOUND_NORMAL, 0, 0), nullptr);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, nullptr), -1);
    EXPECT_FALSE(FSOUND_SetSFXMasterVolume(0));
    EXPECT_EQ(FSOUND_GetOutputRate(), 0);
    // Closing after a failed FSOUND_Init has to work, and comes before the local output is taken
    // away.
    FSOUND_Close();
    setSoundOutputOverride(nullptr);
}

TEST(SoundWithoutDevice, TheAudioDeviceFailsCleanlyWhenThereIsNone)
{
    // A driver that does not exist stands for a machine without sound.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // No override is set here, so the count comes from the real SDL output.
    EXPECT_EQ(FSOUND_GetNumDrivers(), 0);
    EXPECT_FALSE(FSOUND_Init(44100, 32, 0));
    FSOUND_Close();
    // The environment belongs to the whole process, so the name is removed again before other
    // tests open a device.
    unsetenv("SDL_AUDIODRIVER");
}

// Four threads use one mixer at once: game plays effects and music, loader loads and frees
// samples, host changes volumes, and device mixes. Most results are ignored, since they depend on
// timing; crashes, data races and lost events are what matter.
TEST(SoundThreads, GameLoaderAndHostThreadsShareTheMixer)
{
    NullSoundOutput output;
    setSoundOutputOverride(&output);
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
    ScratchFolder folder;
    const std::string musicPath = folder.file("music.wav");
    ASSERT_TRUE(korvane::testing::writeBytes(musicPath, wavBytes(sineWave(8000, 2, 44100, 300, 3000), 2, 44100)));
    const auto effect = wavBytes(sineWave(2000, 1, 22050, 500, 3000), 1, 22050);
    FSOUND_SAMPLE* shared = loadMemory(effect);
    ASSERT_NE(shared, nullptr);
    // Written by the game thread and read by the host. The host may see -1 before the music
    // starts, or a handle that has just been stopped.
    std::atomic<int> musicChannel{-1};
    std::atomic<bool> running{true};

    std::thread game([&] {
        FSOUND_STREAM* music = FSOUND_Stream_Open(musicPath.c_str(), FSOUND_NORMAL | FSOUND_LOOP_NORMAL, 0, 0);
        for (int i = 0; i < 300; ++i) {
            // May be -1 when all 32 channels are busy, as an effect lasts 4000 output frames,
            // about 16 mixes. The setters then get -1 as their channel.
            const int channel = FSOUND_PlaySoundEx(FSOUND_FREE, shared, nullptr, true);
            FSOUND_SetVolume(channel, i % 256);
            FSOUND_SetPan(channel, (i * 7) % 256);
            FSOUND_SetPaused(channel, false);
            if (i % 3 == 0)
                FSOUND_StopSound(channel);
            // Happens at 0, 50, ... 250, moving the music to frames 0 to 2500 of its 8000 while
            // the device thread may be reading it.
            if (i % 50 == 0) {
                FSOUND_Stream_Stop(music);
                FSOUND_Stream_SetPosition(music, static_cast<unsigned int>(i * 10));
                musicChannel = FSOUND_Stream_Play(FSOUND_FREE, music);
            }
            FSOUND_Stream_GetPosition(music);
        }
        FSOUND_Stream_Close(music);
    });
    std::thread loader([&] {
        for (int i = 0; i < 100; ++i) {
            FSOUND_SAMPLE* sample = loadMemory(effect);
            FSOUND_PlaySound(FSOUND_FREE, sample);
            FSOUND_Sample_GetLength(sample);
            // Freed right after it starts, so the mixer may be in the middle of this sample when
            // it goes away.
            FSOUND_Sample_Free(sample);
        }
    });
    std::thread host([&] {
        for (int i = 0; i < 300; ++i) {
            FSOUND_SetSFXMasterVolume(i % 2 ? 0 : 128);
            FSOUND_SetVolumeAbsolute(musicChannel.load(), i % 2 ? 0 : 200);
        }
    });
    std::thread device([&] {
        while (running)
            output.render(256);
    });
    game.join();
    loader.join();
    host.join();
    // Cleared once the other three have finished, so mixing goes on throughout their work. The
    // device thread must be joined before the mixer and its output are closed.
    running = false;
    device.join();
    FSOUND_Close();
    setSoundOutputOverride(nullptr);
    // Nothing the host thread asked for was lost.
    EXPECT_EQ(countEvents(output.events(), SoundEventKind::MasterVolume), 300u);
}

TEST(SoundDevice, TheDeviceThreadPullsFromTheMixer)
{
    // SDL's silent driver runs a real device thread without a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_GE(FSOUND_GetNumDrivers(), 1);
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
    FSOUND_SAMPLE* sample = loadMemory(wavBytes(countingWave(100, 1), 1, 44100));
    // From here SDL's own thread mixes; the test never calls render, so the sound can end only if
    // the device keeps asking for frames.
    const int channel = FSOUND_PlaySound(FSOUND_FREE, sample);
    ASSERT_GE(channel, 0);
    bool ended = false;
    // Waits up to 500 * 10 ms = 5 s for a sound of 100 frames, about 2 ms long, and leaves as soon
    // as its handle goes stale.
    for (int i = 0; i < 500 && !ended; ++i) {
        ended = !FSOUND_SetVolume(channel, 255);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended);
    FSOUND_Close();
    unsetenv("SDL_AUDIODRIVER");
}
