#pragma once
// The one channel through which the rules announce what happens in a game,
// with the two listener interfaces. Sending is synchronous: each listener has
// handled the event when the send returns. Game thread only.

#include "core/Service.h"
#include "rules/GameEvents.h"
#include "scene/GameNode.h"

#include <memory>
#include <vector>

namespace korvane {

// Mixed into scenes, views and controllers; identified by the address of this
// part. Every operation does nothing unless overridden. Destroying a listener
// takes it off every hub, also out of a dispatch that is running, so it is
// never called afterwards.
class GameListener {
public:
    virtual void onGameStarted(const GameEvent&) {}
    virtual void onGameOver(const GameEventPlayers&) {}
    virtual void onGameRefresh(const GameEvent&) {}
    virtual void onGameSetup(const GameEvent&) {}
    virtual void onRoundStarted(const GameEventValue&) {}
    virtual void onRoundEnded(const GameEventValue&) {}
    virtual void onGamePaused(const GameEvent&) {}
    virtual void onGameResumed(const GameEvent&) {}
    virtual void onBonusRoundStarted(const GameEvent&) {}

protected:
    GameListener() = default;
    GameListener(const GameListener&) = default;
    GameListener& operator=(const GameListener&) = default;
    virtual ~GameListener();
};

class PlayerListener {
public:
    virtual void onTurnStarted(const PlayerEventData&) {}
    virtual void onTurnEnded(const PlayerEventData&) {}
    virtual void onTurnContinued(const PlayerEvent&) {}
    virtual void onRollStarted(const PlayerEvent&) {}
    virtual void onRollFinished(const PlayerEventTargets&) {}
    virtual void onTokenLanded(const PlayerEventData&) {}
    virtual void onCategoryChosen(const PlayerEvent&) {}
    virtual void onQuestionAnswered(const PlayerEventData&) {}

protected:
    PlayerListener() = default;
    PlayerListener(const PlayerListener&) = default;
    PlayerListener& operator=(const PlayerListener&) = default;
    virtual ~PlayerListener();
};

class GameEventHub : public tessaly2::GameNode, public tessaly2::Service<GameEventHub> {
    TESSALY2_CLASS_INFO
public:
    GameEventHub();
    ~GameEventHub() override;

    // Builds the process-wide hub, releasing an earlier one; null when it
    // cannot be allocated.
    static GameEventHub* create();
    using Service::destroy;

    // Appended in order; a listener added twice is called twice.
    void addGameListener(GameListener* listener);
    void addPlayerListener(PlayerListener* listener);
    // Erases the first equal entry; nothing when absent.
    void removeGameListener(GameListener* listener);
    void removePlayerListener(PlayerListener* listener);

    // Delivers the event to a copy of the listener list taken first, so a
    // listener removed during the dispatch still gets this event (unless it
    // is destroyed) and one added during it does not; then destroys it. An id
    // outside the table, or a payload of the wrong kind for its id, reaches
    // no listener. A listener may send further events, dispatched at once.
    void sendGameEvent(std::unique_ptr<GameEvent> event);
    void sendPlayerEvent(std::unique_ptr<PlayerEvent> event);

    const std::vector<GameListener*>& getGameListeners() const { return m_gameListeners; }
    const std::vector<PlayerListener*>& getPlayerListeners() const { return m_playerListeners; }

private:
    friend class GameListener;
    friend class PlayerListener;

    // Called from the listeners' destructors: every entry on every hub goes,
    // and the listener is blanked out of the dispatches in progress.
    static void forgetGameListener(GameListener* listener);
    static void forgetPlayerListener(PlayerListener* listener);

    std::vector<GameListener*> m_gameListeners;
    std::vector<PlayerListener*> m_playerListeners;
    // The copies that running sends walk, innermost last.
    std::vector<std::vector<GameListener*>*> m_gameDispatches;
    std::vector<std::vector<PlayerListener*>*> m_playerDispatches;
    // Every living hub, so a dying listener can reach them all.
    GameEventHub* m_nextHub = nullptr;

    static GameEventHub* s_firstHub;
};

} // namespace korvane
