#pragma once
// The board screen with the setup and question-set dialogs as the game
// defines them, on images of the test's own: the dialogs stand at fixed
// places, their buttons 40 x 40 and switches 20 x 20, so that clicks can
// aim at them. The profile player "Ann" of colour 3 is current.

#include "../screens/ScreenStage.h"
#include "core/InputManager.h"
#include "core/PlayerProfiles.h"
#include "dialogs/DialogClasses.h"
#include "rules/GameConstants.h"
#include "rules/KorvanePlayer.h"
#include "screens/SceneGame.h"

#include <map>
#include <string>
#include <utility>

namespace korvane::testing {

class DialogStage {
public:
    static constexpr int32_t kFadeTime = 100;
    // The setup dialog's buttons, in screen pixels.
    static constexpr int32_t kNormalX = 120, kHardX = 220, kSetupButtonY = 120;
    // The question-set dialog at (50, 40); the first panel at (10, 60) in it,
    // 200 x 50, its switches at (20, 20) and (120, 20).
    static constexpr int32_t kSetX = 50, kSetY = 40, kPanelX = 10, kPanelY = 60, kPanelHeight = 50;
    static constexpr int32_t kAdultX = 20, kChildX = 120, kSwitchY = 20;

    // More definitions, of the test's own dialogs, may follow the game's;
    // the host's parameters.
    explicit DialogStage(const std::string& moreDefinitions = "", std::map<std::string, std::string> parameters = {})
        : stage(definitions() + moreDefinitions, std::move(parameters))
    {
        registerDialogClasses();
        s_gameConstants.dialogFadeTime = kFadeTime;
        profile = new KorvanePlayer("Ann");
        profile->color = 3;
        tessaly2::PlayerProfiles::instance()->addPlayer(profile);
        stage.addImages("testdialogs", {{"BUTTON", button.get()}, {"SWITCH", switchImage.get()}});
        title = stage.makeScene("SCENE_TITLE");
        game = stage.makeScene<SceneGame>("SCENE_GAME");
        stage.enter(title);
        stage.enter(game);
        stage.frame();
    }

    // Long enough for any fade.
    void fadeOver() { stage.frames(kFadeTime / 16 + 2); }

    void click(int32_t x, int32_t y)
    {
        game->getInputManager()->dispatchLeftButtonDown(x, y, 0, false);
        game->getInputManager()->dispatchLeftButtonUp(x, y, 0);
    }
    // The centre of a switch of panel i of the question-set dialog.
    void clickSwitch(int32_t panel, bool child)
    {
        click(kSetX + kPanelX + (child ? kChildX : kAdultX) + 10, kSetY + kPanelY + panel * kPanelHeight + kSwitchY + 10);
    }

    static std::string definitions()
    {
        return R"(<Scene id="SCENE_TITLE"/>
<SceneGame id="SCENE_GAME"><Vector id="scenecomponents">
  <GameNode name="GAMENODE_BOARD"/><GameNode name="GAMENODE_PATH"/><GameNode name="GAMENODE_TOKENRENDERER"/>
  <GameNode name="GAMENODE_TOKEN"/><GameNode name="GAMENODE_FLAGS"/><GameNode name="GAMENODE_PLAYER"/>
  <Sprite name="SPRITE_GAMEMODE" visible="false"/><Label name="LABEL_STATUS"/><UIRoll name="UIROLL" visible="false"/>
  <Button name="BUTTON_PAUSE" x="700" y="540" width="40" height="160"/>
  <Button name="BUTTON_MENU" x="750" y="540" width="40" height="160"/>
  <Sprite name="UIWEDGE"/><GameNode name="GAMENODE_ANIM"/><GameNode name="GAMENODE_SOUND"/>
</Vector></SceneGame>
<Sprite id="UIPLAYER_TOKEN"/>
<DialogGameSetupTimeAttack id="DIALOG_GAMESETUPTIMEATTACK" x="100" y="100" width="200" height="100">
  <Vector id="components">
    <Button name="BUTTON_NORMAL" image="BUTTON" section="testdialogs" x="0" y="0"/>
    <Button name="BUTTON_HARD" image="BUTTON" section="testdialogs" x="100" y="0"/>
  </Vector>
</DialogGameSetupTimeAttack>
<DialogQuestionSet id="DIALOG_QUESTIONSET" x="50" y="40" width="300" height="200">
  <Vector id="components">
    <Button name="BUTTON_OK" image="BUTTON" section="testdialogs" x="100" y="150"/>
    <Label name="LABEL_OK" x="110" y="160"/>
  </Vector>
  <Panel id="PANEL_QUESTIONSET" x="10" y="60" width="200" height="50">
    <Vector id="components">
      <Label name="LABEL_QUESTIONSET_PLAYER"/>
      <Switch name="SWITCH_QUESTIONSET_ADULT" image="SWITCH" section="testdialogs" x="20" y="20"/>
      <Switch name="SWITCH_QUESTIONSET_CHILD" image="SWITCH" section="testdialogs" x="120" y="20"/>
    </Vector>
  </Panel>
</DialogQuestionSet>)";
    }

    ScreenStage stage;
    tessaly2::Ref<tessaly2::MemorySurface32> button = framed(40, 4);
    tessaly2::Ref<tessaly2::MemorySurface32> switchImage = framed(20, 8);
    KorvanePlayer* profile = nullptr; // the profiles hold it
    tessaly2::Scene* title = nullptr;
    SceneGame* game = nullptr;

private:
    static tessaly2::Ref<tessaly2::MemorySurface32> framed(int32_t size, int32_t frames)
    {
        tessaly2::Ref<tessaly2::MemorySurface32> image = makeSurface32(size, size * frames, 0xFF808080u);
        image->setFrameCount(frames);
        return image;
    }
};

} // namespace korvane::testing
