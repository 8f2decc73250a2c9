/*
 * Shows a flag for one board square: a connector starting at the square's centre, a banner for its
 * category and, where the current player still lacks the square's wedge, that wedge with a shadow
 * and a pulsing highlight. build() picks the images and ranks the six placements around the
 * square, applyPlacement() works out the screen rectangles, layout() moves the sprites there and
 * show() queues the animation; each relies on what the one before has left. The mouse counts from
 * activate(), the last step of show(), until hide(), which fades the flag out and marks it
 * removed. A click is passed to the game scene as one on the square.
 */
#include "screens/UIFlags.h"

#include "screens/FlagPositioner.h"
#include "screens/GameUtilities.h"
#include "screens/SceneGame.h"
#include "screens/UIBoard.h"
#include "screens/UIBoardPosition.h"

#include "core/InputHandlerGroup.h"
#include "core/ResourceManager.h"
#include "graphics/Surface.h"
#include "rules/BoardGraph.h"
#include "rules/GameConstants.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierFade.h"
#include "scene/ModifierMoveTo.h"
#include "scene/ModifierNodeAction.h"
#include "scene/ModifierResize.h"
#include "scene/ModifierWait.h"
#include "scene/SceneManager.h"
#include "scene/Sprite.h"
#include "sound/SoundSample.h"

#include <algorithm>
#include <cmath>

