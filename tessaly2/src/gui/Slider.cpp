/*
 * Turns a value within a range into a knob position on a straight track, and mouse positions back
 * into a value. placeKnob does the first, after a change of the value, the range or the track's
 * ends; dragTo does the second, from a press until a release, with the knob's Pressed state as the
 * mark of a running drag. The track's ends and the holder's position are relative to the slider,
 * while the mouse comes in window coordinates. Presses, drag moves and steps call the handler once
 * the new value is stored; setValue does not call it.
 */
#include "gui/Slider.h"

#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/Value.h"
#include "graphics/Canvas.h"
#include "graphics/RasterGeometry.h"
#include "gui/Button.h"

#include <algorithm>
#include <cmath>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Slider, &Sprite::kClassInfo, &InputListener::kClassInfo, &Callback::kClassInfo);

namespace {

// The share of the range that a step button moves the value by.
constexpr float kStepShare = 0.1f;

float dot(PointF a, PointF b)
{
    return a.x * b.x + a.y * b.y;
}

PointF minus(PointF a, PointF b)
{
    return {a.x - b.x, a.y - b.y};
}

float length(PointF v)
{
    return std::sqrt(dot(v, v));
}

// The point of the segment a-b nearest to p; a for a segment of no length.
PointF nearestPointOnSegment(PointF a, PointF b, PointF p)
{
    // Each dot product is the distance along the segment from one end, times the segment's length;
    // a negative one means that p lies beyond that end. For a (0, 0), b (100, 0) and p (30, 20),
    // d1 is 3000 and d2 is 7000, so the share is 0.3 and the point (30, 0).
    const float d1 = dot(minus(p, a), minus(b, a));
    if (d1 < 0.0f)
        return a;
    const float d2 = dot(minus(p, b), minus(a, b));
    if (d2 < 0.0f)
        return b;
    if (!(d1 + d2 > 0.0f))
        return a;
    const float share = d1 / (d1 + d2);
    return {a.x + (b.x - a.x) * share, a.y + (b.y - a.y) * share};
}

float realAt(const Node& data, const char* key)
{
    return static_cast<float>(data.getValue(key)->toBoundedDouble());
}

} // namespace

Slider::Slider(const Node& data) : Sprite(data), m_knobHolder(new GameNode)
{
    addChild(m_knobHolder.get());
    if (data.hasChild("enabled"))
        setEnabled(data.getValue("enabled")->toBool());
    if (data.hasChild("minvalue")) {
        m_minimum = realAt(data, "minvalue");
        placeKnob();
    }
    if (data.hasChild("maxvalue")) {
        m_maximum = realAt(data, "maxvalue");
        placeKnob();
    }
    if (data.hasChild("vertical"))
        m_vertical = data.getValue("vertical")->toBool();

    m_knob = ObjectFactory::createObjectOfKind<Button>(asNode(data.getChild("button")));
    if (m_knob) {
        m_knobHolder->addChild(m_knob.get());
        placeKnob();
    }
    m_incrementButton = makeStepButton(data, "incbutton", &Slider::onIncrement);
    m_decrementButton = makeStepButton(data, "decbutton", &Slider::onDecrement);
    // "enabled" came before the buttons it is meant for.
    passEnabled();

    // Needs the knob already made, since its size shortens the track, and must run before the keys
    // below, since it overwrites both ends.
    computeTrack();
    if (data.hasChild("offset1") || data.hasChild("offset2")) {
        // With only one offset given, the other end gets 0. Either one makes "minx" to "maxy" go
        // unread.
        const float first = data.hasChild("offset1") ? realAt(data, "offset1") : 0.0f;
        const float second = data.hasChild("offset2") ? realAt(data, "offset2") : 0.0f;
        (m_vertical ? m_trackStart.x : m_trackStart.y) = first;
        (m_vertical ? m_trackEnd.x : m_trackEnd.y) = second;
    } else {
        if (data.hasChild("minx"))
            m_trackStart.x = realAt(data, "minx");
        if (data.hasChild("miny"))
            m_trackStart.y = realAt(data, "miny");
        if (data.hasChild("maxx"))
            m_trackEnd.x = realAt(data, "maxx");
        if (data.hasChild("maxy"))
            m_trackEnd.y = realAt(data, "maxy");
    }
    placeStepButtons();
    // computeTrack placed the knob by its own ends, which the keys above may have replaced.
    placeKnob();
}

