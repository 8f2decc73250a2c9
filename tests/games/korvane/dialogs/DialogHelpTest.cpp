/*
 * Tests how the help dialog turns its pages: which picture is shown, how it fades, and which page
 * buttons are enabled. The fixture registers pictures for pages 0 to 3 and sets a count of five,
 * so page 4 has none. The tests open the dialog, click at fixed positions and step through whole
 * fades, since a picture changes only between a fade-out and a fade-in. The number of fades waited
 * for is therefore part of what is tested.
 */
#include "dialogs/DialogHelp.h"

#include "DialogStage.h"
#include "gui/Button.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using korvane::DialogHelp;
using korvane::testing::DialogStage;
using tessaly2::Ref;

namespace {

// At (100, 100): the picture at the top, previous, OK and next below it.
const char* const kDefinitions = R"(
<DialogHelp id="DIALOG_HELP" x="100" y="100" width="300" height="200">
  <Vector id="components">
    <Sprite name="SPRITE_CONTENT" x="0" y="0" alpha="0"/>
    <Button name="BUTTON_PREV" image="BUTTON" section="testdialogs" x="0" y="150"/>
    <Button name="BUTTON_OK" image="BUTTON" section="testdialogs" x="100" y="150"/>
    <Button name="BUTTON_NEXT" image="BUTTON" section="testdialogs" x="200" y="150"/>
  </Vector>
</DialogHelp>)";

// Four pages with pictures, a fifth without.
class DialogHelpTest : public testing::Test {
protected:
    // Closes the setup dialog first, then sets the global page count and the pictures before a
    // test opens the help.
    DialogHelpTest()
    {
        korvane::SceneGame& game = *stage.game;
        game.closeDialog(game.findCachedDialog("DIALOG_GAMESETUPTIMEATTACK"));
        korvane::s_gameConstants.helpPageCount = 5;
        // Each surface gets its own opaque colour, but the tests tell the pictures apart by
        // address.
        for (uint32_t page = 0; page < 4; ++page)
            pages.push_back(korvane::testing::makeSurface32(60, 40, 0xFF000000u | page));
        stage.stage.addImages("dialogs", {{"HELP_CONTENT_0", pages[0].get()}, {"HELP_CONTENT_1", pages[1].get()},
                                          {"HELP_CONTENT_2", pages[2].get()}, {"HELP_CONTENT_3", pages[3].get()}});
    }

    // The page is set before the dialog opens, so the first picture to fade in is already that of
    // the wanted page.
    DialogHelp* open(int32_t page = 0)
    {
        auto* dialog = tessaly2::kindCast<DialogHelp>(stage.game->getDialog(false, "", "DIALOG_HELP"));
        EXPECT_NE(dialog, nullptr);
        dialog->setPage(page);
        stage.game->openDialog(dialog);
        return dialog;
    }

    // The page whose picture is shown; -1 for none, -2 for another.
    int32_t shownPage(const DialogHelp& dialog) const
    {
        // Compares addresses with the surfaces the fixture holds, so it reports the picture really
        // on the sprite, which lags behind getPage during a change.
        const tessaly2::Surface* image = dialog.getContent()->getImage();
        if (!image)
            return -1;
        for (size_t page = 0; page < pages.size(); ++page) {
            if (image == pages[page].get())
                return static_cast<int32_t>(page);
        }
        return -2;
    }
    // "<" and ">" for the enabled page buttons, "-" for a disabled one.
    static std::string buttons(const DialogHelp& dialog)
    {
        // The first page of several gives "->", a middle one "<>" and the last "<-".
        return std::string(dialog.getPreviousButton()->isEnabled() ? "<" : "-") +
               (dialog.getNextButton()->isEnabled() ? ">" : "-");
    }

    // The buttons start at x 100, 200 and 300 and at y 100 + 150 = 250; each click lands 20 pixels
    // inside.
    void clickPrevious() { stage.click(120, 270); }
    void clickOk() { stage.click(220, 270); }
    void clickNext() { stage.click(320, 270); }

    DialogStage stage{kDefinitions};
    std::vector<Ref<tessaly2::MemorySurface32>> pages;
};