namespace korvane {

using tessaly2::GameNode;
using tessaly2::Modifier;
using tessaly2::Ref;
using tessaly2::Sprite;
using tessaly2::SpriteAnchor::Bottom;
using tessaly2::SpriteAnchor::BottomLeft;
using tessaly2::SpriteAnchor::BottomRight;
using tessaly2::SpriteAnchor::Center;
using tessaly2::SpriteAnchor::Top;
using tessaly2::SpriteAnchor::TopLeft;
using tessaly2::SpriteAnchor::TopRight;

TESSALY2_DEFINE_CLASS_INFO(UIFlags, &tessaly2::Panel::kClassInfo, &tessaly2::InputListener::kClassInfo);

namespace {

constexpr const char* kImageSection = "scenegame";
// The end of the connector and the banner's own corner that stay put while
// the flag stretches out, by placement.
constexpr int32_t kAnchors[UIFlags::kPlacementCount] = {TopLeft, Top, TopRight, BottomRight, Bottom, BottomLeft};
// In single precision, so that an angle on a boundary falls as it always has.
constexpr float kSixthPi = 0.5235988f;
constexpr float kThirdPi = 1.0471976f;
constexpr float kTwoPi = 6.2831855f;

Ref<tessaly2::Surface> image(const std::string& id)
{
    // Gives null without a resource manager, and also when the resource found is not a surface.
    const tessaly2::ResourceManager* resources = tessaly2::ResourceManager::instance();
    if (!resources)
        return nullptr;
    const Ref<tessaly2::Object> found = resources->getResource(id, kImageSection);
    return tessaly2::kindCast<tessaly2::Surface>(found.get());
}

Ref<Sprite> makePart(const char* name, int32_t anchor, bool visible)
{
    Ref<Sprite> part = new Sprite(tessaly2::Point{0, 0}, static_cast<tessaly2::Surface*>(nullptr));
    part->setName(name);
    part->setAnchor(anchor);
    part->setVisible(visible);
    return part;
}

Modifier* blocking(Modifier* modifier)
{
    modifier->setOptions(Modifier::blocking);
    return modifier;
}

SceneGame* gameScene()
{
    const tessaly2::SceneManager* scenes = tessaly2::SceneManager::instance();
    return tessaly2::kindCast<SceneGame>(scenes ? scenes->getScene("SCENE_GAME") : nullptr);
}

// The square's point on the screen: its centre in the board view.
bool squarePoint(int32_t id, tessaly2::Point& point)
{
    const UIBoard* board = UIBoard::instance();
    const UIBoardPosition* square = board ? board->getSquare(id) : nullptr;
    // The point stays untouched here, so the result must be checked before it is used.
    if (!square)
        return false;
    point = {board->getAbsoluteX() + square->getCenterX(), board->getAbsoluteY() + square->getCenterY()};
    return true;
}

} // namespace

UIFlags::UIFlags()
{
    m_connectorSprite = makePart("SPRITE_CONNECTOR", TopLeft, true);
    m_flagSprite = makePart("SPRITE_FLAG", TopLeft, true);
    m_wedgeSprite = makePart("SPRITE_WEDGE", Center, false);
    m_highlightSprite = makePart("SPRITE_WEDGEHIGHLIGHT", Center, false);
    m_highlightSprite->setImage(image("WEDGE_HIGHLIGHT").get());
    m_shadowSprite = makePart("SPRITE_SHADOW", Center, false);
    for (Sprite* part : {m_connectorSprite.get(), m_flagSprite.get(), m_shadowSprite.get(), m_wedgeSprite.get(),
                         m_highlightSprite.get()})
        addComponent(part);
    // The flag enters the input group here and nowhere else, so one made without a game scene gets
    // no mouse events from it.
    if (SceneGame* scene = gameScene()) {
        m_inputGroup = &scene->getInputGroup();
        m_inputGroup->add(this, true);
    }
}

UIFlags::~UIFlags()
{
    // Their waits hold the banner.
    m_wedgeSprite->clearModifiers();
    m_shadowSprite->clearModifiers();
    // Only while the scene is still there: one that is going takes its group
    // with it.
    if (SceneGame* scene = gameScene(); scene && m_inputGroup == &scene->getInputGroup())
        m_inputGroup->remove(this);
    for (Sprite* part : {m_connectorSprite.get(), m_flagSprite.get(), m_shadowSprite.get(), m_wedgeSprite.get(),
                         m_highlightSprite.get()})
        part->setRemoved(true);
}

// The code goes into the image ids: category 2 gives FLAG_CATEGORY_2 and the hub FLAG_CATEGORY_H.
// The hub is tested before the roll squares, here and in connectorRow(), so that image and row
// agree.
std::string UIFlags::categoryCode() const
{
    if (!m_position)
        return std::string();
    if (m_position->isHub())
        return "H";
    if (m_position->isRoll())
        return "R";
    return std::to_string(m_position->getCategory());
}

int32_t UIFlags::connectorRow() const
{
    if (!m_position)
        return -1;
    if (m_position->isHub())
        return FlagPositioner::kHubRow;
    if (m_position->isRoll())
        return FlagPositioner::kRollRow;
    // A category without a wedge has no row, and the -1 also keeps build() from showing a wedge
    // for it.
    const int32_t category = m_position->getCategory();
    return category >= 0 && category < GamePlayer::kWedgeCategoryCount ? category : -1;
}

void UIFlags::build(const BoardPosition& position)
{
    // Set first, because categoryCode(), connectorRow() and chooseCandidates() read it. Just the
    // address is kept, so the position has to outlive the flag.
    m_position = &position;
    tessaly2::Point point;
    if (squarePoint(position.getId(), point))
        setPosition(point.x, point.y);
    const std::string code = categoryCode();
    // A provisional image; layout() replaces it with the one for the placement finally chosen.
    m_connectorSprite->setImage(image("FLAG_CONNECTOR_" + code + "_" + kSuffixes[3]).get());
    m_flagSprite->setImage(image("FLAG_CATEGORY_" + code).get());

    const GameFlow* flow = GameFlow::current();
    const GamePlayer* player = flow ? flow->getCurrentPlayer() : nullptr;
    // The wedge is an offer of something still to be won, so without a current player, or with one
    // who has it already, there is none.
    m_wedgeShown = !position.isRoll() && !position.isHub() && position.isWedge() && connectorRow() >= 0 && player &&
                   !player->hasWedge(position.getCategory());
    if (m_wedgeShown) {
        m_wedgeSprite->setImage(image("WEDGE_CATEGORY_" + code).get());
        m_wedgeSprite->setVisible(true);
        m_shadowSprite->setVisible(true);
    }
    // The size can be read only once the banner has its image, and applyPlacement() below builds
    // on it.
    m_flagWidth = m_flagSprite->getWidth();
    m_flagHeight = m_flagSprite->getHeight();
    m_flagRect.w = m_flagWidth;
    m_flagRect.h = m_flagHeight;
    chooseCandidates();
    applyPlacement(m_candidates.front());
}

std::array<int32_t, UIFlags::kPlacementCount> UIFlags::candidatesForAngle(float angle)
{
    // fmod keeps the sign, so straight up, which is -pi/2 with y growing downwards, is turned into
    // 3 pi/2 and falls into sector 4.
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0.0f)
        angle += kTwoPi;
    // The sums are off by an ulp or so on a boundary (at pi both sectors
    // miss by one): the margin lets the lower sector take it, as it should.
    constexpr float kBoundaryMargin = 1e-5f;
    int32_t sector = 0;
    for (int32_t k = 0; k < kPlacementCount; ++k) {
        // Sector k is centred on 30 + 60k degrees and reaches 30 degrees to either side. An angle
        // of pi is the border between sectors 2 and 3, and the loop stops at 2.
        if (std::fabs(kSixthPi + static_cast<float>(k) * kThirdPi - angle) <= kSixthPi + kBoundaryMargin) {
            sector = k;
            break;
        }
    }
    std::array<int32_t, kPlacementCount> order{};
    order[0] = sector;
    // Works outwards on both sides, the lower neighbour first. At distance 3 both sides meet in
    // the same code, and the search drops the repeat: sector 2 gives 2, 1, 3, 0, 4, 5.
    for (int32_t d = 1, next = 1; d <= 3; ++d) {
        for (const int32_t code : {(sector - d + kPlacementCount) % kPlacementCount, (sector + d) % kPlacementCount}) {
            if (std::find(order.begin(), order.begin() + next, code) == order.begin() + next)
                order[static_cast<size_t>(next++)] = code;
        }
    }
    return order;
}

