/*
 * Drives a SceneKorvane on a ScreenStage and checks its hot keys, sound indicator, window
 * listening and the reset of its buttons. Characters enter through the scene's input manager, and
 * their effects are read back from the dialog, the sound manager, the speaker sprite or the
 * restart callback. Key texts sit in the shared constant registry and count at the moment of
 * typing, so a test may replace them after the scene is built. Scene changes and fades advance
 * with the frames the stage runs.
 */
#include "screens/SceneKorvane.h"

#include "ScreenStage.h"
#include "core/InputManager.h"
#include "gui/Button.h"
#include "rules/GameConstants.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <string>

using korvane::SceneKorvane;
using korvane::testing::ScreenStage;
using tessaly2::Scene;

namespace {

// Three buttons at different depths: directly in the scene, inside a panel, and under a suspended
// node. SCENE_GAME is the screen to leave for, and DIALOG_PAUSE is what the pause key opens.
const char* const kDefinitions = R"(
  <SceneKorvane id="SCENE_OTHER">
    <Vector id="scenecomponents">
      <Button name="PLAIN" width="20" height="80"/>
      <Panel name="PANEL">
        <Vector id="components"><Button name="NESTED" width="20" height="80"/></Vector>
      </Panel>
      <GameNode name="HELD" suspended="true">
        <Vector id="children"><Button name="FROZEN" width="20" height="80"/></Vector>
      </GameNode>
    </Vector>
  </SceneKorvane>
  <Scene id="SCENE_GAME"/>
  <Dialog id="DIALOG_PAUSE"/>
)";

class SceneKorvaneTest : public testing::Test {
protected:
    // The stage member is built before this body runs, so the registry is there for setString.
    // SCENE_GAME is registered because tests fetch it from the manager by that name.
    SceneKorvaneTest()
    {
        korvane::s_gameConstants.speakerX = 764;
        korvane::s_gameConstants.speakerY = 12;
        ScreenStage::setString("GAME_KEY_RESTART", "r");
        ScreenStage::setString("GAME_KEY_PAUSE", "p");
        ScreenStage::setString("GAME_KEY_SOUND", "s");
        scene = stage.makeScene<SceneKorvane>("SCENE_OTHER");
        stage.makeScene("SCENE_GAME");
        stage.enter(scene);
    }
    // The restart question is static and would outlive this scene; clearing it lets another test
    // start with none installed.
    ~SceneKorvaneTest() override { SceneKorvane::setRestartQuestion(nullptr); }

    // Typed on the keyboard: through the scene's input, as the frame dispatches it.
    void type(char code) { scene->getInputManager()->dispatchChar(static_cast<unsigned char>(code)); }

    ScreenStage stage{kDefinitions};
    SceneKorvane* scene = nullptr;
};

TEST_F(SceneKorvaneTest, AHotKeyIsItsConstantsFirstCharacterALetterInEitherCaseAndAnEmptyConstantNoKey)
{
    struct Case {
        const char* constant;
        char typed;
        bool toggles;
    };
    // The digit 9 has code 57, and 57 - 32 = 25, so that row catches case folding applied to a
    // character that is no letter.
    const Case cases[] = {
        {"p", 'p', true},  {"p", 'P', true},  {"p", '0', false},
        // Only letters have a case: the code 32 below "P" is the digit 0.
        {"P", 'P', true},  {"P", 'p', true},  {"P", '0', false},
        {"pause", 'p', true},  {"9", '9', true},  {"9", 25, false},
        // An absent constant reads as empty text, which names no key, not code 0.
        {"", 'p', false},  {"", '\0', false}, {"", ' ', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("constant \"") + c.constant + "\", typed code " + std::to_string(c.typed));
        ScreenStage::setString("GAME_KEY_PAUSE", c.constant);
        type(c.typed);
        EXPECT_EQ(scene->isDialogOpen("DIALOG_PAUSE"), c.toggles);
        // The same key again closes the pause and drops it from the cache.
        type(c.typed);
        // Two toggles or none both end closed, so each row starts from the same state.
        EXPECT_FALSE(scene->isDialogOpen("DIALOG_PAUSE"));
        EXPECT_EQ(scene->findCachedDialog("DIALOG_PAUSE"), nullptr);
    }
}

TEST_F(SceneKorvaneTest, ACharacterOfSeveralKeysRunsEachAndStaysForOtherListeners)
{
    // The fixture has pause on "p", so a typed 'p' now matches both constants.
    ScreenStage::setString("GAME_KEY_SOUND", "P");
    EXPECT_FALSE(scene->onChar('p'));
    EXPECT_TRUE(scene->isDialogOpen("DIALOG_PAUSE"));
    EXPECT_TRUE(tessaly2::SoundManager::instance()->isMuted());
}

