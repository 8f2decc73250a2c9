/*
 * Keeps the geometry of one image frame and turns it into a single canvas call. A new image sets
 * the natural size and cuts a vertical layout, which yields the frame rectangle, the source
 * rectangle and the step between frames. Changing frame moves the source rectangle by that step,
 * while position, size and anchor changes re-place the display rectangle if there is one. drawSelf
 * then picks the canvas call from these values and lowers the dirty mark that many of the setters
 * raise.
 */
#include "scene/Sprite.h"

#include "core/ConstantRegistry.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "graphics/Canvas.h"
#include "scene/ModifierFrame.h"

#include <algorithm>
#include <array>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Sprite, &GameNode::kClassInfo);

namespace {

// In the order of the anchor types.
constexpr std::array<const char*, 9> kAnchorNames = {"topleft",    "top",    "topright",   //
                                                     "left",       "center", "right",      //
                                                     "bottomleft", "bottom", "bottomright"};
// In the order of WrapStyle, because the constructor casts the index found here straight to it.
constexpr std::array<const char*, 3> kWrapStyleNames = {"once", "switch", "loop"};

} // namespace

Sprite::Sprite(const Node& data) : GameNode(data)
{
    // The image comes first because setImage overwrites the size and the frame layout, which the
    // keys below may then change.
    if (data.hasChild("image")) {
        const std::string section = data.hasChild("section") ? data.getValue("section")->toString() : std::string();
        // Only a surface is an image: an id that names a font or a sound is
        // ignored rather than drawn from.
        if (ResourceManager* resources = ResourceManager::instance())
            setImage(kindCast<Surface>(resources->getResource(data.getValue("image")->toString(), section).get()));
    }
    if (data.hasChild("width"))
        setWidth(data.getValue("width")->toBoundedInt());
    if (data.hasChild("height"))
        setHeight(data.getValue("height")->toBoundedInt());
    if (data.hasChild("alpha"))
        m_alpha = data.getValue("alpha")->toBoundedInt();
    if (data.hasChild("color"))
        m_color = data.getValue("color")->toInt();
    if (data.hasChild("frameoffset_x"))
        m_frameStep.x = data.getValue("frameoffset_x")->toBoundedInt();
    if (data.hasChild("frameoffset_y"))
        m_frameStep.y = data.getValue("frameoffset_y")->toBoundedInt();
    if (data.hasChild("framecount"))
        setFrameCount(data.getValue("framecount")->toBoundedInt());
    // Needs the frame rectangle and the step to be in place already: without a frame rectangle
    // setCurrentFrame returns and the key has no effect.
    if (data.hasChild("currentframe"))
        setCurrentFrame(data.getValue("currentframe")->toBoundedInt());
    if (data.hasChild("reverseframes"))
        m_reverse = data.getValue("reverseframes")->toBool();
    if (const int32_t style = data.getChoice("framewrapstyle", kWrapStyleNames); style >= 0)
        m_wrapStyle = static_cast<WrapStyle>(style);
    if (data.hasChild("frametime"))
        addModifier(new ModifierFrame(-1, data.getValue("frametime")->toBoundedInt()));
    if (data.hasChild("anchorpoint_x")) {
        const float y = data.hasChild("anchorpoint_y") ? data.getValue("anchorpoint_y")->toBoundedFloat() : 0.0f;
        setAnchorPoint(data.getValue("anchorpoint_x")->toBoundedFloat(), y);
    } else if (const int32_t anchor = data.getChoice("anchorpoint", kAnchorNames); anchor >= 0) {
        setAnchor(anchor);
    }
    if (data.hasChild("tooltip")) {
        if (const ConstantRegistry* registry = ConstantRegistry::instance())
            setTooltip(registry->getText(data.getValue("tooltip")->toString()));
    }
    // A rebuilt layout shows frame 0 with the layout's own step, so the frame
    // keys above count only when no rebuild follows.
    if (m_frameCount > 1 && (!data.hasChild("initanimation") || data.getValue("initanimation")->toBool())) {
        const bool horizontal =
            data.hasChild("horizontalframelayout") && data.getValue("horizontalframelayout")->toBool();
        // Cuts from the full image when there is one: 64 x 256 with four frames gives a height of
        // 64 and a step of 64 down, replacing a height key.
        setFrameLayout(m_frameCount, horizontal);
    }
    if (data.hasChild("smooth"))
        m_smooth = data.getValue("smooth")->toBool();
}

