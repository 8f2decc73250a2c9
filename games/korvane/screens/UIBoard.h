#pragma once
// The board of the board screen: the board's pictures, one sprite per square
// cut pixel-exact out of them along the index image "BOARD_MAP" (the square's
// hit mask, its white glow and its highlighted look), the move targets of
// the current roll, the board's timed effects (show, hide, won wedge, show
// token) and the final category wheel. One exists per game, made by the game
// scene when the game starts and reachable through instance() meanwhile.
//
// Images come from the section "scenegame": "BOARD", "BOARD_EMPTY",
// "BOARD_EDGES", "BOARD_MAP" and "BOARD_HIGHLIGHT"; a board that lacks one of
// them draws nothing (its animations still run and report). The squares'
// centres, pass-through points and the four effects' step lists come from
// the board file. Board-view coordinates are those of this node, which the
// game scene places at (0, 0) of its board node. Game thread only.

#include "screens/BoardPieces.h"
#include "screens/NodeCallback.h"
#include "screens/UIBoardPosition.h"

#include "core/DataFile.h"
#include "core/Ref.h"
#include "core/Service.h"
#include "rules/BoardGraph.h"
#include "rules/GameEventHub.h"
#include "scene/Modifier.h"
#include "scene/Sprite.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly2 {
class Scene;
}

