#pragma once
// One game: its board, settings, progress and players in turn order, driven
// through turns and rounds by a state machine whose every step is announced
// on the event hub. The game scene makes one each time it is shown; the
// setup dialog starts the game; the board screen, the dialogs and the players
// post the machine's events. Game thread only.

#include "rules/BoardGraph.h"
#include "rules/PathFinder.h"
#include "rules/StateMachine.h"

#include "core/Object.h"
#include "core/Ref.h"
#include "scene/GameNode.h"

#include <cstdint>
#include <vector>

namespace korvane {

class GamePlayer;
class QuestionResultRecorder;

// The machine's own numbers; not the announced game event ids.
namespace GameFlowState {
enum : int32_t { CREATED = 0, SETUP = 1, PLAYING = 2, PAUSED = 3, GAME_OVER = 5 };
}
namespace GameFlowEvent {
enum : int32_t {
    START = 1,
    BEGIN = 2,
    ROUND_START = 3,
    TURN_START = 4,
    TURN_END = 5,
    ROUND_END = 6,
    GAME_END = 7,
    BONUS_ROUND = 8,
    PAUSE = 9,
    RESUME = 10,
};
}

namespace GameMode {
enum : int32_t { SOLITAIRE = 0, TIME_ATTACK = 1, CUSTOM = 2 };
}

class GameSettings : public tessaly2::Object {
    TESSALY2_CLASS_INFO
public:
    int32_t mode = -1;
    int32_t difficulty = -1; // 0 normal, 1 hard
    int32_t wedgesNeeded = 0;
    // The hub is reached only by an exact roll.
    bool exactHubRoll = false;
};

class GameProgress : public tessaly2::Object {
    TESSALY2_CLASS_INFO
public:
    int32_t round = 0;
    int32_t currentPlayer = 0;
    // Game time in milliseconds; stands still while the game is paused.
    int32_t elapsed = 0;
    // Written by the die before it reports the end of its roll.
    int32_t dieValue = -1;
    // A player won during the first round: the round is played to its end.
    bool gameOver = false;
};

class PlayerList : public tessaly2::Object {
    TESSALY2_CLASS_INFO
public:
    // Appends the player and takes a reference.
    void add(GamePlayer* player);
    int32_t count() const { return static_cast<int32_t>(m_players.size()); }
    // Null out of range.
    GamePlayer* get(int32_t index) const;
    const std::vector<tessaly2::Ref<GamePlayer>>& players() const { return m_players; }

private:
    std::vector<tessaly2::Ref<GamePlayer>> m_players;
};

class GameFlow : public tessaly2::GameNode, public PathFinderContext {
    TESSALY2_CLASS_INFO
public:
    // Makes a flow with one reference for the caller and publishes it as the
    // current one. Without a board the board file is read.
    static GameFlow* create(BoardGraph* board = nullptr);
    // Null when there is none; cleared when the flow it names is destroyed.
    static GameFlow* current() { return s_current; }

    explicit GameFlow(BoardGraph* board = nullptr);
    ~GameFlow() override;

    // Takes over the three records from the setup dialog, places the players'
    // nodes under the flow, hands out free colours, posts START and rebuilds
    // the question decks.
    void startGame(GameSettings* settings, GameProgress* progress, PlayerList* players);

    // Counts game time while a game is running and the flow is not paused.
    void update(int32_t elapsedMs) override;

    int32_t playerCount() const;
    // -1 when the player is not in the game.
    int32_t indexOfPlayer(const GamePlayer* player) const;
    // The player whose turn it is; null before the game starts.
    GamePlayer* getCurrentPlayer() const;

    // Nested pauses: the first begin pauses the machine and announces it,
    // the matching last end resumes it. An end without a begin does nothing.
    void beginPause();
    void endPause();
    int32_t getPauseCount() const { return m_pauseCount; }

    GameFlowStateMachine* getStateMachine() const { return m_stateMachine.get(); }
    // Shorthand for posting to the machine.
    bool post(int32_t event);

    GameSettings* getSettings() const { return m_settings.get(); }
    GameProgress* getProgress() const { return m_progress.get(); }
    PlayerList* getPlayers() const { return m_players.get(); }
    tessaly2::GameNode* getPlayersNode() const { return m_playersNode.get(); }
    PathFinder* getPathFinder() const { return m_pathFinder.get(); }

    // PathFinderContext
    BoardGraph* getBoard() const override { return m_board.get(); }
    int32_t getCurrentPlayerWedgeCount() const override;
    int32_t getWedgesNeeded() const override;
    bool isExactHubRollRequired() const override;

    // The machine's handlers.
    void onSetup();
    void onBegin();
    void onRoundStart();
    void onTurnStart();
    void onTurnEnd();
    void onRoundEnd();
    void onGameEnd();
    void onBonusRound();
    void onPause();
    void onResume();

private:
    tessaly2::Ref<GameFlowStateMachine> m_stateMachine;
    tessaly2::Ref<GameSettings> m_settings;
    tessaly2::Ref<GameProgress> m_progress;
    tessaly2::Ref<PlayerList> m_players;
    tessaly2::Ref<BoardGraph> m_board;
    tessaly2::Ref<tessaly2::GameNode> m_playersNode;
    tessaly2::Ref<PathFinder> m_pathFinder;
    // The recorder this flow made, held by the global pointer only (a later
    // one replaces it, and the replaced one must stop counting); compared,
    // never dereferenced.
    const QuestionResultRecorder* m_recorder = nullptr;
    int32_t m_pauseCount = 0;

    static GameFlow* s_current;
};

// More wedges first.
bool compareByWedges(const GamePlayer* a, const GamePlayer* b);

// The entry of the time-attack score table for an answer given with
// timeLeft of timeInitial milliseconds left: ceil(100 x left / given) - 1 in
// exact integers, clamped to 0-99 (no time given or none left reads 0,
// more left than given reads 99).
int32_t scoreTableIndex(int32_t timeInitial, int32_t timeLeft);
// The points of a right answer: the table entry times the multiplier (the
// player's run plus one). The table is built on the first call from the
// constant lists "SCORE_SECTION_SIZE" (ascending upper bounds in percent of
// the time left) and "SCORE_SECTION_VALUE" (the points of each section).
int32_t computeTimeAttackScore(int32_t timeInitial, int32_t timeLeft, int32_t multiplier);
// Makes the next computeTimeAttackScore build its table again.
void resetScoreTableForTesting();

} // namespace korvane
