#pragma once
// One participant of the running game: token square, wedges, lives, score,
// colour, question set and answer counts, and the machine that walks it
// through a turn (roll, move, choose a category on the hub, answer). The
// board screen and the dialogs post its actions; it applies the rules, tells
// the game flow when the turn or the game ends, and announces each step on
// the event hub. The player's name is its node's name. Game thread only.

#include "rules/GameEvents.h"
#include "rules/StateMachine.h"

#include "core/Ref.h"
#include "scene/GameNode.h"

#include <array>
#include <cstdint>
#include <string>

namespace korvane {

class BoardPosition;
class GameFlow;

// The machine's own numbers; not the announced player event ids.
namespace PlayerState {
enum : int32_t { WAIT_ROLL = 0, ROLLING = 1, MOVING = 2, CHOOSE_CATEGORY = 3, ANSWERING = 4, IDLE = 6 };
}
namespace PlayerAction {
enum : int32_t {
    ROLL_START = 1,
    ROLL_DONE = 2,
    MOVE_DONE = 3,
    CATEGORY_DONE = 4,
    ANSWER_RIGHT = 5,
    ANSWER_WRONG = 6,
    ANSWER_TIMEOUT = 7,
};
}

class GamePlayer : public tessaly2::GameNode {
    TESSALY2_CLASS_INFO
public:
    static constexpr int32_t kWedgeCategoryCount = 6;
    static constexpr int32_t kNoColor = 6;
    static constexpr int32_t kStartLives = 5;

    // A colour outside 0-6 counts as none (6).
    GamePlayer(const std::string& name, int32_t color);
    ~GamePlayer() override;

    // Counts the time of this player's turns: only the current player's node
    // runs.
    void update(int32_t elapsedMs) override;

    // Everything but the name and the colour back to the start of a game.
    virtual void reset();
    // Builds the machine with its rows in the given first state and hangs it
    // under the player.
    virtual void initStateMachine(int32_t initialState);
    virtual void startTurn();
    virtual void endTurn();
    // The machine's handlers and its per-frame operation while rolling.
    virtual void beginRoll();
    virtual void showMoveTargets();
    virtual void arriveAtSquare();
    virtual void askCategoryQuestion();
    virtual void answerRight();
    virtual void answerWrong();
    virtual void answerTimeout();
    virtual void updateRolling(int32_t elapsedMs);

    // The question dialog's report of the current question's answer
    // (AnswerResult) with its points.
    void answerQuestion(int32_t result, int32_t score);
    // Counts an answer of the bonus round: no lives, wedges or events.
    void recordBonusAnswer(int32_t score, int32_t result);

    bool hasAllWedges() const;
    int32_t wedgeCount() const;
    bool hasWedge(int32_t category) const;
    void setWedge(int32_t category, bool held);
    // Right answers over all answers of set 0 or 1, or of both for set 2;
    // -1.0 without answers.
    double rightAnswerRatio(int32_t set) const;

    PlayerStateMachine* getStateMachine() const { return m_stateMachine.get(); }
    // The board square of the player's square; null without a game board.
    BoardPosition* getPosition() const;

    int32_t square = 73;
    int32_t previousSquare = 0;
    int32_t playTime = 0;
    int32_t lives = kStartLives;
    int32_t totalScore = 0;
    int32_t lastScore = 0;
    int32_t color = kNoColor;
    // 0 adult, 1 child; -1 until chosen. Answers count only for 0 and 1.
    int32_t questionSet = -1;
    std::array<int32_t, 2> rightCount{};
    std::array<int32_t, 2> wrongCount{};
    std::array<int32_t, 2> timeoutCount{};
    int32_t run = 0;
    int32_t bestRun = 0;

private:
    // The counter of the player's question set; null when no set is chosen.
    int32_t* counterOfSet(std::array<int32_t, 2>& counts);
    bool isOnHub() const;
    void sendAnswered(int32_t score, int32_t result, bool wedgeWon);
    void sendTurnEvent(int32_t id);

    tessaly2::Ref<PlayerStateMachine> m_stateMachine;
    std::array<bool, kWedgeCategoryCount> m_wedges{};
};

} // namespace korvane