Sprite::Sprite(Point position, Surface* image)
{
    // The base setters are enough here, as there is no display rectangle yet to re-place. A null
    // image equals the empty m_image, so setImage returns at once and the size stays 0 x 0.
    GameNode::setX(position.x);
    GameNode::setY(position.y);
    setImage(image);
}

Sprite::Sprite(Point position, Size size)
{
    GameNode::setX(position.x);
    GameNode::setY(position.y);
    setSize(size.w, size.h);
}

Sprite::Sprite(const Sprite& other)
    : GameNode(other), m_currentFrame(other.m_currentFrame), m_width(other.m_width), m_height(other.m_height),
      m_frameRect(other.m_frameRect), m_sourceRect(other.m_sourceRect), m_clipRect(other.m_clipRect),
      m_displayRect(other.m_displayRect), m_rotation(other.m_rotation), m_scale(other.m_scale),
      m_frameCount(other.m_frameCount), m_frameStep(other.m_frameStep), m_reverse(other.m_reverse),
      m_wrapStyle(other.m_wrapStyle), m_image(other.m_image), m_alpha(other.m_alpha), m_color(other.m_color),
      m_smooth(other.m_smooth), m_anchor(other.m_anchor), m_anchorType(other.m_anchorType)
{
    // The layout goes back to frame 0, so the source's frame has to be chosen again afterwards.
    // The dirty mark is not copied; it starts raised, so the copy counts as not yet drawn.
    setFrameLayout(other.m_frameCount, false);
    setCurrentFrame(other.m_currentFrame);
    setTooltip(other.m_tooltip);
}

Sprite::~Sprite() = default;

Object* Sprite::create(Abstract& entry)
{
    return createFromNode<Sprite>(entry);
}

void Sprite::setX(int32_t x)
{
    // The position must change first, since setDisplayWidth reads it to place the rectangle.
    // Passing the present width back moves the rectangle without stretching it.
    GameNode::setX(x);
    if (m_displayRect)
        setDisplayWidth(m_displayRect->w);
}

void Sprite::setY(int32_t y)
{
    GameNode::setY(y);
    if (m_displayRect)
        setDisplayHeight(m_displayRect->h);
}

void Sprite::setRemoved(bool removed)
{
    // Compared before the base call, after which the old state could no longer be told from the
    // new.
    if (removed != isRemoved())
        m_dirty = true;
    GameNode::setRemoved(removed);
}

void Sprite::setVisible(bool visible)
{
    if (visible != isVisible())
        m_dirty = true;
    GameNode::setVisible(visible);
}

void Sprite::setWidth(int32_t width)
{
    m_width = width;
    // A named anchor depends on the size, and the display rectangle on both, hence this order.
    updateAnchorOffset();
    if (m_displayRect)
        setDisplayWidth(m_displayRect->w);
}

void Sprite::setHeight(int32_t height)
{
    m_height = height;
    updateAnchorOffset();
    if (m_displayRect)
        setDisplayHeight(m_displayRect->h);
}

void Sprite::setSize(int32_t width, int32_t height)
{
    setWidth(width);
    setHeight(height);
}

void Sprite::setCurrentFrame(int32_t frame)
{
    // The same frame is still applied when there is no source rectangle yet.
    if ((frame == m_currentFrame && m_sourceRect) || !m_frameRect)
        return;
    m_currentFrame = frame;
    const Rect& first = *m_frameRect;
    // Measured from the frame rectangle and not from the present source, so steps do not add up: a
    // 64 x 32 frame at the origin with a step of 32 down puts frame 3 at y 96.
    setSourceRect(first.translated(frame * m_frameStep.x, frame * m_frameStep.y));
}

void Sprite::setRotation(float rotation)
{
    m_rotation = rotation;
    m_dirty = true;
}

