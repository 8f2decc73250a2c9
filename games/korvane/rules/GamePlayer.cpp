/*
 * Applies the rules of a turn through a table of states and actions whose handlers are members of
 * the player. An answer takes the longest path: answerQuestion stores the points and hands the
 * machine an action, the handler updates counts, run, lives and wedges and sends the answer event,
 * and then answerQuestion decides whether the turn goes on, the turn ends or the game ends. The
 * handlers read lastScore, square and questionSet from the player, so these must be set before the
 * action is handled. The game flow and the event hub are looked up at each use, and the code
 * carries on without them.
 */
#include "rules/GamePlayer.h"

#include "rules/BoardGraph.h"
#include "rules/GameEventHub.h"
#include "rules/GameFlow.h"
#include "rules/PathFinder.h"
#include "rules/Question.h"

#include "core/Saturating.h"

#include <algorithm>
#include <memory>

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(GamePlayer, &tessaly2::GameNode::kClassInfo);

namespace {

// Takes ownership of the event; without a hub it is simply destroyed here.
void sendPlayerEvent(std::unique_ptr<PlayerEvent> event)
{
    if (GameEventHub* hub = GameEventHub::instance())
        hub->sendPlayerEvent(std::move(event));
}

int32_t currentPlayerIndex()
{
    const GameFlow* flow = GameFlow::current();
    return flow && flow->getProgress() ? flow->getProgress()->currentPlayer : 0;
}

void postToFlow(int32_t event)
{
    if (GameFlow* flow = GameFlow::current())
        flow->post(event);
}

} // namespace

GamePlayer::GamePlayer(const std::string& name, int32_t playerColor)
    : color(playerColor >= 0 && playerColor <= kNoColor ? playerColor : kNoColor)
{
    setName(name);
    // The constructor's own versions, as the machine must exist before a
    // derived class's constructor runs.
    GamePlayer::initStateMachine(PlayerState::IDLE);
    GamePlayer::reset();
}

GamePlayer::~GamePlayer()
{
    if (m_stateMachine)
        m_stateMachine->setRemoved(true);
}

void GamePlayer::update(int32_t elapsedMs)
{
    playTime += elapsedMs;
}

// Leaves the state machine alone, so a reset does not change the current state. With questionSet
// back at -1, later answers are not counted until a set is chosen again.
void GamePlayer::reset()
{
    previousSquare = 0;
    playTime = 0;
    totalScore = 0;
    lastScore = 0;
    run = 0;
    bestRun = 0;
    square = BoardGraph::kHubId;
    lives = kStartLives;
    questionSet = -1;
    rightCount = {};
    wrongCount = {};
    timeoutCount = {};
    m_wedges = {};
}

