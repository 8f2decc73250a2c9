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
#include "screens/BoardBackdrop.h"
#include "screens/BoardPieces.h"
#include "screens/SceneKorvane.h"

#include <atomic>
#include <string>
#include <vector>

namespace tessaly2 {
class Dialog;
}

namespace korvane {

class GameFlow;
class GamePlayer;
class Question;
class UIBoardPosition;
class UIPlayer;
class UIRoll;
class UIToken;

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
    // The scene's background, with the board's still layers over it as one
    // copy while they stand still (BoardBackdrop).
    void draw(tessaly2::Canvas& canvas) override;
    const BoardBackdrop& getBackdrop() const { return m_backdrop; }
    // Every exit: the game ended and its flow let go, the base's exit, the
    // profiles saved.
    void hide() override;
    // The base's frame, a lost focus turned into a pause request, then a
    // requested pause or menu dialog opened, after which both buttons are
    // disabled until the game resumes.
    void update(int32_t elapsedMs) override;
    // Host thread: a lost focus only marks itself for the next frame.
    void onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // One piece more of what the first entry would otherwise build in its
    // frame (the scene's components, the setup dialog, then the board file
    // and the squares' cut-outs, which every game of the run shares): false
    // once nothing is left. For the title's frames.
    bool prepareAhead();

    // The game's events.
    void onGameSetup(const GameEvent& event) override;
    void onGameStarted(const GameEvent& event) override;
    void onGamePaused(const GameEvent& event) override;
    void onGameResumed(const GameEvent& event) override;
    void onBonusRoundStarted(const GameEvent& event) override;
    void onCategoryChosen(const PlayerEvent& event) override;
    // The farewell, then the level-end dialog of the game mode.
    void onGameOver(const GameEventPlayers& event) override;
    // After the final category wheel the squares it hid come back; a won
    // wedge flies into the token.
    void onQuestionAnswered(const PlayerEventData& event) override;

    // The buttons off, the banner of the game mode faded in; a token and a
    // panel (at its row of kPanelPlaces) for each player, at most kPanelRows
    // of them.
    void setupPlayers();
    // The question dialog of the game mode with a question of the current
    // square's category (or, on the hub, the chosen one); none opens when
    // the deck has no question for it.
    void openQuestion();
    void openCategoryDialog();
    void openBonusDialog();
    // The end of the board's final category wheel, which the board calls
    // with this scene as owner: the final question, in the category of the
    // square the wheel stopped on.
    static void onFinalCategoryChosen(tessaly2::GameNode* owner, tessaly2::GameNode* node);
    // Ends the game and leaves the board screen: the game counted as ended,
    // a score above 0 sent, then the advertisement or the title.
    static void quitToTitle();

    // The two halves of entry and exit that set the game's views up and
    // take them down.
    void startGame();
    void endGame();
    // Detaches and releases every token, player panel and path dot, after
    // the squares have forgotten the tokens that stood on them.
    void clearPlayerNodes();

    // The start of a game once its players have chosen their question
    // sets: the board builds up, the mode's banner fades in, the tokens pop
    // up one player after the other, and half a second after the last the
    // game flow begins.
    void playIntro();
    static void onBoardShown(tessaly2::GameNode* owner, tessaly2::GameNode* node);
    static void onTokenShown(tessaly2::GameNode* owner, tessaly2::GameNode* token);
    static void scheduleBeginPlay(tessaly2::GameNode* scene);
    static void beginPlay(tessaly2::GameNode* scene);

    // The hold that the sequences the rules must wait for put on the game
    // flow, through the flow's count of pauses that the pausing dialogs
    // share: the first hold pauses the flow, the last release resumes it.
    // An event posted to a held flow is lost.
    void holdGameFlow();
    void releaseGameFlow();

    // After a roll: a dot on every square of the path to each target, the
    // dots of a path fading in one after the other (the first path with a
    // rising note a step), then the flags and the pulse of the targets.
    // Without animation the dots show at once and nothing follows.
    void showMoveTargets(int32_t from, const std::vector<int32_t>& targets, int32_t dieValue, bool animate);
    static void onPathShown(tessaly2::GameNode* scene);
    // The question's wedge flies to the middle and into the token while the
    // board celebrates; the flow is held until checkWedges.
    void playWonWedge();
    static void onWedgeInMiddle(tessaly2::GameNode* owner, tessaly2::GameNode* wedge);
    static void onWedgeInToken(tessaly2::GameNode* owner, tessaly2::GameNode* wedge);
    // Time attack: released, then the bonus round once every wedge is won.
    // Other modes: the wedge-set banner for the wedges needed, else released.
    static void checkWedges(tessaly2::GameNode* scene);
    // The banner of a completed wedge set, over the middle of the board for
    // 1850 ms; the flow goes on once it has faded.
    void showWedgesCollected();
    // The end of a game: the flow held for good, the level-end dialog made
    // with the ranking, the panels hidden from the last to the first, then
    // the tokens, then the dialog opened (in custom mode after the board has
    // gone).
    void showGameOver(const std::vector<GamePlayer*>& ranking);
    void prepareLevelEndDialog(const std::vector<GamePlayer*>& ranking);
    static void onPanelHidden(tessaly2::GameNode* owner, tessaly2::GameNode* panel);
    static void onTokenHidden(tessaly2::GameNode* owner, tessaly2::GameNode* token);
    static void openLevelEndDialog(tessaly2::GameNode* owner, tessaly2::GameNode* node);
    tessaly2::Dialog* getLevelEndDialog() const { return m_levelEndDialog; }

