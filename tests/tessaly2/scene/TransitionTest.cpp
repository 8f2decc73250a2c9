/*
 * Runs scene changes through the SceneManager frame by frame and reads how far a transition has
 * come from its pictures, its phase and the target's show count. The fixture makes a source scene
 * current and gives each scene a plain background, so one pixel tells whose picture was taken. A
 * requested transition becomes the current scene in one frame, runs in the following ones and then
 * gives way to the target. Loading happens beside the frames, so the tests hold a resource's load
 * to keep a section unfinished for as long as they need.
 */
#include "HeadlessWindow.h"
#include "ScratchFolder.h"
#include "SurfaceFixtures.h"
#include "TestResource.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "core/Value.h"
#include "display/HostedDisplayWindow.h"
#include "platform/WindowMessages.h"
#include "scene/AlphaTransition.h"
#include "scene/FadeBlackTransition.h"
#include "scene/Scene.h"
#include "scene/SceneClasses.h"
#include "scene/SceneManager.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using korvane::testing::loadRecorder;
using korvane::testing::makeSurface32;
using korvane::testing::pixel32;
using tessaly2::AlphaTransition;
using tessaly2::FadeBlackTransition;
using tessaly2::Ref;
using tessaly2::ResourceManager;
using tessaly2::Scene;
using tessaly2::SceneManager;

namespace {

// Counts its shows, so a test sees that the target is shown once.
class CountedScene : public Scene {
public:
    void show() override
    {
        ++shows;
        Scene::show();
    }
    int shows = 0;
};

class TransitionTest : public testing::Test {
protected:
    TransitionTest()
    {
        display = tessaly2::HostedDisplayWindow::createInstance(&window, 40, 30);
        source->setBackground(makeSurface32(40, 30, 0xFF112233u).get());
        target->setBackground(makeSurface32(40, 30, 0xFF445566u).get());
        manager.requestScene(source.get());
        // A request only takes effect in an update, so this frame is what makes the source current
        // before a test begins.
        frame();
    }
    ~TransitionTest() override
    {
        SceneManager::destroy();
        // Lets go of a load that a test still holds before the resource manager is destroyed; the
        // fade without wait ends in that state.
        loadRecorder().open();
        ResourceManager::destroy();
        tessaly2::DisplayWindow::destroy();
    }

    // All timings below count in these steps of 20 ms: a time of 100 takes five steps from its
    // start value to its end value.
    void frame() { manager.update(20); }

    // A section "s" of one resource whose load the test holds.
    void holdASectionLoading()
    {
        // The description file names its classes in text, so both registrations must come before
        // it is loaded.
        tessaly2::registerEngineClasses();
        korvane::testing::registerTestResource();
        loadRecorder().reset();
        // Must come before requestSection, or the load could be over before the transition looks
        // for it.
        loadRecorder().hold();
        const std::string path = folder.file("resources.xml");
        std::ofstream(path) << "<resources><Vector id=\"Sections\"><Section name=\"s\">"
                               "<TestResource id=\"A\" file=\"a.dat\"/></Section></Vector></resources>";
        ResourceManager* resources = ResourceManager::create();
        resources->addDescriptionFile(path);
        resources->loadDescriptions();
        resources->setEnabled(true);
        // A failed ASSERT here leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(resources->requestSection("s"));
    }

    static Ref<tessaly2::Node> definition(const char* kind, int32_t time, bool wait)
    {
        Ref<tessaly2::Node> node(new tessaly2::Node("TRANSITION_DEFAULT", kind));
        node->add(new tessaly2::Value("time", time));
        node->setBoolean("wait", wait);
        return node;
    }

