/*
 * Checks the display from its making at start-up to the frames in the host window, and the way a
 * close message takes. WM_CLOSE passes through ProcessVantuMsg to the display's close request
 * handler, which by default asks the current scene; true keeps the window open, while false or no
 * handler lets it close.
 */
#include "rules/GameApplication.h"

#include "GameGlobals.h"
#include "HeadlessWindow.h"
#include "NullSoundCard.h"
#include "TemporaryDataHome.h"
#include "StartUpScenes.h"
#include "TestHost.h"
#include "display/DisplayWindow.h"
#include "graphics/Canvas.h"
#include "platform/Clock.h"
#include "platform/DisplayDevice.h"
#include "platform/WindowMessages.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "tessaly2/GameExports.h"

#include <gtest/gtest.h>

using korvane::testing::HeadlessWindow;
using korvane::testing::TestHost;
using tessaly2::DisplayWindow;
namespace platform = tessaly2::platform;

namespace {

class GameDisplayTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ReleaseVantuGame();
        // The maker is shared by the whole process, so a refusing one left in place would break
        // later tests.
        platform::setDisplayDeviceMaker(nullptr);
    }

    void* create() { return CreateVantuGame(&host, &window, &text, 800, 600); }

    korvane::testing::GameFolder folder; // start-up reads its files there
    korvane::testing::NullSoundCard soundCard; // never the machine's audio stack
    korvane::testing::TemporaryDataHome dataHome;
    TestHost host;
    HeadlessWindow window{800, 600};
    std::string text;
};

// Keeps the window open while asked to.
class StayingScene : public tessaly2::Scene {
public:
    // The comma operator counts the request first and then returns stays.
    bool onCloseRequest() override { return ++asked, stays; }

    int asked = 0;
    bool stays = true;
};

} // namespace

TEST_F(GameDisplayTest, StartUpFailsWhenTheDisplayCannotBeMade)
{
    const platform::DisplayResult refusals[] = {platform::DDERR_GENERIC, platform::DDERR_OUTOFMEMORY};
    for (const platform::DisplayResult refusal : refusals) {
        platform::setDisplayDeviceMaker([refusal](platform::DeviceRef<platform::DisplayDevice>& out) {
            out = nullptr;
            return refusal;
        });
        EXPECT_EQ(create(), nullptr);
        // A start-up that fails at the display must take down what it had already made. The second
        // pass of the loop depends on that as well.
        EXPECT_EQ(korvane::testing::globalsLeft(), std::vector<std::string>{});
        EXPECT_EQ(window.framesPresented(), 0u);
    }
    // Null brings the normal maker back, so the next create succeeds.
    platform::setDisplayDeviceMaker(nullptr);
    EXPECT_NE(create(), nullptr);
}

TEST_F(GameDisplayTest, TheRunningGamePresentsItsScreenCanvasInTheHostWindow)
{
    // Smaller than the 800 by 600 given to create, so the frame size below shows that frames
    // follow the window's client area.
    window.setClientSize(400, 300);
    ASSERT_NE(create(), nullptr);
    DisplayWindow* display = DisplayWindow::instance();
    ASSERT_NE(display, nullptr);
    ASSERT_NE(display->getCanvas(), nullptr);
    EXPECT_EQ(display->getCanvas()->getSurface(), display->getBackBuffer());
    EXPECT_EQ(window.framesPresented(), 0u); // not before the game thread runs
    ASSERT_TRUE(StartVantuGame());
    const uint32_t started = platform::timeGetTime();
    // Waits for the game thread for at most five seconds. The unsigned difference stays right even
    // when the millisecond counter wraps.
    while (window.framesPresented() == 0 && platform::timeGetTime() - started < 5000)
        platform::sleepMs(5);
    int32_t width = 0, height = 0;
    window.lastFrame(width, height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
}

TEST_F(GameDisplayTest, CloseGoesToTheCloseRequestWhenOneIsSet)
{
    ASSERT_NE(create(), nullptr);
    int asked = 0;
    DisplayWindow::instance()->setCloseRequestHandler([&] { return ++asked, true; });
    ProcessVantuMsg(platform::WM_CLOSE, 0, 0, nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(window.isClosed());
    // The handler refers to the local variable asked, so it must be gone before the test ends.
    // With none set, the same message closes the window.
    DisplayWindow::instance()->setCloseRequestHandler(nullptr);
    ProcessVantuMsg(platform::WM_CLOSE, 0, 0, nullptr);
    EXPECT_TRUE(window.isClosed());
}

TEST_F(GameDisplayTest, TheWindowsCloseRequestGoesToTheScenesCurrentScene)
{
    ASSERT_NE(create(), nullptr);
    tessaly2::Ref<StayingScene> scene = new StayingScene();
    tessaly2::SceneManager::instance()->requestScene(scene.get());
    // The game was not started, so no thread runs the frames; this one update by hand makes the
    // requested scene current.
    tessaly2::SceneManager::instance()->update(16);
    ProcessVantuMsg(platform::WM_CLOSE, 0, 0, nullptr);
    EXPECT_EQ(scene->asked, 1);
    EXPECT_FALSE(window.isClosed());
    // The scene is asked anew for each message: its earlier refusal is not remembered, and the
    // window now closes.
    scene->stays = false;
    ProcessVantuMsg(platform::WM_CLOSE, 0, 0, nullptr);
    EXPECT_EQ(scene->asked, 2);
    EXPECT_TRUE(window.isClosed());
}
