/*
 * Keeps the tokens that stand on one board square in their places and tells whether a screen point
 * lies on the square's own shape. An ordinary square holds a stack, each token raised above the
 * one below by that one's stack height, while the hub spreads its tokens over layouts read from
 * the constant registry. For a passing or arriving token the standing ones move with makeWay() or
 * makeRoomOnHub(), and settleTokens() brings them back. These moves are timed and leave m_tokens
 * alone, so its order remains the stacking order.
 */
#include "screens/UIBoardPosition.h"

#include "screens/BoardToken.h"
#include "screens/GameUtilities.h"
#include "screens/UIBoard.h"

#include "core/ConstantRegistry.h"
#include "core/Node.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "graphics/Canvas.h"
#include "graphics/Surface.h"
#include "rules/GameConstants.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "scene/ModifierMoveTo.h"
#include "scene/ModifierWait.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace korvane {

using tessaly2::Point;
using tessaly2::PointF;

TESSALY2_DEFINE_CLASS_INFO(UIBoardPosition, &tessaly2::Sprite::kClassInfo);

namespace {

Point positionOf(const BoardToken& token)
{
    return {token.getX(), token.getY()};
}

// Whole pixels, truncated, as every choice of a nearest place or token here.
int32_t distance(Point a, Point b)
{
    const int64_t dx = int64_t{a.x} - b.x;
    const int64_t dy = int64_t{a.y} - b.y;
    // Truncation makes near misses equal: (1, 1) is 1 away from (0, 0), just as (1, 0) is, and
    // nearest() then keeps the earlier one.
    return static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

// The index of the candidate nearest to `to`; the first of equals wins.
template <typename Candidates, typename PositionOf>
size_t nearest(const Candidates& candidates, Point to, PositionOf position)
{
    // An empty list gives 0 as well, which is no valid index, so callers make sure of at least one
    // candidate.
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i) {
        if (distance(position(candidates[i]), to) < distance(position(candidates[best]), to))
            best = i;
    }
    return best;
}

// Slides the tokens, nearest first, into the places in their order, as long
// as both last; each slide is waited for on `square`.
void fillPlaces(std::vector<Point> places, std::vector<BoardToken*> candidates, UIBoardPosition& square,
                bool waitOnSquare)
{
    // Both lists are copies, so the square's own token list stays whole. The places choose, not
    // the tokens: with places at x 0 and 10 and tokens at x 9 and 12, place 0 takes the token at 9
    // and place 10 the one at 12.
    while (!places.empty() && !candidates.empty()) {
        const Point place = places.front();
        places.erase(places.begin());
        const size_t chosen = nearest(candidates, place, [](const BoardToken* t) { return positionOf(*t); });
        BoardToken* const token = candidates[chosen];
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(chosen));
        token->slideTo(place.x, place.y);
        if (waitOnSquare)
            square.addModifier(new tessaly2::ModifierWait(token));
    }
}

void moveAfterPause(BoardToken& token, int32_t pauseMs, Point to)
{
    token.addModifier(new tessaly2::ModifierWait(pauseMs));
    // The start point is read now and not when the pause ends, so nothing else should move the
    // token meanwhile.
    token.addModifier(
        new tessaly2::ModifierMoveTo(positionOf(token), to, s_gameConstants.tokenSpeed, &easeSmoothstep));
}

} // namespace

UIBoardPosition::UIBoardPosition(int32_t id) : m_id(id)
{
    setVisible(false);
}

UIBoardPosition::~UIBoardPosition() = default;

bool UIBoardPosition::hitTestPixel(int32_t x, int32_t y) const
{
    if (!hitTest(x, y))
        return false;
    const tessaly2::Surface* image = getImage();
    // The alpha test below needs four-byte pixels; an image of another depth never counts as hit.
    if (!image || image->bytesPerPixel() != 4 || !image->getPixels())
        return false;
    const PointF anchor = getAnchorPoint();
    // From screen to image pixels: with a parent offset of 50, a position of 100 and an anchor of
    // 20, screen x 140 is column 10.
    const int32_t localX = x - getParentOffsetX() - getX() + tessaly2::roundToInt(anchor.x);
    const int32_t localY = y - getParentOffsetY() - getY() + tessaly2::roundToInt(anchor.y);
    if (!image->bounds().contains(localX, localY))
        return false;
    // One pixel of a surface of our own, never locked by anyone else.
    return (image->row32(localY)[localX] >> 24) > 0;
}