    korvane::testing::HeadlessWindow window{40, 30};
    korvane::testing::ScratchFolder folder{"transition"};
    tessaly2::HostedDisplayWindow* display = nullptr;
    // Both scenes are released after the destructor's body has run, so they outlive the scene
    // manager.
    Ref<CountedScene> source{new CountedScene()};
    Ref<CountedScene> target{new CountedScene()};
    // Created before the constructor's body, and so before the display window is.
    SceneManager& manager = *SceneManager::create();
};

TEST_F(TransitionTest, AFadeToColorWaitsWhileARequestedSectionLoadsThenShowsTheTargetOnce)
{
    holdASectionLoading();
    // With a time of 0 neither half takes any time, so the section is the one thing that can hold
    // the fade at full colour.
    Ref<FadeBlackTransition> fade(new FadeBlackTransition(*definition("FadeBlackTransition", 0, true)));
    manager.requestScene(target.get(), fade.get());
    frame(); // the transition becomes current and is started
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(fade->getPhase(), FadeBlackTransition::ColorReached);
    EXPECT_EQ(target->shows, 0) << "the target must not load before its section";
    EXPECT_EQ(fade->getColorSheet()->getAlpha(), 255);

    loadRecorder().open();
    // The load ends on its own time, not with the frames, so this waits by the clock. The deadline
    // makes a stuck load fail the checks below instead of hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ResourceManager::instance()->isLoading() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(manager.getCurrentScene(), target.get());
    EXPECT_EQ(target->shows, 1);
    EXPECT_EQ(pixel32(*fade->getTargetPicture()->getImage(), 5, 5) & 0xFFFFFFu, 0x445566u);
}

TEST_F(TransitionTest, AFadeWithoutWaitGoesOnWhateverTheLoaderDoes)
{
    holdASectionLoading();
    Ref<FadeBlackTransition> fade(new FadeBlackTransition(*definition("FadeBlackTransition", 0, false)));
    manager.requestScene(target.get(), fade.get());
    // One frame starts the fade and five are left for it to finish. The recorder is never opened
    // in this test, so the load is still held when the target becomes current.
    for (int i = 0; i < 6; ++i)
        frame();
    EXPECT_EQ(manager.getCurrentScene(), target.get());
    EXPECT_EQ(target->shows, 1);
}

TEST_F(TransitionTest, AFadeWithATimeTakesItsFramesForEachHalfAndShowsTheTargetBetweenThem)
{
    // 100 ms a half in frames of 20 ms: each half shows its start value in
    // its first frame and its end value in its sixth, the time having run out.
    Ref<FadeBlackTransition> fade(new FadeBlackTransition(*definition("FadeBlackTransition", 100, false)));
    manager.requestScene(target.get(), fade.get());
    frame(); // the change: the transition is started, and runs from the next frame
    ASSERT_EQ(manager.getCurrentScene(), fade.get());

    std::string out, in;
    int frames = 0;
    // The bound of 30 ends the loop if the fade never finishes; the expected count is 13.
    while (frames < 30) {
        frame();
        ++frames;
        if (manager.getCurrentScene() != fade.get())
            break;
        std::string& half = fade->getPhase() == FadeBlackTransition::FadingIn ? in : out;
        half += (half.empty() ? "" : " ") + std::to_string(fade->getColorSheet()->getAlpha());
        // The pictures change places while the sheet is opaque: the first half ends at 255 and the
        // second begins there, so the swap and the target's show stay hidden behind the colour.
        if (fade->getPhase() != FadeBlackTransition::FadingIn) {
            EXPECT_EQ(target->shows, 0) << "frame " << frames;
            EXPECT_TRUE(fade->getSourcePicture()->isVisible());
            EXPECT_FALSE(fade->getTargetPicture()->isVisible());
        } else {
            EXPECT_EQ(target->shows, 1) << "frame " << frames;
            EXPECT_FALSE(fade->getSourcePicture()->isVisible());
            EXPECT_TRUE(fade->getTargetPicture()->isVisible());
        }
    }
    // A step of 20 ms out of 100 is 255 x 20 / 100 = 51. Six values a half make 12 frames, and the
    // thirteenth brings the target.
    EXPECT_EQ(out, "0 51 102 153 204 255");
    EXPECT_EQ(in, "255 204 153 102 51 0");
    // The frame after the second half's last makes the target current, without showing it again.
    EXPECT_EQ(frames, 13);
    EXPECT_EQ(manager.getCurrentScene(), target.get());
    EXPECT_EQ(target->shows, 1);
    EXPECT_EQ(pixel32(*fade->getTargetPicture()->getImage(), 5, 5) & 0xFFFFFFu, 0x445566u);
    // The source's picture was taken before the change and must not follow it. The test's own Ref
    // keeps the fade readable after the manager has moved on.
    EXPECT_EQ(pixel32(*fade->getSourcePicture()->getImage(), 5, 5) & 0xFFFFFFu, 0x112233u);
}

TEST_F(TransitionTest, ACrossFadeRampsTheTargetPictureUpOverTheStillSource)
{
    Ref<AlphaTransition> blend(new AlphaTransition(*definition("AlphaTransition", 100, true)));
    manager.requestScene(target.get(), blend.get());
    frame();
    EXPECT_EQ(target->shows, 1) << "shown at the start, so that it can be pictured";
    EXPECT_EQ(pixel32(*blend->getSourcePicture()->getImage(), 5, 5) & 0xFFFFFFu, 0x112233u);
    EXPECT_EQ(pixel32(*blend->getTargetPicture()->getImage(), 5, 5) & 0xFFFFFFu, 0x445566u);

    // Below the lowest alpha, so that a ramp starting at 0 passes the first comparison.
    int32_t last = -1;
    for (int i = 0; i < 5; ++i) {
        frame();
        const int32_t alpha = blend->getTargetPicture()->getAlpha();
        EXPECT_GT(alpha, last);
        last = alpha;
        EXPECT_EQ(blend->getSourcePicture()->getAlpha(), 255);
        EXPECT_TRUE(blend->getSourcePicture()->isVisible());
        EXPECT_EQ(manager.getCurrentScene(), blend.get());
    }
    // Five frames leave the ramp just short of its 100 ms; these two let it reach the end and hand
    // over.
    frame();
    frame();
    EXPECT_EQ(manager.getCurrentScene(), target.get());
    EXPECT_EQ(target->shows, 1);
}

TEST_F(TransitionTest, ClicksMadeDuringTheBlendAreDroppedWhenItFinishes)
{
    Ref<AlphaTransition> blend(new AlphaTransition(*definition("AlphaTransition", 40, true)));
    manager.requestScene(target.get(), blend.get());
    frame();
    // Sent through the display's listeners, as a click on the window would be. The check that
    // follows shows that the target did queue it, so the empty queue at the end means it was
    // dropped and not that it never arrived.
    display->getMessageListeners()->dispatch(tessaly2::platform::WM_LBUTTONDOWN, 0, 0);
    EXPECT_GT(target->getInputManager()->queuedEvents(), 0u);
    for (int i = 0; i < 5; ++i)
        frame();
    ASSERT_EQ(manager.getCurrentScene(), target.get());
    EXPECT_EQ(target->getInputManager()->queuedEvents(), 0u);
    EXPECT_TRUE(target->getInputGroup().areMembersActive());
}

// Needs no fixture, since nothing is run: the factory picks the class from the node's second
// argument and the keys are read back.
TEST(Transition, KindsAreMadeByTheirClassNamesWithTheirKeys)
{
    tessaly2::registerSceneClasses();
    Ref<tessaly2::Node> node(new tessaly2::Node("T", "FadeBlackTransition"));
    node->add(new tessaly2::Value("time", 250));
    node->add(new tessaly2::Value("color", 0xFFFFFF));
    Ref<FadeBlackTransition> fade(tessaly2::ObjectFactory::createObjectOfKind<FadeBlackTransition>(*node));
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->getTime(), 250);
    EXPECT_EQ(fade->getColor(), 0xFFFFFFu);
    // No "wait" key was given, so this is the default, as is the time of 1000 for the blend
    // without keys below.
    EXPECT_TRUE(fade->getWait());
    EXPECT_EQ(pixel32(*fade->getColorSheet()->getImage(), 0, 0) & 0xFFFFFFu, 0xFFFFFFu);

    Ref<tessaly2::Node> alpha(new tessaly2::Node("A", "AlphaTransition"));
    Ref<AlphaTransition> blend(tessaly2::ObjectFactory::createObjectOfKind<AlphaTransition>(*alpha));
    ASSERT_TRUE(blend);
    EXPECT_EQ(blend->getTime(), 1000);
}

} // namespace
