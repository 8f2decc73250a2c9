/*
 * Drives player panels inside a running game and reads back what their sprites and labels show. A
 * test starts a game, sets counts, score or lives on the GamePlayer as the rules would have left
 * them, then calls playAppearAnimation() or sends a player event through GameEventHub. That order
 * matters: the events name just a player and a result, so the panel must find the new figures on
 * the player when the event arrives. Effects that take time are checked after running frames,
 * since nothing moves between them.
 */
#include "screens/UIPlayer.h"

#include "PanelStage.h"
#include "gui/Label.h"
#include "rules/GameEventHub.h"
#include "screens/LabelTicker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace korvane;
using korvane::testing::PanelStage;

namespace {

class UIPlayerTest : public PanelStage {
protected:
    // A missing label gives a readable text, so a comparison fails with "(none)" instead of
    // dereferencing null.
    static std::wstring text(const tessaly2::Label* label) { return label ? label->getText() : L"(none)"; }

    // QUESTION_ANSWERED of player `index`, after the rules have counted it.
    static void answered(int32_t index, int32_t result)
    {
        auto event = std::make_unique<PlayerEventData>(PlayerEventId::QUESTION_ANSWERED);
        event->playerIndex = index;
        event->result = result;
        // The hub takes the event over, so it must not be touched after this call.
        GameEventHub::instance()->sendPlayerEvent(std::move(event));
    }

    static void turn(PlayerEventId id, int32_t index)
    {
        auto event = std::make_unique<PlayerEventData>(id);
        event->playerIndex = index;
        GameEventHub::instance()->sendPlayerEvent(std::move(event));
    }
};

TEST_F(UIPlayerTest, TheGameSceneMakesAPanelForEachPlayerAtItsPlaceWithTheLayoutOfItsSide)
{
    startGame(GameMode::TIME_ATTACK, 2);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        UIPlayer* made = panel(i);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getParent(), game->findComponent("GAMENODE_PLAYER"));
        EXPECT_EQ(made->getX(), SceneGame::kPanelPlaces[i].x);
        EXPECT_EQ(made->getY(), SceneGame::kPanelPlaces[i].y);
        EXPECT_EQ(made->isRightSide(), i == 1);
        EXPECT_EQ(made->getHighlight()->getX(), i == 1 ? 2 : 0);
        // Wedge 3 at slot 3 of the side: (30, 60) on the left, (35, 70) on the right.
        EXPECT_EQ(made->getWedgeSprite(3)->getX(), i == 1 ? 35 : 30);
        EXPECT_EQ(made->getWedgeSprite(3)->getY(), i == 1 ? 70 : 60);
        // The ticker's callback has to lead back to this very panel; with two panels in play, a
        // mix-up would refresh the wrong side.
        EXPECT_EQ(made->getScoreTicker()->finished.owner, made);
    }
    EXPECT_EQ(game->getPlayerPanel("nobody"), nullptr);
}

TEST_F(UIPlayerTest, SolitaireLinesShowTheAnswersAndTheTruncatedShareOfRightOnes)
{
    startGame(GameMode::SOLITAIRE, 1);
    struct Counts {
        int32_t right, wrong, timedOut;
        const wchar_t* answered;
        const wchar_t* share;
    };
    // The last row guards the arithmetic: 29 of 50 is exactly 58 percent, but 0.58 * 100 in
    // doubles lies just under 58, and truncating that would show 57. The third gives 200 / 3 =
    // 66.67, cut to 66.
    const Counts cases[] = {
        {0, 0, 0, L"Answered 0", L"Right 0%"}, // not -100
        {3, 1, 0, L"Answered 4", L"Right 75%"},
        {2, 0, 1, L"Answered 3", L"Right 66%"}, // truncated, not 67
        {29, 21, 0, L"Answered 50", L"Right 58%"},
    };
    for (const Counts& counts : cases) {
        GamePlayer& p = player(0);
        // Right and wrong answers sit in different slots of their pairs, so the panel must add up
        // both. Reading the first slot alone would turn 3 right and 1 wrong into "Answered 3" and
        // 100%.
        p.rightCount = {counts.right, 0};
        p.wrongCount = {0, counts.wrong};
        p.timeoutCount = {counts.timedOut, 0};
        // The labels are not tied to the counts; appearing again is what makes the panel read them
        // anew for this row.
        panel(0)->playAppearAnimation(false);
        EXPECT_EQ(text(panel(0)->getAnsweredLabel()), counts.answered);
        EXPECT_EQ(text(panel(0)->getScoreLabel()), counts.share);
        EXPECT_TRUE(panel(0)->getAnsweredLabel()->isVisible());
        EXPECT_TRUE(panel(0)->getScoreLabel()->isVisible());
    }
}