void UIBoardPosition::setCenter(int32_t x, int32_t y)
{
    m_centerX = x;
    m_centerY = y;
}

void UIBoardPosition::setPassThrough(int32_t x, int32_t y)
{
    m_passThroughX = x;
    m_passThroughY = y;
}

void UIBoardPosition::addToken(BoardToken* token)
{
    if (!token)
        return;
    // A token added twice is listed twice. On the hub the sort uses the y values of this moment;
    // later slides do not reorder the list.
    m_tokens.push_back(token);
    if (isHub())
        std::stable_sort(m_tokens.begin(), m_tokens.end(),
                         [](const BoardToken* a, const BoardToken* b) { return a->getY() < b->getY(); });
}

void UIBoardPosition::removeToken(BoardToken* token)
{
    const auto found = std::find(m_tokens.begin(), m_tokens.end(), token);
    if (found != m_tokens.end())
        m_tokens.erase(found);
}

std::vector<Point> UIBoardPosition::getHubPlaces(int32_t tokenCount)
{
    // Sized before the registry is asked, so that the result has the requested number of places
    // even without a layout; layoutTokens() and getHubLandingPlace() index it relying on that.
    std::vector<Point> places(static_cast<size_t>(std::max(tokenCount, 0)));
    const tessaly2::ConstantRegistry* registry = tessaly2::ConstantRegistry::instance();
    tessaly2::Abstract* layout =
        registry && tokenCount > 0 ? registry->getVector("HUBPOSITIONS")->get(tokenCount - 1) : nullptr;
    if (!layout || !layout->isVector())
        return places;
    const auto& entries = static_cast<tessaly2::Vector*>(layout)->children();
    for (size_t i = 0; i < places.size() && i < entries.size(); ++i) {
        if (!entries[i]->isNode())
            continue;
        const auto& place = static_cast<const tessaly2::Node&>(*entries[i]);
        places[i] = {place.getValue("x")->toBoundedInt(), place.getValue("y")->toBoundedInt()};
    }
    return places;
}

void UIBoardPosition::layoutTokens()
{
    const std::vector<Point> hubPlaces = isHub() ? getHubPlaces(static_cast<int32_t>(m_tokens.size())) : std::vector<Point>{};
    const BoardToken* below = nullptr;
    for (size_t i = 0; i < m_tokens.size(); ++i) {
        BoardToken& token = *m_tokens[i];
        // The token below was placed earlier in this loop, so its y is already the new one: from a
        // centre y of 300 and stack heights of 12 the tokens stand at 300, 288 and 276.
        Point place{m_centerX, m_centerY};
        if (isHub())
            place = hubPlaces[i];
        else if (below)
            place = {below->getX(), below->getY() - below->getStackHeight()};
        token.setX(place.x);
        token.setY(place.y);
        token.updateScale();
        token.composeImage();
        below = &token;
    }
}

int32_t UIBoardPosition::getLandingY() const
{
    if (isHub())
        return getHubLandingY();
    if (m_tokens.empty())
        return m_passThroughY;
    // The top token's present y counts, so the result follows a stack that has stepped aside.
    const BoardToken& top = *m_tokens.back();
    return top.getY() - top.getStackHeight();
}

// Asks for one place more than there are tokens, so the arriving token must not be listed here
// yet. The two getters below each work this out anew; their x and y belong together only if no
// token moves or joins between the calls.
Point UIBoardPosition::getHubLandingPlace() const
{
    const std::vector<Point> places = getHubPlaces(static_cast<int32_t>(m_tokens.size()) + 1);
    const BoardToken* token = findCurrentPlayerToken();
    if (!token)
        return places.front();
    return places[nearest(places, positionOf(*token), [](Point p) { return p; })];
}

int32_t UIBoardPosition::getHubLandingX() const
{
    return getHubLandingPlace().x;
}

