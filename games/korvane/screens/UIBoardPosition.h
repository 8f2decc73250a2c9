#pragma once
// One square of the board view: a sprite showing the square's own cut-out of
// the board (its alpha is the square's exact shape, the hit mask), the
// square's centre, the point through which a walking token crosses it, the
// marker points towards which standing tokens step aside, and the tokens
// that stand on it. Board-view coordinates throughout. The layout of those
// tokens is kept here: a stack on an ordinary square, fixed places on the
// hub ("HUBPOSITIONS"). Game thread only.

#include "graphics/Geometry.h"
#include "scene/Sprite.h"

#include <cstdint>
#include <vector>

namespace korvane {

class BoardToken;

class UIBoardPosition : public tessaly2::Sprite {
    TESSALY2_CLASS_INFO
public:
    static constexpr int32_t kHubId = 73;

    // Hidden, at (0, 0), without an image.
    explicit UIBoardPosition(int32_t id);
    ~UIBoardPosition() override;

    int32_t getId() const { return m_id; }
    bool isHub() const { return m_id == kHubId; }

    // Inside the sprite (Sprite::hitTest, screen coordinates) and on a pixel
    // of its own image whose alpha is above 0. Visibility plays no part.
    bool hitTestPixel(int32_t x, int32_t y) const;

    int32_t getCenterX() const { return m_centerX; }
    int32_t getCenterY() const { return m_centerY; }
    void setCenter(int32_t x, int32_t y);
    int32_t getPassThroughX() const { return m_passThroughX; }
    int32_t getPassThroughY() const { return m_passThroughY; }
    void setPassThrough(int32_t x, int32_t y);
    const std::vector<tessaly2::PointF>& getMarkerPoints() const { return m_markerPoints; }
    std::vector<tessaly2::PointF>& markerPoints() { return m_markerPoints; }

    // The tokens standing here, bottom first; the hub keeps them sorted by
    // their y, smaller first. Not counted: a token keeps itself listed on
    // the square it stands on.
    const std::vector<BoardToken*>& getTokens() const { return m_tokens; }
    void addToken(BoardToken* token);
    // The first occurrence; the others keep their order.
    void removeToken(BoardToken* token);

    // Puts the tokens in their places at once.
    void layoutTokens();
    // The y at which an arriving token will stand: on the hub a hub place,
    // else above the top token, or the pass-through y when none stands here.
    int32_t getLandingY() const;
    // The place of the hub's next larger layout nearest to the current
    // player's token.
    int32_t getHubLandingX() const;
    int32_t getHubLandingY() const;
    // The hub's tokens take the other places of the next larger layout, the
    // place (x, y) being the arriving token's.
    void makeRoomOnHub(int32_t x, int32_t y);
    // The standing tokens step aside for a passing one, after `delay` ms.
    void makeWay(int32_t delay);
    // Every token back to its place.
    void settleTokens(int32_t delay);
    // The tokens above the current player's (which is leaving) each drop
    // into the place of the token below them.
    void closeGap();

    // The places of the hub's layout for that many tokens, as "HUBPOSITIONS"
    // gives them; a missing entry or place is (0, 0).
    static std::vector<tessaly2::Point> getHubPlaces(int32_t tokenCount);

private:
    tessaly2::Point getHubLandingPlace() const;
    // The token of the game flow's current player, wherever it stands.
    BoardToken* findCurrentPlayerToken() const;
    // Waits on this square until the token has no modifiers left.
    void waitFor(BoardToken* token);

    int32_t m_id;
    std::vector<BoardToken*> m_tokens; // not owned
    std::vector<tessaly2::PointF> m_markerPoints;
    int32_t m_centerX = 0;
    int32_t m_centerY = 0;
    int32_t m_passThroughX = 0;
    int32_t m_passThroughY = 0;
};

} // namespace korvane