void Sprite::setFrameLayout(int32_t count, bool horizontal)
{
    if (count >= 0)
        setFrameCount(count);
    const int32_t frames = m_frameCount;
    // With an image its full size is cut, not the present frame size, so repeated layouts do not
    // shrink the frame further. m_frameCount is at least 1, so the divisions below have no zero
    // divisor. They drop the remainder: a width of 100 in three frames gives 33 each and leaves
    // the last column out.
    const Size imageSize = m_image ? Size{m_image->getWidth(), m_image->getHeight()} : getSize();
    if (horizontal) {
        const int32_t frameWidth = imageSize.w / frames;
        setWidth(frameWidth);
        setFrameRect({0, 0, frameWidth, imageSize.h});
        setSourceRect({0, 0, frameWidth, imageSize.h});
        m_frameStep = {frameWidth, 0};
    } else {
        const int32_t frameHeight = imageSize.h / frames;
        setHeight(frameHeight);
        setFrameRect({0, 0, imageSize.w, frameHeight});
        setSourceRect({0, 0, imageSize.w, frameHeight});
        m_frameStep = {0, frameHeight};
    }
    setCurrentFrame(0);
}

bool Sprite::hitTest(int32_t x, int32_t y) const
{
    // Undoes the placement: with no parent offset, a sprite at x 100 with an anchor x of 16 has
    // its left edge at 84, which becomes local 0.
    const int32_t localX = x - getParentOffsetX() - getX() + roundToInt(m_anchor.x);
    const int32_t localY = y - getParentOffsetY() - getY() + roundToInt(m_anchor.y);
    return Rect{0, 0, m_width, m_height}.contains(localX, localY);
}

void Sprite::setImage(Surface* image)
{
    if (image == m_image.get())
        return;
    m_image = image;
    // The whole image sets the size first; the layout below then reduces the height to one frame.
    sizeFromImage();
    m_dirty = true;
    if (m_image)
        setFrameLayout(m_image->getFrameCount(), false);
}

void Sprite::setAlpha(int32_t alpha)
{
    if (alpha != m_alpha)
        m_dirty = true;
    m_alpha = alpha;
}

void Sprite::setColor(int32_t color)
{
    if (color != m_color)
        m_dirty = true;
    m_color = color;
}

void Sprite::setAnchor(int32_t type)
{
    if (type < SpriteAnchor::TopLeft || type > SpriteAnchor::BottomRight || type == m_anchorType)
        return;
    m_anchorType = type;
    updateAnchorOffset();
    m_dirty = true;
}

void Sprite::setAnchorPoint(float x, float y)
{
    // The explicit type makes updateAnchorOffset leave this point alone when the size changes
    // later.
    m_anchorType = SpriteAnchor::Explicit;
    m_anchor = {x, y};
    m_dirty = true;
}

void Sprite::nextFrame()
{
    int32_t frame = m_currentFrame + (m_reverse ? -1 : 1);
    if (frame >= m_frameCount) {
        if (m_wrapStyle == WrapStyle::Switch) {
            // Turns back without showing the end frame twice: with four frames, 3 steps to 4,
            // becomes 2 and runs on downwards, giving 0 1 2 3 2 1 0 1.
            frame -= 2;
            m_reverse = !m_reverse;
        } else if (m_wrapStyle == WrapStyle::Loop) {
            frame = 0;
        }
    } else if (frame < 0) {
        if (m_wrapStyle == WrapStyle::Switch) {
            frame += 2;
            m_reverse = !m_reverse;
        } else if (m_wrapStyle == WrapStyle::Loop) {
            frame = m_frameCount - 1;
        }
    }
    // A once sprite past its last frame starts again, and a switch sprite of
    // one frame has nowhere to turn to.
    if (frame < 0 || frame >= m_frameCount)
        frame = 0;
    setCurrentFrame(frame);
}

void Sprite::storeRect(std::optional<Rect>& slot, Rect rect)
{
    // An equal rectangle leaves the dirty mark as it was, so setting the same value every frame
    // causes no redraw by itself.
    if (slot && *slot == rect)
        return;
    slot = rect;
    m_dirty = true;
}

void Sprite::setFrameRect(Rect rect)
{
    storeRect(m_frameRect, rect);
}

void Sprite::setSourceRect(Rect rect)
{
    storeRect(m_sourceRect, rect);
}

void Sprite::setClipRect(Rect rect)
{
    storeRect(m_clipRect, rect);
}

void Sprite::setDisplayRect(Rect rect)
{
    storeRect(m_displayRect, rect);
}

void Sprite::clearClipRect()
{
    if (m_clipRect)
        m_dirty = true;
    m_clipRect.reset();
}

