/*
 * Drives the game through its exported functions as a host does, with a headless window, a null
 * sound card and a temporary data folder in place of the real ones. One game can exist per
 * process: create builds it with its managers, start sets its thread going, messages and
 * notifications may arrive before or after that, and release stops the thread and takes everything
 * down. Each game must therefore be released before the next create, which is otherwise refused.
 */
#include "rules/GameApplication.h"

#include "HeadlessWindow.h"
#include "NullSoundCard.h"
#include "TemporaryDataHome.h"
#include "StartUpScenes.h"
#include "TestHost.h"
#include "core/FrameTimer.h"
#include "core/MediaArchive.h"
#include "core/MessageListenerList.h"
#include "display/DisplayWindow.h"
#include "platform/Clock.h"
#include "platform/WindowMessages.h"
#include "scene/DialogLibrary.h"
#include "scene/KeySequenceRecognizer.h"
#include "scene/SceneManager.h"
#include "rules/HintManager.h"
#include "rules/QuestionManager.h"
#include "rules/Random.h"
#include "sound/SoundManager.h"
#include "tessaly2/GameExports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using korvane::GameApplication;
using korvane::testing::HeadlessWindow;
using korvane::testing::TestHost;
namespace platform = tessaly2::platform;

namespace {

class ExportsTest : public ::testing::Test {
protected:
    // Runs after every test, including those that released their game themselves, since a release
    // without a game does nothing. A game left over would make the next test's create fail. The
    // game was given pointers to host, window and text, and these members are still alive at this
    // point.
    void TearDown() override { ReleaseVantuGame(); }

    void* create() { return CreateVantuGame(&host, &window, &text, 800, 600); }

    korvane::testing::GameFolder folder; // start-up reads its files there
    korvane::testing::NullSoundCard soundCard; // never the machine's audio stack
    // Start-up writes profiles: never into the user's data folder.
    korvane::testing::TemporaryDataHome dataHome;
    TestHost host;
    HeadlessWindow window{800, 600};
    std::string text;
};

// Notes its id for each mouse move and ignores other messages, so unrelated window traffic cannot
// disturb the recorded order. The vector is held by reference and must outlive the listener.
class RecordingListener : public tessaly2::MessageListener {
public:
    explicit RecordingListener(int id, std::vector<int>& order) : m_id(id), m_order(order) {}
    void onMessage(uint32_t message, uintptr_t, intptr_t) override
    {
        if (message == platform::WM_MOUSEMOVE)
            m_order.push_back(m_id);
    }

private:
    int m_id;
    std::vector<int>& m_order;
};

} // namespace

// The second round shows that release leaves nothing behind that would block a new game. The
// pointers are checked straight after release, with no waiting, so teardown has to be complete
// when the call returns.
TEST_F(ExportsTest, CreateStartReleaseWorksTwiceInOneProcess)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        void* game = create();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(GameApplication::current(), game);
        ASSERT_TRUE(StartVantuGame());
        platform::sleepMs(40); // a few frames
        ReleaseVantuGame();
        EXPECT_EQ(GameApplication::current(), nullptr);
        EXPECT_EQ(tessaly2::DisplayWindow::instance(), nullptr);
    }
}