void UIFlags::chooseCandidates()
{
    // From the centre of the player's square to the centre of the flag's:
    // the squares' sprites start at their cut-outs' corners, which would
    // tilt the direction by their shapes.
    const GameFlow* flow = GameFlow::current();
    const GamePlayer* player = flow ? flow->getCurrentPlayer() : nullptr;
    const BoardPosition* standing = player ? player->getPosition() : nullptr;
    tessaly2::Point from;
    tessaly2::Point to;
    // Stays 0 when the player, a square or the board view is missing, and comes out as 0 when the
    // player stands on the flag's own square. The order is then 0, 5, 1, 4, 2, 3.
    float angle = 0.0f;
    if (standing && m_position && squarePoint(standing->getId(), from) && squarePoint(m_position->getId(), to))
        angle = std::atan2(static_cast<float>(to.y - from.y), static_cast<float>(to.x - from.x));
    const std::array<int32_t, kPlacementCount> order = candidatesForAngle(angle);
    m_candidates.assign(order.begin(), order.end());
}

void UIFlags::applyPlacement(int32_t placement)
{
    // A placement out of range leaves the previous one and its rectangles in force.
    if (placement < 0 || placement >= kPlacementCount)
        return;
    m_placement = placement;
    const int32_t x = getAbsoluteX();
    const int32_t y = getAbsoluteY();
    const FlagPositioner* positioner = FlagPositioner::instance();
    const tessaly2::Size connector =
        positioner ? positioner->getConnectorSize(connectorRow(), placement) : tessaly2::Size{0, 0};
    // Placements 0 to 2 hang below the square and 3 to 5 stand above it; 0 and 5 lie to the right,
    // 1 and 4 in line with it.
    const bool left = placement == 2 || placement == 3;
    const bool straight = placement == 1 || placement == 4;
    const bool below = placement <= 2;

    m_connectorRect.w = connector.w;
    m_connectorRect.h = connector.h;
    m_connectorRect.x = left ? x - connector.w : straight ? x - connector.w / 2 : x;
    m_connectorRect.y = below ? y : y - connector.h;

    const int32_t top = s_gameConstants.flagTopOffset;
    const int32_t bottom = s_gameConstants.flagBottomOffset;
    // Less than half the width, so that a banner pushed sideways still covers the square's x. A
    // width of 200 at x 400 gives 400 - 100 + 90 = 390 to the right and 210 to the left.
    const auto shift = static_cast<int32_t>(static_cast<float>(m_flagWidth) * 0.45f);
    m_flagRect.w = m_flagWidth;
    m_flagRect.h = m_flagHeight - bottom - top;
    m_flagRect.x = x - m_flagWidth / 2 + (left ? -shift : straight ? 0 : shift);
    // Above the square the rectangle must end where the connector begins. At y 300 with a
    // connector height of 40, a banner height of 80 and offsets of 5 and 10 it starts at 195, is
    // 65 high and ends at 260.
    m_flagRect.y = below ? y + connector.h : y - connector.h - m_flagHeight + bottom + top;
}

