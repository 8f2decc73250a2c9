#pragma once
// The board screen's still layers as one picture: the scene's background,
// the board's pictures ("BOARD", "BOARD_EMPTY") and, while nothing between
// them draws, its edges, drawn once over one another as the tree would draw
// them and then copied to the screen each frame in place of the three.
// Nothing is assumed about why the layers would change: every frame, the
// state that drawing them reads (visibility, position, anchor, alpha, image,
// source and display rectangles, rotation and scale, of them and of the
// nodes above the board, and the layers between the pictures and the edges)
// is compared with what the picture was drawn from; a background or an
// image is never drawn into where the board screen has it.
// A change draws the layers as usual until they have stood still for a
// frame; then the picture is drawn again. Only a 32-bit screen with a
// background that covers it opaquely is served; anything else is drawn as
// usual. Game thread only.

#include "core/Ref.h"
#include "graphics/Geometry.h"
#include "graphics/Surface.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace tessaly2 {
class Canvas;
class GameNode;
class Sprite;
} // namespace tessaly2

namespace korvane {

class UIBoard;

class BoardBackdrop {
public:
    // Draws the scene's background, and the board's still layers over it,
    // onto `canvas` as one copy and tells the board which layers it then
    // leaves out; false, with nothing drawn, when they are to be drawn as
    // usual this frame. `drawScene` draws the background as the scene does
    // (a raw copy of it to the top left corner).
    bool draw(tessaly2::Canvas& canvas, tessaly2::Surface* background, UIBoard* board,
              const std::function<void(tessaly2::Canvas&)>& drawScene);
    // Lets the picture go (the board screen's exit).
    void clear();
    // How often the picture was drawn, for a look at how much it is reused.
    int32_t getPicturesDrawn() const { return m_picturesDrawn; }

private:
    // What drawing one sprite reads. The image is held, so that no other
    // image can come to its address while it is compared.
    struct SpriteState {
        tessaly2::Ref<tessaly2::Surface> image;
        bool perPixelAlpha = false;
        bool shown = false;
        tessaly2::Point at;
        float anchorX = 0.0f;
        float anchorY = 0.0f;
        int32_t alpha = 0;
        float rotation = 0.0f;
        float scale = 0.0f;
        bool smooth = false;
        std::optional<tessaly2::Rect> source;
        std::optional<tessaly2::Rect> display;
        bool operator==(const SpriteState& other) const;
    };
    struct State {
        tessaly2::Ref<tessaly2::Surface> background;
        tessaly2::Point boardOrigin;
        SpriteState board;
        SpriteState empty;
        SpriteState edges;
        bool withEdges = false;
        bool operator==(const State& other) const;
    };

    static SpriteState stateOf(const tessaly2::Sprite& sprite);
    // The state, or none when the layers cannot be served.
    static std::optional<State> read(const tessaly2::Canvas& canvas, tessaly2::Surface* background, UIBoard& board);

    tessaly2::Ref<tessaly2::Surface> m_picture;
    // What the picture shows, and what the last frame showed.
    std::optional<State> m_drawn;
    std::optional<State> m_last;
    int32_t m_picturesDrawn = 0;
};

} // namespace korvane
