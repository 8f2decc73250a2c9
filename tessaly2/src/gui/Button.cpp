/*
 * Turns mouse and key input into one of three visual states and shows the matching frame of a
 * four-frame image. The input handlers call setState, which chooses the frame through
 * setCurrentFrame; there a disabled button gets the disabled frame instead, while m_state goes on
 * following the mouse. A release over the pressed button and a release of the fire key both end in
 * click, which runs the handler.
 */
#include "gui/Button.h"

#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/Value.h"
#include "graphics/Surface.h"
#include "gui/HitMask.h"
#include "gui/WidgetSound.h"
#include "platform/WindowMessages.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Button, &Sprite::kClassInfo, &InputListener::kClassInfo, &Callback::kClassInfo);

namespace {

std::string textAt(const Node& data, const char* key)
{
    return data.hasChild(key) ? data.getValue(key)->toString() : std::string();
}

} // namespace

Button::Button()
{
    cutFrames();
}

Button::Button(const Node& data) : Sprite(data)
{
    if (data.hasChild("enabled"))
        m_enabled = data.getValue("enabled")->toBool();
    m_hitMask = readHitMask(data);
    if (data.hasChild("hitmaskthreshold"))
        m_hitMaskThreshold = data.getValue("hitmaskthreshold")->toBoundedInt();
    m_clickSound = textAt(data, "clicksound");
    m_disabledSound = textAt(data, "disabledsound");
    m_overSound = textAt(data, "oversound");
    m_soundSection = textAt(data, "soundsection");
    if (data.hasChild("firekeycode"))
        m_fireKey = data.getValue("firekeycode")->toInt();
    // Comes after m_enabled is read, because the first frame depends on it: a button made disabled
    // starts on frame 3.
    cutFrames();
}

Button::~Button() = default;

Object* Button::create(Abstract& entry)
{
    return createFromNode<Button>(entry);
}

void Button::cutFrames()
{
    // A side-by-side cut asked by the sprite's keys narrowed the frame; the
    // stacked frames are as wide as the image.
    if (getImage() && getFrameStep().x != 0)
        setWidth(getImage()->getWidth());
    setFrameLayout(kFrameCount, false);
    setWrapStyle(WrapStyle::Switch);
    setCurrentFrame(m_state);
}

void Button::setCurrentFrame(int32_t frame)
{
    Sprite::setCurrentFrame(m_enabled ? frame : kDisabledFrame);
}

bool Button::hitTest(int32_t x, int32_t y) const
{
    return isWidgetHit(*this, m_hitMask.get(), m_hitMaskThreshold, x, y);
}

void Button::setImage(Surface* image)
{
    if (image == getImage())
        return;
    // The base class takes the image first, since cutFrames reads the width from getImage.
    Sprite::setImage(image);
    cutFrames();
}

void Button::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // The state is the same as before, so setState would return early; the frame is chosen again
    // directly.
    setCurrentFrame(m_state);
}

void Button::setState(int32_t state)
{
    if (state == m_state)
        return;
    m_state = state;
    setCurrentFrame(state);
}

void Button::play(const std::string& soundId) const
{
    playWidgetSound(soundId, m_soundSection);
}

void Button::click()
{
    setState(ButtonState::Normal);
    // The last use of the button here, and the callers only return a constant after it, since the
    // handler may let the button go.
    invoke(*this);
}

bool Button::onKeyDown(int32_t key)
{
    if (key != m_fireKey || !m_enabled)
        return false;
    setState(ButtonState::Pressed);
    return true;
}

bool Button::onKeyUp(int32_t key)
{
    if (key != m_fireKey || !m_enabled)
        return false;
    // With or without a key-down before it.
    click();
    return true;
}

bool Button::onMouseMove(int32_t x, int32_t y, uint32_t keyFlags)
{
    const bool inside = hitTest(x, y);
    if ((keyFlags & platform::MK_LBUTTON) != 0) {
        // A normal button stays normal while the mouse button is held, so a press begun elsewhere
        // and dragged in cannot end in a click.
        setState(ButtonState::whileHeld(m_state, inside));
    } else if (inside) {
        // Played only on the step from normal, not at every move inside. A click leaves the button
        // normal, so the next move over it plays the sound again.
        if (m_enabled && m_state == ButtonState::Normal)
            play(m_overSound);
        setState(ButtonState::Over);
    } else {
        setState(ButtonState::Normal);
    }
    return false;
}

bool Button::onLeftButtonDown(int32_t x, int32_t y, uint32_t, bool)
{
    if (!hitTest(x, y))
        return false;
    play(m_enabled ? m_clickSound : m_disabledSound);
    setState(ButtonState::Pressed);
    // A disabled button lets what lies behind have the press.
    return m_enabled;
}

bool Button::onLeftButtonUp(int32_t x, int32_t y, uint32_t)
{
    if (!hitTest(x, y)) {
        setState(ButtonState::Normal);
        return false;
    }
    if (m_enabled && m_state == ButtonState::Pressed) {
        click();
        return true;
    }
    // A release inside that is no click, on a disabled button or after a press begun elsewhere,
    // leaves the button under the pointer.
    setState(ButtonState::Over);
    return false;
}

} // namespace tessaly2
