/*
 * Tests of the pause dialog together with the sound it silences, the music it fades and the hints
 * it queues. The fixture starts a time attack with looping music, and each call of frames moves
 * the scenes and then the sound on by 16 ms a frame, so timing is counted in frames and not in
 * real time. A test opens the pause by the button's handler or by the key, lets its fade and input
 * delay run, ends it, and checks that mute, music level and pause count are back. Ending it early,
 * during a cross-fade or before clicks are accepted is covered too.
 */
#include "dialogs/DialogPause.h"

#include "DialogStage.h"
#include "ScratchFolder.h"
#include "SoundFixtures.h"
#include "platform/Fsound.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/HintManager.h"
#include "sound/SoundManager.h"
#include "sound/StreamData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

using korvane::DialogPause;
using korvane::GameFlow;
using korvane::testing::DialogStage;
using tessaly2::Ref;
using tessaly2::SoundManager;
using tessaly2::StreamData;

namespace {

constexpr uint32_t kFrameMs = 16;
// Below 1 so that a pause which brought the music back at full volume, instead of at its earlier
// level, would be noticed.
constexpr float kGameMusicLevel = 0.7f;

const char* const kDefinitions = R"(
<DialogPause id="DIALOG_PAUSE" width="800" height="600">
  <Vector id="components"><Sprite name="SPRITE_BACKGROUND"/><Label name="LABEL_PAUSE_TEXT"/></Vector>
</DialogPause>)";

// A game under way with its music playing at the game's level, below full,
// and "p" as the pause key.
class DialogPauseTest : public testing::Test {
protected:
    DialogPauseTest()
    {
        korvane::testing::ScreenStage::setString("GAME_KEY_PAUSE", "p");
        stage.startTimeAttack();
        const std::string path = folder.file("tune.wav");
        // EXPECT and not ASSERT, because the ASSERT macros return from the function and do not
        // compile in a constructor.
        EXPECT_TRUE(korvane::testing::writeBytes(
            path, korvane::testing::wavBytes(korvane::testing::sineWave(44100, 2, 44100, 441.0, 20000), 2, 44100)));
        music->path = path;
        EXPECT_TRUE(sound().playStream(
            music.get(), nullptr, tessaly2::platform::FSOUND_NORMAL | tessaly2::platform::FSOUND_LOOP_NORMAL));
        // A fade from the level to itself is used to set the level. It lasts 1 ms, so the single
        // frame of 16 ms below completes it.
        sound().startFade(music.get(), kGameMusicLevel, kGameMusicLevel, 1);
        frames(1);
    }

    static SoundManager& sound() { return *SoundManager::instance(); }
    // Frames of the game: the scenes, then the music's fades.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            stage.stage.frame(kFrameMs);
            sound().update(kFrameMs);
        }
    }
    // As the pause button asks: the dialog opens at the next frame.
    DialogPause* pause()
    {
        // The dialog does not exist until the frame after the request. The pointer returned does
        // not own it, so a test that reads the dialog after ending the pause holds a Ref as well.
        korvane::SceneGame::onPauseClicked(stage.game, *stage.game);
        frames(1);
        return tessaly2::kindCast<DialogPause>(stage.game->findCachedDialog("DIALOG_PAUSE"));
    }
    bool isOpen() const { return stage.game->isDialogOpen("DIALOG_PAUSE"); }
    // Typed on the keyboard: through the board screen's input, where the
    // open screen is offered it first.
    void type(char code) { stage.game->getInputManager()->dispatchChar(static_cast<unsigned char>(code)); }
    // Long enough for the screen's fade, the wait and the music's fade.
    void settle() { frames((DialogStage::kFadeTime + DialogPause::kInputDelayMs + DialogPause::kMusicFadeMs) / 16 + 2); }

    // Declared first and so destroyed last: the folder with the sound files outlives the stage and
    // this fixture's reference to the music.
    korvane::testing::ScratchFolder folder{"pause"};
    DialogStage stage{kDefinitions};
    Ref<StreamData> music = new StreamData();
};

