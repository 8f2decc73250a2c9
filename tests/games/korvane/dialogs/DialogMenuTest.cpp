/*
 * Tests of the game's menu dialog, played on a stage that turns simulated clicks and frames into
 * dialog changes. The fixture starts a game and opens the menu, so a test begins with the menu
 * ready for clicks and one hold on the game. The tests then stack the pause on top of the menu,
 * flip the sound and hints buttons, or ask for a new game and decline it. Results are read from
 * the open dialogs, from GameFlow's pause count and from the logged events.
 */
#include "dialogs/DialogMenu.h"

#include "../rules/GameScript.h"
#include "DialogStage.h"
#include "dialogs/DialogYesNo.h"
#include "gui/Button.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "sound/SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using korvane::DialogMenu;
using korvane::GameFlow;
using korvane::testing::DialogStage;
using tessaly2::Ref;

namespace {

// The menu at (200, 100): play on and new game in its first row, the sound
// and hints pairs, each pair's two buttons on one place, in its second; the
// pause over the whole screen; the restart question.
constexpr int32_t kMenuX = 200, kMenuY = 100;
// Offsets inside the menu, which must agree with the x and y of the buttons in kDefinitions.
// clickMenu adds the menu's corner and 20 pixels to get inside the button: kHintsX with kPairY
// clicks at (200 + 50 + 20, 100 + 50 + 20), which is (270, 170).
constexpr int32_t kResumeX = 0, kNewX = 50, kSoundX = 0, kHintsX = 50, kPairY = 50;

const char* const kDefinitions = R"(
<DialogMenu id="DIALOG_MENU" x="200" y="100" width="300" height="200">
  <Vector id="components">
    <Button name="BUTTON_RESUME" image="BUTTON" section="testdialogs" x="0" y="0"/>
    <Button name="BUTTON_NEW" image="BUTTON" section="testdialogs" x="50" y="0"/>
    <Button name="BUTTON_SOUND_ON" image="BUTTON" section="testdialogs" x="0" y="50"/>
    <Button name="BUTTON_SOUND_OFF" image="BUTTON" section="testdialogs" x="0" y="50"/>
    <Button name="BUTTON_HINTS_ON" image="BUTTON" section="testdialogs" x="50" y="50"/>
    <Button name="BUTTON_HINTS_OFF" image="BUTTON" section="testdialogs" x="50" y="50"/>
  </Vector>
</DialogMenu>
<DialogPause id="DIALOG_PAUSE" width="800" height="600">
  <Vector id="components"><Sprite name="SPRITE_BACKGROUND"/></Vector>
</DialogPause>
<DialogYesNo id="DIALOG_YESNO" x="300" y="300" width="200" height="100">
  <Vector id="components">
    <Label name="HEADER"/><Label name="MESSAGE"/>
    <Button name="BUTTON_YES" image="BUTTON" section="testdialogs" x="0" y="50"/>
    <Button name="BUTTON_NO" image="BUTTON" section="testdialogs" x="100" y="50"/>
  </Vector>
</DialogYesNo>)";

// A time-attack game of one player under way on the board, and the menu
// asked for as the menu button asks, opened at the next frame.
class DialogMenuTest : public testing::Test {
protected:
    DialogMenuTest()
    {
        korvane::SceneGame& game = *stage.game;
        // The stage comes up with the setup dialog for a time attack, which has to go before the
        // game is started directly through GameFlow.
        game.closeDialog(game.findCachedDialog("DIALOG_GAMESETUPTIMEATTACK"));
        Ref<korvane::PlayerList> players = new korvane::PlayerList();
        players->add(new korvane::GamePlayer("Ann", 0));
        Ref<korvane::GameSettings> settings = new korvane::GameSettings();
        settings->mode = korvane::GameMode::TIME_ATTACK;
        flow().startGame(settings.get(), new korvane::GameProgress(), players.get());
        stage.stage.frame();
        // Drops what starting the game has logged, so that the counts in the tests begin with the
        // opening of the menu.
        log.take();
        korvane::SceneGame::onMenuClicked(&game, game);
        stage.stage.frame();
        stage.fadeOver();
    }

    static GameFlow& flow() { return *GameFlow::current(); }
    // Looked up again at each call, so a test gets the dialog that is cached at that moment and
    // not one kept from before.
    DialogMenu* menu() const { return tessaly2::kindCast<DialogMenu>(stage.game->findCachedDialog("DIALOG_MENU")); }
    bool isOpen(const char* name) const { return stage.game->isDialogOpen(name); }
    void clickMenu(int32_t x, int32_t y) { stage.click(kMenuX + x + 20, kMenuY + y + 20); }
    // How often each event was announced since the last call.
    long count(const char* event)
    {
        // New lines are added to m_seen, which is not cleared, so the result is the total since
        // the menu was asked for. A second count of GAME_PAUSED that still gives 1 therefore means
        // that no further pause was announced.
        const std::vector<std::string> lines = log.take();
        m_seen.insert(m_seen.end(), lines.begin(), lines.end());
        return std::count(m_seen.begin(), m_seen.end(), event);
    }

    // Members are built in this order and destroyed in reverse, so the log exists only while the
    // stage does.
    DialogStage stage{kDefinitions};
    korvane::testing::EventLog log;

private:
    std::vector<std::string> m_seen;
};

