#pragma once
// Turns the events of a running game into the players' statistics: games
// started, finished and won per game mode, and every answered question in
// the answering player's history. A player is found by name among the
// profiles; one without a profile is skipped. Nothing is saved here: the
// profiles reach their file when the screens next save them.
// Game thread only.

#include "rules/GameEventHub.h"

namespace korvane {

class Statistics;

class QuestionResultRecorder : public tessaly2::GameNode,
                               public GameListener,
                               public PlayerListener,
                               public tessaly2::Service<QuestionResultRecorder> {
    TESSALY2_CLASS_INFO
public:
    // Makes the process-wide recorder (an earlier one stops listening and
    // loses the global reference) and registers it with the event hub as a
    // game and a player listener, each once. The game flow's constructor
    // calls it.
    static QuestionResultRecorder* create();
    // The game flow's destructor calls it.
    using Service::destroy;

    ~QuestionResultRecorder() override;

    void onGameStarted(const GameEvent& event) override;
    void onGameOver(const GameEventPlayers& event) override;
    void onQuestionAnswered(const PlayerEventData& event) override;

    // The statistics of the profile with that name; null when there is none.
    static Statistics* statisticsOf(const std::string& playerName);

private:
    QuestionResultRecorder() = default;
};

} // namespace korvane
