#pragma once
// One flag of a move target: a connector that starts at the square's point,
// a banner in the colour of the square's category and, on a wedge square
// whose wedge the current player lacks, that wedge with its shadow and a
// highlight that pulses with the square. Made by the flag positioner only;
// its placement (one of six round the square, see FlagPositioner) decides
// where the connector points and where the banner hangs. It stretches into
// view, swaps its banner for the highlighted one under the mouse and, once
// shown, a click on the banner walks the token there and clears the flags.
// Hidden, it fades out and removes itself.
//
// Images of "scenegame": "FLAG_CONNECTOR_<code>_<suffix>", "FLAG_CATEGORY_
// <code>" (and "_HIGHLIGHT"), "WEDGE_CATEGORY_<code>", "WEDGE_SHADOW_LEFT",
// "WEDGE_SHADOW_RIGHT" and "WEDGE_HIGHLIGHT", the code being the category
// 0-5, "H" for the hub or "R" for a roll square. Screen coordinates
// throughout. Game thread only.

#include "core/InputListener.h"
#include "core/Ref.h"
#include "graphics/Geometry.h"
#include "scene/Panel.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly2 {
class InputHandlerGroup;
class Sprite;
} // namespace tessaly2

namespace korvane {

class BoardPosition;

class UIFlags : public tessaly2::Panel, public tessaly2::InputListener {
    TESSALY2_CLASS_INFO
public:
    // The placements, clockwise from the lower right: placement k leaves the
    // square's point at the angle pi/6 + k pi/3.
    static constexpr int32_t kPlacementCount = 6;
    static constexpr const char* kSuffixes[kPlacementCount] = {"BR", "BC", "BL", "TL", "TC", "TR"};

    // Five sprites without images, the wedge's three hidden; the flag
    // answers the game scene's mouse (when that scene exists), but only once
    // it is active.
    UIFlags();
    ~UIFlags() override;

    // The square, the flag's point (the square's centre on the screen), the
    // images, the wedge when the wedge condition holds, and the first of the
    // placements in order of preference.
    void build(const BoardPosition& position);

    // The six placements in order of preference for the direction from the
    // current player's square to the flag's: away from the token first, then
    // alternately either side of it.
    void chooseCandidates();
    // The same for an angle in radians (clockwise on the screen from the
    // positive x axis, any turn): its sector s, then s-1, s+1, s-2, s+2, s+3
    // (mod 6); an angle on a sector boundary belongs to the lower sector.
    static std::array<int32_t, kPlacementCount> candidatesForAngle(float angle);
    // The rectangles of the placement round the flag's point, with the
    // positioner's connector sizes.
    void applyPlacement(int32_t placement);

    // The connector of the applied placement, and the sprites on its
    // rectangles; a wedge that would cross the left edge of the screen
    // moves to the banner's right edge.
    void layout();
    // Connector, then banner, then wedge stretch out of the square's point;
    // then the flag answers the mouse.
    void show();
    void setActive() { m_active = true; }
    // Answers the mouse, and the wedge's highlight shows.
    void activate();
    // Stops the appearance, fades every sprite from where it is, then the
    // flag marks itself removed.
    void hide();

    // The wedge's highlight follows the square's pulse, up to 160.
    void update(int32_t elapsedMs) override;
    // The banner's own, in screen coordinates: only the banner is clickable.
    bool hitTest(int32_t x, int32_t y) const override;
    // Swaps the banner image on entry and exit; never takes the move.
    bool onMouseMove(int32_t x, int32_t y, uint32_t keyFlags) override;
    // A click on the banner of an active flag: the walk, then the flags go.
    bool onLeftButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick) override;
    // The game scene walks the token to the square; the button sound.
    void click();

    const BoardPosition* getPosition() const { return m_position; }
    // "H" for the hub, "R" for a roll square, else the category.
    std::string categoryCode() const;
    // 6 for the hub, 7 for a roll square, else the category; -1 when the
    // square has none of 0 to 5.
    int32_t connectorRow() const;
    bool hasWedge() const { return m_wedgeShown; }
    bool isActive() const { return m_active; }
    bool isHovered() const { return m_hovered; }
    const std::vector<int32_t>& getCandidates() const { return m_candidates; }
    int32_t getPlacement() const { return m_placement; }
    const tessaly2::Rect& getConnectorRect() const { return m_connectorRect; }
    const tessaly2::Rect& getFlagRect() const { return m_flagRect; }
    int32_t getFlagWidth() const { return m_flagWidth; }
    int32_t getFlagHeight() const { return m_flagHeight; }

    tessaly2::Sprite* getFlagSprite() const { return m_flagSprite.get(); }
    tessaly2::Sprite* getConnectorSprite() const { return m_connectorSprite.get(); }
    tessaly2::Sprite* getWedgeSprite() const { return m_wedgeSprite.get(); }
    tessaly2::Sprite* getShadowSprite() const { return m_shadowSprite.get(); }
    tessaly2::Sprite* getHighlightSprite() const { return m_highlightSprite.get(); }

private:
    void stretchConnector();
    void popFlag();
    // The anchor of the applied placement, the picture kept in place.
    void setConnectorAnchor();
    void setFlagAnchor();

    const BoardPosition* m_position = nullptr; // the board graph's
    tessaly2::Ref<tessaly2::Sprite> m_flagSprite;
    tessaly2::Ref<tessaly2::Sprite> m_connectorSprite;
    tessaly2::Ref<tessaly2::Sprite> m_wedgeSprite;
    tessaly2::Ref<tessaly2::Sprite> m_shadowSprite;
    tessaly2::Ref<tessaly2::Sprite> m_highlightSprite;
    int32_t m_flagHeight = -1;
    int32_t m_flagWidth = -1;
    tessaly2::Rect m_connectorRect;
    tessaly2::Rect m_flagRect;
    int32_t m_placement = -1;
    std::vector<int32_t> m_candidates;
    // The game scene's own input group, which the flag joins at its front,
    // ahead of the scene that takes every click on the board; null without
    // that scene.
    tessaly2::InputHandlerGroup* m_inputGroup = nullptr;
    bool m_wedgeShown = false;
    bool m_hovered = false;
    bool m_active = false;
};

} // namespace korvane