TEST_F(ExportsTest, StartUpMakesTheManagersAndTeardownReleasesThemAll)
{
    ASSERT_NE(create(), nullptr);
    EXPECT_TRUE(tessaly2::MediaArchive::exists());
    EXPECT_NE(korvane::Random::instance(), nullptr);
    EXPECT_NE(korvane::QuestionManager::instance(), nullptr);
    ASSERT_NE(tessaly2::SoundManager::instance(), nullptr);
    EXPECT_TRUE(tessaly2::soundAvailable.load()); // started on the test's null output, whatever the machine has
    EXPECT_NE(korvane::HintManager::instance(), nullptr);
    EXPECT_NE(tessaly2::DialogLibrary::instance(), nullptr) << "without a definition file: no failure";
    ASSERT_NE(tessaly2::SceneManager::instance(), nullptr);
    ASSERT_NE(tessaly2::FrameTimer::instance(), nullptr);
    // The scene manager draws the frame, the display presents it, then the
    // music fades; the key-sequence recognizer joins after them.
    std::vector<const tessaly2::Task*> order;
    // Compares the tasks by address and position, so a missing, extra or moved task fails the
    // test.
    for (const tessaly2::Ref<tessaly2::Task>& task : tessaly2::FrameTimer::instance()->tasks())
        order.push_back(task.get());
    EXPECT_EQ(order, (std::vector<const tessaly2::Task*>{tessaly2::SceneManager::instance(),
                                                           tessaly2::DisplayWindow::instance(),
                                                           tessaly2::SoundManager::instance(),
                                                           tessaly2::KeySequenceRecognizer::instance()}));
    // Released by hand so that the empty instances can be checked; the release in TearDown then
    // finds no game.
    ReleaseVantuGame();
    EXPECT_FALSE(tessaly2::MediaArchive::exists());
    EXPECT_EQ(korvane::Random::instance(), nullptr);
    EXPECT_EQ(korvane::QuestionManager::instance(), nullptr);
    EXPECT_EQ(tessaly2::SoundManager::instance(), nullptr);
    EXPECT_EQ(tessaly2::FrameTimer::instance(), nullptr);
    EXPECT_EQ(korvane::HintManager::instance(), nullptr);
    EXPECT_EQ(tessaly2::DialogLibrary::instance(), nullptr);
    EXPECT_EQ(tessaly2::SceneManager::instance(), nullptr);
    EXPECT_EQ(tessaly2::KeySequenceRecognizer::instance(), nullptr);
}

TEST_F(ExportsTest, WithoutASoundDeviceTheGameStartsSilentWithItsSoundManager)
{
    // Must come before create, because start-up is what tries the sound output.
    soundCard.output().setAvailable(false);
    ASSERT_NE(create(), nullptr);
    ASSERT_NE(tessaly2::SoundManager::instance(), nullptr);
    EXPECT_FALSE(tessaly2::soundAvailable.load());
    ASSERT_NE(tessaly2::FrameTimer::instance(), nullptr);
    // The same number of tasks as with sound: the sound manager keeps its place in the frame even
    // when it has no device.
    EXPECT_EQ(tessaly2::FrameTimer::instance()->size(), 4u);
}

TEST_F(ExportsTest, SecondCreateIsRefusedAndTheFirstGameKeepsRunning)
{
    void* first = create();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(StartVantuGame());
    HeadlessWindow otherWindow(320, 200);
    // The refused call brings its own window and size, and must leave the first game current and
    // running. otherWindow goes out of scope before TearDown releases that game.
    EXPECT_EQ(CreateVantuGame(&host, &otherWindow, &text, 320, 200), nullptr);
    EXPECT_EQ(GameApplication::current(), first);
    EXPECT_TRUE(GameApplication::current()->isRunning());
}

TEST_F(ExportsTest, ReleaseRightAfterStartWaitsForTheThread)
{
    // There is no pause between start and release, so the release can arrive while the thread is
    // still starting. Twenty rounds give that timing several chances to vary.
    for (int i = 0; i < 20; ++i) {
        ASSERT_NE(create(), nullptr);
        ASSERT_TRUE(StartVantuGame());
        ReleaseVantuGame();
        EXPECT_EQ(GameApplication::current(), nullptr);
    }
}

TEST_F(ExportsTest, ReleaseWithoutStartTearsDownAtOnce)
{
    ASSERT_NE(create(), nullptr);
    ReleaseVantuGame();
    EXPECT_EQ(GameApplication::current(), nullptr);
}

TEST_F(ExportsTest, FailedStartUpLeavesNoGameAndReleaseDoesNothing)
{
    // Makes the next start-up fail at the named step. It holds for one attempt only: the last
    // create of this test succeeds without anything being reset.
    GameApplication::failStartUpForTesting("random generator");
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(GameApplication::current(), nullptr);
    EXPECT_EQ(tessaly2::DisplayWindow::instance(), nullptr); // the half-built display was taken down
    ReleaseVantuGame();
    EXPECT_EQ(GameApplication::current(), nullptr);
    EXPECT_NE(create(), nullptr); // and a following start-up works
}