TEST_F(UIPlayerTest, TheTimeAttackScoreIsGroupedAndCountsUpToTheNewScore)
{
    startGame(GameMode::TIME_ATTACK, 1);
    player(0).totalScore = 1234567;
    panel(0)->playAppearAnimation(false);
    EXPECT_EQ(text(panel(0)->getScoreLabel()), L"Score 1,234,567");
    EXPECT_FALSE(panel(0)->getAnsweredLabel()->isVisible());

    // 3000 more run up by the counter's 1000 a step, the line with it (a
    // frame behind the counter, so frames of half a step show every one).
    player(0).totalScore = 1237567;
    answered(0, AnswerResult::Right);
    std::vector<std::wstring> lines;
    // Twelve frames of 25 ms are 300 ms, twice what three steps of 50 ms need, so a counter that
    // ran past the new score would add a line too many. Only changes of the text are recorded.
    for (int frame = 0; frame < 12; ++frame) {
        stage.frame(25);
        if (lines.empty() || lines.back() != text(panel(0)->getScoreLabel()))
            lines.push_back(text(panel(0)->getScoreLabel()));
    }
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"Score 1,234,567", L"Score 1,235,567", L"Score 1,236,567",
                                                L"Score 1,237,567"}));
}

TEST_F(UIPlayerTest, AWrongAnswerBlinksAndFadesTheLifeJustLostAndOnlyALifeThePanelHas)
{
    startGame(GameMode::TIME_ATTACK, 1);
    UIPlayer& shown = *panel(0);
    shown.playAppearAnimation(false);
    // The count left after the loss, as the rules leave it; the life of that
    // index is the one lost. Five or more, or none, name no life.
    for (const int32_t left : {4, 0, 5, 7, -1}) {
        SCOPED_TRACE(left);
        player(0).lives = left;
        // The panel reads the remaining lives while handling this event, which is why they are set
        // first: 4 left means the sprite of index 4 blinks.
        answered(0, AnswerResult::Wrong);
        for (int32_t i = 0; i < UIPlayer::kLifeCount; ++i)
            EXPECT_EQ(shown.getLifeSprite(i)->getModifiers().empty(), i != left) << i;
        // Long enough for blink and fade to end. The next round expects no modifier on the life of
        // this one.
        stage.frames(60, 10);
        // 5, 7 and -1 have no sprite, so there is nothing more to look at for them.
        if (left >= 0 && left < UIPlayer::kLifeCount) {
            EXPECT_EQ(shown.getLifeSprite(left)->getAlpha(), 0);
            EXPECT_TRUE(shown.getLifeSprite(left)->isVisible()) << "until the next refresh";
        }
    }
    // Holding every wedge, a miss costs nothing: no life blinks.
    for (int32_t category = 0; category < 6; ++category)
        player(0).setWedge(category, true);
    // Three lives left would name life 3, which no earlier round has touched, so a blink here
    // could come only from this miss.
    player(0).lives = 3;
    answered(0, AnswerResult::TimedOut);
    for (int32_t i = 0; i < UIPlayer::kLifeCount; ++i)
        EXPECT_TRUE(shown.getLifeSprite(i)->getModifiers().empty()) << i;
}