void GamePlayer::initStateMachine(int32_t initialState)
{
    using Machine = PlayerStateMachine;
    // On a repeated call the old machine must leave the child list first, or the player would keep
    // two machines as children.
    if (m_stateMachine)
        m_stateMachine->detachFromParent();
    m_stateMachine = new Machine(this);
    for (int32_t state : {PlayerState::WAIT_ROLL, PlayerState::ROLLING, PlayerState::MOVING,
                          PlayerState::CHOOSE_CATEGORY, PlayerState::ANSWERING, PlayerState::IDLE})
        m_stateMachine->findState(state);
    // The handlers are virtual, so calling them through these member pointers reaches a derived
    // class's override even though the table names GamePlayer.
    m_stateMachine->findState(PlayerState::ROLLING).perFrame = &GamePlayer::updateRolling;
    m_stateMachine->addTransition(PlayerState::WAIT_ROLL, PlayerAction::ROLL_START, &GamePlayer::beginRoll,
                                  PlayerState::ROLLING);
    m_stateMachine->addTransition(PlayerState::ROLLING, PlayerAction::ROLL_DONE, &GamePlayer::showMoveTargets,
                                  PlayerState::MOVING);
    // The next state depends on the square, so the row keeps the state and arriveAtSquare enters
    // the right one itself.
    m_stateMachine->addTransition(PlayerState::MOVING, PlayerAction::MOVE_DONE, &GamePlayer::arriveAtSquare,
                                  Machine::kKeepState);
    m_stateMachine->addTransition(PlayerState::CHOOSE_CATEGORY, PlayerAction::CATEGORY_DONE,
                                  &GamePlayer::askCategoryQuestion, PlayerState::ANSWERING);
    // A right answer leads back to rolling for the same player, while a wrong or late one leads to
    // IDLE.
    m_stateMachine->addTransition(PlayerState::ANSWERING, PlayerAction::ANSWER_RIGHT, &GamePlayer::answerRight,
                                  PlayerState::WAIT_ROLL);
    m_stateMachine->addTransition(PlayerState::ANSWERING, PlayerAction::ANSWER_WRONG, &GamePlayer::answerWrong,
                                  PlayerState::IDLE);
    m_stateMachine->addTransition(PlayerState::ANSWERING, PlayerAction::ANSWER_TIMEOUT, &GamePlayer::answerTimeout,
                                  PlayerState::IDLE);
    m_stateMachine->setState(initialState);
    addChild(m_stateMachine.get());
}

void GamePlayer::startTurn()
{
    m_stateMachine->enterState(PlayerState::WAIT_ROLL);
    sendTurnEvent(static_cast<int32_t>(PlayerEventId::TURN_STARTED));
}

void GamePlayer::endTurn()
{
    m_stateMachine->enterState(PlayerState::IDLE);
    sendTurnEvent(static_cast<int32_t>(PlayerEventId::TURN_ENDED));
}

void GamePlayer::beginRoll()
{
    sendPlayerEvent(std::make_unique<PlayerEvent>(PlayerEventId::ROLL_STARTED));
}

void GamePlayer::showMoveTargets()
{
    GameFlow* flow = GameFlow::current();
    // Without a flow or its progress the die value is -1. The event is still sent, with an empty
    // target list if the path finder or the position is missing.
    const int32_t dieValue = flow && flow->getProgress() ? flow->getProgress()->dieValue : -1;
    const BoardPosition* position = getPosition();
    std::vector<int32_t> targets;
    if (flow && flow->getPathFinder() && position)
        flow->getPathFinder()->findTargets(position, dieValue, targets);
    sendPlayerEvent(std::make_unique<PlayerEventTargets>(dieValue, position, std::move(targets)));
}

// Works from square and previousSquare, which must hold the finished move before MOVE_DONE is
// handled. A roll square gives another roll without a question. The hub offers a category while
// wedges are missing, but goes straight to the deciding question once there are enough. Any other
// square, or no board at all, leads to a question.
void GamePlayer::arriveAtSquare()
{
    const BoardPosition* position = getPosition();
    if (position && position->isRoll())
        m_stateMachine->enterState(PlayerState::WAIT_ROLL);
    else if (position && position->isHub())
        m_stateMachine->enterState(hasAllWedges() ? PlayerState::ANSWERING : PlayerState::CHOOSE_CATEGORY);
    else
        m_stateMachine->enterState(PlayerState::ANSWERING);

    auto event = std::make_unique<PlayerEventData>(PlayerEventId::TOKEN_LANDED);
    const GameFlow* flow = GameFlow::current();
    if (flow && flow->getBoard()) {
        event->from = flow->getBoard()->getPosition(previousSquare);
        event->to = flow->getBoard()->getPosition(square);
    }
    sendPlayerEvent(std::move(event));
}

void GamePlayer::askCategoryQuestion()
{
    sendPlayerEvent(std::make_unique<PlayerEvent>(PlayerEventId::CATEGORY_CHOSEN));
}

