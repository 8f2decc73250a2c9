/*
 * Plays games through GameFlow on a small line board and compares the events they send with
 * expected lines. The fixture sets up the constants, a profile, the event hub and the flow; a test
 * then starts a game, posts BEGIN and drives turns by roll, move and answer, while the flow moves
 * on through turns, rounds and the end of the game. EventLog collects the events, and take() hands
 * them over and starts afresh, so a comparison covers what happened since the last take. Later
 * tests cover pausing, the lifetime of flows and their recorder, and the score table, which needs
 * no flow.
 */
#include "rules/GameFlow.h"

#include "GameScript.h"
#include "TemporaryDataHome.h"
#include "core/ConstantRegistry.h"
#include "core/PlayerProfiles.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "rules/KorvanePlayer.h"
#include "rules/QuestionResultRecorder.h"
#include "rules/Statistics.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace korvane;
using korvane::testing::EventLog;
using korvane::testing::TurnDriver;
using tessaly2::Ref;
using Lines = std::vector<std::string>;

namespace {

class GameFlowTest : public ::testing::Test {
protected:
    // The order matters: the registry exists before the game name is stored in it, and the hub
    // before the flow and the log that work with it. No game is started yet, so the log also
    // catches GAME_SETUP when a test calls start().
    void SetUp() override
    {
        tessaly2::ConstantRegistry::resetGameNameForTesting();
        tessaly2::ConstantRegistry::create();
        Ref<tessaly2::Value> name = new tessaly2::Value("GAME_NAME", "Korvane");
        tessaly2::ConstantRegistry::storeString(*name);
        // The profile bears the same name as the player in the time-attack test, which later looks
        // up its statistics under "Ann".
        tessaly2::PlayerProfiles::create("1", true)->addPlayer(new KorvanePlayer("Ann"));
        GameEventHub::create();
        m_flow = GameFlow::create(korvane::testing::lineBoard().get());
        m_flow->release(); // the holder keeps the caller's reference
        m_log = std::make_unique<EventLog>();
    }

    // Undoes SetUp in reverse: the log and the flow go while the hub still exists, and the
    // registry goes last.
    void TearDown() override
    {
        m_log.reset();
        m_flow = nullptr;
        // The current question is a process-wide object that outlives the fixture, so it is
        // emptied to keep one test's question out of the next.
        CurrentQuestion::instance().clear();
        GameEventHub::destroy();
        tessaly2::PlayerProfiles::destroy();
        tessaly2::ConstantRegistry::destroy();
        tessaly2::ConstantRegistry::resetGameNameForTesting();
    }

    // Players in turn order, as the setup dialog makes them.
    Ref<PlayerList> players(std::initializer_list<std::pair<const char*, int32_t>> namesAndColors)
    {
        Ref<PlayerList> list = new PlayerList;
        for (const auto& [name, color] : namesAndColors) {
            auto* player = new GamePlayer(name, color);
            // Answers are counted per question set. Set 0 is why the tests read rightCount[0] and
            // its neighbours; a new player starts with -1, which counts in no set.
            player->questionSet = 0;
            list->add(player);
        }
        return list;
    }

    // Leaves the flow in SETUP. The caller posts BEGIN to start the first round, which lets a test
    // look at the setup state or pause in it.
    void start(int32_t mode, int32_t wedgesNeeded, const Ref<PlayerList>& list)
    {
        Ref<GameSettings> settings = new GameSettings;
        settings->mode = mode;
        settings->difficulty = 0;
        settings->wedgesNeeded = wedgesNeeded;
        // The temporary Ref keeps the new progress object alive until the call has returned.
        m_flow->startGame(settings.get(), Ref<GameProgress>(new GameProgress).get(), list.get());
    }

    GamePlayer& player(int32_t index) { return *m_flow->getPlayers()->get(index); }
    int32_t flowState() const { return m_flow->getStateMachine()->getCurrentState(); }

