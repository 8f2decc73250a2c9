#pragma once
// The board screen ("SCENE_GAME"), on which the game is played. It holds the
// named nodes under which the board views, the tokens, the player panels,
// the flags and the effects live; makes the game event hub when it is built;
// starts a new game, with a fresh game flow and fresh board views, every
// time it is entered, and takes all of it down when it is left, so nothing
// of a game outlives the stay. Registered as "SceneGame". Game thread only,
// but for onMessage (the base's).

#include "core/Ref.h"
#include "rules/GameEventHub.h"
#include "screens/SceneKorvane.h"

#include <string>

namespace korvane {

class GameFlow;

class SceneGame : public SceneKorvane, public GameListener, public PlayerListener {
    TESSALY2_CLASS_INFO
public:
    // The base scene, then the game event hub.
    explicit SceneGame(const tessaly2::Node& data);
    ~SceneGame() override;

    // The factory's creator for "SceneGame"; null when memory runs out.
    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // Once, on the first entry: the components, the named nodes (a missing
    // one, or one of the wrong kind, fails the load, see getLoadError), the
    // two buttons bound, and the host's "hasDownloadable" and "showAds".
    void load() override;
    // Every entry: the base's entry, a new game flow, the music, the board
    // views, then the setup dialog, from which the game starts. With a
    // failed load the player is told and the window closes instead.
    void show() override;
    // Every exit: the game ended and its flow let go, the base's exit, the
    // profiles saved.
    void hide() override;
    // The base's frame, then a requested pause or menu dialog opened.
    void update(int32_t elapsedMs) override;

    // The two halves of entry and exit that set the game's views up and
    // take them down.
    void startGame();
    void endGame();
    // Detaches and releases every token, player panel and path dot, after
    // the squares have forgotten the tokens that stood on them.
    void clearPlayerNodes();

    // The start of a game once its players have chosen their question
    // sets: the board builds up, the mode's banner fades in, and half a
    // second after the board stands the game flow begins.
    void playIntro();
    static void onBoardShown(tessaly2::GameNode* owner, tessaly2::GameNode* node);
    static void beginPlay(tessaly2::GameNode* scene);

    // Bound to "BUTTON_PAUSE" and "BUTTON_MENU": a request that the next
    // frame turns into the dialog.
    static void onPauseClicked(SceneGame* scene, tessaly2::GameNode& button);
    static void onMenuClicked(SceneGame* scene, tessaly2::GameNode& button);

    // Empty after a load that found everything; else what was missing.
    const std::string& getLoadError() const { return m_loadError; }

    GameFlow* getGameFlow() const { return m_gameFlow.get(); }
    bool isPauseRequested() const { return m_pauseRequested; }
    bool isMenuRequested() const { return m_menuRequested; }

    // The host's booleans of those names (true without them), read when the
    // board screen loads: both true send the end of a game to the
    // advertisement instead of the title.
    static bool hasDownloadable() { return s_hasDownloadable; }
    static bool showAds() { return s_showAds; }

    // Every node that the scene's definition must provide, by name.
    static const char* const kNamedNodes[];

private:
    bool findNamedNodes();
    void reportLoadFailure() const;
    void attachView(tessaly2::Ref<tessaly2::GameNode>& view, tessaly2::GameNode* made, tessaly2::GameNode* parent);
    static void releaseView(tessaly2::Ref<tessaly2::GameNode>& view);

    // Components of the scene, which owns them; null until load.
    tessaly2::Sprite* m_gameModeSprite = nullptr;
    tessaly2::GameNode* m_boardNode = nullptr;
    tessaly2::GameNode* m_pathNode = nullptr;
    tessaly2::GameNode* m_tokenNode = nullptr;
    tessaly2::GameNode* m_tokenRendererNode = nullptr;
    tessaly2::GameNode* m_flagsNode = nullptr;
    tessaly2::GameNode* m_playerNode = nullptr;
    tessaly2::GameNode* m_animNode = nullptr;
    tessaly2::GameNode* m_soundNode = nullptr;
    tessaly2::GameNode* m_pauseButton = nullptr;
    tessaly2::GameNode* m_menuButton = nullptr;
    tessaly2::GameNode* m_rollNode = nullptr;
    tessaly2::Sprite* m_wedgeSprite = nullptr;
    tessaly2::Sprite* m_statusLabel = nullptr;

    bool m_pauseRequested = false;
    bool m_menuRequested = false;
    std::string m_loadError;

    // The hub made with the scene, on which it listens.
    tessaly2::Ref<GameEventHub> m_eventHub;
    // One game's objects, from an entry to the next exit.
    tessaly2::Ref<GameFlow> m_gameFlow;
    tessaly2::Ref<tessaly2::GameNode> m_boardView;
    tessaly2::Ref<tessaly2::GameNode> m_tokenRenderer;
    tessaly2::Ref<tessaly2::GameNode> m_flagPositioner;

    static bool s_hasDownloadable;
    static bool s_showAds;
};

} // namespace korvane
