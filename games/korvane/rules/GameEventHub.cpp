/*
 * Carries events from the rules to the listeners, one after another inside the send call. A send
 * takes ownership of the event and walks a copy of the matching list through dispatch, where
 * deliver picks the handler from the event's id and real type. Living hubs are chained from
 * s_firstHub. A listener's destructor follows that chain to drop its entries and to blank itself
 * in the copies that running sends still walk.
 */
#include "rules/GameEventHub.h"

#include <algorithm>
#include <new>
#include <utility>

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(GameEventHub, &tessaly2::GameNode::kClassInfo);

GameEventHub* GameEventHub::s_firstHub = nullptr;

GameListener::~GameListener()
{
    GameEventHub::forgetGameListener(this);
}

PlayerListener::~PlayerListener()
{
    GameEventHub::forgetPlayerListener(this);
}

namespace {

template <typename Listener>
void eraseFirst(std::vector<Listener*>& listeners, Listener* listener)
{
    // One entry goes per call, so a listener added twice needs two removals: [A, B, A] without A
    // becomes [B, A].
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase(found);
}

template <typename Listener>
void forgetIn(std::vector<Listener*>& listeners, std::vector<std::vector<Listener*>*>& dispatches,
              Listener* listener)
{
    // Unlike eraseFirst this drops every equal entry, since a second one would be left pointing at
    // a destroyed listener.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    // Blanked, not erased: dispatch walks the copy by index, and closing the gap would make it
    // skip the next listener.
    for (std::vector<Listener*>* copy : dispatches)
        std::replace(copy->begin(), copy->end(), listener, static_cast<Listener*>(nullptr));
}

// The operation of the event's id, or nothing for an id outside the table or
// a payload that does not match it.
void deliver(GameListener& listener, const GameEvent& event)
{
    // The id is a plain number, so it may match no case; the switch has no default and such an
    // event falls through to nothing.
    switch (static_cast<GameEventId>(event.id)) {
    case GameEventId::GAME_STARTED:
        return listener.onGameStarted(event);
    case GameEventId::GAME_OVER:
        // The id alone does not prove the type: a plain GameEvent built with id 11 gives null
        // here, and onGameOver is not called.
        if (const auto* players = dynamic_cast<const GameEventPlayers*>(&event))
            listener.onGameOver(*players);
        return;
    case GameEventId::ROUND_STARTED:
        if (const auto* round = dynamic_cast<const GameEventValue*>(&event))
            listener.onRoundStarted(*round);
        return;
    case GameEventId::ROUND_ENDED:
        if (const auto* round = dynamic_cast<const GameEventValue*>(&event))
            listener.onRoundEnded(*round);
        return;
    case GameEventId::GAME_PAUSED:
        return listener.onGamePaused(event);
    case GameEventId::GAME_RESUMED:
        return listener.onGameResumed(event);
    case GameEventId::BONUS_ROUND_STARTED:
        return listener.onBonusRoundStarted(event);
    case GameEventId::GAME_REFRESH:
        return listener.onGameRefresh(event);
    case GameEventId::GAME_SETUP:
        return listener.onGameSetup(event);
    }
}

void deliver(PlayerListener& listener, const PlayerEvent& event)
{
    // Null is normal for the events without this payload; only the cases that hand it on test it.
    const auto* data = dynamic_cast<const PlayerEventData*>(&event);
    switch (static_cast<PlayerEventId>(event.id)) {
    case PlayerEventId::TURN_STARTED:
        if (data)
            listener.onTurnStarted(*data);
        return;
    case PlayerEventId::TURN_ENDED:
        if (data)
            listener.onTurnEnded(*data);
        return;
    case PlayerEventId::TURN_CONTINUED:
        return listener.onTurnContinued(event);
    case PlayerEventId::ROLL_STARTED:
        return listener.onRollStarted(event);
    case PlayerEventId::ROLL_FINISHED:
        if (const auto* targets = dynamic_cast<const PlayerEventTargets*>(&event))
            listener.onRollFinished(*targets);
        return;
    case PlayerEventId::TOKEN_LANDED:
        if (data)
            listener.onTokenLanded(*data);
        return;
    case PlayerEventId::CATEGORY_CHOSEN:
        return listener.onCategoryChosen(event);
    case PlayerEventId::QUESTION_ANSWERED:
        if (data)
            listener.onQuestionAnswered(*data);
        return;
    }
}

template <typename Listener, typename Event>
void dispatch(GameEventHub& hub, const std::vector<Listener*>& listeners,
              std::vector<std::vector<Listener*>*>& dispatches, std::unique_ptr<Event> event)
{
    if (!event)
        return;
    // A listener may drop the hub's last other holder; an uncounted hub
    // cannot be released, so only a counted one is held.
    tessaly2::Ref<GameEventHub> keepAlive = hub.refCount() > 0 ? &hub : nullptr;
    std::vector<Listener*> copy = listeners;
    // Registered so that forgetIn can reach this local copy while handlers run.
    dispatches.push_back(&copy);
    // Each entry is tested just before its call, because an earlier handler may have destroyed
    // that listener and left null in its place.
    for (size_t i = 0; i < copy.size(); ++i) {
        if (copy[i])
            deliver(*copy[i], *event);
    }
    // A nested send has pushed and popped its own copy by now, so the last entry is this one. It
    // must go before the copy leaves scope.
    dispatches.pop_back();
}

} // namespace

