#pragma once
// Draws every player's token in an order that gives the board depth: the
// tokens of squares nearer the top of the screen first, so that nearer ones
// cover farther ones, each square's in its list order (the later token of a
// stack over the earlier), and a walking token between those it passes
// behind and those it passes in front of. The tokens draw nothing of their
// own. One exists per game, made by the game scene once the board view
// exists and kept under its node "GAMENODE_TOKENRENDERER", which stands
// where GAMENODE_TOKEN does; instance() names it meanwhile. Game thread only.

#include "rules/GameEventHub.h"

#include "core/Ref.h"
#include "core/Service.h"
#include "scene/Sprite.h"

#include <cstdint>
#include <vector>

namespace korvane {

class UIBoard;
class UIBoardPosition;
class UIToken;

class TokenRenderer : public tessaly2::Sprite, public GameListener, public tessaly2::Service<TokenRenderer> {
    TESSALY2_CLASS_INFO
public:
    // A new renderer published as the current one (the pointer holds one
    // reference; destroy() lets it go). The board view must exist.
    static TokenRenderer* create();
    using Service::destroy;

    // Listens for GAME_SETUP (once, however often made) and takes the board
    // view's squares sorted by their y, top first, equal ones by id.
    TokenRenderer();
    ~TokenRenderer() override;

    // The drawing order again, every frame.
    void update(int32_t elapsedMs) override;
    void onGameSetup(const GameEvent& event) override;

    // Without a game (settings, progress and players) the order stays as it
    // was; once the board view it was made for is no longer the current one
    // it is empty. Hidden tokens are never drawn, also during a walk: a
    // square counts as occupied when one of its tokens shows, and its first
    // showing token is the one compared with the walker's height.
    void rebuild();
    const std::vector<UIToken*>& getDrawList() const { return m_drawList; }

protected:
    // The tokens of a list rebuilt on the spot, each as a plain sprite: a
    // token that went since the update is on no square any more.
    void drawSelf(tessaly2::Canvas& canvas) override;

private:
    // Held, so that its squares outlive the renderer's pointers to them.
    tessaly2::Ref<UIBoard> m_board;
    std::vector<UIBoardPosition*> m_squares; // the board view's, top first
    std::vector<UIToken*> m_drawList;        // not owned
};

} // namespace korvane
