/*
 * Plays generated tones through SoundNode on a sound card that makes no sound, and checks the
 * events its output records. Time comes from a fake clock: runFor ticks the frame timer, the timer
 * runs UpdatePass, and that runs the modifiers of the nodes, where plays run out and the pan
 * follows the position. The mixer's own progress is separate and moves when a test calls render.
 * Many tests clear the recorded events just before the step they are about, so that the counts
 * belong to it. The card must exist before SoundManager is created and outlive it.
 */
#include "scene/SoundNode.h"

#include "core/FrameTimer.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "display/HostedDisplayWindow.h"
#include "platform/SoundOutput.h"
#include "scene/SceneClasses.h"
#include "sound/SoundManager.h"
#include "sound/SoundSample.h"

#include "FakeClock.h"
#include "HeadlessWindow.h"
#include "NullSoundCard.h"
#include "PresetResource.h"
#include "ScratchFolder.h"
#include "SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tessaly2;
using korvane::testing::FakeClock;
using korvane::testing::PresetResource;
using korvane::testing::ScratchFolder;
using platform::SoundEvent;
using platform::SoundEventKind;

namespace {

// The update pass of the game loop over the nodes under test, run by a frame
// timer on the fake clock: 50 frames a second, so every frame is 20 ms.
class UpdatePass : public Task {
public:
    void update(uint32_t elapsedMs) override
    {
        for (GameNode* node : nodes)
            node->runModifiers(static_cast<int32_t>(elapsedMs));
    }
    // Plain pointers that do not keep the nodes alive. A test that lets a node go and then runs
    // more frames has to take it out of here first.
    std::vector<GameNode*> nodes;
};

class SoundNodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        SoundManager::create(44100, 32);
        // Set from the card when the manager is created. Without it play returns -1, and the tests
        // on this fixture would have nothing to check.
        ASSERT_TRUE(soundAvailable);
        timer->setRate(50);
        timer->add(pass.get());
    }
    void TearDown() override { SoundManager::destroy(); }

    // A mono tone of `ms` milliseconds.
    Ref<SoundSample> tone(int32_t ms)
    {
        const std::string path = folder.file("tone" + std::to_string(ms) + ".wav");
        // At 44100 samples a second a millisecond is 44.1 samples, so multiplying by 441 before
        // dividing by 10 keeps whole numbers: 100 ms gives 4410 samples and 1000 ms gives 44100.
        EXPECT_TRUE(korvane::testing::writeBytes(
            path, korvane::testing::wavBytes(std::vector<int16_t>(static_cast<size_t>(ms) * 441 / 10, 8000), 1, 44100)));
        Ref<SoundSample> sample = new SoundSample;
        // Zero means success. EXPECT is used because the fatal ASSERT macros do not compile in a
        // function that returns a value.
        EXPECT_EQ(SoundSample::load(sample.get(), path, kStorageFile, kSoundSampleMode), 0);
        return sample;
    }

    // A node of the update pass playing nothing yet.
    Ref<SoundNode> node(int32_t ms)
    {
        Ref<SoundNode> made = new SoundNode;
        made->setSample(tone(ms).get());
        pass->nodes.push_back(made.get());
        return made;
    }

    // Frames of the game loop until `ms` have passed on the clock.
    void runFor(uint32_t ms)
    {
        // May wrap past the end of 32 bits. The signed difference in the loop still comes out
        // right then: with end at 16 and the clock 4 short of the wrap it is 20.
        const uint32_t end = clock.now() + ms;
        // Whole frames are run, so a time that is no multiple of 20 is rounded up: 30 ms would
        // take two frames and 40 ms.
        while (static_cast<int32_t>(end - clock.now()) > 0)
            timer->tick();
    }

    // Returns copies in the order they were recorded and leaves the output's own list as it is.
    std::vector<SoundEvent> eventsOf(SoundEventKind kind) const
    {
        std::vector<SoundEvent> found;
        for (const SoundEvent& event : output.events()) {
            if (event.kind == kind)
                found.push_back(event);
        }
        return found;
    }

    ScratchFolder folder;
    // Declared before the timer, so it is in place when the timer is built and is destroyed after
    // it.
    FakeClock clock;
    // Made before SetUp and let go after TearDown: it outlives the manager.
    korvane::testing::NullSoundCard card;
    platform::NullSoundOutput& output = card.output();
    Ref<FrameTimer> timer = new FrameTimer;
    Ref<UpdatePass> pass = new UpdatePass;
};