TEST_F(ExportsTest, MessagesReachTheListenersInOrder)
{
    // Starts at a value other than 0, to show that the call writes the result even when there is
    // no game to take the message.
    intptr_t result = 123;
    EXPECT_FALSE(ProcessVantuMsg(platform::WM_MOUSEMOVE, 0, 0, &result)); // no display yet
    EXPECT_EQ(result, 0);

    ASSERT_NE(create(), nullptr);
    std::vector<int> order;
    RecordingListener first(1, order), second(2, order);
    tessaly2::MessageListenerList* listeners = tessaly2::DisplayWindow::instance()->getMessageListeners();
    ASSERT_NE(listeners, nullptr);
    listeners->add(&first);
    listeners->add(&second);
    // Before the start, on the host's thread.
    ProcessVantuMsg(platform::WM_MOUSEMOVE, 0, platform::makeLParam(3, 4), &result);
    ASSERT_TRUE(StartVantuGame());
    ProcessVantuMsg(platform::WM_MOUSEMOVE, 0, platform::makeLParam(5, 6), &result);
    // One pair for each message: first before second, both before and after the start. The vector
    // is read as soon as the call returns, so delivery must be finished by then even with the game
    // thread running.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
    // Both listeners live on this function's stack, while the game is released only in TearDown,
    // so they have to leave the list first.
    listeners->remove(&first);
    listeners->remove(&second);
}

TEST_F(ExportsTest, CloseGoesToTheWindowsDefaultHandling)
{
    ASSERT_NE(create(), nullptr);
    ASSERT_TRUE(StartVantuGame());
    intptr_t result = 0;
    // This test sets no close request handler, so the message ends in the window closing, and that
    // has happened by the time the call returns.
    ProcessVantuMsg(platform::WM_CLOSE, 0, 0, &result);
    EXPECT_TRUE(window.isClosed());
}

TEST_F(ExportsTest, GameThreadSetsTheArrowCursorAndNotificationsChangeNothing)
{
    ASSERT_NE(create(), nullptr);
    EXPECT_EQ(window.cursorShape(), tessaly2::CursorShape::AppStarting);
    ReceiveVantuNotification(1, 2);
    ASSERT_TRUE(StartVantuGame());
    // The game thread changes the cursor at a moment of its own, so the test polls. It gives up
    // after 2000 waits of a millisecond, about two seconds or somewhat more, and the check below
    // then fails.
    for (int i = 0; i < 2000 && window.cursorShape() != tessaly2::CursorShape::Arrow; ++i)
        platform::sleepMs(1);
    EXPECT_EQ(window.cursorShape(), tessaly2::CursorShape::Arrow);
    ReceiveVantuNotification(3, 4);
    EXPECT_TRUE(GameApplication::current()->isRunning());
}

// Uses no fixture and creates no game, so it depends on earlier tests having released theirs. The
// result starts at 9 to show that it is set to 0.
TEST(ExportsWithoutGame, EveryCallIsHarmless)
{
    intptr_t result = 9;
    EXPECT_FALSE(StartVantuGame());
    EXPECT_FALSE(ProcessVantuMsg(platform::WM_PAINT, 0, 0, &result));
    EXPECT_EQ(result, 0);
    ReceiveVantuNotification(0, 0);
    ReleaseVantuGame();
    EXPECT_EQ(GameApplication::current(), nullptr);
}

TEST(HostCommands, GoToTheCurrentGamesHost)
{
    korvane::testing::GameFolder folder; // start-up reads its files there
    korvane::testing::NullSoundCard soundCard; // never the machine's audio stack
    korvane::testing::TemporaryDataHome dataHome;
    TestHost host;
    HeadlessWindow window(800, 600);
    const std::string text;
    korvane::sendHostCommand("ignored", "no game"); // nothing to send to
    ASSERT_NE(CreateVantuGame(&host, &window, &text, 800, 600), nullptr);
    korvane::sendHostCommand("restartGame", "");
    // Without a fixture nobody else releases the game, and it must go before host and window do.
    // The list is compared as a whole, so it also shows that the command sent before create was
    // not kept and delivered later.
    ReleaseVantuGame();
    EXPECT_EQ(host.commands(), (std::vector<std::pair<std::string, std::string>>{{"restartGame", ""}}));
}
