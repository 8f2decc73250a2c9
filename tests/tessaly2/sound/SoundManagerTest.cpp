/*
 * Runs SoundManager through cross fades, pauses, mutes and volume changes on a NullSoundOutput,
 * which mixes on request and keeps a list of sound events. The MusicTest fixture creates the
 * manager over that output and writes three WAV files for it to stream. The tests then advance
 * time with frame() and compare three views of the result: the fields of StreamData and the
 * manager, the recorded events, and the loudness of the mixed samples. The output must be
 * installed before the manager is created and removed after the manager is destroyed.
 */
#include "sound/SoundManager.h"

#include "platform/Fsound.h"
#include "platform/SoundOutput.h"

#include "ScratchFolder.h"
#include "SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

using namespace tessaly2;
using platform::NullSoundOutput;
using platform::SoundEvent;
using platform::SoundEventKind;
using korvane::testing::ScratchFolder;

namespace {

constexpr uint32_t kLoopingMusic = platform::FSOUND_NORMAL | platform::FSOUND_LOOP_NORMAL; // 0x132

// The magnitude is taken in 32 bits, where -32768 becomes 32768, a value int16_t cannot hold. An
// empty buffer gives 0, just like silence.
int32_t peak(const std::vector<int16_t>& mixed)
{
    int32_t best = 0;
    for (int16_t value : mixed)
        best = std::max(best, std::abs(static_cast<int32_t>(value)));
    return best;
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The override has to be in place before create(), which opens the sound output.
        platform::setSoundOutputOverride(&output);
        manager = SoundManager::create(44100, 32);
        ASSERT_TRUE(soundAvailable);
        ASSERT_EQ(SoundManager::instance(), manager);
        // Each stream lasts 3 s at the output's own rate, so one rendered frame consumes one
        // stream frame and positions can be compared exactly.
        tune = makeStream("tune.wav", korvane::testing::sineWave(3 * 44100, 2, 44100, 441.0, 20000));
        other = makeStream("other.wav", korvane::testing::sineWave(3 * 44100, 2, 44100, 882.0, 20000));
        counting = makeStream("counting.wav", korvane::testing::countingWave(3 * 44100, 2));
    }
    void TearDown() override
    {
        // The manager goes first, while the output it plays to is still installed.
        SoundManager::destroy();
        EXPECT_FALSE(soundAvailable);
        platform::setSoundOutputOverride(nullptr);
    }

    // Gives the stream a path and nothing more. It has no handle until the manager plays it, which
    // lets the tests check opening and closing through the handle.
    Ref<StreamData> makeStream(const std::string& name, const std::vector<int16_t>& pcm)
    {
        const std::string path = folder.file(name);
        EXPECT_TRUE(korvane::testing::writeBytes(path, korvane::testing::wavBytes(pcm, 2, 44100)));
        Ref<StreamData> stream = new StreamData();
        stream->path = path;
        return stream;
    }

    // One game frame of `ms` milliseconds: the device plays it, then the manager's task runs.
    std::vector<int16_t> frame(uint32_t ms = 10)
    {
        // At 44100 Hz, 10 ms is 441 sample frames. Rendering comes before update(), so a volume
        // set by an update is first heard in the next call's samples.
        auto mixed = output.render(ms * 441 / 10);
        manager->update(ms);
        return mixed;
    }

    // Volumes sent to one channel, oldest first. back() is therefore the volume in force, and the
    // whole list shows the shape of a fade.
    std::vector<int32_t> volumesOf(int32_t channel) const
    {
        std::vector<int32_t> volumes;
        for (const SoundEvent& event : output.events())
            if (event.kind == SoundEventKind::Volume && event.channel == channel)
                volumes.push_back(event.value);
        return volumes;
    }

    // Members are destroyed in reverse order, so the stream references are released before the
    // output and the folder that holds their files.
    ScratchFolder folder;
    NullSoundOutput output;
    SoundManager* manager = nullptr;
    Ref<StreamData> tune, other, counting;
};

} // namespace