TEST_F(UIPlayerTest, AnAnswerOfAnotherPlayerLeavesThePanelAlone)
{
    startGame(GameMode::TIME_ATTACK, 2);
    // With 4 lives on record, panel 0 would blink its life 4 if it took the other player's event
    // for its own.
    player(0).lives = 4;
    answered(1, AnswerResult::Wrong);
    for (int32_t i = 0; i < UIPlayer::kLifeCount; ++i)
        EXPECT_TRUE(panel(0)->getLifeSprite(i)->getModifiers().empty()) << i;
}

TEST_F(UIPlayerTest, AppearingShowsEveryPartAndCallsBackAfterTheLivesHaveComeUp)
{
    startGame(GameMode::TIME_ATTACK, 1);
    // Static, so that the handler can count without capturing anything; it is set back by hand
    // because it outlives a run of the test.
    static int32_t calls;
    calls = 0;
    const NodeCallback::Handler count = [](tessaly2::GameNode*, tessaly2::GameNode*) { ++calls; };

    panel(0)->playAppearAnimation(false, game, count);
    for (tessaly2::GameNode* part = panel(0)->getFirstChild(); part; part = part->getNextSibling()) {
        auto* sprite = tessaly2::kindCast<tessaly2::Sprite>(part);
        if (sprite && sprite != panel(0)->getHighlight()) {
            EXPECT_EQ(sprite->getAlpha(), 255);
        }
    }
    EXPECT_FALSE(panel(0)->getHighlight()->isVisible());
    // Even without animation the callback is delayed by about 300 ms rather than made inside the
    // call.
    const int32_t shown = runUntil([] { return calls == 1; }, 1000);
    EXPECT_GE(shown, 300);
    EXPECT_LE(shown, 330);

    // Animated, the lives come up 100 ms apart and blink twice; the call
    // follows 300 ms after the last.
    calls = 0;
    panel(0)->playAppearAnimation(true, game, count);
    // The lives were fully shown a moment ago, so the animated start has to hide them before the
    // first frame.
    EXPECT_EQ(panel(0)->getLifeSprite(4)->getAlpha(), 0);
    const int32_t called = runUntil([] { return calls == 1; }, 2000);
    EXPECT_GE(called, 1000);
    EXPECT_LE(called, 1040);
    for (int32_t i = 0; i < UIPlayer::kLifeCount; ++i) {
        EXPECT_TRUE(panel(0)->getLifeSprite(i)->isVisible());
        EXPECT_EQ(panel(0)->getLifeSprite(i)->getAlpha(), 255);
    }
}

TEST_F(UIPlayerTest, TheGlowFollowsTheTurnsOfSeveralPlayersButNeverLightsForOne)
{
    startGame(GameMode::TIME_ATTACK, 1);
    turn(PlayerEventId::TURN_STARTED, 0);
    EXPECT_TRUE(panel(0)->getHighlight()->getModifiers().empty());
    // Leaving for the title and entering again gives the second game a fresh start. Panels are
    // fetched anew by panel() afterwards, never kept across the change.
    stage.enter(title);
    stage.frame();

    stage.enter(game);
    stage.frame();
    startGame(GameMode::TIME_ATTACK, 2);
    turn(PlayerEventId::TURN_STARTED, 0);
    EXPECT_FALSE(panel(0)->getHighlight()->getModifiers().empty());
    EXPECT_TRUE(panel(1)->getHighlight()->getModifiers().empty());
    // The lower bound is the point: a glow that jumped straight to full would end the wait at
    // once.
    EXPECT_GE(runUntil([this] { return panel(0)->getHighlight()->getAlpha() == 255; }, 1000), 440);

    turn(PlayerEventId::TURN_ENDED, 0);
    EXPECT_GE(runUntil([this] { return !panel(0)->getHighlight()->isVisible(); }, 1000), 450);
    EXPECT_EQ(panel(0)->getHighlight()->getAlpha(), 0);
}

} // namespace