TEST_F(DialogPauseTest, ClicksCountOnlyOnceTheFadeInAndAHundredMillisecondsAreOverThenAnywhere)
{
    DialogPause* dialog = pause();
    ASSERT_NE(dialog, nullptr);
    // Keeps the object valid for the checks after the click, since closing disposes of the dialog.
    const Ref<DialogPause> kept(dialog);
    // The last frame before the fade and the wait are both over.
    frames((DialogStage::kFadeTime + DialogPause::kInputDelayMs) / static_cast<int>(kFrameMs) - 1);
    stage.click(400, 300);
    EXPECT_FALSE(dialog->isResuming());
    EXPECT_FALSE(sound().isMuted()) << "muted only at the end of the show";
    // Together with the frames above this makes the quotient plus one, which passes the limit
    // whatever the division dropped. If fade and wait came to 600 ms, 600 / 16 gives 37, so the
    // early click would fall after 36 frames (576 ms) and the next one after 38 (608 ms).
    frames(2);
    EXPECT_TRUE(sound().isMuted());
    // Near the bottom left corner of the 800 by 600 screen, to show that the click need not hit
    // anything in particular.
    stage.click(3, 597);
    EXPECT_TRUE(dialog->isResuming());
    settle();
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(stage.game->findCachedDialog("DIALOG_PAUSE"), nullptr) << "disposed";
    EXPECT_EQ(GameFlow::current()->getPauseCount(), 0);
}

