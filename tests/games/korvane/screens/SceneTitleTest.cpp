/*
 * Checks the title screen from loading to the change to the board screen. The fixture requests an
 * image while the loader is held back, so the title starts out loading; finishLoading lets the
 * loader's thread work and runs the frame that notices. A click is either remembered until then or
 * acted on at once, and goingToGame recognises the pending change. Other tests call showProgress
 * and goToGame directly, and a parameterised fixture passes host parameters in before the title is
 * built.
 */
#include "screens/SceneTitle.h"

#include "ScreenStage.h"
#include "core/InputManager.h"
#include "gui/Label.h"
#include "rules/KorvanePlayer.h"
#include "scene/AlphaTransition.h"
#include "scene/ModifierCycle.h"
#include "scene/ModifierFade.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <thread>

using korvane::SceneTitle;
using korvane::testing::ScreenStage;
using tessaly2::CursorShape::Arrow;
using tessaly2::CursorShape::Hand;
using tessaly2::Scene;

namespace {

// An image that the loader loads at once.
class InstantImage : public korvane::testing::PresetResource {
public:
    using PresetResource::PresetResource;
    void load() override { finishLoad(false, [] {}); }
};

// Tests depend on these numbers: the bar's rectangle is what progress is measured against, and
// #123456 is the colour the link label must keep when the host names none.
const char* const kDefinitions = R"(
  <SceneTitle id="SCENE_TITLE">
    <Vector id="scenecomponents">
      <Sprite name="LOADING_BAR" x="20" y="30" width="200" height="10"/>
      <Sprite name="BUTTON_START" alpha="0"/>
      <Sprite name="PLAY_TEXT" alpha="0"/>
      <Label name="VANTU_URL" color="#123456"/>
    </Vector>
  </SceneTitle>
  <Scene id="SCENE_GAME"/>
)";

// The title shown on its own first frame, with one image requested and the
// loader held back: start-up enables it, and until then loading has not
// finished.
class SceneTitleTest : public testing::Test {
protected:
    // The section is requested before the title is entered; with nothing outstanding, its first
    // frame could already find loading finished. The image member is declared after the stage, but
    // both exist by the time this body runs.
    explicit SceneTitleTest(std::map<std::string, std::string> parameters = {}) : stage(kDefinitions, parameters)
    {
        stage.addResources("later", {{"IMAGE", new InstantImage(image.get())}});
        stage.resources->requestSection("later");
        title = stage.makeScene<SceneTitle>("SCENE_TITLE");
        game = stage.makeScene("SCENE_GAME");
        stage.enter(title);
    }

    void release(int32_t x = 400, int32_t y = 300) { title->getInputManager()->dispatchLeftButtonUp(x, y, 0); }