TEST_F(SceneKorvaneTest, TheSpeakerShowsEachSwitchFadingInFromNothingAndGoesAfter2800Ms)
{
    tessaly2::Sprite* speaker = scene->getSpeaker();
    const tessaly2::SoundManager& sound = *tessaly2::SoundManager::instance();
    ASSERT_FALSE(sound.isMuted());
    EXPECT_EQ(speaker->getParent(), nullptr) << "in the tree only from its first use";
    EXPECT_EQ(speaker->getX(), 764);
    EXPECT_EQ(speaker->getY(), 12);

    type('s');
    EXPECT_TRUE(sound.isMuted());
    EXPECT_TRUE(ScreenStage::playTimer().isSoundMuted()) << "the usage report tells the sound was off";
    EXPECT_EQ(speaker->getImage(), stage.speakerOff.get());
    EXPECT_EQ(speaker->getParent(), scene->getRootLayer());
    EXPECT_EQ(speaker->getNextSibling(), nullptr) << "drawn above everything attached before it";
    // 500 ms is past the fade-in but short of the 2800 ms, so the second switch finds the speaker
    // fully shown.
    stage.frames(5, 100);
    EXPECT_EQ(speaker->getAlpha(), 255);

    // Switched back within the 2800 ms: on again, fading in from alpha 0.
    // Frames of 100 ms; a fade sets the share of its time that had passed
    // when the frame began.
    type('s');
    EXPECT_FALSE(sound.isMuted());
    EXPECT_FALSE(ScreenStage::playTimer().isSoundMuted());
    EXPECT_EQ(speaker->getImage(), stage.speakerOn.get());
    // Alpha moves by 85, a third of 255, per 100 ms frame, so either fade lasts 300 ms. The frame
    // ending at 200 began at 100, a third into the fade-in, hence 85; the one ending at 2600 is a
    // third into the fade-out, hence 255 - 85 = 170.
    const struct {
        int32_t atMs;
        int32_t alpha;
    } steps[] = {{100, 0}, {200, 85}, {300, 170}, {400, 255}, {2500, 255}, {2600, 170}, {2700, 85}, {2800, 0}};
    int32_t now = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.atMs);
        // Runs just the frames between two steps, such as 21 from 400 to 2500, so the times must
        // rise in multiples of 100.
        stage.frames((step.atMs - now) / 100, 100);
        now = step.atMs;
        EXPECT_EQ(speaker->getAlpha(), step.alpha);
    }
    EXPECT_TRUE(speaker->getModifiers().empty());
    EXPECT_EQ(speaker->getParent(), scene->getRootLayer()) << "it stays, invisible, between uses";
}

TEST_F(SceneKorvaneTest, WhileShownItListensToTheWindowAndTheRestartKeyAsksOverTheBoardScreen)
{
    tessaly2::MessageListenerList& listeners = *stage.display->getMessageListeners();
    EXPECT_TRUE(listeners.contains(scene));
    // Without the question installed the key does nothing.
    type('r');

    // Static, so the lambda can write it without a capture.
    static Scene* asked = nullptr;
    SceneKorvane::setRestartQuestion([](Scene& gameScene) { asked = &gameScene; });
    type('R');
    EXPECT_EQ(asked, stage.manager->getScene("SCENE_GAME"));

    stage.enter(stage.manager->getScene("SCENE_GAME"));
    stage.frame();
    EXPECT_FALSE(listeners.contains(scene));
}

TEST_F(SceneKorvaneTest, LeavingPutsItsButtonsBackToNormalButThoseUnderASuspendedNode)
{
    auto button = [this](const char* name) { return tessaly2::kindCast<tessaly2::Button>(scene->findComponent(name)); };
    tessaly2::Button* frozen = tessaly2::kindCast<tessaly2::Button>(scene->findComponent("HELD")->getFirstChild());
    ASSERT_TRUE(button("PLAIN") && button("NESTED") && frozen);
    // With two looks, a frozen button that merely ended in one fixed state would fail in one of
    // the rounds.
    for (const int32_t look : {tessaly2::ButtonState::Over, tessaly2::ButtonState::Pressed}) {
        SCOPED_TRACE(look);
        for (tessaly2::Button* b : {button("PLAIN"), button("NESTED"), frozen})
            b->setState(look);
        stage.enter(stage.manager->getScene("SCENE_GAME"));
        stage.frame(); // the old scene is left a frame after the change
        EXPECT_EQ(button("PLAIN")->getState(), tessaly2::ButtonState::Normal);
        EXPECT_EQ(button("NESTED")->getState(), tessaly2::ButtonState::Normal);
        EXPECT_EQ(frozen->getState(), look) << "a suspended subtree keeps its look";
        stage.enter(scene);
    }
}

} // namespace
