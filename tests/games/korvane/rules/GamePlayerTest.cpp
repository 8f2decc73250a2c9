/*
 * Follows one player through rolls, moves, answers and the choice of a category, and checks the
 * player's state, counters and wedges after them. The fixture starts a custom game with a single
 * player, so when her turn ends the next one is hers again. Tests either drive whole turns through
 * TurnDriver or hand actions straight to the player's state machine. The tests at the end build a
 * player without a flow to check colors, reset and ratios.
 */
#include "rules/GamePlayer.h"

#include "GameScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace korvane;
using korvane::testing::EventLog;
using korvane::testing::TurnDriver;
using tessaly2::Ref;
using Lines = std::vector<std::string>;

namespace {

// One player, "Ann", on the line board in a custom game, at the start of
// her first turn.
class GamePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameEventHub::create();
        m_flow = GameFlow::create(korvane::testing::lineBoard().get());
        m_flow->release();
        Ref<PlayerList> list = new PlayerList;
        m_player = new GamePlayer("Ann", 4);
        // Answers go to slot 1 of the counters, which is where the bonus-round test looks for
        // them.
        m_player->questionSet = 1;
        list->add(m_player.get());
        Ref<GameSettings> settings = new GameSettings;
        settings->mode = GameMode::CUSTOM;
        settings->wedgesNeeded = 2;
        m_flow->startGame(settings.get(), Ref<GameProgress>(new GameProgress).get(), list.get());
        m_flow->post(GameFlowEvent::BEGIN);
        // Made after BEGIN, so the setup and first-turn events are missing from it and the first
        // line a test sees is its own roll.
        m_log = std::make_unique<EventLog>();
    }

    void TearDown() override
    {
        m_log.reset();
        m_player = nullptr;
        m_flow = nullptr;
        CurrentQuestion::instance().clear();
        GameEventHub::destroy();
    }

    int32_t state() const { return m_player->getStateMachine()->getCurrentState(); }

    Ref<GameFlow> m_flow;
    Ref<GamePlayer> m_player;
    std::unique_ptr<EventLog> m_log;
};

TEST_F(GamePlayerTest, HubWithoutTheWedgesNeededAsksForACategoryFirst)
{
    const TurnDriver turn{*m_flow};
    m_player->square = 1;
    turn.roll(1);
    turn.moveTo(73);
    EXPECT_EQ(state(), PlayerState::CHOOSE_CATEGORY);
    // The choice of a category is a state of its own; the question comes once this action reports
    // it done.
    m_player->getStateMachine()->handleEvent(PlayerAction::CATEGORY_DONE);
    EXPECT_EQ(state(), PlayerState::ANSWERING);
    EXPECT_EQ(m_log->lines.back(), "CATEGORY_CHOSEN");

    // With the two wedges needed the hub asks the deciding question at once.
    turn.answer(AnswerResult::Wrong, 0);
    // The number of wedges decides, not which ones: any two meet the two needed here.
    m_player->setWedge(0, true);
    m_player->setWedge(4, true);
    m_player->square = 1;
    turn.roll(1);
    turn.moveTo(73);
    EXPECT_EQ(state(), PlayerState::ANSWERING);
}

TEST_F(GamePlayerTest, RightAnswerOnTheSquareOfAHeldWedgeWinsNothing)
{
    const TurnDriver turn{*m_flow};
    m_player->setWedge(1, true);
    m_player->square = 3;
    turn.roll(2);
    turn.moveTo(5);
    turn.answer(AnswerResult::Right, 50, 1);
    // The last line but one, because a right answer is followed by TURN_CONTINUED. The line lacks
    // the word wedge, as wedge 1 was already held.
    EXPECT_EQ(m_log->lines.end()[-2], "QUESTION_ANSWERED result 0 score 50 time 1500");
    EXPECT_EQ(m_player->wedgeCount(), 1);
    EXPECT_EQ(state(), PlayerState::WAIT_ROLL);

    // The wedge of the question's category, not the square's.
    turn.roll(1);
    turn.moveTo(4);
    // Category 3 is given with the answer, so wedge 3 is won on square 4 and wedge 0 is not.
    turn.answer(AnswerResult::Right, 50, 3);
    EXPECT_TRUE(m_player->hasWedge(3));
    EXPECT_FALSE(m_player->hasWedge(0));
}

TEST_F(GamePlayerTest, ActionsWithoutARowChangeNothing)
{
    const TurnDriver turn{*m_flow};
    turn.roll(1);
    // The player is already moving, so a second start of a roll is dropped without an event or a
    // change of state. MOVE_DONE while answering is treated the same way below.
    m_player->getStateMachine()->handleEvent(PlayerAction::ROLL_START);
    EXPECT_EQ(state(), PlayerState::MOVING);
    turn.moveTo(1);
    m_player->getStateMachine()->handleEvent(PlayerAction::MOVE_DONE);
    EXPECT_EQ(state(), PlayerState::ANSWERING);
    EXPECT_EQ(m_log->lines, (Lines{"ROLL_STARTED", "ROLL_FINISHED 1 from 73 to 1", "TOKEN_LANDED 73 1"}));
}