    // The loader loads the image on its own thread; the frame after it has
    // finds loading finished.
    void finishLoading()
    {
        stage.resources->setEnabled(true);
        stage.resources->wakeLoader();
        // The loader is a real thread that the fake clock doesn't drive, hence real sleeps, 1000
        // of 5 ms at most. The limit turns a loader that doesn't finish into a failed expectation
        // instead of a hang.
        for (int wait = 0; wait < 1000 && stage.resources->isLoading(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stage.frame();
    }

    // A change to the board screen through a new cross-fade of a second is pending.
    bool goingToGame() const
    {
        const auto* fade = tessaly2::kindCast<tessaly2::AlphaTransition>(stage.manager->getTransition());
        return stage.manager->getNextScene() == game && fade && fade->getTime() == 1000;
    }

    tessaly2::Sprite* component(const char* name) const
    {
        return tessaly2::kindCast<tessaly2::Sprite>(title->findComponent(name));
    }

    ScreenStage stage;
    tessaly2::Ref<tessaly2::MemorySurface32> image = korvane::testing::makeSurface32(4, 4);
    SceneTitle* title = nullptr;
    Scene* game = nullptr;
};

TEST_F(SceneTitleTest, AClickDuringLoadingStartsTheGameOnceLoadingHasFinished)
{
    EXPECT_EQ(component("LOADING_BAR")->getClipRect()->w, 0) << "nothing of the bar shows before any progress";
    release();
    release();
    // Entering the title has already run a frame, so sleeps are counted from here.
    const size_t slept = stage.clock.sleeps().size();
    stage.frames(3);
    EXPECT_TRUE(title->isStartRequested());
    EXPECT_FALSE(title->isLoaded());
    EXPECT_EQ(stage.manager->getNextScene(), nullptr);
    EXPECT_EQ(stage.clock.sleeps().size() - slept, 3u) << "each loading frame leaves the processor to the loader";
    EXPECT_EQ(stage.clock.sleeps().back(), SceneTitle::kLoadingSleepMs);

    // The first frame that finds loading finished shows the finished state.
    finishLoading();
    EXPECT_TRUE(title->isLoaded());
    EXPECT_EQ(stage.window.cursorShape(), Hand);
    EXPECT_EQ(component("LOADING_BAR")->getClipRect(), nullptr) << "the whole bar shows";
    // Asserted rather than expected, because front() on an empty list is undefined.
    ASSERT_EQ(component("BUTTON_START")->getModifiers().size(), 1u);
    EXPECT_TRUE(tessaly2::kindCast<tessaly2::ModifierCycle>(component("BUTTON_START")->getModifiers().front().get()));
    ASSERT_EQ(component("PLAY_TEXT")->getModifiers().size(), 1u);
    EXPECT_TRUE(tessaly2::kindCast<tessaly2::ModifierFade>(component("PLAY_TEXT")->getModifiers().front().get()));
    // Loading is stamped as done for the usage report: its time stops growing.
    const uint32_t loadSeconds = ScreenStage::playTimer().loadSeconds();
    // Five more seconds would show in the count if it were still running.
    stage.clock.advance(5000);
    EXPECT_EQ(ScreenStage::playTimer().loadSeconds(), loadSeconds);
    // The next frame honours the click, without a second one, and only once.
    stage.frame();
    EXPECT_TRUE(goingToGame());
    EXPECT_FALSE(title->isStartRequested());
    EXPECT_EQ(stage.window.cursorShape(), Arrow) << "the hand was the title's alone";
}

TEST_F(SceneTitleTest, AClickAfterLoadingGoesAtOnceWithTheArrowCursor)
{
    finishLoading();
    ASSERT_TRUE(title->isLoaded());
    // The end of loading starts nothing by itself; the title waits for a click.
    EXPECT_EQ(stage.manager->getNextScene(), nullptr);
    release(10, 590);
    EXPECT_EQ(stage.window.cursorShape(), Arrow);
    EXPECT_TRUE(goingToGame());
    EXPECT_FALSE(title->isStartRequested());
}

TEST_F(SceneTitleTest, TheBarShowsTheShareOfItselfThatHasLoadedAndNothingForAProgressThatIsNoNumber)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The width is the clamped share of the bar's 200, cut to a whole pixel: 0.25 gives 50, and
    // 0.999 gives 199.8 and so 199. NaN compares false with every number, so it can slip through a
    // clamp, and converting it to an integer is undefined; hence its own rows, in both signs.
    const struct {
        double progress;
        int32_t width;
    } cases[] = {{0.0, 0}, {0.25, 50}, {0.999, 199}, {1.0, 200}, {nan, 0}, {-nan, 0},
                 {infinity, 200}, {-infinity, 0}, {-0.5, 0}, {7.0, 200}, {1e300, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        title->showProgress(c.progress);
        const tessaly2::Rect* clip = component("LOADING_BAR")->getClipRect();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(*clip, (tessaly2::Rect{20, 30, c.width, 10}));
    }
}

TEST_F(SceneTitleTest, AnEmptyProfileListGetsAWebplayerWhoPlaysAndIsSavedAndASavedPlayerNone)
{
    // The first round leaves a webplayer stored. The second makes a new list and saves it without
    // loading, so Ann is then the one player on record.
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "a saved player" : "no player");
        const std::string expected = saved ? "Ann" : "webplayer";
        tessaly2::PlayerProfiles& profiles = *tessaly2::PlayerProfiles::create("1", true);
        if (saved) {
            profiles.addPlayer(new korvane::KorvanePlayer("Ann"));
            ASSERT_TRUE(profiles.save());
        }
        title->goToGame();
        ASSERT_EQ(profiles.players().size(), 1u);
        EXPECT_EQ(profiles.getCurrentPlayer()->getName(), expected);
        EXPECT_TRUE(goingToGame());
        // The next start finds the same one player.
        tessaly2::PlayerProfiles& reloaded = *tessaly2::PlayerProfiles::create("1", true);
        // In the first round the test itself saved nothing, so finding the player here shows that
        // goToGame did.
        reloaded.load();
        ASSERT_EQ(reloaded.players().size(), 1u);
        EXPECT_EQ(reloaded.players().front()->getName(), expected);
    }
}

struct LinkCase {
    std::map<std::string, std::string> parameters;
    std::wstring text;
    int32_t color;
};

class SceneTitleLinkTest : public SceneTitleTest, public testing::WithParamInterface<LinkCase> {
protected:
    // GetParam is static and already set when the fixture is constructed, so it can be used here
    // although the WithParamInterface base is initialised after SceneTitleTest.
    SceneTitleLinkTest() : SceneTitleTest(GetParam().parameters) {}
};

TEST_P(SceneTitleLinkTest, TheLinkLabelTakesTheHostsTextAndColourAndKeepsItsOwnWithout)
{
    const auto* label = tessaly2::kindCast<tessaly2::Label>(title->findComponent("VANTU_URL"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), GetParam().text);
    EXPECT_EQ(label->getTextColor(), GetParam().color);
}

// Text and colour are replaced independently. Without "#" the colour is read as decimal, and the
// unreadable "red" gives 0, not the label's own colour. In the last row the single byte 0xE9
// becomes U+00E9, as in Latin-1; it would not be valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    HostParameters, SceneTitleLinkTest,
    testing::Values(LinkCase{{}, L"www.vantu.example", 0x123456},
                    LinkCase{{{"localURL", "games.example.org"}, {"localURLColor", "#ff8000"}}, L"games.example.org",
                             0xFF8000},
                    LinkCase{{{"localURLColor", "255"}}, L"www.vantu.example", 255},
                    // Not "#" and hexadecimal, and no leading digits: 0.
                    LinkCase{{{"localURLColor", "red"}}, L"www.vantu.example", 0},
                    LinkCase{{{"localURL", "caf\xe9.example"}}, L"caf\u00e9.example", 0x123456}));

} // namespace