// The arguments are a 1000 ms fade out, a target of 0.7, a 100 ms fade in and a 600 ms delay. With
// nothing playing before, the delay still applies in full: 60 frames of 10 ms.
TEST_F(MusicTest, CrossFadeFromSilenceWaitsThenFadesTheMusicIn)
{
    manager->crossFadeTo(tune.get(), 1000, 0.7f, 100, 600, kLoopingMusic);
    ASSERT_NE(tune->handle, nullptr);
    const int32_t channel = tune->channel;
    ASSERT_GE(channel, 0);
    // The stream is opened at once but at volume 0, so it runs unheard during the delay.
    EXPECT_EQ(volumesOf(channel), std::vector<int32_t>{0});

    // Silent through the delay; the last frame of it lands exactly on 0
    // and rewinds the stream.
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(peak(frame()), 0) << "frame " << i;
    EXPECT_EQ(manager->getStartDelay(), 0);
    const auto events = output.events();
    const auto rewind = std::find_if(events.begin(), events.end(),
                                     [](const SoundEvent& e) { return e.kind == SoundEventKind::Position; });
    ASSERT_NE(rewind, events.end());
    EXPECT_EQ(rewind->value, 0);
    // The event carries the output's frame count, here 26460, which places the rewind in the 60th
    // update and not earlier.
    EXPECT_EQ(rewind->frame, 60u * 441u);
    EXPECT_EQ(platform::FSOUND_Stream_GetPosition(tune->handle), 0u);

    // The fade-in: 100 ms to round(128 x 0.7).
    for (int i = 0; i < 10; ++i)
        frame();
    // 128 x 0.7 is 89.6, which rounds to 90.
    EXPECT_EQ(volumesOf(channel).back(), 90);
    EXPECT_EQ(platform::FSOUND_Stream_GetPosition(tune->handle), 10u * 441u); // from its start
    // One frame past the 100 ms of the fade, by which time the cross fade has to be over and the
    // stream promoted to current.
    frame();
    EXPECT_FALSE(manager->isCrossFading());
    EXPECT_EQ(manager->getCurrent(), tune.get());
    // A peak of 20000 at volume 90 of 255 comes out near 7059.
    EXPECT_NEAR(peak(frame()), 20000 * 90 / 255.0, 2.0);
    const auto volumes = volumesOf(channel);
    // A sorted list means the volume did not dip at any step between the initial 0 and 90.
    EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end()));
}

// Here the delay and fade in of the new stream overlap the fade out of the old one: 600 + 100 ms
// fit inside the 1000 ms, so 105 frames cover everything.
TEST_F(MusicTest, SecondCrossFadeFadesTheOldStreamOutAndClosesIt)
{
    manager->crossFadeTo(tune.get(), 1000, 0.7f, 100, 600, kLoopingMusic);
    // 800 ms is enough for the 600 ms delay and the 100 ms fade in, with 100 ms to spare.
    for (int i = 0; i < 80; ++i)
        frame();
    // Kept in a local because closing the stream sets its channel to -1, and the events are looked
    // up by channel afterwards.
    const int32_t oldChannel = tune->channel;
    ASSERT_EQ(manager->getCurrent(), tune.get());

    // The same music again changes nothing.
    manager->crossFadeTo(tune.get(), 1000, 0.7f, 100, 600, kLoopingMusic);
    EXPECT_FALSE(manager->isCrossFading());

    manager->crossFadeTo(other.get(), 1000, 0.7f, 100, 600, kLoopingMusic);
    EXPECT_TRUE(manager->isCrossFading());
    EXPECT_EQ(manager->getNext(), other.get());
    for (int i = 0; i < 105; ++i)
        frame();
    EXPECT_EQ(tune->handle, nullptr);
    EXPECT_EQ(tune->channel, -1);
    EXPECT_FALSE(manager->isCrossFading());
    EXPECT_EQ(manager->getCurrent(), other.get());
    auto fadeOut = volumesOf(oldChannel);
    // Cuts off the fade in, so that the list starts at the full volume of 90 and holds the way
    // down.
    fadeOut.erase(fadeOut.begin(), std::find(fadeOut.begin(), fadeOut.end(), 90));
    EXPECT_TRUE(std::is_sorted(fadeOut.rbegin(), fadeOut.rend()));
    EXPECT_EQ(fadeOut.back(), 0);
    const auto events = output.events();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const SoundEvent& e) {
        return e.kind == SoundEventKind::Stop && e.channel == oldChannel;
    }));
    // The library refuses a volume for this channel, which shows that nothing is playing on it any
    // more.
    EXPECT_FALSE(platform::FSOUND_SetVolumeAbsolute(oldChannel, 255));
}