TEST_F(DialogPauseTest, TheMuteAndTheMusicLevelComeBackAsTheyWereWhetherAClickOrThePauseKeyEndsThePause)
{
    struct Case {
        const char* name;
        bool mutedBefore;
        bool byKey;
    };
    // Both earlier mute states are crossed with both ways to end the pause. The muted rows matter
    // because simply unmuting at the end would pass the other two.
    const Case cases[] = {{"sound on, click", false, false},
                          {"sound on, pause key", false, true},
                          {"sound off, click", true, false},
                          {"sound off, pause key", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sound().setMuted(c.mutedBefore);
        DialogPause* dialog = pause();
        ASSERT_NE(dialog, nullptr);
        // Waits out the fade, the input delay and the music's fade, with two spare frames for the
        // remainder lost in the division. Before that the dialog would ignore the click and the
        // music would not yet be at 0.
        settle();
        EXPECT_TRUE(sound().isMuted());
        EXPECT_FLOAT_EQ(music->fade, 0.0f);
        EXPECT_EQ(GameFlow::current()->getPauseCount(), 1);
        if (c.byKey)
            type('p');
        else
            stage.click(400, 300);
        settle();
        EXPECT_FALSE(isOpen());
        EXPECT_EQ(sound().isMuted(), c.mutedBefore);
        // The target is where the level is heading and the fade is where it stands now; both must
        // agree, or the music would still be moving.
        EXPECT_FLOAT_EQ(music->target, kGameMusicLevel);
        EXPECT_FLOAT_EQ(music->fade, kGameMusicLevel);
        EXPECT_EQ(GameFlow::current()->getPauseCount(), 0);
    }
}

TEST_F(DialogPauseTest, ThePauseKeyTogglesThePauseThroughTheOpenScreenInEitherCaseEvenWhileItFadesIn)
{
    struct Case {
        const char* name;
        char first;
        char second;
        int32_t waitMs; // from the first key to the second
    };
    // The waits are turned into whole frames: 1000 / 16 gives 62 frames, while the last row waits
    // just 2, so its second key comes in the middle of the fade.
    const Case cases[] = {{"p then P once shown", 'p', 'P', 1000},
                          {"P then p once shown", 'P', 'p', 1000},
                          {"the second while fading in", 'p', 'p', 2 * static_cast<int32_t>(kFrameMs)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(c.first);
        frames(1);
        ASSERT_TRUE(isOpen());
        // Held by a Ref because the second key starts the closing, and the dialog is still asked
        // about it afterwards.
        const Ref<DialogPause> dialog(tessaly2::kindCast<DialogPause>(stage.game->findCachedDialog("DIALOG_PAUSE")));
        ASSERT_NE(dialog, nullptr);
        frames(c.waitMs / static_cast<int32_t>(kFrameMs));
        type(c.second);
        // Checked without a frame in between: the key acts at once and, unlike a click, does not
        // have to wait for the fade and the input delay.
        EXPECT_TRUE(dialog->isResuming());
        // A key that is no hot key stays with the screen and changes nothing.
        type('x');
        settle();
        EXPECT_FALSE(isOpen());
        EXPECT_EQ(stage.game->findCachedDialog("DIALOG_PAUSE"), nullptr);
        // Must hold for the interrupted fade-in as well, where the pause ends before it has
        // reached the point at which it mutes.
        EXPECT_FALSE(sound().isMuted());
        EXPECT_EQ(GameFlow::current()->getPauseCount(), 0);
    }
}

TEST_F(DialogPauseTest, APauseDuringACrossFadeLetsItEndAndTheIncomingMusicPlaysOnAtItsLevel)
{
    const std::string path = folder.file("next.wav");
    ASSERT_TRUE(korvane::testing::writeBytes(
        path, korvane::testing::wavBytes(korvane::testing::sineWave(44100, 2, 44100, 882.0, 20000), 2, 44100)));
    Ref<StreamData> next = new StreamData();
    next->path = path;
    // As the board screen starts its music: the old one out over a second,
    // the new one in after a delay.
    sound().crossFadeTo(next.get(), 1000, kGameMusicLevel, 100, 600,
                        tessaly2::platform::FSOUND_NORMAL | tessaly2::platform::FSOUND_LOOP_NORMAL);
    // Makes sure that the pause really falls into the cross-fade; otherwise the test would only
    // repeat the plain case.
    ASSERT_TRUE(sound().isCrossFading());
    pause();
    settle();
    ASSERT_TRUE(isOpen());
    stage.click(400, 300);
    frames(1000 / static_cast<int>(kFrameMs));
    EXPECT_FALSE(sound().isCrossFading());
    // The incoming music has to be the current one after the pause. A pause that brought back the
    // music it found at its start could leave the old tune here.
    ASSERT_EQ(sound().getCurrent().get(), next.get());
    EXPECT_NE(next->handle, nullptr) << "still open, so it plays";
    EXPECT_FLOAT_EQ(next->fade, kGameMusicLevel);
}

} // namespace

TEST_F(DialogPauseTest, ItsHintsAreQueuedOnceItTakesClicksNotBefore)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    // loadHints is given no path, so the scratch folder becomes the working directory for it to
    // find the hints file written below. The file has to be there before the load, and the hints
    // loaded before the pause opens.
    std::filesystem::current_path(folder.path());
    std::filesystem::create_directories(folder / "media/properties");
    korvane::testing::writeBytes(folder / korvane::HintManager::kHintsFile,
                                 R"(<hints><Vector id="hints"><Hint dialog="DIALOG_PAUSE"/></Vector></hints>)");
    korvane::HintManager& hints = *korvane::HintManager::instance();
    hints.loadHints();
    DialogPause* dialog = pause();
    ASSERT_NE(dialog, nullptr);
    const Ref<DialogPause> kept(dialog);
    // The same frame count as in the click test: the last frame before fade and wait are over,
    // with the two frames below going past the limit.
    frames((DialogStage::kFadeTime + DialogPause::kInputDelayMs) / static_cast<int>(kFrameMs) - 1);
    EXPECT_FALSE(dialog->isEnabled());
    EXPECT_TRUE(hints.getQueue().empty());
    frames(2);
    EXPECT_TRUE(dialog->isEnabled());
    // Queued; the paused game lets no hint open until the pause ends.
    EXPECT_EQ(hints.getQueue(), (std::vector<int32_t>{0}));
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow and before the scratch folder goes away.
    std::filesystem::current_path(previous);
}