TEST_F(DialogMenuTest, MenuThenPauseAnnounceOnePauseAndTheGameGoesOnOnlyOnceBothHaveClosed)
{
    ASSERT_TRUE(isOpen("DIALOG_MENU"));
    EXPECT_EQ(count("GAME_PAUSED"), 1);
    korvane::SceneGame::onPauseClicked(stage.game, *stage.game);
    stage.stage.frame();
    // This would hit the new game button at (270, 120) if the click reached the menu. The restart
    // question staying away shows that the pause covers the menu from its first frame.
    clickMenu(kNewX, 0);
    EXPECT_FALSE(isOpen("TEXT_DIALOG_RESTART")) << "the pause, fading in, lets no click through";
    stage.fadeOver();
    stage.fadeOver();
    ASSERT_TRUE(isOpen("DIALOG_PAUSE"));
    // Two dialogs now hold the game, so the pause count is 2, but GAME_PAUSED is announced for the
    // first hold only. In the same way GAME_RESUMED has to wait until the count is back to 0.
    EXPECT_EQ(count("GAME_PAUSED"), 1);
    EXPECT_EQ(flow().getPauseCount(), 2);

    // Outside the menu, which starts at (200, 100), so only the pause over the whole screen can
    // take this click.
    stage.click(10, 10);
    stage.fadeOver();
    EXPECT_FALSE(isOpen("DIALOG_PAUSE"));
    EXPECT_EQ(count("GAME_RESUMED"), 0) << "the menu still holds the game";
    EXPECT_EQ(flow().getPauseCount(), 1);

    clickMenu(kResumeX, 0);
    stage.fadeOver();
    EXPECT_FALSE(isOpen("DIALOG_MENU"));
    EXPECT_EQ(count("GAME_RESUMED"), 1);
    EXPECT_EQ(count("GAME_PAUSED"), 1);
    EXPECT_EQ(flow().getPauseCount(), 0);
}

TEST_F(DialogMenuTest, EachPairShowsTheButtonThatSwitchesAwayFromTheStateAndAClickSwitchesAndSwapsAtOnce)
{
    tessaly2::SoundManager& sound = *tessaly2::SoundManager::instance();
    ASSERT_TRUE(tessaly2::soundAvailable);
    ASSERT_FALSE(sound.isMuted());
    ASSERT_TRUE(stage.profile->showHints);
    struct Pair {
        const char* name;
        int32_t x;
        tessaly2::Button* whileOn;  // switches it off
        tessaly2::Button* whileOff; // switches it on
        std::function<bool()> isOn;
    };
    // The button shown while a setting is on is the one that turns it off, hence the off buttons
    // come first. The states are read through lambdas because they change with each click.
    const Pair pairs[] = {
        {"sound", kSoundX, menu()->getSoundOffButton(), menu()->getSoundOnButton(), [&] { return !sound.isMuted(); }},
        {"hints", kHintsX, menu()->getHintsOffButton(), menu()->getHintsOnButton(),
         [&] { return stage.profile->showHints; }},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        ASSERT_NE(pair.whileOn, nullptr);
        ASSERT_NE(pair.whileOff, nullptr);
        // Both buttons lie on one place, so the hidden one must also be disabled and deaf to
        // clicks, or it could take the click meant for the other.
        const auto expectShowing = [&](bool on) {
            EXPECT_EQ(pair.whileOn->isVisible(), on);
            EXPECT_EQ(pair.whileOn->isEnabled(), on);
            EXPECT_EQ(pair.whileOn->isListenerEnabled(), on);
            EXPECT_EQ(pair.whileOff->isVisible(), !on);
            EXPECT_EQ(pair.whileOff->isEnabled(), !on);
            EXPECT_EQ(pair.whileOff->isListenerEnabled(), !on);
        };
        expectShowing(true);
        // The same point is clicked twice and reaches a different button each time. No frame runs
        // between click and checks, so the swap must happen within the click itself. The second
        // click also puts the setting back to on.
        clickMenu(pair.x, kPairY);
        EXPECT_FALSE(pair.isOn());
        expectShowing(false);
        clickMenu(pair.x, kPairY);
        EXPECT_TRUE(pair.isOn());
        expectShowing(true);
    }
}

TEST_F(DialogMenuTest, NewGameThenNoTakesTheQuestionAwayAtOnceAndLeavesTheMenuOpenAndTheGamePaused)
{
    clickMenu(kNewX, 0);
    stage.fadeOver();
    ASSERT_TRUE(isOpen("TEXT_DIALOG_RESTART"));
    auto* question = tessaly2::kindCast<korvane::DialogYesNo>(stage.game->findCachedDialog("TEXT_DIALOG_RESTART"));
    ASSERT_NE(question, nullptr);
    const tessaly2::Button& no = *question->getNoButton();
    // The position is taken from the button, so the test does not depend on where the question is
    // placed on the screen.
    stage.click(no.getAbsoluteX() + 20, no.getAbsoluteY() + 20);
    EXPECT_FALSE(isOpen("TEXT_DIALOG_RESTART")) << "no fade";
    // Gives a menu that had wrongly begun to close the time to disappear before the checks below.
    stage.fadeOver();
    EXPECT_TRUE(isOpen("DIALOG_MENU"));
    EXPECT_TRUE(menu()->isOpen());
    // Just the menu's own hold is left: the declined question neither leaves one behind nor
    // releases the menu's.
    EXPECT_EQ(flow().getPauseCount(), 1);
    EXPECT_EQ(count("GAME_RESUMED"), 0);
    EXPECT_EQ(stage.stage.manager->getCurrentScene(), stage.game);
}

} // namespace
