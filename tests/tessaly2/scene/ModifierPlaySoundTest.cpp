/*
 * Plays sounds through a sound card that records events instead of sounding, and checks when the
 * modifier starts a sound and when it finishes. The fixture creates the sound manager around each
 * test and supplies a 100 ms sample. Tests clear the recorded events after their setup, so starts
 * counts what the updates cause. Updates are called directly with chosen times, which makes the
 * finish exact.
 */
#include "scene/ModifierPlaySound.h"

#include "scene/SoundNode.h"

#include "platform/Fsound.h"
#include "platform/SoundOutput.h"
#include "sound/SoundManager.h"
#include "sound/SoundSample.h"

#include "NullSoundCard.h"
#include "ScratchFolder.h"
#include "SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessaly2;
using korvane::testing::ScratchFolder;
using platform::NullSoundOutput;
using platform::SoundEventKind;
using Finish = ModifierPlaySound::Finish;

namespace {

class ModifierPlaySoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        SoundManager::create(44100, 32);
        // Without a usable output the event checks would mean nothing, so setup stops here.
        ASSERT_TRUE(soundAvailable);
    }
    void TearDown() override
    {
        SoundManager::destroy();
    }

    // 100 ms of a mono tone.
    Ref<SoundSample> tenthOfASecond()
    {
        const std::string path = folder.file("tone.wav");
        // 4410 samples at 44100 per second are 100 ms.
        EXPECT_TRUE(korvane::testing::writeBytes(
            path, korvane::testing::wavBytes(std::vector<int16_t>(4410, 8000), 1, 44100)));
        Ref<SoundSample> sample = new SoundSample;
        EXPECT_EQ(SoundSample::load(sample.get(), path, kStorageFile, kSoundSampleMode), 0);
        return sample;
    }

    size_t starts() const
    {
        const auto events = output.events();
        return static_cast<size_t>(std::count_if(events.begin(), events.end(),
                                                 [](const auto& event) { return event.kind == SoundEventKind::Start; }));
    }

    ScratchFolder folder;
    // Made before SetUp and let go after TearDown: it outlives the manager.
    korvane::testing::NullSoundCard card;
    // Bound to the card, so it has to be declared after it: members are initialised in order of
    // declaration.
    NullSoundOutput& output = card.output();
};

TEST_F(ModifierPlaySoundTest, PlaysOnceAndFinishesWhenTheSoundsLengthHasPassed)
{
    // The temporary reference to the sample ends with this statement, so the step needs one of its
    // own.
    Ref<ModifierPlaySound> step = new ModifierPlaySound(tenthOfASecond().get(), Finish::AfterTheSound);
    output.clearEvents();
    step->update(40);
    EXPECT_EQ(starts(), 1u);
    step->update(40);
    EXPECT_FALSE(step->isFinished());
    // The first update's time counts too: 40 + 40 = 80 ms is short of 100, and 120 is past it.
    step->update(40);
    EXPECT_TRUE(step->isFinished());
    EXPECT_EQ(starts(), 1u);
}

TEST_F(ModifierPlaySoundTest, FinishesAtOnceWhenNotWaiting)
{
    Ref<ModifierPlaySound> step = new ModifierPlaySound(tenthOfASecond().get(), Finish::AtOnce);
    output.clearEvents();
    step->update(16);
    EXPECT_TRUE(step->isFinished());
    EXPECT_EQ(starts(), 1u);
}

TEST_F(ModifierPlaySoundTest, WithoutASoundFinishesAtTheFirstUpdateSilently)
{
    // No resource manager: the lookup finds nothing. A sample that never
    // loaded has no length.
    Ref<ModifierPlaySound> missing = new ModifierPlaySound("click", "sounds", Finish::AfterTheSound);
    EXPECT_EQ(missing->getSample(), nullptr);
    Ref<ModifierPlaySound> unloaded = new ModifierPlaySound(new SoundSample, Finish::AfterTheSound);
    output.clearEvents();
    missing->update(1);
    unloaded->update(1);
    EXPECT_TRUE(missing->isFinished());
    EXPECT_TRUE(unloaded->isFinished());
    EXPECT_EQ(starts(), 0u);
}

TEST_F(ModifierPlaySoundTest, WithoutASoundOfItsOwnPlaysItsSoundNodeTargetAndWaitsForTheNodesSound)
{
    Ref<SoundNode> node = new SoundNode;
    node->setSample(tenthOfASecond().get());
    // Leaves room for the step's sound beside the one played below.
    node->setMaxUsers(2);
    node->setPan(40);
    // Played before the events are cleared, so it adds a user but no counted start.
    node->play(255, 128);
    output.clearEvents();
    Ref<ModifierPlaySound> step = new ModifierPlaySound("click", "sounds", Finish::AfterTheSound);
    node->addModifier(step.get());

    step->update(60);
    const auto events = output.events();
    ASSERT_EQ(starts(), 1u);
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& event) {
        return event.kind == SoundEventKind::Pan && event.value == 40;
    }));
    // The earlier play and the step's own make two users.
    EXPECT_EQ(node->getUsers(), 2);
    EXPECT_FALSE(step->isFinished());
    // 60 + 40 uses up the 100 ms exactly, and that already finishes the step.
    step->update(40);
    EXPECT_TRUE(step->isFinished());
}

} // namespace