void GamePlayer::answerQuestion(int32_t result, int32_t score)
{
    // Must be read before the machine runs answerRight, which may award the last missing wedge.
    // Winning takes a full set held before the question was answered.
    const bool hadAll = hasAllWedges();
    // Stored before the action is handled, because answerRight adds lastScore to the total and
    // reports it.
    lastScore = score;
    if (result == AnswerResult::Right) {
        m_stateMachine->handleEvent(PlayerAction::ANSWER_RIGHT);
        GameFlow* flow = GameFlow::current();
        GameProgress* progress = flow ? flow->getProgress() : nullptr;
        if (hadAll && isOnHub() && progress) {
            if (progress->round != 0) {
                flow->post(GameFlowEvent::GAME_END);
            } else {
                // A win in the first round lets everyone have a first turn.
                progress->gameOver = true;
                flow->post(GameFlowEvent::TURN_END);
            }
        } else {
            // Nothing is posted to the flow here, so the turn stays with this player.
            sendPlayerEvent(std::make_unique<PlayerEvent>(PlayerEventId::TURN_CONTINUED));
        }
        return;
    }
    if (result == AnswerResult::Wrong)
        m_stateMachine->handleEvent(PlayerAction::ANSWER_WRONG);
    else if (result == AnswerResult::TimedOut)
        m_stateMachine->handleEvent(PlayerAction::ANSWER_TIMEOUT);
    const GameFlow* flow = GameFlow::current();
    const GameSettings* settings = flow ? flow->getSettings() : nullptr;
    // Read after the handler has taken a life: with 1 life left, a wrong answer makes it 0 and a
    // time attack game ends. In other modes lives do not matter here, and the turn just ends.
    const bool outOfLives = settings && settings->mode == GameMode::TIME_ATTACK && lives <= 0;
    postToFlow(outOfLives ? GameFlowEvent::GAME_END : GameFlowEvent::TURN_END);
}

void GamePlayer::answerRight()
{
    if (int32_t* counter = counterOfSet(rightCount))
        ++*counter;
    ++run;
    bestRun = std::max(bestRun, run);
    // Saturating, so a very large total stops at the limit instead of wrapping round.
    totalScore = tessaly2::addSaturated(totalScore, lastScore);

    bool wedgeWon = false;
    const Question* question = CurrentQuestion::instance().getQuestion();
    const BoardPosition* position = getPosition();
    if (question && isValid(question->getCategory()) && position) {
        const int32_t category = toIndex(question->getCategory());
        // The deciding question on the hub wins the game, not a wedge.
        const bool decidingQuestion = position->isHub() && hasAllWedges();
        // A wedge is won only on a wedge square and only for a category not yet held; otherwise
        // the answer still scores, but wedgeWon stays false.
        if (!hasWedge(category) && position->isWedge() && !decidingQuestion) {
            setWedge(category, true);
            wedgeWon = true;
        }
    }
    // Sent after setWedge, because listeners such as HintManager::onQuestionAnswered combine
    // wedgeWon with hasAllWedges and need the new wedge counted.
    sendAnswered(lastScore, AnswerResult::Right, wedgeWon);
}

void GamePlayer::answerWrong()
{
    if (int32_t* counter = counterOfSet(wrongCount))
        ++*counter;
    run = 0;
    --lives;
    // Reports 0 points whatever was passed in; lastScore keeps the value answerQuestion stored.
    sendAnswered(0, AnswerResult::Wrong, false);
}

void GamePlayer::answerTimeout()
{
    if (int32_t* counter = counterOfSet(timeoutCount))
        ++*counter;
    run = 0;
    --lives;
    sendAnswered(0, AnswerResult::TimedOut, false);
}

void GamePlayer::updateRolling(int32_t)
{
}