void UIFlags::layout()
{
    if (m_placement < 0)
        return;
    m_connectorSprite->setImage(image("FLAG_CONNECTOR_" + categoryCode() + "_" + kSuffixes[m_placement]).get());
    // The rectangles are in screen coordinates but sprites are placed relative to their parent, so
    // the parent's offset comes off.
    const int32_t offsetX = m_connectorSprite->getParentOffsetX();
    const int32_t offsetY = m_connectorSprite->getParentOffsetY();
    m_connectorSprite->setPosition(m_connectorRect.x - offsetX, m_connectorRect.y - offsetY);
    const int32_t fx = m_flagRect.x - offsetX;
    // The rectangle leaves out the image's top offset, so the sprite itself starts that much
    // higher.
    const int32_t fy = m_flagRect.y - s_gameConstants.flagTopOffset - offsetY;
    m_flagSprite->setPosition(fx, fy);
    m_wedgeSprite->setPosition(fx, fy + m_flagSprite->getHeight() / 2);
    // Reads the absolute position that the line above has just set. A wedge 60 wide at screen x 50
    // gives -10, so it would stick out on the left and moves to the banner's right edge.
    const bool right = m_wedgeSprite->getAbsoluteX() - m_wedgeSprite->getWidth() < 0;
    if (right)
        m_wedgeSprite->setX(fx + m_flagSprite->getWidth());
    m_shadowSprite->setImage(image(right ? "WEDGE_SHADOW_RIGHT" : "WEDGE_SHADOW_LEFT").get());
    for (Sprite* part : {m_shadowSprite.get(), m_highlightSprite.get()})
        part->setPosition(m_wedgeSprite->getX(), m_wedgeSprite->getY());
}

void UIFlags::show()
{
    // Made transparent, not invisible, until the steps below bring the parts back; the highlight
    // gets its alpha from update().
    for (GameNode* child = getComponents()->getFirstChild(); child; child = child->getNextSibling()) {
        if (auto* sprite = tessaly2::kindCast<Sprite>(child))
            sprite->setAlpha(0);
    }
    const GameConstants& c = s_gameConstants;
    addModifier(new tessaly2::ModifierCallback([this](GameNode*) { stretchConnector(); }));
    addModifier(blocking(new tessaly2::ModifierWait(c.flagConnectorStretchTime)));
    addModifier(new tessaly2::ModifierCallback([this](GameNode*) { popFlag(); }));
    // Covers all of popFlag(): the banner grows for one flagStretchTimeIn and shrinks back for
    // flagStretchTimeOut, then the wedge grows for another flagStretchTimeIn. With 80 in and 50
    // out the flag becomes active after 210 ms.
    addModifier(blocking(new tessaly2::ModifierWait(c.flagStretchTimeOut + 2 * c.flagStretchTimeIn)));
    addModifier(new tessaly2::ModifierCallback([this](GameNode*) { activate(); }));
}

void UIFlags::stretchConnector()
{
    // The end at the square has to be pinned before the connector grows from 1 by 1, or it would
    // grow from its top left corner in each placement.
    setConnectorAnchor();
    Sprite& connector = *m_connectorSprite;
    connector.addModifier(new tessaly2::ModifierResize(1, 1, connector.getWidth(), connector.getHeight(),
                                                       s_gameConstants.flagConnectorStretchTime));
    connector.setAlpha(255);
}

void UIFlags::popFlag()
{
    setConnectorAnchor();
    setFlagAnchor();
    const int32_t in = s_gameConstants.flagStretchTimeIn;
    const int32_t top = s_gameConstants.flagTopOffset;
    // Out of the connector's far end.
    int32_t sx = m_connectorSprite->getX();
    // The anchor now sits at the square's end, so getX() is the near end and the width leads to
    // the far one. The straight placements are anchored in the middle and keep their x.
    if (m_placement == 2 || m_placement == 3)
        sx -= m_connectorSprite->getWidth();
    else if (m_placement == 0 || m_placement == 5)
        sx += m_connectorSprite->getWidth();
    const int32_t sy = m_flagSprite->getY() + (m_placement <= 2 ? top : 0);

    Sprite& banner = *m_flagSprite;
    const int32_t w = banner.getWidth();
    const int32_t h = banner.getHeight();
    const auto bigW = static_cast<int32_t>(static_cast<float>(w) * 1.1f);
    const auto bigH = static_cast<int32_t>(static_cast<float>(h) * 1.1f);
    // The move is not blocking and so runs along with the first resize, for the same time. A
    // banner of 200 by 80 overshoots to 220 by 88 and then shrinks to its own size.
    banner.addModifier(new tessaly2::ModifierMoveTo({sx, sy}, {banner.getX(), banner.getY()}, in));
    banner.addModifier(blocking(new tessaly2::ModifierResize(1, 1, bigW, bigH, in)));
    banner.addModifier(blocking(new tessaly2::ModifierResize(bigW, bigH, w, h, s_gameConstants.flagStretchTimeOut)));
    banner.setAlpha(255);

    if (!m_wedgeShown)
        return;
    for (Sprite* part : {m_wedgeSprite.get(), m_shadowSprite.get()}) {
        part->addModifier(blocking(new tessaly2::ModifierWait(m_flagSprite.get())));
        // build() has made these parts visible; with their alpha back at 255 they would show at
        // full size while they still wait for the banner.
        part->setVisible(false);
        part->setAlpha(255);
        part->addModifier(new tessaly2::ModifierNodeAction(tessaly2::ModifierNodeAction::Visibility::Show));
        part->addModifier(blocking(new tessaly2::ModifierResize(1, 1, part->getWidth(), part->getHeight(), in)));
    }
}

