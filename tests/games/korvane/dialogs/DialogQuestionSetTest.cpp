/*
 * Drives the question-set dialog through a DialogStage and checks its layout, its switches and
 * what OK does, both when opened from the menu and when reached through the setup. The fixture
 * starts a game with three players and leaves the dialog open, so its tests begin with the panels
 * on show. Clicks go through the stage, and their effect is read back from the switches, the
 * flow's players, the profile and the scene. Opening and closing take a fade, which has to run out
 * before a test asks whether the dialog is still there. The last test builds a stage of its own,
 * because it needs the setup still to come.
 */
#include "dialogs/DialogQuestionSet.h"

#include "DialogStage.h"
#include "core/ConstantRegistry.h"
#include "core/Node.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/Switch.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "scene/Panel.h"
#include "screens/UIPlayer.h"
#include "screens/UIToken.h"

#include <gtest/gtest.h>

#include <vector>

using korvane::DialogQuestionSet;
using korvane::GameFlow;
using korvane::GamePlayer;
using korvane::testing::DialogStage;
using tessaly2::Ref;

namespace {

// Three players, Ann (the profile) without a set, Bob adult and Cy child,
// and the question-set dialog opened over the board as the menu opens it.
class DialogQuestionSetTest : public testing::Test {
protected:
    DialogQuestionSetTest()
    {
        korvane::SceneGame& game = *stage.game;
        Ref<korvane::PlayerList> players = new korvane::PlayerList();
        // The three values cover a player without a set (-1), an adult (0) and a child (1), so the
        // first look at the dialog shows all three states of a panel.
        for (const auto& [name, set] : {std::pair{"Ann", -1}, std::pair{"Bob", 0}, std::pair{"Cy", 1}}) {
            auto* player = new GamePlayer(name, 0);
            player->questionSet = set;
            players->add(player);
        }
        stage.startTimeAttack(players);
        // The profile starts at 0 while Ann's player has -1. A later 1 on the profile therefore
        // shows that the choice in the dialog reached it.
        stage.profile->questionSet = 0;
        dialog = tessaly2::kindCast<DialogQuestionSet>(game.getDialog(false, "", "DIALOG_QUESTIONSET"));
        EXPECT_NE(dialog, nullptr);
        dialog->setOpenedBySetup(false);
        game.openDialog(dialog);
        stage.fadeOver();
    }

    static GameFlow& flow() { return *GameFlow::current(); }
    static GamePlayer& player(int32_t i) { return *flow().getPlayers()->get(i); }
    // Searches inside one panel, because the panels use the same switch names. The index must be
    // that of an existing panel holding the switch, since the result is dereferenced unchecked.
    tessaly2::Switch& switchOf(int32_t panel, const char* name) const
    {
        return *tessaly2::kindCast<tessaly2::Switch>(dialog->getPanels()[static_cast<size_t>(panel)]->findComponent(name));
    }
    // "-" none, "A" adult, "C" child checked, panel by panel.
    std::string checks() const
    {
        std::string shown;
        for (int32_t i = 0; i < static_cast<int32_t>(dialog->getPanels().size()); ++i) {
            const bool adult = switchOf(i, DialogQuestionSet::kAdultSwitch).isChecked();
            const bool child = switchOf(i, DialogQuestionSet::kChildSwitch).isChecked();
            // A panel with both switches on gives '2', which none of the expected strings
            // contains, so a radio group letting two through fails the comparison. The opening
            // sets -1, 0 and 1 read as "-AC".
            shown += adult && child ? '2' : adult ? 'A' : child ? 'C' : '-';
        }
        return shown;
    }

