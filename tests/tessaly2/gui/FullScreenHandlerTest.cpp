/*
 * Plays the part of the host window around the full-screen handler and checks its button row, its
 * muting on a lost focus, its quit and minimize clicks and what it leaves behind when released.
 * Messages go to the display window on a thread of their own, as a host would send them. Their
 * effect shows once the main thread runs the frame timer or updates the sound manager, so a test
 * sends first, then runs, then checks.
 */
#include "HeadlessWindow.h"
#include "ScratchFolder.h"
#include "SoundFixtures.h"
#include "WidgetStage.h"
#include "core/FrameTimer.h"
#include "core/ObjectFactory.h"
#include "display/HostedDisplayWindow.h"
#include "gui/Button.h"
#include "gui/FullScreenHandler.h"
#include "platform/Fsound.h"
#include "platform/WindowMessages.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sound/SoundManager.h"
#include "sound/StreamData.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using korvane::testing::element;
using korvane::testing::stackedImage;
using tessaly2::Button;
using tessaly2::FullScreenHandler;
using tessaly2::Ref;
using tessaly2::SoundManager;
using namespace tessaly2::platform;

namespace {

class FullScreenHandlerTest : public korvane::testing::WidgetStage {
protected:
    void SetUp() override
    {
        WidgetStage::SetUp();
        // The three widths differ, so that an x position tells which buttons stand to the right:
        // minimize at -54 is its own 24 plus 30 for quit, with nothing for restore.
        addResource("QUIT", stackedImage(30, 20, 4).get());
        addResource("RESTORE", stackedImage(27, 20, 4).get());
        addResource("MINIMIZE", stackedImage(24, 20, 4).get());
        m_display = tessaly2::HostedDisplayWindow::createInstance(&m_window, 800, 600);
        ASSERT_NE(m_display, nullptr);
        tessaly2::FrameTimer::create();
    }

    void TearDown() override
    {
        tessaly2::FrameTimer::destroy();
        tessaly2::DisplayWindow::destroy();
        WidgetStage::TearDown();
    }

    // A handler at the top right corner, with the children named.
    static Ref<FullScreenHandler> handlerWith(std::initializer_list<std::pair<const char*, const char*>> children)
    {
        Ref<tessaly2::Node> data = element("FullScreenHandler", "", {{"x", "800"}, {"y", "0"}});
        // A null image turns the entry into a Sprite under the button's key: the child is defined
        // but can't serve as a button.
        for (const auto& [key, image] : children)
            data->add(element(image ? "Button" : "Sprite", key, {{"image", image ? image : ""}, {"section", "gui"}}));
        return tessaly2::ObjectFactory::createObjectOfKind<FullScreenHandler>(*data);
    }

    static Ref<FullScreenHandler> fullHandler()
    {
        return handlerWith({{"button_quit", "QUIT"}, {"button_restore", "RESTORE"}, {"button_minimize", "MINIMIZE"}});
    }

    // What the host's thread does with a window message.
    void fromHost(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        // The join means the message has been handled on return, so a test gets a call from
        // another thread without racing against it.
        std::thread([&] { m_display->windowProc(&m_window, message, wParam, lParam); }).join();
    }

    // Press and release are both sent before the timer runs once on the calling thread, and that
    // one run delivers the whole click to the buttons.
    void clickFromHost(int32_t x, int32_t y)
    {
        fromHost(WM_LBUTTONDOWN, MK_LBUTTON, makeLParam(x, y));
        fromHost(WM_LBUTTONUP, 0, makeLParam(x, y));
        tessaly2::FrameTimer::instance()->run(16);
    }