Slider::~Slider()
{
    // A step button held elsewhere must not call into a dead slider.
    for (Button* button : {m_incrementButton.get(), m_decrementButton.get()})
        if (button)
            button->setHandler(nullptr);
}

Object* Slider::create(Abstract& entry)
{
    return createFromNode<Slider>(entry);
}

Button* Slider::makeStepButton(const Node& data, const char* key, void (*handler)(Slider*, GameNode&))
{
    Abstract* entry = data.getChild(key);
    Button* button = entry ? ObjectFactory::createObjectOfKind<Button>(*entry) : nullptr;
    if (!button)
        return nullptr;
    // The callback holds the slider by plain pointer and keeps nothing alive, so the destructor
    // has to clear it.
    button->setHandler([this, handler](GameNode& source) { handler(this, source); });
    addChild(button);
    return button;
}

void Slider::setEnabled(bool enabled)
{
    // An unchanged state stops here and reaches no button, so buttons made later need passEnabled
    // called directly, as the constructor does.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    passEnabled();
}

void Slider::passEnabled()
{
    for (Button* button : {m_knob.get(), m_incrementButton.get(), m_decrementButton.get()})
        if (button)
            button->setEnabled(m_enabled);
}

bool Slider::hitTest(int32_t x, int32_t y) const
{
    // Summed in 64 bits so that a far position plus the size cannot overflow. The right and bottom
    // edges lie outside: a width of 100 at 10 covers x from 10 to 109.
    const int64_t left = getAbsoluteX();
    const int64_t top = getAbsoluteY();
    return x >= left && x < left + getWidth() && y >= top && y < top + getHeight();
}

void Slider::setValue(float value)
{
    // The data may give a minimum above the maximum, and std::clamp requires its bounds in order.
    const float low = std::min(m_minimum, m_maximum);
    const float high = std::max(m_minimum, m_maximum);
    m_value = std::isnan(value) ? m_minimum : std::clamp(value, low, high);
    placeKnob();
}

void Slider::joinInputGroup(InputHandlerGroup& group)
{
    group.add(this, true);
    for (Button* button : {m_incrementButton.get(), m_decrementButton.get()})
        if (button)
            group.add(&button->getInputListener(), true);
}

void Slider::computeTrack()
{
    // The knob's size comes off the length so that the holder's end leaves room for it: a width of
    // 200 with a knob of 20 gives a track from x 0 to 180.
    const Size knob = m_knob ? m_knob->getSize() : Size{};
    m_trackStart = {0.0f, 0.0f};
    if (m_vertical)
        m_trackEnd = {0.0f, static_cast<float>(getHeight() - knob.h)};
    else
        m_trackEnd = {static_cast<float>(getWidth() - knob.w), 0.0f};
    placeKnob();
}

void Slider::placeKnob()
{
    // An empty range has no share to show: the knob stands at the start.
    const float range = m_maximum - m_minimum;
    float share = range == 0.0f ? 0.0f : std::fabs((m_value - m_minimum) / range);
    // An infinite range can give infinity over infinity, which is not a number and would spoil
    // both coordinates.
    if (!std::isfinite(share))
        share = 0.0f;
    const double x = m_trackStart.x + (m_trackEnd.x - m_trackStart.x) * share;
    const double y = m_trackStart.y + (m_trackEnd.y - m_trackStart.y) * share;
    const int32_t holderX = saturateToInt32(std::trunc(x));
    const int32_t holderY = saturateToInt32(std::trunc(y));
    // A buffered dialog redraws when a component's mark is up.
    if (holderX != m_knobHolder->getX() || holderY != m_knobHolder->getY())
        setDirty(true);
    m_knobHolder->setPosition(holderX, holderY);
}

void Slider::placeStepButtons()
{
    const int32_t halfWidth = roundToInt(static_cast<float>(getWidth()) * 0.5f);
    const int32_t halfHeight = roundToInt(static_cast<float>(getHeight()) * 0.5f);
    // The decrement button goes to the left or top edge, where the track starts at the minimum,
    // and the increment button to the opposite one.
    if (m_decrementButton) {
        m_decrementButton->setAnchor(m_vertical ? SpriteAnchor::Bottom : SpriteAnchor::Right);
        if (m_vertical)
            m_decrementButton->setPosition(halfWidth, 0);
        else
            m_decrementButton->setPosition(0, halfHeight);
    }
    if (m_incrementButton) {
        m_incrementButton->setAnchor(m_vertical ? SpriteAnchor::Top : SpriteAnchor::Left);
        if (m_vertical)
            m_incrementButton->setPosition(halfWidth, getHeight());
        else
            m_incrementButton->setPosition(getWidth(), halfHeight);
    }
}