// The gap is the time between the two plays, and the last field says whether the second one causes
// a start of its own.
struct RestartCase {
    const char* title;
    int32_t maxUsers;
    bool forcedRestart;
    bool loopFirst;
    uint32_t gapMs;
    bool restarts;
};

class SoundNodeRestartTest : public SoundNodeTest, public testing::WithParamInterface<RestartCase> {};

TEST_P(SoundNodeRestartTest, ASecondPlayRestartsOnlyWhenAllowed)
{
    const RestartCase& c = GetParam();
    Ref<SoundNode> sound = node(1000);
    sound->setMaxUsers(c.maxUsers);
    sound->setForcedRestart(c.forcedRestart);
    output.clearEvents();

    const int32_t first = sound->play(200, 64, false, c.loopFirst);
    ASSERT_NE(first, -1);
    ASSERT_EQ(eventsOf(SoundEventKind::Start).size(), 1u);
    // The longest gap is 300 ms of a 1000 ms tone, so the first play is still going when the
    // second comes.
    runFor(c.gapMs);
    const int32_t second = sound->play(200, 64);

    EXPECT_EQ(eventsOf(SoundEventKind::Start).size(), c.restarts ? 2u : 1u);
    // A play that joins gets the channel of the running one; a restart gets a different one.
    EXPECT_EQ(second == first, !c.restarts);
    EXPECT_EQ(sound->getChannel(), second);
    // Both calls count as users, whether the second started the sound anew or joined it.
    EXPECT_EQ(sound->getUsers(), 2);
    EXPECT_EQ(sound->isLooped(), c.loopFirst);
}

// With one user allowed, the second play is at the limit, so the interval, looping or a forced
// restart decides. With two allowed, the one user so far is below the limit and the play starts
// regardless of the gap. With none allowed the first play still starts, because nothing is
// sounding yet, and the second joins. The titles become test names, so they must be unique and
// free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundNodeRestartTest,
    testing::Values(RestartCase{"withinTheIntervalJoinsThePlay", 1, false, false, 100, false},
                    RestartCase{"pastTheIntervalRestarts", 1, false, false, 300, true},
                    RestartCase{"aLoopingPlayGoesOn", 1, false, true, 300, false},
                    RestartCase{"aForcedRestartAlwaysStarts", 1, true, false, 100, true},
                    RestartCase{"belowTheUserLimitEveryPlayStarts", 2, false, false, 100, true},
                    RestartCase{"aFreshNodeWithNoUsersAllowedStarts", 0, false, false, 100, false}),
    [](const testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.title); });

// The length counts from the first play and joining does not extend it: after 100 and 80 ms, 20 of
// the 200 remain. The frame at 200 ms lets one user go, and the one at 220 ms lets the second go
// and stops the channel.
TEST_F(SoundNodeTest, APlayEndsOneUserAFrameOnceItsLengthHasPassed)
{
    Ref<SoundNode> sound = node(200);
    output.clearEvents();
    const int32_t channel = sound->play(255, 128);
    runFor(100);
    EXPECT_EQ(sound->play(255, 128), channel);

    runFor(80);
    EXPECT_EQ(sound->getUsers(), 2);
    EXPECT_EQ(sound->getRemainingMs(), 20);
    runFor(20);
    EXPECT_EQ(sound->getUsers(), 1);
    // The sound must not be stopped while a user is left.
    EXPECT_TRUE(eventsOf(SoundEventKind::Stop).empty());
    runFor(20);
    EXPECT_EQ(sound->getUsers(), 0);
    EXPECT_EQ(sound->getChannel(), -1);
    const std::vector<SoundEvent> stops = eventsOf(SoundEventKind::Stop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].channel, channel);

    // A looping play is never let go by time.
    sound->play(255, 128, false, true);
    // Five times the length of the tone. The count of one stop below is still the stop of the
    // earlier play.
    runFor(1000);
    EXPECT_EQ(sound->getUsers(), 1);
    EXPECT_EQ(eventsOf(SoundEventKind::Stop).size(), 1u);
}

struct StopCase {
    const char* title;
    bool forcedStop;
    bool force;
    std::vector<bool> results; // of each stop after two plays
};

class SoundNodeStopTest : public SoundNodeTest, public testing::WithParamInterface<StopCase> {};

