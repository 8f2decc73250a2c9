#pragma once
// Plays games through the rules alone: a small board, an event log in
// words, and the moves that the die, the token mover and the question dialog
// would make.

#include "BoardFixture.h"

#include "rules/BoardGraph.h"
#include "rules/GameEventHub.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/Question.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace korvane::testing {

// A line of squares from the hub: 73 - 1 - 2 - ... - 8. Square 2 rolls
// again; square 4 is the wedge square of category 0, square 5 of category 1.
inline tessaly2::Ref<BoardGraph> lineBoard()
{
    return board(lineFromHub(8), [](int id, tessaly2::Node& square) {
        if (id == 2)
            setKey(square, "isRoll", "true");
        if (id == 4 || id == 5) {
            setKey(square, "isWedge", "true");
            setKey(square, "category", std::to_string(id - 4));
        }
    });
}

// Every announced event as a line of words, in the order sent.
class EventLog : public GameListener, public PlayerListener {
public:
    EventLog() { attach(); }
    ~EventLog() override { detach(); }

    void attach()
    {
        GameEventHub::instance()->addGameListener(this);
        GameEventHub::instance()->addPlayerListener(this);
    }
    void detach()
    {
        if (GameEventHub* hub = GameEventHub::instance()) {
            hub->removeGameListener(this);
            hub->removePlayerListener(this);
        }
    }

    void onGameSetup(const GameEvent&) override { add("GAME_SETUP"); }
    void onGameStarted(const GameEvent&) override { add("GAME_STARTED"); }
    void onRoundStarted(const GameEventValue& e) override { add("ROUND_STARTED " + std::to_string(e.value)); }
    void onRoundEnded(const GameEventValue& e) override { add("ROUND_ENDED " + std::to_string(e.value)); }
    void onGamePaused(const GameEvent&) override { add("GAME_PAUSED"); }
    void onGameResumed(const GameEvent&) override { add("GAME_RESUMED"); }
    void onBonusRoundStarted(const GameEvent&) override { add("BONUS_ROUND_STARTED"); }
    void onGameOver(const GameEventPlayers& e) override
    {
        std::string line = "GAME_OVER";
        for (const GamePlayer* player : e.players)
            line += " " + player->getName();
        add(line);
    }
    void onTurnStarted(const PlayerEventData& e) override { add("TURN_STARTED " + std::to_string(e.playerIndex)); }
    void onTurnEnded(const PlayerEventData& e) override { add("TURN_ENDED " + std::to_string(e.playerIndex)); }
    void onTurnContinued(const PlayerEvent&) override { add("TURN_CONTINUED"); }
    void onRollStarted(const PlayerEvent&) override { add("ROLL_STARTED"); }
    void onRollFinished(const PlayerEventTargets& e) override
    {
        lastTargets = e.targets;
        std::string line = "ROLL_FINISHED " + std::to_string(e.dieValue) + " from " +
                           std::to_string(e.position ? e.position->getId() : 0) + " to";
        for (int32_t target : e.targets)
            line += " " + std::to_string(target);
        add(line);
    }
    void onTokenLanded(const PlayerEventData& e) override
    {
        add("TOKEN_LANDED " + std::to_string(e.from ? e.from->getId() : 0) + " " +
            std::to_string(e.to ? e.to->getId() : 0));
    }
    void onCategoryChosen(const PlayerEvent&) override { add("CATEGORY_CHOSEN"); }
    void onQuestionAnswered(const PlayerEventData& e) override
    {
        add("QUESTION_ANSWERED result " + std::to_string(e.result) + " score " + std::to_string(e.score) +
            " time " + std::to_string(e.answerTime) + (e.wedgeWon ? " wedge" : ""));
    }

    // The lines so far, emptying the log.
    std::vector<std::string> take() { return std::exchange(lines, {}); }

    std::vector<std::string> lines;
    std::vector<int32_t> lastTargets;

private:
    void add(std::string line) { lines.push_back(std::move(line)); }
};

// The screens' and dialogs' part of a turn, on the current game flow.
struct TurnDriver {
    GameFlow& flow;

    GamePlayer& player() const { return *flow.getCurrentPlayer(); }

    // The die: the roll starts, stops on the value and reports it.
    void roll(int32_t dieValue) const
    {
        player().getStateMachine()->handleEvent(PlayerAction::ROLL_START);
        flow.getProgress()->dieValue = dieValue;
        player().getStateMachine()->handleEvent(PlayerAction::ROLL_DONE);
    }
    // The token mover: walks to the target and reports the arrival.
    void moveTo(int32_t target) const
    {
        player().previousSquare = player().square;
        player().square = target;
        player().getStateMachine()->handleEvent(PlayerAction::MOVE_DONE);
    }
    // The question dialog: shows a question of the category for a while,
    // then reports the answer.
    void answer(int32_t result, int32_t score, int32_t category = 0, int32_t shownMs = 1500) const
    {
        CurrentQuestion::instance().ask(new Question(QuestionSet::Adult, Category{category}, 1, L"Question"));
        CurrentQuestion::instance().setShownTime(shownMs);
        player().answerQuestion(result, score);
    }
};

} // namespace korvane::testing
