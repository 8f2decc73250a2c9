/*
 * Tests that a button of the time attack setup starts a game of its difficulty, once for each
 * button. The test clicks, checks that nothing has started shortly before the fade-out ends, then
 * lets the fade finish and checks the settings, the player and the question set dialog that
 * follows. The order matters: the checks in the middle hold only while the setup dialog is still
 * fading.
 */
#include "dialogs/DialogGameSetupTimeAttack.h"

#include "DialogStage.h"
#include "dialogs/DialogQuestionSet.h"
#include "gui/Button.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"

#include <gtest/gtest.h>

using korvane::DialogGameSetupTimeAttack;
using korvane::DialogQuestionSet;
using korvane::GameFlow;
using korvane::testing::DialogStage;

namespace {

// One case of the test: x is where the click goes and difficulty what it must lead to, while
// button only gives the case its name.
struct Choice {
    const char* button;
    int32_t x;
    int32_t difficulty;
};

class DialogGameSetupTimeAttackTest : public testing::TestWithParam<Choice> {
protected:
    DialogStage stage;
};

TEST_P(DialogGameSetupTimeAttackTest, AButtonStartsATimeAttackGameForTheProfileOnlyAfterTheFadeOut)
{
    const Choice choice = GetParam();
    korvane::SceneGame& game = *stage.game;
    ASSERT_TRUE(game.isDialogOpen("DIALOG_GAMESETUPTIMEATTACK"));
    // The choice is read through a static function, so this also shows that the case before left
    // nothing behind.
    EXPECT_EQ(DialogGameSetupTimeAttack::chosenDifficulty(), -1) << "none when built";
    GameFlow* flow = GameFlow::current();
    ASSERT_NE(flow, nullptr);
    stage.fadeOver();

    stage.click(choice.x, DialogStage::kSetupButtonY);
    // The other button, while the dialog fades out: not taken.
    stage.click(choice.x == DialogStage::kNormalX ? DialogStage::kHardX : DialogStage::kNormalX,
                DialogStage::kSetupButtonY);
    // Still the first button's difficulty, although the other button was clicked after it.
    EXPECT_EQ(DialogGameSetupTimeAttack::chosenDifficulty(), choice.difficulty);
    // Stops one frame short of the fade time divided by 16: a fade time of 320 would give 19
    // frames.
    stage.stage.frames(DialogStage::kFadeTime / 16 - 1);
    EXPECT_EQ(flow->getStateMachine()->getCurrentState(), korvane::GameFlowState::CREATED) << "no START yet";
    // The settings are null until the game starts, so they may be dereferenced only after the next
    // fade.
    EXPECT_EQ(flow->getSettings(), nullptr);
    EXPECT_FALSE(game.isDialogOpen(DialogGameSetupTimeAttack::kQuestionSetDialog));

    stage.fadeOver();
    EXPECT_EQ(flow->getStateMachine()->getCurrentState(), korvane::GameFlowState::SETUP) << "START posted";
    const korvane::GameSettings& settings = *flow->getSettings();
    EXPECT_EQ(settings.mode, korvane::GameMode::TIME_ATTACK);
    EXPECT_EQ(settings.difficulty, choice.difficulty);
    EXPECT_EQ(settings.wedgesNeeded, 6);
    EXPECT_FALSE(settings.exactHubRoll);
    EXPECT_EQ(flow->getProgress()->dieValue, -1);
    // Asserted rather than expected, because the player at index 0 is read next.
    ASSERT_EQ(flow->playerCount(), 1);
    const korvane::GamePlayer& player = *flow->getPlayers()->get(0);
    EXPECT_EQ(player.getName(), "Ann");
    EXPECT_EQ(player.color, 3);
    // No question set is chosen yet, which is why the OK button of the next dialog is checked to
    // be disabled at the end.
    EXPECT_EQ(player.questionSet, -1);

    EXPECT_FALSE(game.isDialogOpen("DIALOG_GAMESETUPTIMEATTACK"));
    // Closing alone would leave the dialog in the cache; here it must be gone from there too.
    EXPECT_EQ(game.findCachedDialog("DIALOG_GAMESETUPTIMEATTACK"), nullptr) << "disposed";
    ASSERT_TRUE(game.isDialogOpen(DialogGameSetupTimeAttack::kQuestionSetDialog));
    auto* sets = tessaly2::kindCast<DialogQuestionSet>(game.findCachedDialog(DialogGameSetupTimeAttack::kQuestionSetDialog));
    ASSERT_NE(sets, nullptr);
    EXPECT_TRUE(sets->isOpenedBySetup());
    EXPECT_FALSE(sets->getOkButton()->isEnabled()) << "the player has no question set yet";
}

// The last argument names each case after its button; such names must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Buttons, DialogGameSetupTimeAttackTest,
                         testing::Values(Choice{"BUTTON_NORMAL", DialogStage::kNormalX, 0},
                                         Choice{"BUTTON_HARD", DialogStage::kHardX, 1}),
                         [](const testing::TestParamInfo<Choice>& info) { return std::string(info.param.button); });

} // namespace