    // A turn that ends at once: the lowest roll that reaches a square that
    // asks a question, and a wrong answer.
    void wrongTurn(const TurnDriver& turn)
    {
        // Dice are tried from 1 upwards, so the choice is the same on each run. From the start
        // square 73 a roll of 1 reaches square 1, and the wrong answer is given there.
        for (int32_t die = 1; die <= 6; ++die) {
            for (int32_t target : m_flow->getPathFinder()->findTargets(turn.player().getPosition(), die)) {
                const BoardPosition* square = m_flow->getBoard()->getPosition(target);
                // A roll-again square would prolong the turn and the hub may ask for a category
                // first, so neither gives a turn that ends with one answer.
                if (!square->isRoll() && !square->isHub()) {
                    turn.roll(die);
                    turn.moveTo(target);
                    turn.answer(AnswerResult::Wrong, 0);
                    return;
                }
            }
        }
        // Ends this helper but not the calling test, which goes on with its next line.
        FAIL() << "no square with a question in reach";
    }

    // Declared before the flow and the log, so it is constructed before them and destroyed after
    // them.
    korvane::testing::TemporaryDataHome m_dataHome;
    Ref<GameFlow> m_flow;
    std::unique_ptr<EventLog> m_log;
};

TEST_F(GameFlowTest, TimeAttackGameRunsFromSetupToGameOverAtTheFifthLostLife)
{
    Ref<PlayerList> list = players({{"Ann", 6}});
    start(GameMode::TIME_ATTACK, 6, list);
    EXPECT_EQ(flowState(), GameFlowState::SETUP);
    // The player came with color 6, which stands for none, and the start of the game gave out the
    // lowest free one.
    EXPECT_EQ(player(0).color, 0);
    // The game scene, once its views are set up.
    m_flow->post(GameFlowEvent::BEGIN);
    const TurnDriver turn{*m_flow};

    // Turn 1: a wedge won on square 4, a roll-again square, then a wrong answer.
    turn.roll(4);
    turn.moveTo(4);
    // Right, 250 points, category 0, time 2000. The wedge of category 0 is new to the player,
    // hence the word wedge in the log line. A right answer continues the turn instead of ending
    // it.
    turn.answer(AnswerResult::Right, 250, 0, 2000);
    turn.roll(2);
    // Square 2 asks nothing: the next ROLL_STARTED follows TOKEN_LANDED directly, without the
    // TURN_CONTINUED that a right answer brings.
    turn.moveTo(2);
    turn.roll(1);
    turn.moveTo(1);
    // Costs the first life, 5 to 4. With a single player the end of the turn also ends the round,
    // so round 1 starts at once.
    turn.answer(AnswerResult::Wrong, 0);
    EXPECT_EQ(m_log->take(), (Lines{
                                 "GAME_SETUP",
                                 "GAME_STARTED",
                                 "ROUND_STARTED 0",
                                 "TURN_STARTED 0",
                                 "ROLL_STARTED",
                                 "ROLL_FINISHED 4 from 73 to 4",
                                 "TOKEN_LANDED 73 4",
                                 "QUESTION_ANSWERED result 0 score 250 time 2000 wedge",
                                 "TURN_CONTINUED",
                                 "ROLL_STARTED",
                                 "ROLL_FINISHED 2 from 4 to 2 6",
                                 "TOKEN_LANDED 4 2",
                                 "ROLL_STARTED",
                                 "ROLL_FINISHED 1 from 2 to 1 3",
                                 "TOKEN_LANDED 2 1",
                                 "QUESTION_ANSWERED result 1 score 0 time 1500",
                                 "TURN_ENDED 0",
                                 "ROUND_ENDED 0",
                                 "ROUND_STARTED 1",
                                 "TURN_STARTED 0",
                             }));
    EXPECT_TRUE(player(0).hasWedge(0));
    EXPECT_EQ(player(0).lives, 4);

    // Three more lost lives, one a timeout, between squares 1 and 3: each
    // ends the turn and the round.
    for (int32_t result : {AnswerResult::Wrong, AnswerResult::TimedOut, AnswerResult::Wrong}) {
        turn.roll(2);
        // The first target of a roll of 2 leads from 1 to 3, back to 1 and to 3 again, all squares
        // that ask a question.
        turn.moveTo(m_log->lastTargets.front());
        turn.answer(result, 0);
    }
    EXPECT_EQ(player(0).square, 3);
    EXPECT_EQ(player(0).lives, 1);
    // One round for the first turn and three for the loop: 0 has become 4.
    EXPECT_EQ(m_flow->getProgress()->round, 4);
    m_log->take();

    // The fifth ends the game at once, mid-round.
    turn.roll(1);
    turn.moveTo(2);
    turn.roll(1);
    turn.moveTo(1);
    // Takes the last life, 1 to 0. GAME_OVER follows the answer directly, with no TURN_ENDED or
    // ROUND_ENDED between them.
    turn.answer(AnswerResult::Wrong, 0);
    EXPECT_EQ(m_log->take(), (Lines{
                                 "ROLL_STARTED",
                                 "ROLL_FINISHED 1 from 3 to 2 4",
                                 "TOKEN_LANDED 3 2",
                                 "ROLL_STARTED",
                                 "ROLL_FINISHED 1 from 2 to 1 3",
                                 "TOKEN_LANDED 2 1",
                                 "QUESTION_ANSWERED result 1 score 0 time 1500",
                                 "GAME_OVER Ann",
                             }));
    EXPECT_EQ(flowState(), GameFlowState::GAME_OVER);
    EXPECT_EQ(player(0).lives, 0);
    EXPECT_EQ(player(0).totalScore, 250);
    EXPECT_EQ(player(0).bestRun, 1);
    EXPECT_EQ(player(0).rightCount[0], 1);
    // One wrong answer in turn 1, two in the loop and the last one. With the timeout that makes
    // the five lost lives.
    EXPECT_EQ(player(0).wrongCount[0], 4);
    EXPECT_EQ(player(0).timeoutCount[0], 1);
    EXPECT_TRUE(player(0).isSuspended());

    // The profile's statistics: one game started and finished, none won, and
    // every answer in the history.
    const Statistics& statistics = *tessaly2::kindCast<KorvanePlayer>(
                                        tessaly2::PlayerProfiles::instance()->findPlayer("Ann"))
                                        ->statistics;
    // The middle entry belongs to the time-attack mode played here; the other modes must stay at
    // 0.
    EXPECT_EQ(statistics.numStarted, (Statistics::ModeCounts{0, 1, 0}));
    EXPECT_EQ(statistics.numFinished, (Statistics::ModeCounts{0, 1, 0}));
    EXPECT_EQ(statistics.numWon, (Statistics::ModeCounts{0, 0, 0}));
    // One right answer, four wrong ones and a timeout: a timeout counts as answered too.
    EXPECT_EQ(statistics.getQIdx(), 6);
    EXPECT_EQ(statistics.numAnswered[0][0], 6);
    EXPECT_EQ(statistics.numCorrect[0][0], 1);
}

// Three players: B stands next to the hub with every wedge; A and C hold one
// each. Colours 6, 2, 6 become 0, 2, 1.
class CustomGameTest : public GameFlowTest {
protected:
    void SetUp() override
    {
        // Has to come first, since start() below needs the flow that the base creates.
        GameFlowTest::SetUp();
        m_list = players({{"A", 6}, {"B", 2}, {"C", 6}});
        for (int32_t category = 0; category < 6; ++category)
            m_list->get(1)->setWedge(category, true);
        // One step from the hub, so a roll of 1 can reach it.
        m_list->get(1)->square = 1;
        // A and C hold different wedges but the same number, so turn order has to settle their
        // rank.
        m_list->get(0)->setWedge(3, true);
        m_list->get(2)->setWedge(5, true);
        // Six wedges are needed and B holds six, so the hub asks B the deciding question without a
        // choice of category.
        start(GameMode::CUSTOM, 6, m_list);
        m_flow->post(GameFlowEvent::BEGIN);
    }