GameEventHub::GameEventHub() : m_nextHub(s_firstHub)
{
    s_firstHub = this;
}

GameEventHub::~GameEventHub()
{
    // Walking the links rather than the hubs lets the first and a middle hub be unlinked alike.
    // Once out of the chain, this hub's lists are no longer visited by a listener that dies later.
    for (GameEventHub** link = &s_firstHub; *link; link = &(*link)->m_nextHub) {
        if (*link == this) {
            *link = m_nextHub;
            break;
        }
    }
    withdraw(this);
}

GameEventHub* GameEventHub::create()
{
    GameEventHub* hub = new (std::nothrow) GameEventHub;
    if (!hub)
        return nullptr;
    return install(hub);
}

void GameEventHub::addGameListener(GameListener* listener)
{
    // Keeping nulls out means that a null in a dispatch copy marks a listener destroyed during the
    // send.
    if (listener)
        m_gameListeners.push_back(listener);
}

void GameEventHub::addPlayerListener(PlayerListener* listener)
{
    if (listener)
        m_playerListeners.push_back(listener);
}

void GameEventHub::removeGameListener(GameListener* listener)
{
    eraseFirst(m_gameListeners, listener);
}

void GameEventHub::removePlayerListener(PlayerListener* listener)
{
    eraseFirst(m_playerListeners, listener);
}

void GameEventHub::sendGameEvent(std::unique_ptr<GameEvent> event)
{
    dispatch(*this, m_gameListeners, m_gameDispatches, std::move(event));
}

void GameEventHub::sendPlayerEvent(std::unique_ptr<PlayerEvent> event)
{
    dispatch(*this, m_playerListeners, m_playerDispatches, std::move(event));
}

void GameEventHub::forgetGameListener(GameListener* listener)
{
    // A listener does not record where it was added, so all hubs are searched, including those
    // that never knew it.
    for (GameEventHub* hub = s_firstHub; hub; hub = hub->m_nextHub)
        forgetIn(hub->m_gameListeners, hub->m_gameDispatches, listener);
}

void GameEventHub::forgetPlayerListener(PlayerListener* listener)
{
    for (GameEventHub* hub = s_firstHub; hub; hub = hub->m_nextHub)
        forgetIn(hub->m_playerListeners, hub->m_playerDispatches, listener);
}

} // namespace korvane
