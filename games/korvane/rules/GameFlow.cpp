/*
 * Drives one game from setup to the final ranking, and computes time-attack points. The machine's
 * handlers keep the game moving by posting the next event themselves: BEGIN leads to ROUND_START
 * and that to TURN_START, then the flow waits for a TURN_END, which leads to the next turn or to
 * ROUND_END. The end of a round starts another one or posts GAME_END. The handlers share the
 * progress record, which holds the round and the current player, and announce the steps through
 * the event hub.
 */
#include "rules/GameFlow.h"

#include "rules/GameEventHub.h"
#include "rules/GamePlayer.h"
#include "rules/QuestionManager.h"
#include "rules/QuestionResultRecorder.h"

#include "core/ConstantRegistry.h"
#include "core/Node.h"
#include "core/Saturating.h"

#include <algorithm>
#include <array>
#include <memory>

namespace korvane {

using tessaly2::GameNode;
using tessaly2::Ref;

TESSALY2_DEFINE_CLASS_INFO(GameSettings, &tessaly2::Object::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(GameProgress, &tessaly2::Object::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(PlayerList, &tessaly2::Object::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(GameFlow, &tessaly2::GameNode::kClassInfo);

GameFlow* GameFlow::s_current = nullptr;

namespace {

// Without a hub the event is destroyed unheard and the flow carries on the same way.
void sendGameEvent(std::unique_ptr<GameEvent> event)
{
    if (GameEventHub* hub = GameEventHub::instance())
        hub->sendGameEvent(std::move(event));
}

} // namespace

void PlayerList::add(GamePlayer* player)
{
    // The list therefore holds no null entries, which the loops in startGame and onGameEnd rely on
    // when they dereference each player.
    if (player)
        m_players.emplace_back(player);
}

GamePlayer* PlayerList::get(int32_t index) const
{
    // getCurrentPlayer passes the stored index on unchecked and depends on this test to get null
    // for a bad one.
    if (index < 0 || index >= count())
        return nullptr;
    return m_players[static_cast<size_t>(index)].get();
}

GameFlow* GameFlow::create(BoardGraph* board)
{
    auto* flow = new GameFlow(board);
    // This reference belongs to the caller. s_current takes none, so being the current flow does
    // not keep it alive.
    flow->addRef();
    s_current = flow;
    return flow;
}

GameFlow::GameFlow(BoardGraph* board)
{
    using Machine = GameFlowStateMachine;
    m_stateMachine = new Machine(this);
    m_stateMachine->addTransition(GameFlowState::CREATED, GameFlowEvent::START, &GameFlow::onSetup,
                                  GameFlowState::SETUP);
    m_stateMachine->addTransition(GameFlowState::SETUP, GameFlowEvent::BEGIN, &GameFlow::onBegin,
                                  GameFlowState::PLAYING);
    // Round and turn events are registered for PLAYING alone and keep that state; their handlers
    // do the work.
    m_stateMachine->addTransition(GameFlowState::PLAYING, GameFlowEvent::ROUND_START, &GameFlow::onRoundStart,
                                  Machine::kKeepState);
    m_stateMachine->addTransition(GameFlowState::PLAYING, GameFlowEvent::ROUND_END, &GameFlow::onRoundEnd,
                                  Machine::kKeepState);
    m_stateMachine->addTransition(GameFlowState::PLAYING, GameFlowEvent::TURN_START, &GameFlow::onTurnStart,
                                  Machine::kKeepState);
    m_stateMachine->addTransition(GameFlowState::PLAYING, GameFlowEvent::TURN_END, &GameFlow::onTurnEnd,
                                  Machine::kKeepState);
    m_stateMachine->addTransition(GameFlowState::PLAYING, GameFlowEvent::GAME_END, &GameFlow::onGameEnd,
                                  GameFlowState::GAME_OVER);
    m_stateMachine->addTransition(GameFlowState::PLAYING, GameFlowEvent::BONUS_ROUND, &GameFlow::onBonusRound,
                                  Machine::kKeepState);
    // A pause can come in any state, so RESUME goes back to the earlier one instead of naming a
    // target: a game paused in SETUP returns to SETUP.
    m_stateMachine->addTransition(Machine::kAnyState, GameFlowEvent::PAUSE, &GameFlow::onPause,
                                  GameFlowState::PAUSED);
    m_stateMachine->addTransition(GameFlowState::PAUSED, GameFlowEvent::RESUME, &GameFlow::onResume,
                                  Machine::kReturnToPrevious);
    m_stateMachine->setState(GameFlowState::CREATED);

    m_playersNode = new GameNode();
    m_board = board ? Ref<BoardGraph>(board) : BoardGraph::fromFile();
    m_pathFinder = new PathFinder(this);
    m_recorder = QuestionResultRecorder::create();
    addChild(m_stateMachine.get());
    addChild(m_playersNode.get());
}

GameFlow::~GameFlow()
{
    // Whoever still reaches for the current flow must not find a dead one.
    if (s_current == this)
        s_current = nullptr;
    m_playersNode->setRemoved(true);
    m_stateMachine->setRemoved(true);
    // A later flow's recorder is that flow's to release.
    if (QuestionResultRecorder::instance() == m_recorder)
        QuestionResultRecorder::destroy();
    // The path finder reads the board through this flow: it goes first.
    m_pathFinder = nullptr;
    m_board = nullptr;
}

void GameFlow::startGame(GameSettings* settings, GameProgress* progress, PlayerList* players)
{
    // Players of an earlier game that are not in this one leave the tree.
    if (m_players) {
        // This has to run before m_players is replaced below, as the old list is what tells who
        // has left.
        for (const Ref<GamePlayer>& old : m_players->players()) {
            const bool stays = players && std::any_of(players->players().begin(), players->players().end(),
                                                      [&](const Ref<GamePlayer>& p) { return p == old; });
            // A player that by now hangs under some other node is left where it is.
            if (!stays && old->getParent() == m_playersNode.get())
                old->detachFromParent();
        }
    }
    m_settings = settings;
    m_progress = progress;
    m_players = players;

    if (m_players) {
        for (const Ref<GamePlayer>& player : m_players->players()) {
            player->setRemoved(false);
            m_playersNode->addChild(player.get());
            player->setRemoved(false);
            // Only the player whose turn it is runs.
            player->setSuspended(true);
        }

        // Players without a colour get the lowest free ones; players that
        // chose one keep it, even when two chose the same.
        std::array<bool, GamePlayer::kNoColor> taken{};
        // All chosen colours are marked before any is handed out, so an early player cannot get
        // one that a later player chose. With the choices none, 0, none, the result is 1, 0, 2 if
        // that many colours exist.
        for (const Ref<GamePlayer>& player : m_players->players()) {
            if (player->color >= 0 && player->color < GamePlayer::kNoColor)
                taken[static_cast<size_t>(player->color)] = true;
        }
        for (const Ref<GamePlayer>& player : m_players->players()) {
            if (player->color != GamePlayer::kNoColor)
                continue;
            const auto free = std::find(taken.begin(), taken.end(), false);
            // No colour is left for the later players either, so the loop ends and they stay at
            // kNoColor.
            if (free == taken.end())
                break;
            *free = true;
            player->color = static_cast<int32_t>(free - taken.begin());
        }
    }

    // Posted once the records, players and colours are in place, so that whoever hears GAME_SETUP
    // finds the new game and not the old one.
    post(GameFlowEvent::START);
    if (QuestionManager* questions = QuestionManager::instance())
        questions->buildDecks();
}

void GameFlow::update(int32_t elapsedMs)
{
    // Needs no test for a pause, since onPause suspends the whole flow.
    if (m_settings && m_progress && m_players)
        m_progress->elapsed += elapsedMs;
}

int32_t GameFlow::playerCount() const
{
    return m_players ? m_players->count() : 0;
}

int32_t GameFlow::indexOfPlayer(const GamePlayer* player) const
{
    // Players are compared by address. Null gives -1, because the list has no null entries.
    for (int32_t i = 0; i < playerCount(); ++i) {
        if (m_players->get(i) == player)
            return i;
    }
    return -1;
}

GamePlayer* GameFlow::getCurrentPlayer() const
{
    if (!m_players || !m_progress)
        return nullptr;
    return m_players->get(m_progress->currentPlayer);
}

void GameFlow::beginPause()
{
    // Two begins and two ends take the count through 1, 2, 1, 0: PAUSE is posted on the first step
    // and RESUME on the last. PAUSE must be posted before the machine itself is suspended.
    if (m_pauseCount == 0) {
        post(GameFlowEvent::PAUSE);
        m_stateMachine->setSuspended(true);
    }
    ++m_pauseCount;
}

void GameFlow::endPause()
{
    // Unbalanced ends would drive the count below 0, and the next begin
    // would then fail to pause.
    if (m_pauseCount <= 0)
        return;
    if (--m_pauseCount == 0) {
        // The reverse order of beginPause: the machine is woken first, then given RESUME.
        m_stateMachine->setSuspended(false);
        post(GameFlowEvent::RESUME);
    }
}

bool GameFlow::post(int32_t event)
{
    return m_stateMachine->handleEvent(event);
}

int32_t GameFlow::getCurrentPlayerWedgeCount() const
{
    const GamePlayer* player = getCurrentPlayer();
    return player ? player->wedgeCount() : 0;
}

int32_t GameFlow::getWedgesNeeded() const
{
    return m_settings ? m_settings->wedgesNeeded : 0;
}

bool GameFlow::isExactHubRollRequired() const
{
    return m_settings && m_settings->exactHubRoll;
}

void GameFlow::onSetup()
{
    sendGameEvent(std::make_unique<GameEvent>(GameEventId::GAME_SETUP));
}

void GameFlow::onBegin()
{
    // Sent before ROUND_START is posted, so listeners hear of the game before its first round.
    sendGameEvent(std::make_unique<GameEvent>(GameEventId::GAME_STARTED));
    post(GameFlowEvent::ROUND_START);
}

void GameFlow::onRoundStart()
{
    sendGameEvent(std::make_unique<GameEventValue>(GameEventId::ROUND_STARTED, m_progress ? m_progress->round : 0));
    post(GameFlowEvent::TURN_START);
}

void GameFlow::onTurnStart()
{
    GamePlayer* player = getCurrentPlayer();
    if (!player)
        return;
    // The player was suspended in startGame or at the end of its last turn, and is woken before
    // its turn starts.
    player->setSuspended(false);
    player->startTurn();
}

void GameFlow::onTurnEnd()
{
    GamePlayer* player = getCurrentPlayer();
    if (!player)
        return;
    player->endTurn();
    player->setSuspended(true);
    // A player was found, so m_progress is set. With three players the index goes from 0 to 1 and
    // from 1 to 2, each followed by TURN_START; at 3 it equals the count and the round ends.
    if (++m_progress->currentPlayer != playerCount()) {
        post(GameFlowEvent::TURN_START);
    } else {
        // Reset before ROUND_END is posted, because the next round's first TURN_START reads this
        // index.
        m_progress->currentPlayer = 0;
        post(GameFlowEvent::ROUND_END);
    }
}

void GameFlow::onRoundEnd()
{
    if (!m_progress)
        return;
    // Carries the number of the round just played, so it must come before the increment.
    sendGameEvent(std::make_unique<GameEventValue>(GameEventId::ROUND_ENDED, m_progress->round));
    // onTurnEnd does not look at gameOver, so the turns still due in the round are played before
    // the game ends here.
    if (!m_progress->gameOver) {
        ++m_progress->round;
        post(GameFlowEvent::ROUND_START);
    } else {
        post(GameFlowEvent::GAME_END);
    }
}

void GameFlow::onGameEnd()
{
    // Matters when GAME_END is posted during a turn; after onRoundEnd the player is already
    // suspended.
    if (GamePlayer* player = getCurrentPlayer())
        player->setSuspended(true);
    std::vector<GamePlayer*> ranked;
    if (m_players) {
        for (const Ref<GamePlayer>& player : m_players->players())
            ranked.push_back(player.get());
    }
    // Stable: players with as many wedges keep their turn order.
    std::stable_sort(ranked.begin(), ranked.end(), compareByWedges);
    sendGameEvent(std::make_unique<GameEventPlayers>(std::move(ranked)));
}

void GameFlow::onBonusRound()
{
    // The player is put to IDLE first, so listeners do not find it in the middle of its turn.
    if (GamePlayer* player = getCurrentPlayer())
        player->getStateMachine()->enterState(PlayerState::IDLE);
    sendGameEvent(std::make_unique<GameEvent>(GameEventId::BONUS_ROUND_STARTED));
}

void GameFlow::onPause()
{
    // Stops the game clock in update, while beginPause suspends the machine separately. Listeners
    // find the flow suspended both at GAME_PAUSED and at GAME_RESUMED, as onResume wakes it only
    // after announcing.
    setSuspended(true);
    sendGameEvent(std::make_unique<GameEvent>(GameEventId::GAME_PAUSED));
}

void GameFlow::onResume()
{
    sendGameEvent(std::make_unique<GameEvent>(GameEventId::GAME_RESUMED));
    setSuspended(false);
}

bool compareByWedges(const GamePlayer* a, const GamePlayer* b)
{
    // Must stay a strict comparison: the sort requires that two players with 5 wedges each are not
    // ordered before one another.
    return a->wedgeCount() > b->wedgeCount();
}

int32_t scoreTableIndex(int32_t timeInitial, int32_t timeLeft)
{
    if (timeInitial <= 0)
        return 0;
    // In 64 bits: 100 x a 32-bit time does not fit in 32.
    const int64_t given = timeInitial;
    // Adding given - 1 makes the division round up. With 30000 given, 15000 left is 1529999 /
    // 30000 = 50, so index 49, and 15001 left is 1530099 / 30000 = 51, so index 50. All the time
    // left gives 99; none left gives -1, which the clamp raises to 0.
    const int64_t index = (100 * static_cast<int64_t>(timeLeft) + given - 1) / given - 1;
    // Clamped while still in 64 bits, since a large time left over a tiny given time would not fit
    // in 32.
    return static_cast<int32_t>(std::clamp<int64_t>(index, 0, 99));
}

namespace {

struct ScoreTable {
    // A flag of its own, because a table full of zeros is a valid result and cannot mean "not
    // built".
    bool built = false;
    std::array<int32_t, 100> entries{};
};

ScoreTable& scoreTable()
{
    static ScoreTable table;
    return table;
}

void buildScoreTable(ScoreTable& table)
{
    // Clears the values of an earlier build; entries beyond the last section's bound stay 0.
    table.entries.fill(0);
    table.built = true;
    const tessaly2::ConstantRegistry* registry = tessaly2::ConstantRegistry::instance();
    if (!registry)
        return;
    const tessaly2::Vector* sizes = registry->getVector("SCORE_SECTION_SIZE");
    const tessaly2::Vector* values = registry->getVector("SCORE_SECTION_VALUE");
    for (int32_t i = 0; i < 100; ++i) {
        // The first bound above i wins, which is why the bounds must ascend. With bounds of 20, 50
        // and 100, entry 19 takes the first value and entry 20 the second. Without the break, a
        // later section would overwrite the match.
        for (int32_t j = 0; j < sizes->count(); ++j) {
            if (i < tessaly2::asValue(sizes->get(j)).toBoundedInt()) {
                table.entries[static_cast<size_t>(i)] = tessaly2::asValue(values->get(j)).toBoundedInt();
                break;
            }
        }
    }
}

} // namespace

int32_t computeTimeAttackScore(int32_t timeInitial, int32_t timeLeft, int32_t multiplier)
{
    ScoreTable& table = scoreTable();
    if (!table.built)
        buildScoreTable(table);
    // The index is already clamped to 0-99, so it fits the 100 entries. An entry of 50 with
    // multiplier 3 scores 150.
    return tessaly2::multiplySaturated(table.entries[static_cast<size_t>(scoreTableIndex(timeInitial, timeLeft))],
                                      multiplier);
}

void resetScoreTableForTesting()
{
    // Clearing the flag is enough, as the next build wipes the entries itself.
    scoreTable().built = false;
}

} // namespace korvane
