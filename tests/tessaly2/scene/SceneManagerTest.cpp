/*
 * Steps a SceneManager by hand, one update per frame, and checks when scenes are shown, hidden and
 * run. The logging scene and transition write their calls into the shared s_log, and Stage::frame
 * closes each frame with a bar, so a whole script can be compared as one string. A requested
 * change takes effect in a later update, not in the request itself. The manager is a single
 * instance made by create, so a test ends with destroy before the next one makes its own. Further
 * tests cover scene states, close requests from another thread, lookup by name, window listening
 * and the order in a frame timer.
 */
#include "HeadlessWindow.h"
#include "core/FrameTimer.h"
#include "display/HostedDisplayWindow.h"
#include "platform/WindowMessages.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/Transition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using tessaly2::Ref;
using tessaly2::Scene;
using tessaly2::SceneManager;
using tessaly2::Transition;
namespace SceneState = tessaly2::SceneState;

namespace {

// What happened: "show A", "hide A", "run A" (its update hook, which only
// the current scene's frame calls); each frame ends with '|', so what the
// test does between frames lands before the next frame's end.
std::string s_log;

// Commas separate the events of one frame. None is written at the very start or straight after a
// bar, which gives strings such as "show B|hide A,run B|".
void note(const std::string& event)
{
    if (!s_log.empty() && s_log.back() != '|')
        s_log += ',';
    s_log += event;
}

// Show and hide are logged and then passed to the base class, so the real state changes still
// happen. The update hook just logs and ignores the elapsed time.
class LoggedScene : public Scene {
public:
    explicit LoggedScene(std::string tag) : m_tag(std::move(tag)) {}
    void show() override
    {
        note("show " + m_tag);
        Scene::show();
    }
    void hide() override
    {
        note("hide " + m_tag);
        Scene::hide();
    }
    void update(int32_t) override { note("run " + m_tag); }
    // Asked on the host's thread: counts, and answers as set.
    bool onCloseRequest() override
    {
        ++closeRequests;
        return keepOpen.load();
    }

    // Atomic because the host's thread raises the count and reads the answer while the test's
    // thread reads the one and sets the other.
    std::atomic<int> closeRequests{0};
    std::atomic<bool> keepOpen{false};

private:
    std::string m_tag;
};

// Its update just logs, so the transition makes no progress by itself; a script calls showTarget
// and finish when it wants them.
class LoggedTransition : public Transition {
public:
    void update(int32_t) override { note("run T"); }
    void hide() override
    {
        note("hide T");
        Transition::hide();
    }

protected:
    void start() override
    {
        // Logged before the base call and finishWithoutSource, so that a target shown during the
        // start appears after "start T".
        note("start T");
        Transition::start();
        // Matters when no scene was current: the target is then shown within the start, giving
        // "start T,show B". With A current the log has just "start T" for that frame.
        finishWithoutSource();
    }
};

// The references keep the scenes and the transition alive for the whole test. The manager is not
// destroyed with the stage; the test does that itself, while the scenes still exist, and must not
// use the member afterwards.
struct Stage {
    Ref<LoggedScene> a{new LoggedScene("A")};
    Ref<LoggedScene> b{new LoggedScene("B")};
    Ref<LoggedTransition> t{new LoggedTransition()};
    SceneManager& manager = *SceneManager::create();