    korvane::testing::HeadlessWindow m_window{800, 600};
    tessaly2::HostedDisplayWindow* m_display = nullptr;
};

// Positions count from the handler's origin, and the row grows to the left: quit starts at -30 and
// ends at the origin, minimize follows at -30 - 24 = -54, or at -24 when there is no quit button.
// A placed button thus has a negative x, which leaves 1 free to mean none.
TEST_F(FullScreenHandlerTest, TheButtonsStandInARowEndingAtTheOriginAndAMissingOneIsSkipped)
{
    struct Case {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> children; // a null image: no button
        int32_t quitX, minimizeX;                                            // 1: none
    };
    // The hosted display never switches modes, so no restore button is made.
    const Case cases[] = {
        {"all three children",
         {{"button_quit", "QUIT"}, {"button_restore", "RESTORE"}, {"button_minimize", "MINIMIZE"}},
         -30,
         -54},
        {"no quit child", {{"button_minimize", "MINIMIZE"}}, 1, -24},
        {"a quit child that makes no button", {{"button_quit", nullptr}, {"button_minimize", "MINIMIZE"}}, 1, -24},
        {"no minimize child", {{"button_quit", "QUIT"}}, -30, 1},
        {"no children", {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<FullScreenHandler> handler = handlerWith(c.children);
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->getRestoreButton(), nullptr);
        const auto xOf = [](Button* button) { return button ? button->getX() : 1; };
        EXPECT_EQ(xOf(handler->getQuitButton()), c.quitX);
        EXPECT_EQ(xOf(handler->getMinimizeButton()), c.minimizeX);
        int children = 0;
        for (tessaly2::GameNode* child = handler->getFirstChild(); child; child = child->getNextSibling())
            ++children;
        // Each comparison adds one for an expected button, so a child that made no button must not
        // be left in the tree either.
        EXPECT_EQ(children, (c.quitX != 1) + (c.minimizeX != 1));
    }
}

TEST_F(FullScreenHandlerTest, LosingTheFocusMutesBothCrossFadingStreamsAtTheNextSoundUpdateAndRegainingRestores)
{
    korvane::testing::ScratchFolder folder{"fullscreen"};
    const auto stream = [&](const char* name) {
        const std::string path = folder.file(name);
        EXPECT_TRUE(korvane::testing::writeBytes(
            path, korvane::testing::wavBytes(korvane::testing::sineWave(2 * 44100, 2, 44100, 441.0, 20000), 2, 44100)));
        Ref<tessaly2::StreamData> made = new tessaly2::StreamData();
        made->path = path;
        return made;
    };
    Ref<tessaly2::StreamData> tune = stream("tune.wav"), other = stream("other.wav");
    SoundManager& sound = *SoundManager::instance();
    const uint32_t looping = FSOUND_NORMAL | FSOUND_LOOP_NORMAL;
    // The first fade is short and over after two updates of 20. The second lasts 1000 and is only
    // 100 in when checked, so both streams still hold a channel.
    sound.crossFadeTo(tune.get(), 10, 1.0f, 10, 0, looping);
    sound.update(20);
    sound.update(20);
    sound.crossFadeTo(other.get(), 1000, 1.0f, 1000, 0, looping);
    sound.update(100);
    ASSERT_TRUE(sound.isCrossFading());
    ASSERT_GE(tune->channel, 0);
    ASSERT_GE(other->channel, 0);
    Ref<FullScreenHandler> handler = fullHandler();

    fromHost(WM_KILLFOCUS);
    EXPECT_FALSE(sound.isMuted()); // the host's thread only asked
    sound.update(16);
    EXPECT_TRUE(sound.isMuted());
    // The last volume sent to a channel; the master volume's channel is -1.
    const auto lastVolume = [this](int32_t channel) {
        // Later events overwrite earlier ones. If there was no event the result is -1, which fails
        // each comparison below.
        int32_t volume = -1;
        for (const SoundEvent& event : soundOutput().events())
            if ((event.kind == SoundEventKind::Volume || event.kind == SoundEventKind::MasterVolume) &&
                event.channel == channel)
                volume = event.value;
        return volume;
    };
    EXPECT_EQ(lastVolume(tune->channel), 0);
    EXPECT_EQ(lastVolume(other->channel), 0);
    EXPECT_EQ(lastVolume(-1), 0);

    fromHost(WM_SETFOCUS);
    sound.update(16);
    EXPECT_FALSE(sound.isMuted());
    // In the middle of a fade the streams have no round volume to expect, so above zero is enough;
    // the master volume comes back in full.
    EXPECT_GT(lastVolume(tune->channel), 0);
    EXPECT_GT(lastVolume(other->channel), 0);
    EXPECT_EQ(lastVolume(-1), 255);
}

// Tied to a scope, so that the scene manager is destroyed at the end of each turn, also when a
// fatal assertion leaves the test early.
struct SceneManagerHolder {
    SceneManagerHolder() { tessaly2::SceneManager::create(); }
    ~SceneManagerHolder() { tessaly2::SceneManager::destroy(); }
};

class KeepingScene : public tessaly2::Scene {
public:
    // The comma counts the request and then answers true, which keeps the window open.
    bool onCloseRequest() override { return ++asked, true; }
    int asked = 0;
};

TEST_F(FullScreenHandlerTest, QuitClosesTheWindowUnlessTheCurrentSceneKeepsItOpen)
{
    struct Case {
        const char* name;
        bool keeps; // the scene answers "stay open"
    };
    const Case cases[] = {{"a plain scene lets it close", false}, {"a scene that keeps it open", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korvane::testing::HeadlessWindow window{800, 600};
        // Each turn has a window of its own, since a closed one would spoil the next check. The
        // display is pointed back at the fixture's window below, before this one goes out of
        // scope.
        m_display->setHwnd(&window);
        SceneManagerHolder scenes;
        Ref<KeepingScene> keeping = new KeepingScene;
        Ref<tessaly2::Scene> scene = c.keeps ? keeping.get() : new tessaly2::Scene;
        tessaly2::SceneManager::instance()->requestScene(scene.get());
        tessaly2::SceneManager::instance()->update(16);
        ASSERT_EQ(tessaly2::SceneManager::instance()->getCurrentScene(), scene.get());
        Ref<FullScreenHandler> handler = fullHandler();

        // The window's clicks reach the buttons through the handler's own
        // input manager, run by the frame timer: quit spans x 770 to 799.
        clickFromHost(760, 10);
        // The click at 760 fell on minimize, which spans x 746 to 769.
        EXPECT_FALSE(window.isClosed()) << "minimize is no quit";
        clickFromHost(785, 10);
        EXPECT_EQ(window.isClosed(), !c.keeps);
        // The minimize click asks the scene nothing, so the single request comes from quit. In the
        // plain case the counting scene isn't the current one and stays at 0.
        EXPECT_EQ(keeping->asked, c.keeps ? 1 : 0);
        m_display->setHwnd(&m_window);
    }
}

TEST_F(FullScreenHandlerTest, MinimizeAsksTheWindowThroughItsQueue)
{
    Ref<FullScreenHandler> handler = fullHandler();
    clickFromHost(760, 10);
    PostedMessage posted{};
    ASSERT_TRUE(m_window.takePosted(posted));
    EXPECT_EQ(posted.message, WM_SYSCOMMAND);
    EXPECT_EQ(posted.wParam, SC_MINIMIZE);
    // A second take finds nothing, so one click posts one message.
    EXPECT_FALSE(m_window.takePosted(posted));
    EXPECT_FALSE(m_window.isClosed());
}

TEST_F(FullScreenHandlerTest, LetGoItLeavesTheDisplaysListenersAndTheFrameTimer)
{
    tessaly2::MessageListenerList& listeners = *m_display->getMessageListeners();
    // Counted before the handler exists, so that the checks hold whatever else is on the timer.
    const size_t tasks = tessaly2::FrameTimer::instance()->size();
    Ref<FullScreenHandler> handler = fullHandler();
    // Kept past the handler, to ask the list about it.
    Ref<tessaly2::InputManager> input = handler->getInputManager();
    EXPECT_TRUE(listeners.contains(handler.get()));
    EXPECT_TRUE(listeners.contains(input.get()));
    EXPECT_EQ(tessaly2::FrameTimer::instance()->size(), tasks + 1);

    // Drops the test's reference to the handler. Its clean-up has to run right here, as the next
    // lines expect the listener and the timer task to be gone.
    handler = nullptr;
    EXPECT_FALSE(listeners.contains(input.get()));
    EXPECT_EQ(tessaly2::FrameTimer::instance()->size(), tasks);
    // A dead listener left in the list would be called here.
    fromHost(WM_KILLFOCUS);
    SoundManager::instance()->update(16);
    EXPECT_FALSE(SoundManager::instance()->isMuted());
}

} // namespace