void Slider::dragTo(int32_t x, int32_t y)
{
    // Where the holder would go if it followed the mouse freely, relative to the slider; the track
    // then limits it.
    const PointF pointer{static_cast<float>(int64_t{x} - m_grab.x), static_cast<float>(int64_t{y} - m_grab.y)};
    const PointF nearest = nearestPointOnSegment(m_trackStart, m_trackEnd, pointer);
    m_knobHolder->setPosition(roundToInt(nearest.x), roundToInt(nearest.y));
    // A track of no length leaves no share to measure: the minimum.
    const float track = length(minus(m_trackEnd, m_trackStart));
    // The value comes from the unrounded point, so it can be finer than the pixel the knob stands
    // on. On a track of 180, a point 45 from the start gives 0.25, which is 50 in a range from 0
    // to 200.
    const float share = track > 0.0f ? length(minus(nearest, m_trackStart)) / track : 0.0f;
    m_value = m_minimum + (m_maximum - m_minimum) * share;
    setDirty(true);
}

bool Slider::onLeftButtonDown(int32_t x, int32_t y, uint32_t, bool)
{
    if (!m_knob)
        return false;
    const bool onKnob = m_knob->hitTest(x, y);
    if (m_enabled && (onKnob || hitTest(x, y))) {
        // For a press beside the knob the slider's own position is enough: the holder goes to the
        // track point nearest the mouse.
        m_grab = {getAbsoluteX(), getAbsoluteY()};
        // Pressed on the knob, the drag keeps the mouse's offset from the
        // holder, so the knob does not jump to the mouse.
        if (onKnob) {
            // With the slider at x 100, the holder at 150 and the mouse at 155, the grab becomes
            // 105; dragTo then gets 155 - 105 = 50, where the holder already stands.
            m_grab.x += x - m_knobHolder->getAbsoluteX();
            m_grab.y += y - m_knobHolder->getAbsoluteY();
        }
        dragTo(x, y);
        m_knob->setState(ButtonState::Pressed);
        // Tested again after the move, and before the handler, which may
        // release the slider.
        const bool taken = m_knob->hitTest(x, y) || hitTest(x, y);
        invoke(*this);
        return taken;
    }
    return onKnob || hitTest(x, y);
}

bool Slider::onMouseMove(int32_t x, int32_t y, uint32_t)
{
    if (!m_knob || !m_enabled)
        return false;
    if (m_knob->getState() == ButtonState::Pressed) {
        dragTo(x, y);
        invoke(*this);
    } else {
        // The knob is not in the input group, so its hover state has to be set here.
        m_knob->setState(m_knob->hitTest(x, y) ? ButtonState::Over : ButtonState::Normal);
    }
    return false;
}

bool Slider::onLeftButtonUp(int32_t x, int32_t y, uint32_t)
{
    if (!m_knob)
        return false;
    // Either state set below replaces Pressed and so ends the drag. The value is left alone and no
    // handler runs, since the press and each move have reported it.
    if (m_knob->hitTest(x, y)) {
        m_knob->setState(ButtonState::Over);
        return true;
    }
    m_knob->setState(ButtonState::Normal);
    return hitTest(x, y);
}

void Slider::step(bool up)
{
    if (!m_knob)
        return;
    // In a range from 0 to 1 a step is 0.1, so going up from 0.95 stops at 1.
    const float by = (m_maximum - m_minimum) * kStepShare;
    if (up) {
        const float moved = m_value + by;
        m_value = moved < m_maximum ? moved : m_maximum;
    } else {
        const float moved = m_value - by;
        m_value = moved > m_minimum ? moved : m_minimum;
    }
    placeKnob();
    // Called even when the value already stood at the bound and did not move.
    invoke(*this);
}

void Slider::onIncrement(Slider* owner, GameNode&)
{
    if (owner)
        owner->step(true);
}

void Slider::onDecrement(Slider* owner, GameNode&)
{
    if (owner)
        owner->step(false);
}

} // namespace tessaly2