TEST_F(GamePlayerTest, BonusRoundIdlesThePlayerAndCountsItsAnswersQuietly)
{
    m_flow->post(GameFlowEvent::BONUS_ROUND);
    EXPECT_EQ(state(), PlayerState::IDLE);
    EXPECT_EQ(m_log->take(), (Lines{"BONUS_ROUND_STARTED"}));
    m_player->recordBonusAnswer(300, AnswerResult::Right);
    m_player->recordBonusAnswer(300, AnswerResult::Right);
    // Breaks the run of two, so run falls to 0 while bestRun stays at 2. No life is lost in a
    // bonus round, hence the 5 below.
    m_player->recordBonusAnswer(0, AnswerResult::TimedOut);
    // 7 is not a known result, so it must change no counter.
    m_player->recordBonusAnswer(0, 7);
    EXPECT_EQ(m_player->rightCount[1], 2);
    EXPECT_EQ(m_player->timeoutCount[1], 1);
    EXPECT_EQ(m_player->totalScore, 600);
    EXPECT_EQ(m_player->bestRun, 2);
    EXPECT_EQ(m_player->run, 0);
    EXPECT_EQ(m_player->lives, 5);
    EXPECT_TRUE(m_log->lines.empty());
}

TEST_F(GamePlayerTest, AnswersBeforeAQuestionSetIsChosenCountInNoSet)
{
    const TurnDriver turn{*m_flow};
    // Stands for no set chosen, so there is no counter slot to use. Score and lives do not depend
    // on the set and still change: 40 points, and 5 lives less one for the timeout.
    m_player->questionSet = -1;
    turn.roll(1);
    turn.moveTo(1);
    turn.answer(AnswerResult::Right, 40);
    turn.roll(2);
    turn.moveTo(3);
    turn.answer(AnswerResult::TimedOut, 0);
    EXPECT_EQ(m_player->rightCount, (std::array<int32_t, 2>{}));
    EXPECT_EQ(m_player->timeoutCount, (std::array<int32_t, 2>{}));
    EXPECT_EQ(m_player->rightAnswerRatio(2), -1.0);
    EXPECT_EQ(m_player->totalScore, 40);
    EXPECT_EQ(m_player->lives, 4);
}

TEST_F(GamePlayerTest, PlayTimeCountsTheUpdatesOfThePlayersNode)
{
    m_player->update(16);
    m_player->update(17);
    EXPECT_EQ(m_player->playTime, 33);
}

TEST(GamePlayerColor, OutsideTheRangeCountsAsNone)
{
    // 0 to 5 are real colors and 6 means none; whatever lies outside, below or above, becomes 6.
    for (const auto& [given, kept] : {std::pair{-1, 6}, std::pair{7, 6}, std::pair{1000, 6}, std::pair{6, 6},
                                      std::pair{0, 0}, std::pair{5, 5}}) {
        Ref<GamePlayer> player = new GamePlayer("P", given);
        EXPECT_EQ(player->color, kept) << given;
    }
}

TEST(GamePlayerState, ResetKeepsNameAndColor)
{
    Ref<GamePlayer> player = new GamePlayer("Ann", 3);
    EXPECT_EQ(player->getStateMachine()->getCurrentState(), PlayerState::IDLE);
    EXPECT_EQ(player->getStateMachine()->getParent(), player.get());
    player->square = 12;
    player->lives = 1;
    player->questionSet = 0;
    player->rightCount[0] = 3;
    player->setWedge(2, true);
    // Puts back the starting values: square 73, five lives, no question set, empty counters and no
    // wedges.
    player->reset();
    EXPECT_EQ(player->getName(), "Ann");
    EXPECT_EQ(player->color, 3);
    EXPECT_EQ(player->square, 73);
    EXPECT_EQ(player->lives, 5);
    EXPECT_EQ(player->questionSet, -1);
    EXPECT_EQ(player->rightCount[0], 0);
    EXPECT_EQ(player->wedgeCount(), 0);
}

TEST(GamePlayerState, RightAnswerRatioBySetAndOverBoth)
{
    Ref<GamePlayer> player = new GamePlayer("Ann", 0);
    // With no answers there is nothing to divide by, and -1.0 tells that apart from a ratio of 0.
    EXPECT_EQ(player->rightAnswerRatio(0), -1.0);
    player->rightCount = {3, 1};
    player->wrongCount = {1, 0};
    // Index 2 means both sets together: 4 right of 5 answers. Set 0 alone has 3 of 4, set 1 has 1
    // of 1.
    EXPECT_DOUBLE_EQ(player->rightAnswerRatio(2), 0.8);
    EXPECT_DOUBLE_EQ(player->rightAnswerRatio(0), 0.75);
    EXPECT_DOUBLE_EQ(player->rightAnswerRatio(1), 1.0);
}

} // namespace