// After two plays there are two users. An unforced stop takes one away and returns false, the next
// takes the last and returns true, and a third finds none and returns false. A forced stop drops
// both at once. In all cases the channel is stopped exactly once.
TEST_P(SoundNodeStopTest, StopsTheSoundWhenTheLastUserGoes)
{
    const StopCase& c = GetParam();
    Ref<SoundNode> sound = node(1000);
    sound->setForcedStop(c.forcedStop);
    const int32_t channel = sound->play(255, 128);
    sound->play(255, 128);
    output.clearEvents();

    std::vector<bool> results;
    // The list of expected results also sets how many times stop is called.
    for (size_t i = 0; i < c.results.size(); ++i)
        results.push_back(sound->stop(c.force));

    EXPECT_EQ(results, c.results);
    const std::vector<SoundEvent> stops = eventsOf(SoundEventKind::Stop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].channel, channel);
    EXPECT_EQ(sound->getUsers(), 0);
}

// Force can come from the argument of stop or from the node's own setting, and either one is
// enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundNodeStopTest,
    testing::Values(StopCase{"theSecondStopEndsItAndAThirdFails", false, false, {false, true, false}},
                    StopCase{"aForcedStopEndsItAtOnce", false, true, {true}},
                    StopCase{"theNodesForcedStopEndsItAtOnce", true, false, {true}}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.title); });

// The mixer can finish a sound before the node's clock does. The node then still holds a channel
// number that is out of date, and nothing it does with that number may disturb a later sound.
TEST_F(SoundNodeTest, AChannelWhoseSoundEndedIsLeftToTheSoundThatTookItOver)
{
    Ref<SoundNode> done = node(100);
    done->setScreenPosPanning(true);
    const int32_t old = done->play(255, 128);
    // One second of samples for a tone of 100 ms. The fake clock does not move, so the node still
    // counts its user.
    output.render(44100); // the whole sound and more: the mixer ends it
    ASSERT_EQ(eventsOf(SoundEventKind::End).size(), 1u);

    Ref<SoundNode> other = node(1000);
    const int32_t current = other->play(255, 128);
    // The new play has another number, which is how calls with the old one can be told apart.
    ASSERT_NE(current, old);
    output.clearEvents();

    // The ended play runs out on the node's clock, which stops its stale
    // channel and pans it; the destructor stops it once more.
    runFor(200);
    EXPECT_EQ(done->getUsers(), 0);
    // The play ran out by time in the frames above, so there is no user left to stop even by
    // force.
    EXPECT_FALSE(done->stop(true));
    // The ended node was made first and so is the first entry. It leaves the pass before its last
    // reference goes.
    pass->nodes.erase(pass->nodes.begin());
    done = nullptr;
    EXPECT_TRUE(output.events().empty());

    EXPECT_TRUE(other->stop());
    EXPECT_EQ(eventsOf(SoundEventKind::Stop).size(), 1u);
}

struct PanCase {
    const char* title;
    int32_t displayWidth; // 0: a display of no width; -1: no display
    int32_t parentX;
    int32_t x;
    int32_t panMin;
    int32_t panMax;
    int32_t pan;
};

class SoundNodePanTest : public SoundNodeTest, public testing::WithParamInterface<PanCase> {
protected:
    // This replaces the base version, so it has to call it. The window is a member and is
    // destroyed later still, after the display that uses it.
    void TearDown() override
    {
        DisplayWindow::destroy();
        SoundNodeTest::TearDown();
    }

    korvane::testing::HeadlessWindow window{640, 480};
};

TEST_P(SoundNodePanTest, FollowsTheNodeAcrossTheDisplayWithinItsRange)
{
    const PanCase& c = GetParam();
    if (c.displayWidth >= 0) {
        ASSERT_NE(HostedDisplayWindow::createInstance(&window, 640, 480), nullptr);
        // The display is created at its full size first and its width is changed afterwards, which
        // is how the case of no width is reached.
        DisplayWindow::instance()->setWidth(c.displayWidth);
    }
    Ref<GameNode> parent = new GameNode;
    parent->setX(c.parentX);
    Ref<SoundNode> sound = node(1000);
    parent->addChild(sound.get());
    // Relative to the parent: 300 and 20 give 320, the middle of a display 640 wide.
    sound->setX(c.x);
    sound->setPanRange(c.panMin, c.panMax);
    sound->setScreenPosPanning(true);
    // Starts with a pan of 200, which no case expects, so the value checked below must come from
    // the frame that follows.
    const int32_t channel = sound->play(255, 200);
    output.clearEvents();

    runFor(20);

    EXPECT_EQ(sound->getPan(), c.pan);
    const std::vector<SoundEvent> pans = eventsOf(SoundEventKind::Pan);
    ASSERT_EQ(pans.size(), 1u);
    EXPECT_EQ(pans[0].channel, channel);
    EXPECT_EQ(pans[0].value, c.pan);
}