    // The roll to move. TURN_STARTED and TURN_CONTINUED show the die (the
    // first with the sound of a turn's start); ROLL_FINISHED pulses the
    // targets until the move; TOKEN_LANDED opens the category or question
    // dialog that the player's state asks for, plays the square's sound, and
    // on a roll-again square shows the die again.
    void onTurnStarted(const PlayerEventData& event) override;
    void onTurnContinued(const PlayerEvent& event) override;
    void onRollFinished(const PlayerEventTargets& event) override;
    void onTokenLanded(const PlayerEventData& event) override;
    // A click that the pause and menu buttons do not take, while the game
    // plays: the die's while the player is to roll, the board's while the
    // player is to move. Then the scene's own handling.
    bool onLeftButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick) override;
    // The square under a point of the screen, if any, is clicked.
    void onBoardClicked(int32_t x, int32_t y);
    // The die fades out; when the current player's token stands and the path
    // display is over, a square among the roll's targets starts the walk
    // there. Any other square changes nothing.
    void onSquareClicked(UIBoardPosition* square);
    // The first token under "GAMENODE_TOKEN" of the player of that name;
    // null for none.
    UIToken* getToken(const std::string& playerName) const;
    // The same among the panels under "GAMENODE_PLAYER".
    UIPlayer* getPlayerPanel(const std::string& playerName) const;
    UIRoll* getDie() const { return m_die; }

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

    // The player panels' places, one row per player.
    struct PanelPlace {
        int32_t x;
        int32_t y;
    };
    static constexpr int32_t kPanelRows = 4;
    static const PanelPlace kPanelPlaces[kPanelRows];

    // Gives the question dialog the question it asks. The question dialog
    // supplies it; without it no question dialog opens, since it would have
    // nothing to ask.
    using QuestionHandOver = void (*)(tessaly2::Dialog& questionDialog, Question& question);
    static void setQuestionHandOver(QuestionHandOver handOver) { s_questionHandOver = handOver; }
    // The category that the category dialog's player chose, -1 for none;
    // supplied by the category dialog.
    using ChosenCategory = int32_t (*)(tessaly2::Dialog& categoryDialog);
    static void setChosenCategory(ChosenCategory read) { s_chosenCategory = read; }
    // Gives the level-end dialog the players ranked by wedges; supplied by
    // the level-end dialog, without which it opens with no ranking.
    using RankingHandOver = void (*)(tessaly2::Dialog& levelEndDialog, const std::vector<GamePlayer*>& ranking);
    static void setRankingHandOver(RankingHandOver handOver) { s_rankingHandOver = handOver; }

private:
    // Made at the first call.
    BoardPieces& boardPieces();
    bool findNamedNodes();
    GamePlayer* currentPlayer() const;
    // The category the current player is asked about; -1 when none.
    int32_t questionCategory(const GamePlayer& player) const;
    void setButtonsEnabled(bool enabled);
    // The play dialogs that are open, in the order they are suspended.
    std::vector<tessaly2::Dialog*> openPlayDialogs() const;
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
    UIRoll* m_die = nullptr;
    tessaly2::Sprite* m_wedgeSprite = nullptr;
    tessaly2::Sprite* m_statusLabel = nullptr;

    bool m_pauseRequested = false;
    bool m_menuRequested = false;
    std::atomic<bool> m_focusLost{false};
    // The dialog last opened of each kind; acted on only while it is open.
    tessaly2::Dialog* m_questionDialog = nullptr;
    tessaly2::Dialog* m_categoryDialog = nullptr;
    tessaly2::Dialog* m_bonusDialog = nullptr;
    // Made at the end of a game, opened once the farewell is over.
    tessaly2::Dialog* m_levelEndDialog = nullptr;
    std::string m_loadError;

    // The hub made with the scene, on which it listens.
    tessaly2::Ref<GameEventHub> m_eventHub;
    // One game's objects, from an entry to the next exit.
    tessaly2::Ref<GameFlow> m_gameFlow;
    tessaly2::Ref<tessaly2::GameNode> m_boardView;
    // Kept from the first game to the last.
    tessaly2::Ref<BoardPieces> m_boardPieces;
    bool m_setupPrepared = false;
    // The background and the board's still layers, from an entry to its exit.
    BoardBackdrop m_backdrop;
    tessaly2::Ref<tessaly2::GameNode> m_tokenRenderer;
    tessaly2::Ref<tessaly2::GameNode> m_flagPositioner;

    static bool s_hasDownloadable;
    static bool s_showAds;
    static QuestionHandOver s_questionHandOver;
    static ChosenCategory s_chosenCategory;
    static RankingHandOver s_rankingHandOver;
};

} // namespace korvane