TEST_F(DialogHelpTest, TheFirstPictureFadesInAFadeTimeAfterTheDialogAndTheButtonsFollowEachLoadedPage)
{
    DialogHelp* dialog = open();
    EXPECT_EQ(buttons(*dialog), "->") << "before the first picture too";
    // The three fades are, in order, the dialog's own, the wait after which the picture is set,
    // and the picture's fade-in to full alpha.
    stage.fadeOver();
    EXPECT_EQ(shownPage(*dialog), -1) << "the dialog has faded in, the picture not yet";
    stage.fadeOver();
    EXPECT_EQ(shownPage(*dialog), 0);
    stage.fadeOver();
    EXPECT_EQ(dialog->getContent()->getAlpha(), 255);

    clickNext();
    // Next stays enabled because page 1 is not the last of the five.
    EXPECT_EQ(buttons(*dialog), "->") << "previous waits for the picture of page 1";
    stage.fadeOver();
    EXPECT_EQ(shownPage(*dialog), 1);
    EXPECT_EQ(buttons(*dialog), "<>");

    // To the last page, which has no picture: next goes off at the click.
    for (int32_t page = 2; page <= 4; ++page) {
        // Two fades for each page, one out and one in, so that every change is finished before the
        // next click.
        clickNext();
        stage.fadeOver();
        stage.fadeOver();
    }
    // The last index for a count of five; the missing picture shows as -1.
    EXPECT_EQ(dialog->getPage(), 4);
    EXPECT_EQ(shownPage(*dialog), -1);
    EXPECT_EQ(buttons(*dialog), "<-");

    clickPrevious();
    // Previous stays enabled because page 3 has pages before it, and next returns only with the
    // picture.
    EXPECT_EQ(buttons(*dialog), "<-") << "next waits for the picture of page 3";
    stage.fadeOver();
    EXPECT_EQ(shownPage(*dialog), 3);
    EXPECT_EQ(buttons(*dialog), "<>");

    clickOk();
    stage.fadeOver();
    EXPECT_FALSE(stage.game->isDialogOpen("DIALOG_HELP"));
    EXPECT_EQ(stage.game->findCachedDialog("DIALOG_HELP"), nullptr) << "the next opening starts afresh";
}

TEST_F(DialogHelpTest, QuickNextsDropTheChangeUnderWayWhileQuickPreviousesEachFadeOut)
{
    DialogHelp* dialog = open();
    stage.fadeOver();
    stage.fadeOver();
    // Two clicks in a row lead from page 0 to 2. One fade later picture 2 is there, so the change
    // to page 1 was replaced and not queued.
    clickNext();
    clickNext();
    stage.fadeOver();
    EXPECT_EQ(shownPage(*dialog), 2) << "after one fade-out";
    stage.fadeOver();

    // Back from page 2 to 0 in two clicks. After the first fade-out the picture is already that of
    // page 0, yet the second change is still to run.
    clickPrevious();
    clickPrevious();
    stage.fadeOver();
    EXPECT_EQ(shownPage(*dialog), 0);
    // Remembered so that the two frames after it can show the direction of the fade: a lower alpha
    // means going out, not coming in.
    const int32_t alpha = dialog->getContent()->getAlpha();
    stage.stage.frames(2);
    EXPECT_LT(dialog->getContent()->getAlpha(), alpha) << "the second change fades out again";
    // Enough time for the second change to fade out and in again; the picture stays that of page 0
    // and ends fully opaque.
    stage.fadeOver();
    stage.fadeOver();
    stage.fadeOver();
    EXPECT_EQ(shownPage(*dialog), 0);
    EXPECT_EQ(dialog->getContent()->getAlpha(), 255);
    EXPECT_EQ(buttons(*dialog), "->");
}

TEST_F(DialogHelpTest, OpensOnThePageAHintNamesAndASinglePageHasNoPageButtons)
{
    // Page 3 is a middle page of the five, so both buttons must be on although no page was turned.
    DialogHelp* dialog = open(3);
    stage.fadeOver();
    stage.fadeOver();
    EXPECT_EQ(shownPage(*dialog), 3);
    EXPECT_EQ(buttons(*dialog), "<>");
    clickOk();
    stage.fadeOver();

    // Changed only after the first dialog has closed, so that the next one opens with the new
    // count.
    korvane::s_gameConstants.helpPageCount = 1;
    dialog = open();
    stage.fadeOver();
    stage.fadeOver();
    EXPECT_EQ(shownPage(*dialog), 0);
    // With a count of one, page 0 is both the first and the last, which turns off both buttons.
    EXPECT_EQ(buttons(*dialog), "--");
}

} // namespace
