/*
 * Tests the category dialog on a stage, with clicks at screen positions and fades run to their
 * end, against the state of a one-player game. The fixture starts that game, and each test calls
 * build, which puts the player into CHOOSE_CATEGORY and fetches the dialog, before opening it. The
 * tests compare two moments: the choice is known at once, but the player goes on to ANSWERING only
 * when the dialog has closed.
 */
#include "dialogs/DialogCategory.h"

#include "DialogStage.h"
#include "core/Value.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"

#include <gtest/gtest.h>

using korvane::DialogCategory;
using korvane::GameFlow;
using korvane::testing::DialogStage;
using tessaly2::Ref;
namespace PlayerState = korvane::PlayerState;

namespace {

// The six buttons in a row at (100, 100), 50 pixels apart.
const char* const kDefinitions = R"(
<DialogCategory id="DIALOG_CATEGORY" x="100" y="100" width="300" height="60">
  <Vector id="components">
    <Button name="BUTTON_CATEGORY0" image="BUTTON" section="testdialogs" x="0" y="0"/>
    <Button name="BUTTON_CATEGORY1" image="BUTTON" section="testdialogs" x="50" y="0"/>
    <Button name="BUTTON_CATEGORY2" image="BUTTON" section="testdialogs" x="100" y="0"/>
    <Button name="BUTTON_CATEGORY3" image="BUTTON" section="testdialogs" x="150" y="0"/>
    <Button name="BUTTON_CATEGORY4" image="BUTTON" section="testdialogs" x="200" y="0"/>
    <Button name="BUTTON_CATEGORY5" image="BUTTON" section="testdialogs" x="250" y="0"/>
  </Vector>
</DialogCategory>)";

// One player on the hub, to choose the category of the next question.
class DialogCategoryTest : public testing::Test {
protected:
    // Closes the setup dialog and starts the game directly with one player, so no test here
    // depends on the setup's buttons or its question set.
    DialogCategoryTest()
    {
        korvane::SceneGame& game = *stage.game;
        game.closeDialog(game.findCachedDialog("DIALOG_GAMESETUPTIMEATTACK"));
        Ref<korvane::PlayerList> players = new korvane::PlayerList();
        players->add(new korvane::GamePlayer("Ann", 3));
        Ref<korvane::GameSettings> settings = new korvane::GameSettings();
        settings->mode = korvane::GameMode::TIME_ATTACK;
        GameFlow::current()->startGame(settings.get(), new korvane::GameProgress(), players.get());
    }

    static int32_t playerState()
    {
        return GameFlow::current()->getCurrentPlayer()->getStateMachine()->getCurrentState();
    }

    // Enters the state anew each time, because an earlier answer in the same test may have moved
    // the player on to ANSWERING.
    DialogCategory* build()
    {
        GameFlow::current()->getCurrentPlayer()->getStateMachine()->enterState(PlayerState::CHOOSE_CATEGORY);
        auto* dialog = tessaly2::kindCast<DialogCategory>(stage.game->getDialog(false, "", "DIALOG_CATEGORY"));
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    bool isOpen() const { return stage.game->isDialogOpen("DIALOG_CATEGORY"); }

    // As a member it is built before the constructor's body runs, which already needs its game.
    DialogStage stage{kDefinitions};
};

TEST_F(DialogCategoryTest, AClickChoosesAtOnceButThePlayerMovesOnOnlyWhenTheFadedDialogIsGone)
{
    stage.game->openDialog(build());
    EXPECT_EQ(DialogCategory::chosenCategory(), -1);
    stage.fadeOver();

    // x is 270, which lies 20 pixels inside button 3, whose left edge is at 100 + 150 = 250; y is
    // 20 below the top of the row.
    stage.click(100 + 3 * 50 + 20, 120);
    EXPECT_EQ(DialogCategory::chosenCategory(), 3);
    EXPECT_EQ(playerState(), PlayerState::CHOOSE_CATEGORY) << "not at the click";
    stage.fadeOver();
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(playerState(), PlayerState::ANSWERING);
    EXPECT_EQ(DialogCategory::chosenCategory(), 3) << "kept for the question";

    // A dialog dropped unanswered, as when the board screen is left, moves
    // no one on to a question of no category.
    stage.game->openDialog(build());
    stage.fadeOver();
    // Removes the dialog with no button clicked; the frames after it give a wrongly posted move
    // the time to show.
    stage.game->disposeDialog("DIALOG_CATEGORY");
    stage.stage.frames(2);
    EXPECT_EQ(playerState(), PlayerState::CHOOSE_CATEGORY);
}

TEST_F(DialogCategoryTest, ASavedChoiceClosesTheShownDialogAtOnceButOnlyACategoryOfAButtonIsTaken)
{
    struct Case {
        const char* saved; // null: no "categoryType"
        int32_t chosen;
    };
    // The buttons cover 0 to 5, so "2" and "5" are taken, while "9", "-1" and a missing key all
    // leave -1.
    for (const Case& c : {Case{"2", 2}, Case{"5", 5}, Case{"9", -1}, Case{"-1", -1}, Case{nullptr, -1}}) {
        SCOPED_TRACE(c.saved ? c.saved : "none");
        DialogCategory* dialog = build();
        Ref<tessaly2::Node> state = new tessaly2::Node("", "DialogState");
        if (c.saved)
            state->add(new tessaly2::Value(DialogCategory::kStateKey, std::string(c.saved)));
        // The state is loaded before the dialog opens, so a taken choice is already there when it
        // is shown.
        dialog->loadState(*state);
        stage.game->openDialog(dialog);
        stage.fadeOver();
        EXPECT_EQ(DialogCategory::chosenCategory(), c.chosen);
        // A negative choice means that nothing was taken: the dialog must then still be open and
        // the player still choosing.
        EXPECT_EQ(isOpen(), c.chosen < 0);
        EXPECT_EQ(playerState(), c.chosen < 0 ? PlayerState::CHOOSE_CATEGORY : PlayerState::ANSWERING);
        // The cases share one stage. A refused choice leaves its dialog open, so it is disposed of
        // before the next case builds its own.
        stage.game->disposeDialog("DIALOG_CATEGORY");
        stage.stage.frames(2);
    }
}

TEST_F(DialogCategoryTest, TheSavedStateHoldsTheChoice)
{
    DialogCategory* dialog = build();
    stage.game->openDialog(dialog);
    stage.fadeOver();
    // x is 320, 20 pixels inside button 4, which starts at 300.
    stage.click(100 + 4 * 50 + 20, 120);
    Ref<tessaly2::Node> state = new tessaly2::Node("", "DialogState");
    // Saved straight after the click, without waiting for the fade-out, so the choice must already
    // be in the state.
    dialog->saveState(*state);
    EXPECT_EQ(state->getValue(DialogCategory::kStateKey)->toInt(), 4);
}

} // namespace