    DialogStage stage;
    // Does not own the dialog. OK disposes of it, so the tests work out the button's position
    // before they click and leave the pointer alone after the fade.
    DialogQuestionSet* dialog = nullptr;
};

TEST_F(DialogQuestionSetTest, PanelsStandOneBelowAnotherWithOkTwentyPixelsUnderTheLastAndTheHeightToMatch)
{
    ASSERT_EQ(dialog->getPanels().size(), 3u);
    const wchar_t* const names[] = {L"Ann", L"Bob", L"Cy"};
    for (int32_t i = 0; i < 3; ++i) {
        const tessaly2::Panel& panel = *dialog->getPanels()[static_cast<size_t>(i)];
        EXPECT_EQ(panel.getY(), DialogStage::kPanelY + i * DialogStage::kPanelHeight) << i;
        EXPECT_EQ(panel.getParent(), dialog->getComponents());
        EXPECT_EQ(tessaly2::kindCast<tessaly2::Label>(panel.findComponent(DialogQuestionSet::kPlayerLabel))->getText(),
                  names[i]);
    }
    // The panels end at the first panel's y plus three panel heights, and the gap comes on top of
    // that. The label and the dialog's height are then checked against this same value, so all
    // three must move together.
    const int32_t okY = DialogStage::kPanelY + 3 * DialogStage::kPanelHeight + DialogQuestionSet::kOkGap;
    EXPECT_EQ(dialog->getOkButton()->getY(), okY);
    EXPECT_EQ(dialog->findComponent(DialogQuestionSet::kOkLabel)->getY(), okY + 10) << "moves with OK";
    EXPECT_EQ(dialog->getHeight(), okY + DialogQuestionSet::kBottomMargin + 40);
}

TEST_F(DialogQuestionSetTest, SwitchesShowEachPlayersSetAndAChoiceSetsThePlayerAndTheProfileOfItsName)
{
    EXPECT_EQ(checks(), "-AC");
    EXPECT_FALSE(dialog->getOkButton()->isEnabled()) << "Ann has no set";

    stage.clickSwitch(0, true);
    EXPECT_EQ(checks(), "CAC");
    EXPECT_EQ(player(0).questionSet, 1);
    EXPECT_EQ(stage.profile->questionSet, 1) << "Ann is the profile";
    EXPECT_TRUE(dialog->getOkButton()->isEnabled());

    // Each panel is a radio group of its own.
    stage.clickSwitch(1, true);
    stage.clickSwitch(2, false);
    EXPECT_EQ(checks(), "CCA");
    const std::vector<int32_t> sets = {player(0).questionSet, player(1).questionSet, player(2).questionSet};
    EXPECT_EQ(sets, (std::vector<int32_t>{1, 1, 0}));
    EXPECT_EQ(stage.profile->questionSet, 1) << "the others are not the profile";

    stage.clickSwitch(0, false);
    EXPECT_EQ(checks(), "ACA");
    EXPECT_EQ(player(0).questionSet, 0);
    EXPECT_EQ(stage.profile->questionSet, 0);
}

TEST_F(DialogQuestionSetTest, OkFromTheMenuClosesAndDisposesWithoutStartingTheGame)
{
    // Ann has no set yet, which keeps OK disabled; without this choice the click below would do
    // nothing.
    stage.clickSwitch(0, false);
    const int32_t okY = DialogStage::kSetY + dialog->getOkButton()->getY() + 20;
    stage.click(DialogStage::kSetX + 120, okY);
    stage.fadeOver();
    EXPECT_FALSE(stage.game->isDialogOpen("DIALOG_QUESTIONSET"));
    EXPECT_EQ(stage.game->findCachedDialog("DIALOG_QUESTIONSET"), nullptr);
    // Gives the flow ample time to begin, so that staying in SETUP is a result and not just a
    // matter of looking too early.
    stage.stage.frames(400);
    EXPECT_EQ(flow().getStateMachine()->getCurrentState(), korvane::GameFlowState::SETUP);
}

TEST_F(DialogQuestionSetTest, OkFromTheMenuShowsTheNewSetOnTheTokensAndPanels)
{
    Ref<tessaly2::MemorySurface32> child = korvane::testing::makeSurface32(64, 64, 0xFF00C000u);
    stage.stage.addImages("dialogs", {{"CHILD_PLAYERLEFT_TOKEN_COLOR0", child.get()}});
    // The sets' ids, which name the pictures.
    Ref<tessaly2::Vector> sets = new tessaly2::Vector("QUESTIONSET");
    for (const auto& [number, id] : {std::pair{0, "ADULT"}, std::pair{1, "CHILD"}}) {
        auto* entry = static_cast<tessaly2::Node*>(sets->add(new tessaly2::Node("", "QuestionSet")));
        entry->add(new tessaly2::Value("idQuestionSet", number, true));
        entry->add(new tessaly2::Value("idString", id, true));
    }
    tessaly2::ConstantRegistry::storeVector(*sets);
    stage.clickSwitch(0, true);
    // The pictures must be made before the click: the token has to be clean here, or its dirty
    // parts afterwards would say nothing about OK.
    stage.stage.frames(3); // the tokens' pictures made
    korvane::UIToken* token = stage.game->getToken("Ann");
    ASSERT_NE(token, nullptr);
    ASSERT_FALSE(token->isPartsDirty());
    stage.click(DialogStage::kSetX + 120, DialogStage::kSetY + dialog->getOkButton()->getY() + 20);
    EXPECT_TRUE(token->isPartsDirty()) << "made again in the child set's colours";
    korvane::UIPlayer* panel = stage.game->getPlayerPanel("Ann");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getTokenSprite()->getImage(), child.get());
}

// The whole start: the setup's hard button, the child set, OK; the flow
// begins only after the board's presentation.
TEST(DialogQuestionSetStart, OkAfterTheSetupRunsThePresentationAndThenTheGameBegins)
{
    DialogStage stage;
    stage.fadeOver();
    stage.click(DialogStage::kHardX, DialogStage::kSetupButtonY);
    stage.fadeOver();
    stage.fadeOver();
    auto* dialog = tessaly2::kindCast<DialogQuestionSet>(stage.game->findCachedDialog("DIALOG_QUESTIONSET"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->getPanels().size(), 1u);
    // The same click is made twice. This first one, with no set chosen, has to leave the dialog
    // open; the one after the switch closes it.
    stage.click(DialogStage::kSetX + 120, DialogStage::kSetY + dialog->getOkButton()->getY() + 20);
    EXPECT_TRUE(stage.game->isDialogOpen("DIALOG_QUESTIONSET")) << "OK is disabled without a set";
    stage.clickSwitch(0, true);
    stage.click(DialogStage::kSetX + 120, DialogStage::kSetY + dialog->getOkButton()->getY() + 20);
    stage.fadeOver();
    EXPECT_FALSE(stage.game->isDialogOpen("DIALOG_QUESTIONSET"));
    GameFlow& flow = *GameFlow::current();
    EXPECT_EQ(flow.getStateMachine()->getCurrentState(), korvane::GameFlowState::SETUP) << "not before the board stands";
    // The state is read on both sides of this wait: SETUP when the dialog has just gone, PLAYING
    // once the presentation has run.
    stage.stage.frames(600);
    EXPECT_EQ(flow.getStateMachine()->getCurrentState(), korvane::GameFlowState::PLAYING);
    EXPECT_EQ(flow.getSettings()->difficulty, 1);
    EXPECT_EQ(flow.getPlayers()->get(0)->questionSet, 1);
}

} // namespace
