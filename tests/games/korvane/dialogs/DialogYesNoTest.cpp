/*
 * Drives yes/no questions over a live board scene and checks their layout, their answers and what
 * happens when one is asked twice. The fixture adds the question's definition to the stage's,
 * closes the setup dialog and stores the texts, so a test starts with no question open. The helper
 * ask builds a question, hands it to the scene and waits out the fade; clicks at fixed screen
 * positions then answer it. Results are read from the scene's open dialogs and from its cached
 * dialogs, found by name.
 */
#include "dialogs/DialogYesNo.h"

#include "DialogStage.h"
#include "SyntheticFont.h"
#include "core/ConstantRegistry.h"
#include "core/Value.h"
#include "gui/Button.h"
#include "gui/Label.h"

#include <gtest/gtest.h>

#include <string>

using korvane::DialogYesNo;
using korvane::testing::DialogStage;
using tessaly2::GameNode;
using tessaly2::Ref;

namespace {

// The question at (100, 100), laid out for a one-line message at y 40: each
// line of the synthetic font is 20 pixels high (3 + 17 for the first).
constexpr int32_t kX = 100, kY = 100, kHeight = 120, kButtonY = 70, kYesX = 20, kNoX = 120;

// These positions and the constants above must change together, since clicks are computed from the
// constants: 100 + 20 and 100 + 70 put the corner of Yes at (120, 170).
const char* const kDefinitions = R"(
<DialogYesNo id="DIALOG_YESNO" x="100" y="100" width="240" height="120">
  <Vector id="components">
    <Label name="HEADER" font="FONT_TEST" section="testfonts" x="20" y="10"/>
    <Label name="MESSAGE" font="FONT_TEST" section="testfonts" wrapstyle="wordwrap" x="20" y="40" width="200" height="20"/>
    <Button name="BUTTON_YES" image="BUTTON" section="testdialogs" x="20" y="70"/>
    <Button name="BUTTON_NO" image="BUTTON" section="testdialogs" x="120" y="70"/>
  </Vector>
</DialogYesNo>)";

class DialogYesNoTest : public testing::Test {
protected:
    DialogYesNoTest()
    {
        // The setup dialog covers 200 x 100 pixels at (100, 100), the very place where the
        // question will stand.
        korvane::SceneGame& game = *stage.game;
        game.closeDialog(game.findCachedDialog("DIALOG_GAMESETUPTIMEATTACK"));
        stage.stage.addImages("testfonts", {{"FONT_TEST", font.get()}});
        for (const auto& [id, text] : {std::pair{"TEXT_ASK", L"Really?"}, std::pair{"TEXT_ASK_HEADER", L"Sure"},
                                       std::pair{"TEXT_DIALOG_RESTART", L"Start again?"}}) {
            // The temporary Ref lives until the statement ends, so the new Value outlasts the call
            // that is given a reference to it.
            tessaly2::ConstantRegistry::storeText(*Ref<tessaly2::Value>(new tessaly2::Value(id, std::wstring(text))));
        }
    }

    // Leaves the question open and fully faded in, ready for a click. The pointer returned is a
    // bare one, so use it only while the scene still holds the dialog.
    DialogYesNo* ask(GameNode* yesArgument = nullptr, DialogYesNo::Answer yes = {}, GameNode* noArgument = nullptr,
                     DialogYesNo::Answer no = {})
    {
        DialogYesNo* dialog = DialogYesNo::open("TEXT_ASK", "TEXT_ASK_HEADER", yesArgument, std::move(yes), noArgument,
                                                std::move(no), *stage.game);
        // ASSERT_NE cannot stand in a function that returns a value.
        EXPECT_NE(dialog, nullptr);
        stage.game->openDialog(dialog);
        stage.fadeOver();
        return dialog;
    }

    // Aims at the centre of the 40 x 40 button, (140, 190) for Yes. This holds only for a one-line
    // message, as a taller one moves the buttons down.
    void clickYes() { stage.click(kX + kYesX + 20, kY + kButtonY + 20); }
    void clickNo() { stage.click(kX + kNoX + 20, kY + kButtonY + 20); }
    int32_t openQuestions() const
    {
        // Counts by kind, so other open dialogs add 0.
        int32_t count = 0;
        for (const Ref<tessaly2::Dialog>& open : stage.game->getOpenDialogs())
            count += tessaly2::kindCast<DialogYesNo>(open.get()) != nullptr;
        return count;
    }

    // Declared before the stage and so destroyed after it, as the stage is handed the bare font
    // pointer.
    Ref<tessaly2::FontData> font = korvane::testing::makeSyntheticFont({.size = 17, .lineHeight = 20});
    DialogStage stage{kDefinitions};
};