// The pan runs from the lower end of the range at x 0 to the upper end at the display's width, and
// positions outside are held at the ends. The middle of 0 to 255 is 127.5, which gives 128. With
// 64 to 192 the edges give 64 and 192. Without a usable width the position is ignored and the
// middle is taken, so x 500 also gives 128.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundNodePanTest,
    testing::Values(PanCase{"theMiddleRoundsToEven", 640, 0, 320, 0, 255, 128},
                    PanCase{"theParentsOffsetCounts", 640, 300, 20, 0, 255, 128},
                    PanCase{"theLeftEdge", 640, 0, 0, 0, 255, 0},
                    PanCase{"theRightEdge", 640, 0, 640, 0, 255, 255},
                    PanCase{"pastTheRightEdgeStaysRight", 640, 0, 700, 0, 255, 255},
                    PanCase{"pastTheLeftEdgeStaysLeft", 640, 0, -50, 0, 255, 0},
                    PanCase{"theRangeRaisesTheLeftEdge", 640, 0, 0, 64, 192, 64},
                    PanCase{"theRangeLowersTheRightEdge", 640, 0, 640, 64, 192, 192},
                    PanCase{"aDisplayOfNoWidthCentres", 0, 0, 500, 0, 255, 128},
                    PanCase{"noDisplayCentres", -1, 0, 500, 0, 255, 128}),
    [](const testing::TestParamInfo<PanCase>& info) { return std::string(info.param.title); });

TEST_F(SoundNodeTest, TakesItsSoundAndSettingsFromTheDefinition)
{
    Ref<SoundSample> sample = tone(1000);
    ResourceManager* manager = ResourceManager::create();
    Ref<Node> sectionEntry = new Node("", "Section");
    sectionEntry->add(new Value("name", "sounds", true));
    Ref<Section> section = new Section(*sectionEntry);
    section->addResource("CLICK", new PresetResource(sample.get()));
    manager->addSection(section.get());
    // The factory has to know the scene classes before the node can be created from its definition
    // below.
    registerSceneClasses();

    Ref<Node> data = new Node("", "SoundNode");
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"sound", "CLICK"}, {"section", "sounds"}, {"volume", "300"}, {"panning", "40"}, {"maxusers", "3"}})
        data->add(new Value(key, value, true));
    Ref<SoundNode> sound = ObjectFactory::createObjectOfKind<SoundNode>(*data);
    // The resource manager is gone before the checks, so the node must have fetched its sample
    // while it was being created.
    ResourceManager::destroy();

    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->getSample(), sample.get());
    // The definition asks for 300, which is held at the upper end of 255.
    EXPECT_EQ(sound->getVolume(), 255);
    EXPECT_EQ(sound->getPan(), 40);
    // No time passes between these plays. Each finds 0, 1 and then 2 users, below the limit of 3,
    // so all three start; with a limit of 1 the later two would join the first.
    for (int i = 0; i < 3; ++i)
        sound->play(sound->getVolume(), sound->getPan());
    EXPECT_EQ(eventsOf(SoundEventKind::Start).size(), 3u);
}

TEST(SoundNode, WithoutSoundOutputPlaysAndStopsNothing)
{
    korvane::testing::NullSoundCard card;
    // Has to come before create, which is where the availability flag is settled.
    card.output().setAvailable(false);
    SoundManager::create(44100, 32);
    ASSERT_FALSE(soundAvailable);
    Ref<SoundNode> sound = new SoundNode;
    // A sample is set, so the -1 from play does not come from the lack of one.
    sound->setSample(new SoundSample);

    EXPECT_EQ(sound->play(255, 128), -1);
    EXPECT_EQ(sound->getUsers(), 0);
    EXPECT_FALSE(sound->stop(true));
    EXPECT_EQ(sound->lengthMs(), 0u);
    // The node is let go while the manager still exists, since its destructor stops what it was
    // playing.
    sound = nullptr;
    SoundManager::destroy();
}

} // namespace