    void frame()
    {
        manager.update(20);
        s_log += '|';
    }
    // A current and B never shown, the log cleared.
    void startOnA()
    {
        manager.requestScene(a.get());
        frame();
        s_log.clear();
    }
};

TEST(SceneManager, PerformsChangesOnTheFrameTimeline)
{
    struct Case {
        const char* name;
        std::function<void(Stage&)> script;
        const char* log;
    };
    const Case cases[] = {
        {"the first frame shows and runs the only next scene",
         [](Stage& s) {
             // With no scene asked for, this frame logs nothing but its bar.
             s.frame();
             s.manager.requestScene(s.a.get());
             s.frame();
             s.frame();
         },
         "|show A,run A|run A|"},
        {"without a transition: shown on N, the old hidden on N+1",
         [](Stage& s) {
             // B is shown in the first frame but nothing runs in it. The second frame hides A and
             // gives B its first update.
             s.startOnA();
             s.manager.requestScene(s.b.get());
             s.frame();
             s.frame();
             s.frame();
         },
         "show B|hide A,run B|run B|"},
        {"with a transition: the target becomes current without a second show",
         [](Stage& s) {
             // Frame one starts T, frame two hides A and runs T. The calls between frames then log
             // "show B" into frame three, which runs nothing. Frame four hides T and runs B
             // without showing it again.
             s.startOnA();
             s.manager.requestScene(s.b.get(), s.t.get());
             s.frame();
             s.frame();
             s.t->showTarget();
             s.t->finish();
             s.frame();
             s.frame();
             s.frame();
         },
         "start T|hide A,run T|show B|hide T,run B|run B|"},
        {"a transition stored without a next scene waits for one",
         [](Stage& s) {
             // The stored transition leaves A running in the first frame. Once a next scene is
             // set, T is picked up and starts in place of a plain "show B".
             s.startOnA();
             s.manager.setTransition(s.t.get());
             s.frame();
             s.manager.setNextScene(s.b.get());
             s.frame();
         },
         "run A|start T|"},
        {"a change to the current scene without a transition is ignored",
         [](Stage& s) {
             // The request for A is dropped and does not linger: the later request for B still
             // goes through as an ordinary change.
             s.startOnA();
             s.manager.requestScene(s.a.get());
             s.frame();
             s.frame();
             s.manager.requestScene(s.b.get());
             s.frame();
         },
         "run A|run A|show B|"},
        {"a scene asked for while a transition plays is shown",
         [](Stage& s) {
             // C takes the place of the transition's own target, so B is not shown at all and T is
             // hidden once C runs.
             Ref<LoggedScene> c(new LoggedScene("C"));
             s.startOnA();
             s.manager.requestScene(s.b.get(), s.t.get());
             s.frame();
             s.frame();
             s.manager.requestScene(c.get());
             s.frame();
             s.frame();
             EXPECT_EQ(s.manager.getCurrentScene(), c.get());
         },
         "start T|hide A,run T|show C|hide T,run C|"},
        {"a transition with nothing current shows the target and ends at once",
         [](Stage& s) {
             // All of the start happens in frame one, where T still gets one update. Frame two
             // logs nothing, and frame three hides T and runs B.
             s.manager.requestScene(s.b.get(), s.t.get());
             s.frame();
             s.frame();
             s.frame();
         },
         "start T,show B,run T||hide T,run B|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is global and would otherwise carry the previous case into this one.
        s_log.clear();
        {
            Stage stage;
            c.script(stage);
            EXPECT_EQ(s_log, c.log);
            SceneManager::destroy();
        }
    }
}

TEST(SceneManager, StatesFollowTheChangesAndARemovedSceneStaysWhileCurrent)
{
    Stage s;
    s.manager.registerScene("SCENE_A", s.a.get());
    s.manager.registerScene("SCENE_B", s.b.get());
    EXPECT_EQ(s.a->getState(), SceneState::NeverShown);
    s.manager.requestScene(s.manager.getScene("SCENE_A"));
    s.frame();
    EXPECT_EQ(s.a->getState(), SceneState::Current);
    // Marking a scene that is current does not unregister it. It has to be replaced and hidden
    // first, which takes two frames after the request, and it is gone from the lookup by the frame
    // after that.
    s.a->setRemoved(true);
    s.frame();
    EXPECT_EQ(s.manager.getScene("SCENE_A"), s.a.get());
    s.manager.requestScene(s.b.get());
    s.frame();
    EXPECT_EQ(s.manager.getScene("SCENE_A"), s.a.get()); // hidden only on the next frame
    s.frame();
    // A hidden scene does not fall back to NeverShown.
    EXPECT_EQ(s.a->getState(), SceneState::Loaded);
    s.frame();
    EXPECT_EQ(s.manager.getScene("SCENE_A"), nullptr);
    SceneManager::destroy();
}

// A true answer keeps the window open. The counters on both scenes tell which one was asked, so
// the test sees the receiver as well as the answer.
TEST(SceneManager, AClosingWindowAsksTheSceneActiveAtTheLastChange)
{
    Stage s;
    EXPECT_FALSE(s.manager.onCloseRequest()) << "no scene yet: the window closes";
    s.startOnA();
    s.a->keepOpen = true;
    EXPECT_TRUE(s.manager.onCloseRequest());
    s.a->keepOpen = false;
    EXPECT_FALSE(s.manager.onCloseRequest());
    // The request made before any scene was current did not reach A, so the count is two and not
    // three.
    EXPECT_EQ(s.a->closeRequests.load(), 2);

    s.b->keepOpen = true;
    s.manager.requestScene(s.b.get(), s.t.get());
    EXPECT_FALSE(s.manager.onCloseRequest()) << "the change waits for the frame";
    s.frame();
    ASSERT_EQ(s.manager.getCurrentScene(), s.t.get());
    EXPECT_TRUE(s.manager.onCloseRequest()) << "a transition's target answers";
    // A's third request is the one made after requestScene but before the frame. B's single one
    // came while T was current and B had not been shown yet.
    EXPECT_EQ(s.a->closeRequests.load(), 3);
    EXPECT_EQ(s.b->closeRequests.load(), 1);
    SceneManager::destroy();
}

// Run under the thread sanitizer, this shows the host's close requests
// apart from the game thread's changes of scene.
TEST(SceneManager, CloseRequestsFromTheHostThreadMeetChangesOfScene)
{
    Stage s;
    s.startOnA();
    std::atomic<bool> stop{false};
    std::atomic<int> asked{0};
    std::thread host([&] {
        while (!stop.load()) {
            s.manager.onCloseRequest();
            ++asked;
        }
    });
    // Both sides at work together for a while, however the threads start.
    for (int change = 0; change < 200 || asked.load() < 200; ++change) {
        s.manager.requestScene(change % 2 ? s.a.get() : s.b.get());
        s.frame();
    }
    // Must come before the join, which would otherwise wait forever. The manager is destroyed
    // after the join because the host thread still calls it until then.
    stop = true;
    host.join();
    EXPECT_GE(s.a->closeRequests.load() + s.b->closeRequests.load(), 200);
    SceneManager::destroy();
}

// Registering also gives the scene its name. A different case, a trailing blank and an empty name
// all find nothing.
TEST(SceneManager, FindsScenesByTheirExactName)
{
    Stage s;
    s.manager.registerScene("SCENE_GAME", s.a.get());
    EXPECT_EQ(s.a->getName(), "SCENE_GAME");
    EXPECT_EQ(s.manager.getScene("SCENE_GAME"), s.a.get());
    for (const char* other : {"scene_game", "Scene_Game", "SCENE_GAME ", ""})
        EXPECT_EQ(s.manager.getScene(other), nullptr) << other;
    SceneManager::destroy();
}

TEST(SceneManager, TheCurrentSceneAloneListensToTheWindow)
{
    korvane::testing::HeadlessWindow window{40, 30};
    tessaly2::HostedDisplayWindow* display = tessaly2::HostedDisplayWindow::createInstance(&window, 40, 30);
    ASSERT_NE(display, nullptr);
    tessaly2::MessageListenerList& listeners = *display->getMessageListeners();
    {
        Stage s;
        s.startOnA();
        EXPECT_TRUE(listeners.contains(s.a->getInputManager()));
        listeners.dispatch(tessaly2::platform::WM_LBUTTONDOWN, 0, 0);
        // The press waits in the scene's queue, as no frame has run since the dispatch.
        EXPECT_EQ(s.a->getInputManager()->queuedEvents(), 1u);

        s.manager.requestScene(s.b.get());
        // Two frames are needed: the first shows B, the second hides A.
        s.frame();
        s.frame();
        EXPECT_FALSE(listeners.contains(s.a->getInputManager()));
        EXPECT_TRUE(listeners.contains(s.b->getInputManager()));

        // Let go while still listening, as at teardown during a transition.
        tessaly2::InputManager* input = s.b->getInputManager();
        SceneManager::destroy();
        s.b = nullptr;
        EXPECT_FALSE(listeners.contains(input));
    }
    // The display goes after the inner block, because the scenes in it are still taken off its
    // listener list when they end.
    tessaly2::DisplayWindow::destroy();
}

// Notes its turn in the frame, as the display presenting would.
class PresentingTask : public tessaly2::Task {
public:
    void update(uint32_t) override { note("present"); }
};

TEST(SceneManager, RunsFirstInTheFrameTimerWhenPutInFront)
{
    // Needed because earlier tests leave their text in the global log.
    s_log.clear();
    Ref<tessaly2::FrameTimer> timer(new tessaly2::FrameTimer());
    Ref<PresentingTask> display(new PresentingTask());
    Ref<LoggedScene> a(new LoggedScene("A"));
    timer->add(display.get());
    SceneManager& manager = *SceneManager::create();
    // The display task was added first, so "show A,run A" ahead of "present" can come just from
    // the manager having been put in front.
    timer->addAtFront(&manager);
    manager.requestScene(a.get());
    timer->run(20);
    EXPECT_EQ(s_log, "show A,run A,present");
    // The timer lives on until the end of the test, so it has to let go of the manager before that
    // is destroyed.
    timer->remove(&manager);
    SceneManager::destroy();
}

} // namespace
