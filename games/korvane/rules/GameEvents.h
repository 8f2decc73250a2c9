#pragma once
// What the rules announce through the event hub: game events from the game
// flow and player events from the in-game players. Events are plain objects
// that live for one send; the hub owns and destroys them. These ids are not
// the machine events of the state machines.

#include <cstdint>
#include <utility>
#include <vector>

namespace korvane {

class BoardPosition;
class GamePlayer;
class Question;

enum class GameEventId : int32_t {
    GAME_STARTED = 10,
    GAME_OVER = 11,
    ROUND_STARTED = 12,
    ROUND_ENDED = 13,
    GAME_PAUSED = 14,
    GAME_RESUMED = 15,
    BONUS_ROUND_STARTED = 16,
    GAME_REFRESH = 17,
    GAME_SETUP = 18,
};

enum class PlayerEventId : int32_t {
    TURN_STARTED = 31,
    TURN_ENDED = 32,
    TURN_CONTINUED = 33,
    ROLL_STARTED = 34,
    ROLL_FINISHED = 35,
    TOKEN_LANDED = 36,
    CATEGORY_CHOSEN = 37,
    QUESTION_ANSWERED = 38,
};

// The ids without payload.
struct GameEvent {
    explicit GameEvent(int32_t eventId) : id(eventId) {}
    explicit GameEvent(GameEventId eventId) : id(static_cast<int32_t>(eventId)) {}
    virtual ~GameEvent() = default;

    int32_t id;
};

// ROUND_STARTED and ROUND_ENDED: the round number.
struct GameEventValue : GameEvent {
    GameEventValue(GameEventId eventId, int32_t eventValue) : GameEvent(eventId), value(eventValue) {}

    int32_t value;
};

// GAME_OVER: the players ranked by wedges. Not counted: a listener must not
// keep them beyond its handler.
struct GameEventPlayers : GameEvent {
    explicit GameEventPlayers(std::vector<GamePlayer*> ranked)
        : GameEvent(GameEventId::GAME_OVER), players(std::move(ranked))
    {
    }

    std::vector<GamePlayer*> players;
};

// TURN_CONTINUED, ROLL_STARTED and CATEGORY_CHOSEN carry nothing more.
struct PlayerEvent {
    explicit PlayerEvent(int32_t eventId) : id(eventId) {}
    explicit PlayerEvent(PlayerEventId eventId) : id(static_cast<int32_t>(eventId)) {}
    virtual ~PlayerEvent() = default;

    int32_t id;
};

// How a question was answered; the number travels in the player events.
namespace AnswerResult {
enum : int32_t { Right = 0, Wrong = 1, TimedOut = 2 };
}

// TURN_STARTED and TURN_ENDED: playerIndex. TOKEN_LANDED: from and to.
// QUESTION_ANSWERED: question, answerTime, score (0 unless right), result and
// wedgeWon.
struct PlayerEventData : PlayerEvent {
    explicit PlayerEventData(PlayerEventId eventId) : PlayerEvent(eventId) {}

    int32_t playerIndex = 0;
    const BoardPosition* from = nullptr;
    const BoardPosition* to = nullptr;
    const Question* question = nullptr;
    int32_t answerTime = 0;
    int32_t score = 0;
    int32_t result = AnswerResult::Right;
    bool wedgeWon = false;
};

// ROLL_FINISHED: the die value, the square the player stands on and the
// square ids the roll reaches.
struct PlayerEventTargets : PlayerEvent {
    PlayerEventTargets(int32_t die, const BoardPosition* standingOn, std::vector<int32_t> reachable)
        : PlayerEvent(PlayerEventId::ROLL_FINISHED), dieValue(die), position(standingOn),
          targets(std::move(reachable))
    {
    }

    int32_t dieValue;
    const BoardPosition* position;
    std::vector<int32_t> targets;
};

} // namespace korvane