    // B rolls onto the hub and answers the deciding question right.
    void bWins(const TurnDriver& turn)
    {
        turn.roll(1);
        // Guards the move below: 73 must be among the squares the roll offers. A failure leaves
        // this helper but not the test that called it.
        ASSERT_EQ(m_log->lastTargets, (std::vector<int32_t>{2, 73}));
        turn.moveTo(73);
        EXPECT_EQ(turn.player().getStateMachine()->getCurrentState(), PlayerState::ANSWERING);
        turn.answer(AnswerResult::Right, 100, 2);
    }

    Ref<PlayerList> m_list;
};

TEST_F(CustomGameTest, ColorsAreGivenFromTheLowestFree)
{
    // A takes 0, the lowest free color, and C finds 0 in use and takes 1. B asked for 2 and keeps
    // it.
    EXPECT_EQ(player(0).color, 0);
    EXPECT_EQ(player(1).color, 2);
    EXPECT_EQ(player(2).color, 1);
}

TEST_F(CustomGameTest, HubWinInTheFirstRoundFinishesTheRoundFirst)
{
    const TurnDriver turn{*m_flow};
    wrongTurn(turn);
    m_log->take();
    bWins(turn);
    // The win is just noted in the progress for now. The flow stays in PLAYING and passes the turn
    // to C, so that everyone has had the same number of turns.
    EXPECT_TRUE(m_flow->getProgress()->gameOver);
    EXPECT_EQ(flowState(), GameFlowState::PLAYING);
    EXPECT_EQ(m_log->take(), (Lines{
                                 "ROLL_STARTED",
                                 "ROLL_FINISHED 1 from 1 to 2 73",
                                 "TOKEN_LANDED 1 73",
                                 "QUESTION_ANSWERED result 0 score 100 time 1500",
                                 "TURN_ENDED 1",
                                 "TURN_STARTED 2",
                             }));
    // C still has its first turn; then the round ends and so does the game,
    // ranked by wedges with A before C as in turn order.
    wrongTurn(turn);
    Lines lines = m_log->take();
    // Comparing the last four lines keeps the check independent of the roll and square that
    // wrongTurn picked.
    EXPECT_EQ(Lines(lines.end() - 4, lines.end()), (Lines{
                                                        "QUESTION_ANSWERED result 1 score 0 time 1500",
                                                        "TURN_ENDED 2",
                                                        "ROUND_ENDED 0",
                                                        "GAME_OVER B A C",
                                                    }));
    EXPECT_EQ(flowState(), GameFlowState::GAME_OVER);
}

TEST_F(CustomGameTest, HubWinInALaterRoundEndsTheGameAtOnce)
{
    const TurnDriver turn{*m_flow};
    wrongTurn(turn);
    // B misses its first chance, from square 1 straight onto the hub.
    turn.roll(1);
    turn.moveTo(73);
    // Ends B's turn although B keeps the six wedges; holding them is not enough without a right
    // answer on the hub.
    turn.answer(AnswerResult::Wrong, 0);
    // C's turn, which completes round 0. The next wrongTurn is A's in round 1, so B is up again
    // after it.
    wrongTurn(turn);
    EXPECT_EQ(m_flow->getProgress()->round, 1);
    wrongTurn(turn);
    m_log->take();

    // Back next to the hub for round 1.
    player(1).square = 1;
    bWins(turn);
    // Unlike in the first round, no TURN_ENDED comes before GAME_OVER, and C gets no further turn.
    EXPECT_EQ(m_log->take(), (Lines{
                                 "ROLL_STARTED",
                                 "ROLL_FINISHED 1 from 1 to 2 73",
                                 "TOKEN_LANDED 1 73",
                                 "QUESTION_ANSWERED result 0 score 100 time 1500",
                                 "GAME_OVER B A C",
                             }));
    EXPECT_EQ(flowState(), GameFlowState::GAME_OVER);
    // The flag marks a win that waits for the end of the round. This one ended the game directly,
    // so it was not set.
    EXPECT_FALSE(m_flow->getProgress()->gameOver);
    // Lives count in every mode but end only a time-attack game.
    EXPECT_EQ(player(0).lives, 3);
}

TEST_F(GameFlowTest, RankingIsStableAmongEqualWedgeCounts)
{
    Ref<PlayerList> list = players({{"P", 0}, {"Q", 1}, {"R", 2}, {"S", 3}, {"T", 4}});
    // S gets its wedge before Q, yet Q must rank first, because ties follow the order of the list.
    // The counts are T 2, Q and S 1, P and R 0.
    list->get(3)->setWedge(0, true);
    list->get(1)->setWedge(0, true);
    list->get(4)->setWedge(0, true);
    list->get(4)->setWedge(1, true);
    start(GameMode::CUSTOM, 6, list);
    m_flow->post(GameFlowEvent::BEGIN);
    m_log->take();
    m_flow->post(GameFlowEvent::GAME_END);
    EXPECT_EQ(m_log->take(), (Lines{"GAME_OVER T Q S P R"}));
}

TEST_F(GameFlowTest, NestedPausesAnnounceOnePauseAndOneResume)
{
    start(GameMode::TIME_ATTACK, 6, players({{"Ann", 0}}));
    m_flow->post(GameFlowEvent::BEGIN);
    m_log->take();

    m_flow->beginPause();
    // Raises the count to 2 without a second announcement. The first endPause then leaves 1, so
    // the game stays paused.
    m_flow->beginPause();
    m_flow->endPause();
    EXPECT_EQ(flowState(), GameFlowState::PAUSED);
    EXPECT_TRUE(m_flow->isSuspended());
    // Events of a paused game are dropped.
    EXPECT_TRUE(m_flow->post(GameFlowEvent::TURN_END));
    EXPECT_EQ(m_flow->getProgress()->round, 0);
    m_flow->endPause();
    EXPECT_EQ(m_log->take(), (Lines{"GAME_PAUSED", "GAME_RESUMED"}));
    EXPECT_EQ(flowState(), GameFlowState::PLAYING);
    EXPECT_FALSE(m_flow->isSuspended());
    EXPECT_EQ(m_flow->getPauseCount(), 0);

    // An end too many is ignored: the next begin still pauses.
    m_flow->endPause();
    // Were the count to drop to -1, the next beginPause would bring it back to 0 and the game
    // would run on.
    EXPECT_EQ(m_flow->getPauseCount(), 0);
    EXPECT_TRUE(m_log->take().empty());
    m_flow->beginPause();
    EXPECT_EQ(m_log->take(), (Lines{"GAME_PAUSED"}));
    m_flow->endPause();
}

TEST_F(GameFlowTest, PauseDuringSetupResumesIntoSetup)
{
    start(GameMode::TIME_ATTACK, 6, players({{"Ann", 0}}));
    m_flow->beginPause();
    m_flow->endPause();
    EXPECT_EQ(flowState(), GameFlowState::SETUP);
    // Shows that the pause was really entered and left again: resuming goes back to the state
    // before it, here SETUP and not PLAYING.
    EXPECT_EQ(m_flow->getStateMachine()->getPreviousState(), GameFlowState::PAUSED);
}

TEST_F(GameFlowTest, GameTimeCountsOnlyWhileAGameRuns)
{
    // Comes before any game has started and must not count: the total below is 40, not 80.
    m_flow->update(40);
    start(GameMode::TIME_ATTACK, 6, players({{"Ann", 0}}));
    m_flow->update(40);
    // BEGIN was not posted, so time in SETUP counts as well.
    EXPECT_EQ(m_flow->getProgress()->elapsed, 40);
}

TEST(GameFlowLifetime, ReleasingTheFlowClearsTheCurrentOne)
{
    GameFlow* flow = GameFlow::create(korvane::testing::lineBoard().get());
    EXPECT_EQ(GameFlow::current(), flow);
    // The caller held the sole reference, so this destroys the flow. It also shows that being the
    // current flow does not keep it alive.
    flow->release();
    EXPECT_EQ(GameFlow::current(), nullptr);
}

TEST(GameFlowLifetime, EachFlowReleasesOnlyItsOwnRecorder)
{
    GameFlow* first = GameFlow::create(korvane::testing::lineBoard().get());
    GameFlow* second = GameFlow::create(korvane::testing::lineBoard().get());
    // Fetched after both flows exist, so it is the recorder of the second one.
    QuestionResultRecorder* recorder = QuestionResultRecorder::instance();
    ASSERT_NE(recorder, nullptr);
    // The older flow goes first. Its end must clear neither the recorder nor the current flow, as
    // both now belong to the second.
    first->release();
    EXPECT_EQ(QuestionResultRecorder::instance(), recorder);
    EXPECT_EQ(GameFlow::current(), second);
    second->release();
    EXPECT_EQ(QuestionResultRecorder::instance(), nullptr);
}

TEST(ScoreTable, IndexIsTheExactCeilingOfThePercentLeftClamped)
{
    struct Case {
        int32_t given, left, index;
    };
    // The index is the percentage rounded up, less one, held within 0 to 99. 7350 of 10000 is 73.5
    // %, rounded up to 74, index 73; exactly 1 % gives 0, and 101 of 10000 already 1. No time
    // given, or less than none, yields 0. The last case would overflow 32 bits if multiplied by
    // 100.
    for (const Case c : {
             Case{10000, 700, 6},    Case{10000, 7350, 73}, Case{10000, 10000, 99}, Case{10000, 1, 0},
             Case{10000, 250, 2},    Case{10000, 100, 0},   Case{10000, 101, 1},    Case{20000, 19999, 99},
             Case{10000, 0, 0},      Case{10000, -300, 0},  Case{10000, 25000, 99}, Case{0, 0, 0},
             Case{0, 500, 0},        Case{-10, 5, 0},       Case{2147483647, 2147483647, 99},
         })
        EXPECT_EQ(scoreTableIndex(c.given, c.left), c.index) << c.left << " of " << c.given;
}

TEST(ScoreTable, ScoreIsTheSectionValueTimesTheMultiplier)
{
    using tessaly2::Value;
    using tessaly2::Vector;
    tessaly2::ConstantRegistry::create();
    Ref<Vector> sizes = new Vector("SCORE_SECTION_SIZE");
    Ref<Vector> values = new Vector("SCORE_SECTION_VALUE");
    // Three sections that stop at 80 %: a faster answer scores nothing.
    for (const auto& [bound, points] : {std::pair{25, 10}, std::pair{50, 20}, std::pair{80, 40}}) {
        // Each bound is the upper end of its section in percent left: up to 25 is worth 10, up to
        // 50 worth 20, up to 80 worth 40. The two vectors must stay in step, entry by entry.
        sizes->add(new Value("", bound));
        values->add(new Value("", points));
    }
    tessaly2::ConstantRegistry::storeVector(*sizes);
    tessaly2::ConstantRegistry::storeVector(*values);
    // The table is kept between calls, so one built earlier has to be dropped before these
    // constants take effect.
    resetScoreTableForTesting();

    EXPECT_EQ(computeTimeAttackScore(10000, 1, 3), 30);
    // 2500 is exactly 25 % and still in the first section; one more, 2501, rounds up to 26 % and
    // moves to the second.
    EXPECT_EQ(computeTimeAttackScore(10000, 2500, 1), 10);
    EXPECT_EQ(computeTimeAttackScore(10000, 2501, 1), 20);
    EXPECT_EQ(computeTimeAttackScore(10000, 8000, 2), 80);
    // 80.01 % rounds up to 81 %, past the last bound, so the multiplier has nothing to multiply.
    EXPECT_EQ(computeTimeAttackScore(10000, 8001, 5), 0);
    EXPECT_EQ(computeTimeAttackScore(10000, 0, 1), 10);
    // Built once: later constants do not change it.
    tessaly2::ConstantRegistry::destroy();
    EXPECT_EQ(computeTimeAttackScore(10000, 1, 1), 10);
    // Keeps the table built from these three sections out of later tests.
    resetScoreTableForTesting();
}

} // namespace