// The manager tracks two streams, current and next. A third request therefore completes the
// running fade first: next becomes current, the old current is closed, and the new stream takes
// the place of next.
TEST_F(MusicTest, CrossFadeDuringACrossFadeFinishesTheFirstAtOnce)
{
    manager->crossFadeTo(tune.get(), 1000, 0.7f, 100, 0, kLoopingMusic);
    for (int i = 0; i < 20; ++i)
        frame();
    manager->crossFadeTo(other.get(), 1000, 0.7f, 100, 0, kLoopingMusic);
    // 20 ms into a 1000 ms fade out, so both streams are still open when the third request
    // arrives.
    for (int i = 0; i < 2; ++i)
        frame();
    manager->crossFadeTo(counting.get(), 1000, 0.7f, 100, 0, kLoopingMusic);
    EXPECT_EQ(tune->handle, nullptr); // the current one of the first is closed
    EXPECT_EQ(manager->getCurrent(), other.get());
    EXPECT_EQ(manager->getNext(), counting.get());
}

TEST_F(MusicTest, PauseAndResumeContinueFromTheSameFrame)
{
    ASSERT_TRUE(manager->playStream(counting.get(), nullptr, kLoopingMusic));
    for (int i = 0; i < 7; ++i)
        frame();
    // With a fade of 0 the pause is complete on return, and the result is true. A pause that still
    // has to fade, or one asked for twice, returns false.
    ASSERT_TRUE(manager->pauseMusic(0));
    EXPECT_TRUE(manager->isPaused());
    EXPECT_FALSE(manager->pauseMusic(0)); // already paused
    // Copied because resuming sets the stream's position back to 0.
    const uint32_t kept = counting->position;
    EXPECT_EQ(kept, 7u * 441u);
    EXPECT_EQ(peak(frame()), 0);

    // Playing the paused stream again is what resumes it: it starts from the stored position,
    // which is then used up.
    ASSERT_TRUE(manager->playStream(counting.get(), nullptr, kLoopingMusic));
    EXPECT_FALSE(manager->isPaused());
    EXPECT_EQ(counting->position, 0u);
    const auto mixed = frame();
    // Frame k of the counting wave holds k + 1; volume 128 of 255.
    const float gain = 128.0f / 255.0f;
    // The samples are interleaved stereo, so index 0 is the left side of the first frame and index
    // 2 that of the second. With 3087 frames kept they are 3088 and 3089 before the gain, 1550 and
    // 1551 after it.
    EXPECT_EQ(mixed[0], std::lrint(static_cast<float>(kept + 1) * gain));
    EXPECT_EQ(mixed[2], std::lrint(static_cast<float>(kept + 2) * gain));
}

TEST_F(MusicTest, PauseWithAFadeCompletesWhenTheMusicIsSilent)
{
    ASSERT_TRUE(manager->playStream(tune.get(), nullptr, kLoopingMusic));
    frame();
    // False means not paused yet: the fade still has to run through update().
    EXPECT_FALSE(manager->pauseMusic(200));
    EXPECT_TRUE(manager->isPausePending());
    EXPECT_FALSE(manager->pauseMusic(200)); // one is pending
    uint32_t frames = 1;
    // The limit of 30 frames ends the loop if the pause does not complete. The count starts at 1
    // for the frame played before the pause.
    while (!manager->isPaused() && frames < 30) {
        EXPECT_TRUE(manager->isPausePending());
        frame();
        ++frames;
    }
    // 200 ms in 10 ms steps; float steps may need one more to reach 0.
    EXPECT_GE(frames - 1, 20u);
    EXPECT_LE(frames - 1, 21u);
    EXPECT_FALSE(manager->isPausePending());
    // The position is taken when the fade ends, not when the pause was asked for, so the frames
    // heard during the fade count too: 21 frames give 9261.
    EXPECT_EQ(tune->position, frames * 441u);
    EXPECT_EQ(peak(frame()), 0);
}

