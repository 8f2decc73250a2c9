#pragma once
// The hints: small bubbles ("DIALOG_HINT") that explain the game the first
// times something happens. Their definitions come from
// "media/properties/hints.xml"; a hint is due when its scene is entered, its
// dialog appears, or its event has been counted often enough. Due hints wait
// in a queue, and the first is opened over the current scene, its arrow on a
// named sprite, as soon as the game allows. A hint is known everywhere by
// its place in the list. Made and released on the host thread at start-up
// and teardown; everything else on the game thread.

#include "rules/GameEventHub.h"

#include "core/Node.h"
#include "core/Ref.h"
#include "core/Service.h"
#include "graphics/Geometry.h"
#include "scene/GameNode.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tessaly2 {
class Dialog;
class Scene;
class Sprite;
} // namespace tessaly2

namespace korvane {

// The hint system's own event ids, counted beside the game and player event
// ids. The first three are counted at a game's start, one for each game mode
// (solitaire, time attack, custom); so are the next three when a right answer
// wins the player's last needed wedge.
namespace HintEvent {
enum : int32_t {
    SolitaireStarted = 200,
    SolitaireAllWedges = 201,
    TimeAttackStarted = 210,
    TimeAttackAllWedges = 211,
    // A time-attack token landed on a square that does not roll again.
    TimeAttackLanded = 212,
    // A wrong or timed-out time-attack answer.
    TimeAttackMissed = 213,
    CustomStarted = 220,
    CustomAllWedges = 221,
    // In the first round of a custom game, a right answer on the hub by a
    // player who holds every needed wedge, wins none, and is not the last to
    // play in the round.
    CustomHubBeforeOthers = 222,
};
}

class HintManager : public tessaly2::GameNode,
                    public GameListener,
                    public PlayerListener,
                    public tessaly2::Service<HintManager> {
    TESSALY2_CLASS_INFO
public:
    static constexpr const char* kHintsFile = "media/properties/hints.xml";
    static constexpr const char* kHintDialog = "DIALOG_HINT";

    // Makes the process-wide manager (reading the hints file), replacing an
    // earlier one; null when it cannot be allocated.
    static HintManager* create();
    using Service::destroy;

    HintManager();
    ~HintManager() override;

    // Reads the hints file anew; a missing file gives no hints.
    void loadHints();
    // Listens to the event hub, after every listener there now; nothing
    // without a hub. The game scene calls it when a game starts.
    void registerListeners();
    void unregisterListeners();

    // The game's scenes but the title call it every frame: shows the first
    // queued hint when the game allows it, and keeps a timed question
    // standing still behind an open hint.
    void update(int32_t elapsedMs) override;
    // Queues the scene's hints (those listed before the first event hint).
    void onSceneEntered(const tessaly2::Scene& scene);
    // Queues the hints of a game dialog that has faded in.
    void onDialogShown(const tessaly2::Dialog& dialog);

    // One event for every hint that counts it.
    void countEvent(int32_t eventId);
    // Appended, even when already queued.
    void queueHint(int32_t index);
    // Opens the hint, puts it back at the end of the queue while its scene or
    // dialog is not there, or drops it.
    void showHint(int32_t index);
    // False while a game is being set up or paused, or a hint is open.
    bool canShowHint() const;
    int32_t hintCount() const;
    // A hint switched back on counts its events afresh: 0, or 1 when it had
    // counted none yet.
    void resetEventCount(int32_t index);

    const std::vector<int32_t>& getQueue() const { return m_queue; }
    // -1 for a hint that has counted no event.
    int32_t getEventCount(int32_t index) const;

    // GameListener
    void onGameStarted(const GameEvent& event) override;
    void onGameOver(const GameEventPlayers& event) override { onGameEvent(event); }
    void onGameRefresh(const GameEvent& event) override { onGameEvent(event); }
    void onGameSetup(const GameEvent& event) override { onGameEvent(event); }
    void onRoundStarted(const GameEventValue& event) override { onGameEvent(event); }
    void onRoundEnded(const GameEventValue& event) override { onGameEvent(event); }
    void onGamePaused(const GameEvent& event) override { onGameEvent(event); }
    void onGameResumed(const GameEvent& event) override { onGameEvent(event); }
    void onGameEvent(const GameEvent& event) { countEvent(event.id); }

    // PlayerListener
    void onTurnStarted(const PlayerEventData& event) override { onPlayerEvent(event); }
    void onTurnEnded(const PlayerEventData& event) override { onPlayerEvent(event); }
    void onTurnContinued(const PlayerEvent& event) override { onPlayerEvent(event); }
    void onRollStarted(const PlayerEvent& event) override { onPlayerEvent(event); }
    void onRollFinished(const PlayerEventTargets& event) override { onPlayerEvent(event); }
    void onTokenLanded(const PlayerEventData& event) override;
    void onCategoryChosen(const PlayerEvent& event) override { onPlayerEvent(event); }
    void onQuestionAnswered(const PlayerEventData& event) override;
    void onPlayerEvent(const PlayerEvent& event) { countEvent(event.id); }

    // The centre of the sprite's shown frame on the screen.
    static tessaly2::Point centreOf(const tessaly2::Sprite& sprite);
    // Where the arrow of that corner touches the target: a quarter of its
    // size in from its centre toward the bubble, so inside it.
    static tessaly2::Point arrowPoint(const tessaly2::Sprite& target, int32_t arrow);
    // The arrow corner asked for, or, where a bubble of the dialog's size
    // would leave the scene on that side of the target, the corner that puts
    // it on the other side (across, down or both).
    static int32_t arrowThatFits(int32_t arrow, const tessaly2::Sprite& target, const tessaly2::Sprite& dialog,
                                 const tessaly2::Scene& scene);

private:
    // The definition of the hint; the shared empty node out of range.
    const tessaly2::Node& hint(int32_t index) const;
    // Hides and suspends a timed dialog behind an open hint, and brings it
    // back once the hint has gone.
    void holdTimedDialogs(tessaly2::Scene& scene);
    // Where the dialog goes for the hint: its own position, the point of
    // its target that its arrow touches, or else the centre of the scene,
    // whose area the dialogs share.
    static void placeDialog(tessaly2::GameNode& dialog, const tessaly2::Node& hint, const tessaly2::Sprite* target,
                            int32_t arrow, const tessaly2::Scene& scene);

    tessaly2::Ref<tessaly2::Node> m_definitions;
    std::vector<int32_t> m_queue;
    std::map<int32_t, int32_t> m_eventCounts;
};

} // namespace korvane
