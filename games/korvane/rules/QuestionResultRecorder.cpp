/*
 * Keeps the players' Statistics current from the event hub's calls. create() installs the recorder
 * and registers it, and the destructor reverses both. The callbacks read the running game from
 * GameFlow::current(), resolve players to profiles by name through statisticsOf(), and change
 * counters or history in place. Where the flow, its players or a profile is absent, that game or
 * player is skipped.
 */
#include "rules/QuestionResultRecorder.h"

#include "core/PlayerProfiles.h"
#include "core/Saturating.h"
#include "core/Value.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/KorvanePlayer.h"
#include "rules/Question.h"
#include "rules/Statistics.h"

#include <algorithm>

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(QuestionResultRecorder, &tessaly2::GameNode::kClassInfo);


namespace {

// The mode is used as an index into the per-mode counters, so both game callbacks must pass this
// check before touching them.
bool validMode(int32_t mode)
{
    return mode >= 0 && mode < Statistics::kGameModeCount;
}

void addUntyped(tessaly2::Node& node, const std::string& key, int32_t number)
{
    node.add(new tessaly2::Value(key, number, true));
}

} // namespace

QuestionResultRecorder* QuestionResultRecorder::create()
{
    auto* recorder = new QuestionResultRecorder;
    // This reference keeps the earlier recorder alive across install(), so that its pointer can
    // still be taken off both listener lists.
    tessaly2::Ref<QuestionResultRecorder> old = hold();
    install(recorder);
    GameEventHub* hub = GameEventHub::instance();
    if (old) {
        // One recorder counts: a replaced one that someone still holds
        // would otherwise count every game twice.
        if (hub) {
            hub->removeGameListener(old.get());
            hub->removePlayerListener(old.get());
        }
        old = nullptr;
    }
    if (hub) {
        // Looking first keeps the recorder from being listed twice, which would count each game
        // twice.
        const auto& games = hub->getGameListeners();
        if (std::find(games.begin(), games.end(), recorder) == games.end())
            hub->addGameListener(recorder);
        const auto& players = hub->getPlayerListeners();
        if (std::find(players.begin(), players.end(), recorder) == players.end())
            hub->addPlayerListener(recorder);
    }
    return recorder;
}

QuestionResultRecorder::~QuestionResultRecorder()
{
    // The hub may already be gone when the recorder dies; then only the removals are skipped, and
    // withdraw() still runs.
    if (GameEventHub* hub = GameEventHub::instance()) {
        hub->removeGameListener(this);
        hub->removePlayerListener(this);
    }
    withdraw(this);
}

Statistics* QuestionResultRecorder::statisticsOf(const std::string& playerName)
{
    const tessaly2::PlayerProfiles* profiles = tessaly2::PlayerProfiles::instance();
    if (!profiles)
        return nullptr;
    // A profile of another kind gives null from the cast and is treated like a missing one.
    auto* profile = tessaly2::kindCast<KorvanePlayer>(profiles->findPlayer(playerName));
    return profile ? profile->statistics.get() : nullptr;
}

void QuestionResultRecorder::onGameStarted(const GameEvent&)
{
    const GameFlow* flow = GameFlow::current();
    if (!flow || !flow->getSettings() || !flow->getPlayers())
        return;
    const int32_t mode = flow->getSettings()->mode;
    if (!validMode(mode))
        return;
    for (const auto& player : flow->getPlayers()->players()) {
        if (Statistics* statistics = player ? statisticsOf(player->getName()) : nullptr)
            tessaly2::incrementSaturated(statistics->numStarted[static_cast<size_t>(mode)]);
    }
}

void QuestionResultRecorder::onGameOver(const GameEventPlayers& event)
{
    const GameFlow* flow = GameFlow::current();
    if (!flow || !flow->getSettings() || !flow->getPlayers())
        return;
    const int32_t mode = flow->getSettings()->mode;
    if (!validMode(mode))
        return;
    const GameProgress* progress = flow->getProgress();
    // Stays null without progress, and a time attack then counts as lost.
    const GamePlayer* current = progress ? flow->getPlayers()->get(progress->currentPlayer) : nullptr;
    const GamePlayer* first = event.players.empty() ? nullptr : event.players.front();
    for (const auto& player : flow->getPlayers()->players()) {
        Statistics* statistics = player ? statisticsOf(player->getName()) : nullptr;
        if (!statistics)
            continue;
        tessaly2::incrementSaturated(statistics->numFinished[static_cast<size_t>(mode)]);
        // Solitaire is won by finishing it. In time attack the current player's lives decide for
        // all listed players: with 1 life left each profile gains a win, with 0 none does. A
        // custom game goes to the player whose name matches the first in the event's list. A mode
        // that matches no branch only counts as finished.
        bool won = false;
        if (mode == GameMode::SOLITAIRE)
            won = true;
        else if (mode == GameMode::TIME_ATTACK)
            won = current && current->lives > 0;
        else if (mode == GameMode::CUSTOM)
            won = first && first->getName() == player->getName();
        if (won)
            tessaly2::incrementSaturated(statistics->numWon[static_cast<size_t>(mode)]);
    }
}

void QuestionResultRecorder::onQuestionAnswered(const PlayerEventData& event)
{
    const GameFlow* flow = GameFlow::current();
    const GameProgress* progress = flow ? flow->getProgress() : nullptr;
    const GamePlayer* player =
        progress && flow->getPlayers() ? flow->getPlayers()->get(progress->currentPlayer) : nullptr;
    // A player is found only when progress exists, so this check also covers the use of
    // progress->round below.
    if (!player)
        return;
    Statistics* statistics = statisticsOf(player->getName());
    if (!statistics)
        return;
    tessaly2::Ref<tessaly2::Node> record = new tessaly2::Node("", "Question");
    // Round, question set and square are read from the game as it stands during this call; the
    // result, time and wedge come from the event.
    addUntyped(*record, "rnd", progress->round);
    addUntyped(*record, "questionset", player->questionSet);
    addUntyped(*record, "pid", player->square);
    // An event without a question stores -1, which no parsed question has, since the store numbers
    // them from 1.
    addUntyped(*record, "qid", event.question ? event.question->getNumber() : -1);
    addUntyped(*record, "cid", event.question ? toIndex(event.question->getCategory()) : -1);
    addUntyped(*record, "qrs", event.result);
    addUntyped(*record, "qt", event.answerTime);
    record->add(new tessaly2::Value("wwd", event.wedgeWon ? "true" : "false", true));
    statistics->addQuestion(*record);
}

} // namespace korvane