// Bypasses the machine, so the player's state does not change. lastScore takes the score for every
// result, but only a right answer adds it to the total.
void GamePlayer::recordBonusAnswer(int32_t score, int32_t result)
{
    lastScore = score;
    if (result == AnswerResult::Right) {
        if (int32_t* counter = counterOfSet(rightCount))
            ++*counter;
        ++run;
        bestRun = std::max(bestRun, run);
        totalScore = tessaly2::addSaturated(totalScore, score);
    } else if (result == AnswerResult::Wrong) {
        if (int32_t* counter = counterOfSet(wrongCount))
            ++*counter;
        run = 0;
    } else if (result == AnswerResult::TimedOut) {
        if (int32_t* counter = counterOfSet(timeoutCount))
            ++*counter;
        run = 0;
    }
}

bool GamePlayer::hasAllWedges() const
{
    const GameFlow* flow = GameFlow::current();
    // Without a flow no wedges are needed, so the result is true even for a player with none.
    // answerQuestion also requires the game's progress before it declares a win.
    const int32_t needed = flow ? flow->getWedgesNeeded() : 0;
    return wedgeCount() >= needed;
}

int32_t GamePlayer::wedgeCount() const
{
    return static_cast<int32_t>(std::count(m_wedges.begin(), m_wedges.end(), true));
}

bool GamePlayer::hasWedge(int32_t category) const
{
    return category >= 0 && category < kWedgeCategoryCount && m_wedges[static_cast<size_t>(category)];
}

void GamePlayer::setWedge(int32_t category, bool held)
{
    if (category >= 0 && category < kWedgeCategoryCount)
        m_wedges[static_cast<size_t>(category)] = held;
}

// Timeouts count as answers. With right {3, 1}, wrong {1, 2} and timeouts {0, 1}, set 2 gives 4 of
// 8, or 0.5, and set 1 gives 1 of 4, or 0.25. A set outside 0 to 2 matches nothing and gives -1.0.
double GamePlayer::rightAnswerRatio(int32_t set) const
{
    int32_t right = 0;
    int32_t all = 0;
    for (size_t s = 0; s < 2; ++s) {
        if (set == 2 || static_cast<size_t>(set) == s) {
            right += rightCount[s];
            all += rightCount[s] + wrongCount[s] + timeoutCount[s];
        }
    }
    return all == 0 ? -1.0 : static_cast<double>(right) / all;
}

BoardPosition* GamePlayer::getPosition() const
{
    const GameFlow* flow = GameFlow::current();
    return flow && flow->getBoard() ? flow->getBoard()->getPosition(square) : nullptr;
}

int32_t* GamePlayer::counterOfSet(std::array<int32_t, 2>& counts)
{
    // Until a set is chosen there is no counter to add to.
    if (questionSet != 0 && questionSet != 1)
        return nullptr;
    // Points into the caller's own array, so incrementing through it changes the player's count
    // directly.
    return &counts[static_cast<size_t>(questionSet)];
}

bool GamePlayer::isOnHub() const
{
    const BoardPosition* position = getPosition();
    // Without a board the square's number alone decides.
    return position ? position->isHub() : square == BoardGraph::kHubId;
}

void GamePlayer::sendAnswered(int32_t score, int32_t result, bool wedgeWon)
{
    auto event = std::make_unique<PlayerEventData>(PlayerEventId::QUESTION_ANSWERED);
    // Question and time come from the shared current question, which must still be the answered
    // one when this runs.
    event->question = CurrentQuestion::instance().getQuestion();
    event->answerTime = CurrentQuestion::instance().getShownTime();
    event->score = score;
    event->result = result;
    event->wedgeWon = wedgeWon;
    sendPlayerEvent(std::move(event));
}

void GamePlayer::sendTurnEvent(int32_t id)
{
    auto event = std::make_unique<PlayerEventData>(PlayerEventId(id));
    // Taken from the flow's progress at this moment, so endTurn has to run before the flow moves
    // on to the next player.
    event->playerIndex = currentPlayerIndex();
    sendPlayerEvent(std::move(event));
}

} // namespace korvane