namespace korvane {

class AdditiveSprite;
class BoardToken;
class GamePlayer;

class UIBoard : public tessaly2::Sprite,
                public GameListener,
                public PlayerListener,
                public tessaly2::Service<UIBoard> {
    TESSALY2_CLASS_INFO
public:
    static constexpr int32_t kSquareCount = BoardGraph::kSquareCount;
    static constexpr int32_t kHubId = BoardGraph::kHubId;
    // The wedge squares in the order the wheel's light visits them; square
    // i of it has category i on the game's board.
    static constexpr std::array<int32_t, 6> kWheelOrder = {24, 30, 36, 6, 12, 18};

    // A new board view published as the current one (the pointer holds one
    // reference; destroy() lets it go). The game scene attaches it under its
    // board node.
    static UIBoard* create(const std::string& boardFile = BoardGraph::kFileName);
    // The same of pieces made before, which the board shares.
    static UIBoard* create(BoardPieces& pieces);
    using Service::destroy;

    // Registers with the event hub, reads the board file, cuts the squares;
    // every board sprite starts hidden, the glows and highlights clear.
    explicit UIBoard(const std::string& boardFile = BoardGraph::kFileName);
    // The same with the board file and squares of `pieces` (made now when
    // they are not yet).
    explicit UIBoard(BoardPieces& pieces);
    ~UIBoard() override;

    // Nothing without all five board images.
    void draw(tessaly2::Canvas& canvas) override;
    // Which of the still layers the next draw leaves out, since the board
    // screen's backdrop (BoardBackdrop) has drawn them already: none, the
    // two board pictures, or those and the edges.
    enum class StillLayers { None, Pictures, WithEdges };
    void leaveOutStillLayers(StillLayers layers) { m_leftOut = layers; }

    // The square under a point of the screen, tried in id order; null for
    // none. Hidden squares answer too.
    UIBoardPosition* squareAt(int32_t x, int32_t y) const;
    // Square id 1-73; null for any other id, as for the layers below.
    UIBoardPosition* getSquare(int32_t id) const;
    AdditiveSprite* getGlow(int32_t id) const;
    tessaly2::Sprite* getHighlight(int32_t id) const;
    tessaly2::Sprite* getBoardSprite() const { return m_boardSprite.get(); }
    tessaly2::Sprite* getEmptyBoardSprite() const { return m_emptyBoardSprite.get(); }
    tessaly2::Sprite* getEdgesSprite() const { return m_edgesSprite.get(); }
    // The player's token on whichever square it stands; null for none.
    BoardToken* findToken(const GamePlayer* player) const;

    // The move targets of the roll, in the order received; emptied when the
    // token lands. Duplicates stay.
    void addTarget(int32_t id) { m_targets.push_back(id); }
    void addTargets(const std::vector<int32_t>& ids);
    const std::vector<int32_t>& getTargets() const { return m_targets; }
    // Every target's highlight glows up and down every 1.2 s, `loops` times
    // (0 or less: until the token lands); a square listed twice pulses once.
    void pulseTargets(int32_t loops);

    // GAME_SETUP lays out every square's tokens, ROLL_FINISHED adds the
    // targets, TOKEN_LANDED stops the pulsing and, on the hub with the
    // wedges needed, starts the final category wheel.
    void onGameSetup(const GameEvent& event) override;
    void onRollFinished(const PlayerEventTargets& event) override;
    void onTokenLanded(const PlayerEventData& event) override;

    // The timed effects; `done` runs when the effect has finished.
    // Built square by square from the hub out (the sounds of its building
    // only when animated), then the normal board.
    void playShowAnimation(bool animate, NodeCallback done = {});
    // Taken apart the other way and shrunk away, then everything hidden.
    void playHideAnimation(bool animate, NodeCallback done = {});
    void playWonWedgeAnimation(NodeCallback done = {});
    void playShowTokenAnimation(NodeCallback done = {});
    // The full board shown, the squares' cut-outs hidden; the edges as they are.
    void showNormalBoard();
    void hideAll();

    // The scene in whose animation tree the wheel runs and the handler it
    // reports the chosen square to, handler(scene, node), when it starts
    // from a landing. The scene outlives the board.
    void setFinalCategoryHandler(tessaly2::Scene* scene, NodeCallback::Handler handler);
    // The board dims to the hub and the wedge squares, a light runs round
    // the wedge squares, slowing down, and stops on the square of a
    // category drawn from the game's generator, which then flashes and is
    // reported. Without a scene the board dims and the category is drawn,
    // but no light runs and nothing is reported. A running wheel ends with
    // the board or with a new wheel and reports nothing then.
    void startCategoryWheel(tessaly2::Scene* scene, NodeCallback::Handler handler);
    // The squares faded out for the wheel come back, then the normal board.
    void fadeInHiddenSquares();
    bool isFinalRunStarted() const { return m_finalRunStarted; }
    // The square of the drawn category; 0 before any wheel.
    int32_t getChosenSquare() const { return m_chosenSquare; }

private:
    using Steps = std::vector<std::vector<int32_t>>;

    // A board-file list of steps, each a list of entries with "idPosition";
    // anything else counts as empty and bad ids are skipped.
    Steps readSteps(const std::string& key) const;
    // The squares' cut-outs and marker points, at their places.
    void placeSquares(BoardPieces& pieces);
    void readPositions();
    // Appends WaitFor(waitNode) and the callback to this node when set.
    void complete(tessaly2::GameNode* waitNode, const NodeCallback& done);
    void afterwards(tessaly2::GameNode* waitNode, void (UIBoard::*step)());
    void onCategoryWheelDone();
    // Marks the running wheel's group dead, so that nothing of it runs again.
    void endWheel();
    // The game's board graph, when a game runs; the fixed wheel order and
    // hub id stand in for it otherwise.
    bool isWedgeSquare(int32_t id) const;
    bool isHubSquare(int32_t id) const;
    int32_t categoryOf(int32_t id) const;

    std::vector<int32_t> m_targets;
    tessaly2::Ref<tessaly2::Sprite> m_boardSprite;
    tessaly2::Ref<tessaly2::Sprite> m_emptyBoardSprite;
    tessaly2::Ref<tessaly2::Sprite> m_edgesSprite;
    // Index square id - 1.
    std::array<tessaly2::Ref<UIBoardPosition>, kSquareCount> m_squares;
    std::array<tessaly2::Ref<AdditiveSprite>, kSquareCount> m_glows;
    std::array<tessaly2::Ref<tessaly2::Sprite>, kSquareCount> m_highlights;
    bool m_finalRunStarted = false;
    int32_t m_chosenSquare = 0;
    tessaly2::Ref<tessaly2::DataFile> m_boardData;
    bool m_complete = false;
    StillLayers m_leftOut = StillLayers::None;
    // The wheel's report and the landing's scene and handler.
    NodeCallback m_wheelDone;
    NodeCallback m_finalCategory;
    // The running wheel's steps hang below this group in the scene's
    // animation tree; killing it ends the wheel.
    tessaly2::Ref<tessaly2::Modifier> m_wheel;
};

} // namespace korvane