void UIFlags::setConnectorAnchor()
{
    if (m_placement >= 0)
        setAnchorInPlace(*m_connectorSprite, kAnchors[m_placement]);
}

void UIFlags::setFlagAnchor()
{
    if (m_placement >= 0)
        setAnchorInPlace(*m_flagSprite, kAnchors[m_placement]);
}

void UIFlags::activate()
{
    m_active = true;
    // Without a wedge the highlight stays hidden as well.
    if (m_wedgeSprite->isVisible())
        m_highlightSprite->setVisible(true);
}

void UIFlags::hide()
{
    m_active = false;
    // Drops the steps of show() still queued, so that a flag hidden early does not pop up or
    // become active again.
    clearModifiers();
    const int32_t fade = s_gameConstants.flagFadeTime;
    for (GameNode* child = getComponents()->getFirstChild(); child; child = child->getNextSibling()) {
        child->clearModifiers();
        // Starts from the present alpha, so that a part not yet shown does not flash up before it
        // fades.
        if (auto* sprite = tessaly2::kindCast<Sprite>(child))
            sprite->addModifier(new tessaly2::ModifierFade(sprite->getAlpha(), 0, fade));
    }
    // The flag itself waits as long as its parts fade and is marked removed only then.
    addModifier(blocking(new tessaly2::ModifierWait(fade)));
    addModifier(new tessaly2::ModifierCallback([](GameNode* flag) {
        if (flag)
            flag->setRemoved(true);
    }));
}

void UIFlags::update(int32_t elapsedMs)
{
    Panel::update(elapsedMs);
    if (!m_wedgeSprite->isVisible() || !m_position)
        return;
    const UIBoard* board = UIBoard::instance();
    const Sprite* pulse = board ? board->getHighlight(m_position->getId()) : nullptr;
    // The highlight pulses in step with the square's own but weaker, 160 being its ceiling: an
    // alpha of 128 gives 80.
    if (pulse)
        m_highlightSprite->setAlpha(
            static_cast<int32_t>(static_cast<float>(pulse->getAlpha()) * (1.0f / 255.0f) * 160.0f));
}

bool UIFlags::hitTest(int32_t x, int32_t y) const
{
    // Only the banner answers to the mouse; the connector and the wedge do not.
    return m_flagSprite->hitTest(x, y);
}

bool UIFlags::onMouseMove(int32_t x, int32_t y, uint32_t)
{
    if (!m_active)
        return false;
    const bool over = hitTest(x, y);
    // The image is looked up only when the pointer enters or leaves the banner, not with each
    // move.
    if (over != m_hovered) {
        m_hovered = over;
        m_flagSprite->setImage(image("FLAG_CATEGORY_" + categoryCode() + (over ? "_HIGHLIGHT" : "")).get());
    }
    // Reported as not handled even over the banner, unlike a click.
    return false;
}

bool UIFlags::onLeftButtonDown(int32_t x, int32_t y, uint32_t, bool)
{
    if (!m_active || !hitTest(x, y))
        return false;
    // The positioner's clear may drop its reference on this flag.
    const Ref<UIFlags> self = this;
    click();
    if (FlagPositioner* positioner = FlagPositioner::instance())
        positioner->clearFlags();
    return true;
}

void UIFlags::click()
{
    const UIBoard* board = UIBoard::instance();
    SceneGame* scene = gameScene();
    // getSquare() gives null for an id off the board, and the scene receives that as it is. The
    // sound below does not depend on the scene or the board.
    if (scene && board && m_position)
        scene->onSquareClicked(board->getSquare(m_position->getId()));
    if (const Ref<tessaly2::SoundSample> sample = tessaly2::SoundSample::find("SOUND_BUTTON", "default"))
        sample->play(255, 128, false);
}

} // namespace korvane