TEST_F(MusicTest, MuteSilencesEffectsAndMusicAndUnmuteRestoresThem)
{
    manager->setEffectsVolume(128);
    ASSERT_TRUE(manager->playStream(tune.get(), nullptr, kLoopingMusic));
    const int32_t channel = tune->channel;
    manager->setMuted(true);
    EXPECT_EQ(volumesOf(channel).back(), 0);
    EXPECT_EQ(peak(frame()), 0);
    // Changes while muted are kept, not sent.
    manager->setStreamVolume(tune.get(), 255);
    EXPECT_EQ(volumesOf(channel).back(), 0);
    // The new volume is held in the stream, where unmuting picks it up.
    EXPECT_EQ(tune->volume, 255);
    manager->setMuted(false);
    EXPECT_EQ(volumesOf(channel).back(), 255);
    const auto events = output.events();
    std::vector<int32_t> masters;
    for (const SoundEvent& event : events)
        if (event.kind == SoundEventKind::MasterVolume)
            masters.push_back(event.value);
    // Just two entries: 0 from muting and 128 from unmuting. Setting the effects volume at the
    // start added none.
    EXPECT_EQ(masters, (std::vector<int32_t>{0, 128}));
}

// setEffectsVolume() stores the value and applyEffectsVolume() sends it. While muted, applying
// sends nothing, so the 200 does not appear and the 0 from muting stays last.
TEST_F(MusicTest, TheStoredEffectsVolumeReachesTheLibraryOnlyWhenNotMuted)
{
    const auto masters = [this] {
        std::vector<int32_t> values;
        for (const SoundEvent& event : output.events())
            if (event.kind == SoundEventKind::MasterVolume)
                values.push_back(event.value);
        return values;
    };
    manager->setEffectsVolume(128);
    EXPECT_TRUE(masters().empty());
    manager->applyEffectsVolume();
    EXPECT_EQ(masters(), (std::vector<int32_t>{128}));
    manager->setMuted(true);
    manager->setEffectsVolume(200);
    manager->applyEffectsVolume();
    EXPECT_EQ(masters(), (std::vector<int32_t>{128, 0}));
}

// The limit applies after the multiplier: 200 x 3 is 600 and becomes 255, 200 x -1 is -200 and
// becomes 0.
TEST_F(MusicTest, VolumesAreClampedToAByte)
{
    tune->multiplier = 3.0f;
    ASSERT_TRUE(manager->playStream(tune.get(), nullptr, kLoopingMusic));
    manager->setStreamVolume(tune.get(), 200);
    EXPECT_EQ(volumesOf(tune->channel).back(), 255);
    tune->multiplier = -1.0f;
    manager->setStreamVolume(tune.get(), 200);
    EXPECT_EQ(volumesOf(tune->channel).back(), 0);
}

// Three threads share the manager and the output: one toggles the mute, one renders, and the
// test's own thread fades. There is little to assert on the sound, since the order is random; the
// test has to get through without a deadlock or a crash.
TEST_F(MusicTest, TheHostThreadMayMuteWhileTheGameThreadFades)
{
    std::atomic<bool> running{true};
    std::thread host([&] {
        for (int i = 0; running; ++i)
            manager->setMuted(i % 2 == 0);
    });
    std::thread device([&] {
        while (running)
            output.render(128);
    });
    for (int round = 0; round < 6; ++round) {
        // Alternating the streams makes each round a real change, as asking for the current music
        // again does nothing. The 100 ms of updates per round outlast the 50 ms fade out.
        manager->crossFadeTo(round % 2 ? other.get() : tune.get(), 50, 0.7f, 20, 10, kLoopingMusic);
        for (int i = 0; i < 10; ++i)
            manager->update(10);
    }
    manager->pauseMusic(0);
    running = false;
    // Both threads use the manager or the output, so they have to end before TearDown() takes
    // these away.
    host.join();
    device.join();
    // The host thread may have stopped on either state, so the mute is set before it is checked.
    manager->setMuted(false);
    EXPECT_FALSE(manager->isMuted());
}

