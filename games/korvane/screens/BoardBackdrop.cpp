#include "screens/BoardBackdrop.h"

#include "screens/AdditiveSprite.h"
#include "screens/UIBoard.h"
#include "screens/UIBoardPosition.h"

#include "display/ScreenSurfaces.h"
#include "graphics/Canvas.h"
#include "scene/GameNode.h"
#include "scene/Sprite.h"

namespace korvane {

using tessaly2::Canvas;
using tessaly2::GameNode;
using tessaly2::Sprite;
using tessaly2::Surface;

namespace {

bool isShown(const GameNode& node) { return node.isVisible() && !node.isRemoved(); }

// A node of the board's layers between its pictures and its edges that
// draws nothing this frame: hidden, or of a kind whose drawing skips alpha 0
// and without children at alpha 0 or with no image.
bool drawsNothing(const GameNode& node)
{
    if (!isShown(node))
        return true;
    const auto* sprite = tessaly2::kindCast<Sprite>(&node);
    const tessaly2::ClassInfo* kind = node.getClass();
    const bool plain = kind == &Sprite::kClassInfo || kind == &AdditiveSprite::kClassInfo ||
                       kind == &UIBoardPosition::kClassInfo;
    return plain && sprite && !node.getFirstChild() && (sprite->getAlpha() == 0 || !sprite->getSurface());
}

// A still layer: a plain sprite without children, which the picture can
// draw as the tree would.
bool isPlainLayer(const Sprite* sprite)
{
    return sprite && sprite->getClass() == &Sprite::kClassInfo && !sprite->getFirstChild();
}

} // namespace

bool BoardBackdrop::SpriteState::operator==(const SpriteState& other) const
{
    return image.get() == other.image.get() && perPixelAlpha == other.perPixelAlpha && shown == other.shown &&
           at == other.at && anchorX == other.anchorX && anchorY == other.anchorY && alpha == other.alpha &&
           rotation == other.rotation && scale == other.scale && smooth == other.smooth && source == other.source &&
           display == other.display;
}

BoardBackdrop::SpriteState BoardBackdrop::stateOf(const Sprite& sprite)
{
    SpriteState state;
    state.image = sprite.getSurface();
    state.perPixelAlpha = state.image && state.image->hasPerPixelAlpha();
    state.shown = isShown(sprite);
    state.at = {sprite.getX(), sprite.getY()};
    state.anchorX = sprite.getAnchorPoint().x;
    state.anchorY = sprite.getAnchorPoint().y;
    state.alpha = sprite.getAlpha();
    state.rotation = sprite.getRotation();
    state.scale = sprite.getScale();
    state.smooth = sprite.isSmooth();
    if (const tessaly2::Rect* source = sprite.getSourceRect())
        state.source = *source;
    if (const tessaly2::Rect* display = sprite.getDisplayRect())
        state.display = *display;
    return state;
}

bool BoardBackdrop::State::operator==(const State& other) const
{
    return background.get() == other.background.get() && boardOrigin == other.boardOrigin && board == other.board &&
           empty == other.empty && edges == other.edges && withEdges == other.withEdges;
}

std::optional<BoardBackdrop::State> BoardBackdrop::read(const Canvas& canvas, Surface* background, UIBoard& board)
{
    const Surface* target = canvas.getSurface();
    if (!target || target->bytesPerPixel() != 4 || canvas.getOriginX() != 0 || canvas.getOriginY() != 0 ||
        *canvas.getClip() != target->bounds())
        return std::nullopt;
    // The background is copied over the whole screen, so that nothing of
    // an earlier frame shows through.
    if (!background || background->bytesPerPixel() != 4 || background->getWidth() < target->getWidth() ||
        background->getHeight() < target->getHeight())
        return std::nullopt;
    State state;
    state.background = background;
    // Nothing drawn between the background and the board's pictures: each node
    // from the board up is its parent's first child, shows, clips nothing
    // and, above the board, is a plain node that draws nothing itself.
    if (board.getSurface())
        return std::nullopt;
    for (const GameNode* node = &board; node; node = node->getParent()) {
        if (!isShown(*node) || node->getClipRect())
            return std::nullopt;
        if (node != &board && node->getClass() != &GameNode::kClassInfo &&
            node->getClass() != &tessaly2::GameNodeLayer::kClassInfo)
            return std::nullopt;
        if (const GameNode* parent = node->getParent(); parent && parent->getFirstChild() != node)
            return std::nullopt;
    }
    state.boardOrigin = {board.getAbsoluteX(), board.getAbsoluteY()};
    // The board's pictures first among its children, its edges last.
    Sprite* const full = board.getBoardSprite();
    Sprite* const empty = board.getEmptyBoardSprite();
    Sprite* const edges = board.getEdgesSprite();
    if (!isPlainLayer(full) || !isPlainLayer(empty) || !isPlainLayer(edges) || board.getFirstChild() != full ||
        full->getNextSibling() != empty)
        return std::nullopt;
    state.board = stateOf(*full);
    state.empty = stateOf(*empty);
    state.edges = stateOf(*edges);
    state.withEdges = true;
    const GameNode* child = empty->getNextSibling();
    for (; child && child != edges; child = child->getNextSibling()) {
        if (!drawsNothing(*child))
            state.withEdges = false;
    }
    // The edges are not last: what follows them is drawn over them.
    if (!child || child->getNextSibling())
        state.withEdges = false;
    return state;
}

bool BoardBackdrop::draw(Canvas& canvas, Surface* background, UIBoard* board,
                         const std::function<void(Canvas&)>& drawScene)
{
    if (!board)
        return false;
    board->leaveOutStillLayers(UIBoard::StillLayers::None);
    std::optional<State> now = read(canvas, background, *board);
    if (!now) {
        m_last.reset();
        return false;
    }
    const bool current = m_drawn && *m_drawn == *now;
    const bool settled = m_last && *m_last == *now;
    m_last = now;
    if (!current) {
        // Moving layers are drawn as usual; the picture is drawn anew once
        // they stand still.
        if (!settled)
            return false;
        Surface* target = canvas.getSurface();
        if (!m_picture || m_picture->getWidth() != target->getWidth() || m_picture->getHeight() != target->getHeight())
            m_picture = tessaly2::createScreenSurface32(target->getWidth(), target->getHeight(), false);
        const tessaly2::Ref<Canvas> own = m_picture ? m_picture->createCanvas() : nullptr;
        if (!own) {
            m_picture = nullptr;
            m_drawn.reset();
            return false;
        }
        drawScene(*own);
        own->setOrigin(now->boardOrigin.x, now->boardOrigin.y);
        board->getBoardSprite()->draw(*own);
        board->getEmptyBoardSprite()->draw(*own);
        if (now->withEdges)
            board->getEdgesSprite()->draw(*own);
        m_picture->setModified(true);
        m_drawn = now;
        ++m_picturesDrawn;
    }
    canvas.prepareSource(m_picture.get());
    canvas.copyBase(m_picture.get());
    board->leaveOutStillLayers(now->withEdges ? UIBoard::StillLayers::WithEdges : UIBoard::StillLayers::Pictures);
    return true;
}

void BoardBackdrop::clear()
{
    m_picture = nullptr;
    m_drawn.reset();
    m_last.reset();
}

} // namespace korvane