void Sprite::clearDisplayRect()
{
    if (m_displayRect)
        m_dirty = true;
    m_displayRect.reset();
}

void Sprite::setDisplayWidth(int32_t width)
{
    // Scales the anchor to the stretched width: a frame 100 wide anchored at 50 and shown 200 wide
    // gives -100, so at x 300 the rectangle runs from 200 to 400 with the anchor still at 300. A
    // width of 0 has no ratio and gets no offset.
    const int32_t dx = m_width == 0 ? 0 : roundToInt(-static_cast<float>(width) * m_anchor.x / m_width);
    const int32_t x = getX() + dx;
    if (!m_displayRect) {
        m_displayRect = Rect{x, getY(), width, m_height};
        m_dirty = true;
        return;
    }
    if (m_displayRect->w != width)
        m_dirty = true;
    m_displayRect->x = x;
    m_displayRect->w = width;
}

void Sprite::setDisplayHeight(int32_t height)
{
    // The same for rows: a frame 40 high anchored at its bottom and shown 20 high gives -20, so at
    // y 100 the rectangle starts at 80 and still ends at 100.
    const int32_t dy = m_height == 0 ? 0 : roundToInt(-static_cast<float>(height) * m_anchor.y / m_height);
    const int32_t y = getY() + dy;
    if (!m_displayRect) {
        m_displayRect = Rect{getX(), y, m_width, height};
        m_dirty = true;
        return;
    }
    if (m_displayRect->h != height)
        m_dirty = true;
    m_displayRect->y = y;
    m_displayRect->h = height;
}

void Sprite::sizeFromImage()
{
    if (m_image)
        setSize(m_image->getWidth(), m_image->getHeight());
    else
        setSize(0, 0);
}

void Sprite::setFrameCount(int32_t count)
{
    // Frames are cut by dividing by the count: none at all is one.
    m_frameCount = std::max(count, 1);
}

void Sprite::updateAnchorOffset()
{
    // An explicit anchor stays in pixels and does not follow the size.
    if (m_anchorType < SpriteAnchor::TopLeft || m_anchorType > SpriteAnchor::BottomRight)
        return;
    // The types number the grid row by row: Right is 5, so column 2 and row 1, which for a 64 x 32
    // frame is the point (64, 16).
    const int32_t column = m_anchorType % 3;
    const int32_t row = m_anchorType / 3;
    m_anchor = {static_cast<float>(m_width) * column / 2.0f, static_cast<float>(m_height) * row / 2.0f};
}

void Sprite::drawSelf(Canvas& canvas)
{
    // Asked through the virtual getter, so a derived class can supply another surface to draw.
    Surface* const image = getSurface();
    if (!image) {
        m_dirty = false;
        return;
    }
    canvas.prepareSource(image);
    // The canvas is shared with whatever draws next, so its opacity is put back after the image is
    // drawn.
    const int32_t savedAlpha = canvas.getAlpha();
    canvas.setAlpha(m_alpha);
    const Point anchor{roundToInt(m_anchor.x), roundToInt(m_anchor.y)};
    const Point topLeft = Point{getX(), getY()} - anchor;
    // The canvas clamps every source rectangle to the image, so a frame
    // that reaches past the image's end draws only what exists.
    if (m_rotation == 0.0f && m_scale == 1.0f) {
        // The display rectangle counts only in this branch and already includes the anchor offset,
        // so topLeft is not used with it. A rotated or scaled sprite is drawn from its natural
        // frame instead.
        const Rect from = m_sourceRect ? *m_sourceRect : image->bounds();
        if (m_displayRect && m_smooth)
            canvas.drawImageStretchedSmooth(image, from, *m_displayRect);
        else if (m_displayRect)
            canvas.drawImageStretched(image, from, *m_displayRect);
        else
            canvas.drawImage(image, topLeft, from);
    } else {
        const Rect from = m_sourceRect ? *m_sourceRect : Rect{0, 0, m_width, m_height};
        if (m_smooth)
            canvas.drawImageRotatedSmooth(image, m_rotation, m_scale, topLeft, from, anchor);
        else
            canvas.drawImageRotated(image, m_rotation, m_scale, topLeft, from, anchor);
    }
    canvas.setAlpha(savedAlpha);
    m_dirty = false;
}

} // namespace tessaly2
