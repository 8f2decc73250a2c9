#pragma once
// A player's token on the board view: made by the game scene for each
// player when a game is set up, held under its node "GAMENODE_TOKEN". It
// stands on the player's square (listed there, see UIBoardPosition), walks
// the shortest path to the square the player picks, shows the wedges the
// player has won and grows smaller towards the top of the board. Its picture
// is composed from a shadow, a body in the player's colour and one piece per
// won wedge ("TOKEN_SHADOW", "<SET>_TOKEN_COLOR<colour>", "TOKEN_WEDGE_COLOR<category>"
// of "scenegame", all of the shadow's size) into an image of its own. It
// never draws itself: the token renderer draws every token in board depth
// order.
//
// The token's coordinates are the board view's, like the squares' points
// it walks through and is laid out on, so GAMENODE_TOKEN stands where the
// board view does. Game thread only.

#include "screens/BoardToken.h"
#include "screens/NodeCallback.h"

#include "core/Ref.h"

#include <array>
#include <cstdint>

namespace tessaly2 {
class Canvas;
}

namespace korvane {

class BoardPosition;
class GamePlayer;

class UIToken : public BoardToken {
    TESSALY2_CLASS_INFO
public:
    // Hidden, centred on its position, listed on the board view's square of
    // the player's square, with the adult body of the player's colour.
    explicit UIToken(GamePlayer* player);
    // Takes itself off every square of the board view that lists it.
    ~UIToken() override;

    // While moving, the scale follows the height; a changed picture is
    // composed again, once a frame at most.
    void update(int32_t elapsedMs) override;

    // Walks from the player's square to the target along the path finder's
    // path: a smooth curve through the squares' pass-through points in
    // segments, each ending at the hub, a wedge square, a square on which
    // tokens stand or the target, each lasting "TOKEN_SPEED" ms a square it
    // covers; the tokens it passes step aside. 100 ms after the last segment
    // the token moves to the target's list, the player's square changes and
    // the player hears MOVE_DONE. Nothing without a game, a board view or a
    // target, nor while a walk runs.
    void moveAlongPath(const BoardPosition* target);
    // The walk's target; null while the token stands.
    const BoardPosition* getTarget() const { return m_target; }

    // A composition at the next frame, and the body of the player's
    // question set when the player has one.
    void updateImage();
    // Shown; animated, it pops up after 250 ms (to twice its size in 100 ms,
    // settling in 150 ms) while the board lights the squares round it, and
    // `done` runs at 800 ms; else `done` runs at the next frame.
    void playAppearAnimation(bool animate, NodeCallback done = {});
    // Fades out in 300 ms and hides, or hides at once; `done` runs after 300 ms.
    void playHideAnimation(bool animate, NodeCallback done = {});

    // What the token renderer draws: the composed picture, scaled, at the
    // token's place, in the canvas's origin.
    void drawToken(tessaly2::Canvas& canvas);

    bool isMoving() const { return m_moving; }
    bool isPartsDirty() const { return m_partsDirty; }

    // BoardToken
    GamePlayer* getPlayer() const override { return m_player.get(); }
    bool isWalking() const override { return m_target != nullptr; }
    void slideTo(int32_t x, int32_t y) override;
    void settleTo(int32_t x, int32_t y) override;
    // 0.625 level with square 24's centre, 1.0 level with square 6's, on a
    // straight line through both, unclamped; 1.0 when the two are level,
    // which would divide by zero, or when there is no board view.
    void updateScale() override;
    // Clear white, the shadow, the body, then the won wedges in the order
    // 3, 4, 2, 0, 1, 5, the image keeping the largest alpha of them all.
    void composeImage() override;

protected:
    // Nothing: the renderer draws the token.
    void drawSelf(tessaly2::Canvas& canvas) override;

private:
    void onArrived();
    void onMoveDone();

    tessaly2::Ref<GamePlayer> m_player;
    const BoardPosition* m_target = nullptr; // the game's board owns it
    tessaly2::Ref<tessaly2::Sprite> m_shadow;
    tessaly2::Ref<tessaly2::Sprite> m_body;
    std::array<tessaly2::Ref<tessaly2::Sprite>, 6> m_wedges;
    bool m_partsDirty = false;
    bool m_moving = false;
};

} // namespace korvane
