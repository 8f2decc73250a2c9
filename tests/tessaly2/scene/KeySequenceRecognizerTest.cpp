/*
 * Tests the recognizer that matches typed codes and mouse events against registered sequences and
 * calls back on a match. Events go in through its dispatch methods, a shared callback appends to a
 * static list, and the tests compare that list with the buffer of codes still waiting. The fixture
 * makes a scene current first, because callbacks are given a target that is the scene or an owning
 * dialog.
 */
#include "FakeClock.h"
#include "TestResource.h"
#include "core/Node.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "scene/Dialog.h"
#include "scene/KeySequenceRecognizer.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

using tessaly2::Dialog;
using tessaly2::GameNode;
using tessaly2::KeySequenceRecognizer;
using tessaly2::Ref;

namespace {

struct Call {
    std::string sequence; // the user data
    std::string argument;
    GameNode* target;
};

// Static because the callback is a plain function with no access to the fixture, so the
// constructor has to empty it before each test.
std::vector<Call> s_calls;

void record(GameNode* target, void* userData, const std::string& argument)
{
    s_calls.push_back({static_cast<const char*>(userData), argument, target});
}

class KeySequenceRecognizerTest : public testing::Test {
protected:
    KeySequenceRecognizerTest()
    {
        s_calls.clear();
        // The request alone is not relied on: the update that follows lets the manager carry out
        // the switch, so the scene is current when a test begins.
        tessaly2::SceneManager::create()->requestScene(scene.get());
        tessaly2::SceneManager::instance()->update(16);
    }
    ~KeySequenceRecognizerTest() override { tessaly2::SceneManager::destroy(); }

    void add(const char* codes, int32_t argumentLength = 0, Dialog* owner = nullptr)
    {
        // The codes double as user data, which the callback reads back as a C string, so the text
        // passed in must outlive the recognizer's use of it.
        recognizer->addSequence(codes, &record, const_cast<char*>(codes), argumentLength, owner);
    }
    void type(const std::string& text)
    {
        // Without the cast, a char such as \xE9 would be negative where char is signed.
        for (const char c : text)
            recognizer->dispatchChar(static_cast<unsigned char>(c));
    }
    std::vector<std::string> fired() const
    {
        std::vector<std::string> sequences;
        // A sequence without an argument receives itself, so it is listed bare; one with an
        // argument is listed as sequence:argument.
        for (const Call& call : s_calls)
            sequences.push_back(call.argument == call.sequence ? call.sequence : call.sequence + ":" + call.argument);
        return sequences;
    }

