/*
 * Checks the hint bubble on a DialogStage: where it stands for a given arrow corner, how its
 * controls stack, how a wider text resizes it and what OK does to the hint. The layout tests take
 * the bubble from the scene by its id and read positions back, while the last one goes through
 * HintManager and the pause count of GameFlow. The scene caches the bubble, so tests that use it
 * in several cases dispose of it after each to have the next one built anew.
 */
#include "dialogs/DialogHint.h"

#include "DialogStage.h"
#include "gui/Button.h"
#include "gui/StyleLabel.h"
#include "gui/Switch.h"
#include "rules/GameFlow.h"
#include "rules/HintManager.h"

#include <gtest/gtest.h>

#include <filesystem>

using korvane::DialogHint;
using korvane::HintManager;
using korvane::testing::DialogStage;
using tessaly2::GameNode;
using tessaly2::Ref;

namespace {

constexpr int32_t kBottomOffset = 14;
constexpr int32_t kTextWidth = 150;

// The bubble of the game's layout on the test's images: the header and the
// text without a font keep the heights given here (16 and 40), the switch is
// 20 high, the buttons 40.
const char* const kDefinitions = R"(
<DialogHint id="DIALOG_HINT" width="200" height="100">
  <Vector id="components">
    <Label name="LABEL_HEADER" x="25" y="10" width="150" height="16"/>
    <StyleLabel name="LABEL_TEXT" x="25" y="14" width="150" height="40"/>
    <Switch name="SWITCH" image="SWITCH" section="testdialogs" x="30" y="0"/>
    <Sprite name="LABEL_SHOW_HINT" x="56" y="0" width="100" height="12"/>
    <Button name="BUTTON_HELP" image="BUTTON" section="testdialogs" x="80" y="0"/>
    <Button name="BUTTON_OK" image="BUTTON" section="testdialogs" x="80" y="0"/>
  </Vector>
</DialogHint>)";

class DialogHintTest : public testing::Test {
protected:
    DialogHintTest()
    {
        korvane::SceneGame& game = *stage.game;
        game.closeDialog(game.findCachedDialog("DIALOG_GAMESETUPTIMEATTACK"));
        // The layout tests count on this value: with the OK button at 160 the bubble is 160 + 14 +
        // 40 = 214 high.
        korvane::s_gameConstants.hintBottomOffset = kBottomOffset;
        // No hints but those the test shows: a manager without a hints file,
        // whatever folder the test runs in.
        game.disposeDialog("DIALOG_HINT");
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(stage.stage.folder.path());
        HintManager::create();
        // The working folder belongs to the whole process, so it is put back as soon as the
        // manager exists.
        std::filesystem::current_path(previous);
    }

    DialogHint* bubble() const { return tessaly2::kindCast<DialogHint>(stage.game->findCachedDialog("DIALOG_HINT")); }
    bool isOpen() const { return stage.game->isDialogOpen("DIALOG_HINT"); }
    // Made as the hint manager makes it, with the switch and the help
    // button offered or not, then opened.
    DialogHint* open(bool withSwitch, bool withHelp, int32_t corner, int32_t x, int32_t y)
    {
        auto* dialog = tessaly2::kindCast<DialogHint>(stage.game->getDialog(true, "", "DIALOG_HINT"));
        EXPECT_NE(dialog, nullptr);
        // Both are decided before the dialog opens, since a hidden control changes where those
        // below it stand.
        dialog->getSwitch()->setVisible(withSwitch);
        dialog->getHelpButton()->setVisible(withHelp);
        dialog->setArrow(corner);
        dialog->setPosition(x, y);
        stage.game->openDialog(dialog);
        return dialog;
    }
    void clickOk(const DialogHint& dialog)
    {
        const tessaly2::Button& ok = *dialog.getOkButton();
        stage.click(ok.getAbsoluteX() + 20, ok.getAbsoluteY() + 20);
    }

    DialogStage stage{kDefinitions};
};