int32_t UIBoardPosition::getHubLandingY() const
{
    return getHubLandingPlace().y;
}

void UIBoardPosition::makeRoomOnHub(int32_t x, int32_t y)
{
    std::vector<Point> places = getHubPlaces(static_cast<int32_t>(m_tokens.size()) + 1);
    // Two standing tokens have a layout of three places, and striking out the arriving token's
    // leaves two. If (x, y) is not among them, all three stay and the last one remains free.
    const auto taken = std::find(places.begin(), places.end(), Point{x, y});
    if (taken != places.end())
        places.erase(taken);
    fillPlaces(std::move(places), m_tokens, *this, false);
}

void UIBoardPosition::makeWay(int32_t delay)
{
    if (isHub()) {
        // A copy, since each chosen point is struck out so that no two tokens head for the same
        // one. Tokens left over when the points run out stay where they are. The hub does not use
        // the delay.
        std::vector<PointF> points = m_markerPoints;
        for (BoardToken* token : m_tokens) {
            if (points.empty())
                break;
            if (token->isWalking())
                continue;
            const size_t chosen = nearest(points, positionOf(*token),
                                          [](PointF p) { return tessaly2::roundToPoint(p); });
            const Point to = tessaly2::roundToPoint(points[chosen]);
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(chosen));
            token->slideTo(to.x, to.y);
            waitFor(token);
        }
        return;
    }
    // One offset for the whole stack keeps its shape: a centre of (100, 200) and a first marker
    // point of (110, 190) shift each standing token by (10, -10).
    Point offset;
    if (!m_markerPoints.empty())
        offset = tessaly2::roundToPoint(m_markerPoints.front()) - Point{m_centerX, m_centerY};
    for (BoardToken* token : m_tokens) {
        if (token->isWalking())
            continue;
        moveAfterPause(*token, delay, positionOf(*token) + offset);
        waitFor(token);
    }
}

void UIBoardPosition::settleTokens(int32_t delay)
{
    if (isHub()) {
        fillPlaces(getHubPlaces(static_cast<int32_t>(m_tokens.size())), m_tokens, *this, true);
        return;
    }
    // The slide's own time comes off the delay, so that both together fill it: a delay of 500 with
    // a tokenSpeed of 200 pauses for 300. A delay shorter than the slide gives no pause.
    const int32_t pause = std::max(delay - s_gameConstants.tokenSpeed, 0);
    int32_t stacked = 0;
    for (BoardToken* token : m_tokens) {
        // Worked out from the centre and not from where the token is now, so that repeated steps
        // aside cannot add up.
        moveAfterPause(*token, pause, {m_centerX, m_centerY - stacked});
        waitFor(token);
        stacked += token->getStackHeight();
    }
}

void UIBoardPosition::closeGap()
{
    if (isHub() || m_tokens.size() == 1)
        return;
    const GameFlow* flow = GameFlow::current();
    const GamePlayer* current = flow ? flow->getCurrentPlayer() : nullptr;
    std::optional<Point> pending;
    // Goes from bottom to top with pending as the place just given up. With tokens at y 300, 290
    // and 280 and the lowest leaving, the second goes to 300 and the third to 290. The leaving
    // token must still be listed, or pending is never set.
    for (BoardToken* token : m_tokens) {
        if (pending) {
            const Point own = positionOf(*token);
            token->settleTo(pending->x, pending->y);
            pending = own;
        }
        if (current && token->getPlayer() == current)
            pending = positionOf(*token);
    }
}

BoardToken* UIBoardPosition::findCurrentPlayerToken() const
{
    // The search goes through the parent, so a square that is not a direct child of a UIBoard
    // finds no token, and the hub then offers its first place.
    const GameFlow* flow = GameFlow::current();
    const UIBoard* board = tessaly2::kindCast<UIBoard>(getParent());
    if (!flow || !board || !flow->getCurrentPlayer())
        return nullptr;
    return board->findToken(flow->getCurrentPlayer());
}

void UIBoardPosition::waitFor(BoardToken* token)
{
    addModifier(new tessaly2::ModifierWait(token));
}

} // namespace korvane