    Ref<tessaly2::Scene> scene{new tessaly2::Scene()};
    Ref<KeySequenceRecognizer> recognizer{new KeySequenceRecognizer()};
};

TEST_F(KeySequenceRecognizerTest, RecognisesSequencesInTheStreamOfTypedCodes)
{
    struct Case {
        const char* name;
        std::vector<const char*> sequences;
        std::string typed;
        std::vector<std::string> fired;
        std::string buffer; // what is left to grow into a sequence
        // A callback without an argument receives the sequence itself.
    };
    // In the false start case, ab followed by a cannot become abc, so the buffer falls back to the
    // last a, and the following b and c complete it. With ab and abc both registered, ab fires and
    // empties the buffer, so the c after it begins nothing.
    const Case cases[] = {
        {"nothing registered keeps nothing", {}, "abc", {}, ""},
        {"a code no sequence begins with is dropped", {"ab"}, "xab", {"ab"}, ""},
        {"a prefix waits for the rest", {"ab"}, "xa", {}, "a"},
        {"a false start gives way to a later one", {"abc"}, "ababc", {"abc"}, ""},
        {"the shorter fires and the longer can never be completed", {"ab", "abc"}, "abcabc", {"ab", "ab"}, ""},
        {"it fires again each time", {"ab"}, "abab", {"ab", "ab"}, ""},
        {"codes are cut to 8 bits", {"\xE9"}, "\xE9", {"\xE9"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_calls.clear();
        recognizer = new KeySequenceRecognizer();
        for (const char* sequence : c.sequences)
            add(sequence);
        type(c.typed);
        EXPECT_EQ(fired(), c.fired);
        EXPECT_EQ(recognizer->getBuffer(), c.buffer);
    }
    s_calls.clear();
    recognizer = new KeySequenceRecognizer();
    add("ab");
    // 0x161 cut to its low 8 bits is 0x61, the code of a.
    recognizer->dispatchChar(0x161); // 'a' with a high byte
    type("b");
    EXPECT_EQ(fired(), std::vector<std::string>{"ab"});
}

TEST_F(KeySequenceRecognizerTest, ASequenceWithAnArgumentHandsOnTheNextCodes)
{
    add("go", 2);
    type("gox");
    EXPECT_TRUE(s_calls.empty());
    EXPECT_TRUE(recognizer->isReadingArgument());
    type("yz");
    // The argument is the two codes after go, here x and y. The z comes after the call and is
    // matched as a fresh start.
    EXPECT_EQ(fired(), std::vector<std::string>{"go:xy"});
    EXPECT_FALSE(recognizer->isReadingArgument());
    EXPECT_EQ(recognizer->getBuffer(), "") << "z begins no sequence";
    EXPECT_EQ(s_calls[0].target, scene.get());
}

TEST_F(KeySequenceRecognizerTest, ButtonsCountOnReleaseAndMovesOnlyWhenTrackedAndNeverTwiceInARow)
{
    // Kept in a local string because the recognizer is handed a pointer into it.
    const std::string clicks = {KeySequenceRecognizer::kLeftButton, KeySequenceRecognizer::kRightButton,
                                KeySequenceRecognizer::kMiddleButton};
    add(clicks.c_str());
    recognizer->dispatchLeftButtonDown(1, 1, 0, false);
    EXPECT_EQ(recognizer->getBuffer(), "");
    recognizer->dispatchLeftButtonUp(1, 1, 0);
    recognizer->dispatchMouseMove(2, 2, 0);
    recognizer->dispatchRightButtonUp(2, 2, 0);
    recognizer->dispatchMiddleButtonUp(2, 2, 0);
    EXPECT_EQ(s_calls.size(), 1u) << "untracked moves add nothing";

    const std::string moved = {'m', KeySequenceRecognizer::kMouseMove, 'n'};
    add(moved.c_str());
    recognizer->setTrackMouseMoves(true);
    type("m");
    recognizer->dispatchMouseMove(3, 3, 0);
    // The second move in a row is not added, so the buffer still reads m, move, n when n arrives.
    // Together with the click sequence that makes 2 calls.
    recognizer->dispatchMouseMove(4, 4, 0);
    type("n");
    EXPECT_EQ(s_calls.size(), 2u);
}

TEST_F(KeySequenceRecognizerTest, AnOwnedSequenceCallsBackOnlyWhileItsDialogIsOpenOnTheCurrentScene)
{
    Ref<Dialog> dialog = new Dialog();
    add("ab", 0, dialog.get());
    type("ab");
    // The match still uses up the codes, so opening the dialog later does not bring this call
    // back.
    EXPECT_TRUE(s_calls.empty()) << "recognised, but its dialog is not open";
    EXPECT_EQ(recognizer->getBuffer(), "");

    scene->openDialog(dialog.get());
    dialog->show();
    type("ab");
    ASSERT_EQ(s_calls.size(), 1u);
    EXPECT_EQ(s_calls[0].target, dialog.get());

    add("cd", 0, scene.get());
    type("cd");
    ASSERT_EQ(s_calls.size(), 2u);
    EXPECT_EQ(s_calls[1].target, scene.get());

    // Removal goes by owner: ab is gone, while cd, owned by the scene, fires once more.
    recognizer->removeCallbacks(dialog.get());
    type("abcd");
    EXPECT_EQ(fired(), (std::vector<std::string>{"ab", "cd", "cd"}));
}

TEST_F(KeySequenceRecognizerTest, RemovingTheOwnerWhileItsArgumentIsReadDropsTheCall)
{
    add("go", 1, scene.get());
    type("go");
    // The sequence is already matched and waits for one more code. Its owner goes away first, so x
    // must neither reach the callback nor leave the recognizer reading an argument.
    recognizer->removeCallbacks(scene.get());
    type("x");
    EXPECT_TRUE(s_calls.empty());
    EXPECT_FALSE(recognizer->isReadingArgument());
}

TEST_F(KeySequenceRecognizerTest, TheDefaultFeedbackSoundWaitsForItsSectionOnlySoLong)
{
    korvane::testing::FakeClock clock;
    korvane::testing::loadRecorder().reset();
    // Loading has to be held before the section is added and the manager enabled, or the sound
    // could be ready before the wait is tested.
    korvane::testing::loadRecorder().hold();
    tessaly2::ResourceManager* resources = tessaly2::ResourceManager::create();
    Ref<tessaly2::Node> entry = new tessaly2::Node("", "Section");
    entry->add(new tessaly2::Value("name", "default", true));
    Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
    Ref<tessaly2::Node> sound = new tessaly2::Node("SOUND_VANTU", "TestResource");
    sound->add(new tessaly2::Value("file", "vantu.ogg", true));
    // Its load is held: the section stays pending until the test lets it go.
    section->addResource("SOUND_VANTU", new korvane::testing::TestResource(*sound));
    resources->addSection(section.get());
    resources->setEnabled(true);

    recognizer->setSoundFeedback(true, nullptr, nullptr);
    add("ab");
    type("ab");
    // The callback still runs although the sound never became ready.
    EXPECT_EQ(s_calls.size(), 1u);
    const std::vector<uint32_t> sleeps = clock.sleeps();
    EXPECT_FALSE(sleeps.empty()) << "it does wait for a pending section";
    // The recorded sleeps are summed, so the limit applies to the whole wait and not to a single
    // sleep.
    EXPECT_LE(std::accumulate(sleeps.begin(), sleeps.end(), 0u), KeySequenceRecognizer::kFeedbackWaitLimitMs);
    // Lets the held load go before the manager is destroyed.
    korvane::testing::loadRecorder().open();
    tessaly2::ResourceManager::destroy();
}

} // namespace