TEST_F(DialogHintTest, TheArrowCornerTouchesThePositionAndTheBubbleCentresOnItWithoutArrow)
{
    struct Case {
        int32_t corner;
        int32_t x, y;
    };
    // A bubble of 160 x 90 for the point (300, 200).
    const Case cases[] = {{8, 140, 110}, {6, 300, 110}, {2, 140, 200}, {0, 300, 200}, {4, 220, 155}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        // placeFor takes the point by reference and overwrites it with the bubble's corner, so
        // each case starts from the point again. Corner 8 gives 300 - 160 = 140 and 200 - 90 =
        // 110; corner 4 takes half the size, 300 - 80 = 220 and 200 - 45 = 155.
        int32_t x = 300;
        int32_t y = 200;
        DialogHint::placeFor(c.corner, 160, 90, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // And so the bubble stands when it shows.
    DialogHint& shown = *open(false, false, 8, 300, 200);
    EXPECT_EQ(shown.getX(), 300 - shown.getWidth());
    EXPECT_EQ(shown.getY(), 200 - shown.getHeight());
}

TEST_F(DialogHintTest, UnderTheTextTheSwitchHelpAndOkStandTenPixelsApartAndHiddenOnesTakeNoRoom)
{
    // The text moves down by the header's 16 to 30 and ends at 70.
    struct Case {
        const char* name;
        bool withSwitch;
        bool withHelp;
        int32_t switchY, helpY, okY;
    };
    // Each control starts 10 under the one above: 70 + 10 = 80 for the switch, 80 + 20 + 10 = 110
    // for help, 110 + 40 + 10 = 160 for OK. A -1 stands for a hidden control, whose y is not
    // checked.
    const Case cases[] = {{"both", true, true, 80, 110, 160},
                          {"switch only", true, false, 80, -1, 110},
                          {"help only", false, true, -1, 80, 130},
                          {"neither", false, false, -1, -1, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogHint& dialog = *open(c.withSwitch, c.withHelp, 4, 400, 300);
        EXPECT_EQ(dialog.findComponent("LABEL_TEXT")->getY(), 30);
        if (c.withSwitch) {
            EXPECT_EQ(dialog.getSwitch()->getY(), c.switchY);
            EXPECT_EQ(dialog.findComponent("LABEL_SHOW_HINT")->getY(), c.switchY + DialogHint::kCaptionDrop);
        }
        // Only the switch was shown or hidden by the test; the dialog has to make its caption
        // follow.
        EXPECT_EQ(dialog.findComponent("LABEL_SHOW_HINT")->isVisible(), c.withSwitch);
        if (c.withHelp) {
            EXPECT_EQ(dialog.getHelpButton()->getY(), c.helpY);
        }
        EXPECT_EQ(dialog.getOkButton()->getY(), c.okY);
        EXPECT_EQ(dialog.getHeight(), c.okY + kBottomOffset + 40);
        // The cached bubble already has its text at 30, so the next case needs a new one to start
        // from the 14 of the definition.
        stage.game->disposeDialog("DIALOG_HINT");
    }
}

TEST_F(DialogHintTest, AWiderTextWidensTheBubbleByTheChangeAndMovesEveryComponentByHalfOfIt)
{
    struct Case {
        int32_t width, widthChange, shift;
    };
    // -1 / 2 rounds to 0.
    const Case cases[] = {{200, 50, 25}, {149, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto* dialog = tessaly2::kindCast<DialogHint>(stage.game->getDialog(true, "", "DIALOG_HINT"));
        ASSERT_NE(dialog, nullptr);
        const int32_t width = dialog->getWidth();
        const int32_t okX = dialog->getOkButton()->getX();
        ASSERT_EQ(dialog->findComponent("LABEL_TEXT")->getX(), 25);
        dialog->setTextWidth(c.width);
        EXPECT_EQ(dialog->getWidth(), width + c.widthChange);
        EXPECT_EQ(dialog->getOkButton()->getX(), okX + c.shift);
        EXPECT_EQ(dialog->findComponent("LABEL_TEXT")->getX(), 25 + c.shift);
        EXPECT_EQ(tessaly2::kindCast<tessaly2::Sprite>(dialog->findComponent("LABEL_TEXT"))->getWidth(), c.width);
        stage.game->disposeDialog("DIALOG_HINT");
    }
}

TEST_F(DialogHintTest, OkKeepsAShowOnceHintOrOneSwitchedOffFromThePlayerForGoodAndTheGameGoesOn)
{
    struct Case {
        const char* name;
        bool showOnce;
        bool switchChecked;
        bool comesBack;
    };
    const Case cases[] = {{"shown once, switch clear", true, false, false},
                          {"switch checked", false, true, false},
                          {"neither", false, false, true}};
    HintManager& hints = *HintManager::instance();
    int32_t index = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new index for each case, since a hint put away for good by one case must not be what
        // keeps the next from showing.
        ++index;
        hints.showHint(index);
        ASSERT_TRUE(isOpen());
        DialogHint& dialog = *bubble();
        EXPECT_EQ(dialog.getHintIndex(), index);
        EXPECT_EQ(korvane::GameFlow::current()->getPauseCount(), 1) << "the game stands still";
        // Set once the bubble is open, so OK has to go by the flag and the switch as they stand
        // after the hint was shown.
        dialog.setShowOnce(c.showOnce);
        stage.fadeOver();
        dialog.getSwitch()->setChecked(c.switchChecked);
        clickOk(dialog);
        stage.fadeOver();
        EXPECT_FALSE(isOpen());
        EXPECT_EQ(korvane::GameFlow::current()->getPauseCount(), 0);
        hints.showHint(index);
        EXPECT_EQ(isOpen(), c.comesBack);
        stage.game->disposeDialog("DIALOG_HINT");
    }
}

} // namespace