TEST_F(MusicTest, AMuteRequestedOnAnotherThreadWaitsForTheNextUpdateAndTheLastRequestWins)
{
    manager->setEffectsVolume(128);
    ASSERT_TRUE(manager->playStream(tune.get(), nullptr, kLoopingMusic));
    const int32_t playing = volumesOf(tune->channel).back();
    ASSERT_GT(playing, 0);
    // Clearing after the volume was read leaves a list that shows just what the request causes.
    output.clearEvents();
    // Joined at once, so the request has been made before the checks, and what delays the mute is
    // the missing update() and not thread timing.
    std::thread([this] { manager->requestMuted(true); }).join();
    EXPECT_FALSE(manager->isMuted());
    EXPECT_TRUE(output.events().empty());
    manager->update(10);
    EXPECT_TRUE(manager->isMuted());
    EXPECT_EQ(volumesOf(tune->channel).back(), 0);

    // Three requests between two updates. The last one is false, so the music returns to the
    // volume it had before the mute.
    manager->requestMuted(false);
    manager->requestMuted(true);
    manager->requestMuted(false);
    manager->update(10);
    EXPECT_FALSE(manager->isMuted());
    EXPECT_EQ(volumesOf(tune->channel).back(), playing);
    // Applied once: a further update asks nothing of the library's master volume.
    const auto masterVolumes = [this] {
        const auto events = output.events();
        return std::count_if(events.begin(), events.end(),
                             [](const SoundEvent& e) { return e.kind == SoundEventKind::MasterVolume; });
    };
    const auto before = masterVolumes();
    manager->update(10);
    EXPECT_EQ(masterVolumes(), before);
}

// Without a sound device create() still returns a manager, so callers can use it without a check.
// Play, pause and cross fade are refused, and even the mute state stays false.
TEST(MusicWithoutSound, EveryOperationDoesNothing)
{
    NullSoundOutput output;
    // Has to come before create(), where availability is decided.
    output.setAvailable(false);
    platform::setSoundOutputOverride(&output);
    SoundManager* manager = SoundManager::create(44100, 32);
    EXPECT_FALSE(soundAvailable);
    EXPECT_FALSE(manager->hasPcmOutput());
    Ref<StreamData> stream = new StreamData();
    stream->path = "missing.ogg";
    manager->crossFadeTo(stream.get(), 1000, 0.7f, 100, 600, kLoopingMusic);
    EXPECT_FALSE(manager->isCrossFading());
    EXPECT_FALSE(manager->playStream(stream.get(), nullptr, kLoopingMusic));
    EXPECT_FALSE(manager->pauseMusic(0));
    manager->setMuted(true);
    EXPECT_FALSE(manager->isMuted());
    manager->update(16);
    SoundManager::destroy();
    EXPECT_EQ(SoundManager::instance(), nullptr);
    platform::setSoundOutputOverride(nullptr);
}

// A file that fails to open affects that stream alone: it gets no handle, and the output stays
// usable.
TEST_F(MusicTest, AStreamThatCannotBeOpenedDoesNotPlay)
{
    Ref<StreamData> missing = new StreamData();
    missing->path = folder.file("missing.ogg");
    EXPECT_FALSE(manager->playStream(missing.get(), nullptr, kLoopingMusic));
    EXPECT_EQ(missing->handle, nullptr);
    EXPECT_TRUE(manager->hasPcmOutput());
}