TEST_F(DialogYesNoTest, TheRestartQuestionAskedTwiceStandsOnceTheFirstClosedAndDropped)
{
    korvane::testing::ScreenStage::setString("GAME_KEY_RESTART", "r");
    stage.game->getInputManager()->dispatchChar('r');
    // A question is cached under the id of its message text, not under DIALOG_YESNO.
    tessaly2::Dialog* first = stage.game->findCachedDialog("TEXT_DIALOG_RESTART");
    ASSERT_NE(first, nullptr);
    // Keeps the first question alive once the scene drops it: isOpen can still be asked, and the
    // second cannot reuse its address and pass for the first.
    const Ref<tessaly2::Dialog> held(first);
    // Asked again (the key once more, or the menu): the key reaches the
    // scene only while no question holds the input, so ask directly.
    DialogYesNo::askRestart(*stage.game);

    EXPECT_EQ(openQuestions(), 1);
    tessaly2::Dialog* second = stage.game->findCachedDialog("TEXT_DIALOG_RESTART");
    EXPECT_NE(second, first);
    EXPECT_FALSE(first->isOpen());
    EXPECT_EQ(tessaly2::kindCast<DialogYesNo>(second)->getMessage()->getText(), L"Start again?");

    // Yes ends the game, and the question goes with it, so it cannot be
    // answered twice.
    stage.fadeOver();
    // The timer's count is compared with its value before the click, so games ended earlier do not
    // matter.
    const int32_t ended = korvane::testing::ScreenStage::playTimer().getGamesEnded();
    clickYes();
    EXPECT_EQ(korvane::testing::ScreenStage::playTimer().getGamesEnded(), ended + 1);
    // No frame has run since the click, so the question went within the click itself and not by a
    // fade.
    EXPECT_EQ(openQuestions(), 0);
}

TEST_F(DialogYesNoTest, ATallerMessagePushesTheButtonsDownByItsExtraHeightAndTheDialogGrowsByAllOfIt)
{
    struct Case {
        const wchar_t* message;
        int32_t buttonsMoved;
        int32_t grown;
    };
    // The buttons move by the text's height less the 20 pixels defined for the label, while the
    // dialog grows by the whole height. Three lines are 60 high: the buttons move 60 - 20 = 40 and
    // the dialog grows 60. One line gives 0 and 20.
    for (const Case& c : {Case{L"one", 0, 20}, Case{L"one\ntwo\nthree", 40, 60}}) {
        SCOPED_TRACE(c.grown);
        const Ref<tessaly2::Value> text = new tessaly2::Value("TEXT_ASK", std::wstring(c.message));
        tessaly2::ConstantRegistry::storeText(*text);
        // The layout is complete when open returns, so the dialog need not be shown.
        DialogYesNo* dialog = DialogYesNo::open("TEXT_ASK", "TEXT_ASK_HEADER", nullptr, {}, nullptr, {}, *stage.game);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getHeader()->getText(), L"Sure");
        EXPECT_EQ(dialog->getYesButton()->getY(), kButtonY + c.buttonsMoved);
        EXPECT_EQ(dialog->getNoButton()->getY(), kButtonY + c.buttonsMoved);
        EXPECT_EQ(dialog->getHeight(), kHeight + c.grown);
    }
}

TEST_F(DialogYesNoTest, EachButtonCallsItsAnswerWithItsArgumentAndAnEmptyAnswerFadesTheQuestionOut)
{
    // Static, so that the lambda can write to them without a capture.
    static GameNode* argument = nullptr;
    static std::string button;
    const DialogYesNo::Answer record = [](GameNode* given, GameNode& clicked) {
        argument = given;
        button = clicked.getName();
    };
    DialogYesNo* dialog = ask(stage.game, record, nullptr, record);
    clickYes();
    EXPECT_EQ(argument, stage.game);
    EXPECT_EQ(button, "BUTTON_YES");
    EXPECT_TRUE(dialog->isOpen()) << "an answer that does not close leaves the question";
    clickNo();
    EXPECT_EQ(argument, dialog) << "a missing argument is the dialog";
    EXPECT_EQ(button, "BUTTON_NO");

    // Disposing as the answer takes the question away in the same frame.
    ask(nullptr, {}, nullptr, tessaly2::Dialog::dispose);
    clickNo();
    // This covers the earlier question too, which neither of its answers had closed.
    EXPECT_EQ(openQuestions(), 0);
    EXPECT_EQ(stage.game->findCachedDialog("TEXT_ASK"), nullptr);

    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        dialog = ask();
        yes ? clickYes() : clickNo();
        // Checked before the fade ends, while the scene still holds the dialog.
        EXPECT_TRUE(dialog->isOpen()) << "fading out";
        stage.fadeOver();
        EXPECT_EQ(openQuestions(), 0);
        EXPECT_EQ(stage.game->findCachedDialog("TEXT_ASK"), nullptr);
    }
}

} // namespace
