/*
 * Turns mouse events into a visual state, and a press followed by a release into a change of the
 * checked flag. The state, the enabled flag and the checked flag meet in setCurrentFrame, which
 * derives the frame from them, so each setter stores its value first and then calls it. A static
 * list of live instances lets a switch being checked reach the rest of its group. Only a release
 * on the control runs the handler; setChecked called from elsewhere does not.
 */
#include "gui/Switch.h"

#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/Value.h"
#include "graphics/Surface.h"
#include "gui/HitMask.h"
#include "gui/WidgetSound.h"
#include "platform/WindowMessages.h"

#include <algorithm>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Switch, &Sprite::kClassInfo, &InputListener::kClassInfo, &Callback::kClassInfo);

std::vector<Switch*> Switch::s_instances;

namespace {

std::string textAt(const Node& data, const char* key)
{
    return data.hasChild(key) ? data.getValue(key)->toString() : std::string();
}

} // namespace

Switch::Switch(const Node& data) : Sprite(data)
{
    m_hitMask = readHitMask(data);
    if (data.hasChild("hitmaskthreshold"))
        m_hitMaskThreshold = data.getValue("hitmaskthreshold")->toBoundedInt();
    // Read before "checked", because setChecked looks at the group: a switch loaded with group 2
    // and checked unchecks whichever member of group 2 was checked before it.
    if (data.hasChild("groupid"))
        m_groupId = data.getValue("groupid")->toInt();
    m_onSound = textAt(data, "onsound");
    m_offSound = textAt(data, "offsound");
    m_disabledSound = textAt(data, "disabledsound");
    m_soundSection = textAt(data, "soundsection");
    if (data.hasChild("enabled"))
        setEnabled(data.getValue("enabled")->toBool());
    if (data.hasChild("checked"))
        setChecked(data.getValue("checked")->toBool());
    s_instances.push_back(this);
}

Switch::~Switch()
{
    // setChecked dereferences every pointer in the list, so a destroyed switch must not stay in
    // it.
    const auto found = std::find(s_instances.begin(), s_instances.end(), this);
    if (found != s_instances.end())
        s_instances.erase(found);
}

Object* Switch::create(Abstract& entry)
{
    return createFromNode<Switch>(entry);
}

void Switch::setCurrentFrame(int32_t state)
{
    // Disabled replaces the state, while checked adds to the result: a disabled, checked switch
    // shows kDisabledFrame + 4 whatever the state.
    Sprite::setCurrentFrame((m_enabled ? state : Button::kDisabledFrame) + (m_checked ? kCheckedFrames : 0));
}

bool Switch::hitTest(int32_t x, int32_t y) const
{
    return isWidgetHit(*this, m_hitMask.get(), m_hitMaskThreshold, x, y);
}

void Switch::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // The state keeps following the mouse while disabled, so enabling shows the frame for the
    // current state.
    setCurrentFrame(m_state);
}

void Switch::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    // Only checking walks the list, so the nested setChecked(false) calls go one level deep. The
    // others lose their check before this switch gains its own.
    if (checked && m_groupId >= 0) {
        for (size_t i = 0; i < s_instances.size(); ++i) {
            Switch* other = s_instances[i];
            if (other != this && other->m_groupId == m_groupId)
                other->setChecked(false);
        }
    }
    m_checked = checked;
    setCurrentFrame(m_state);
}

void Switch::setState(int32_t state)
{
    if (state == m_state)
        return;
    m_state = state;
    setCurrentFrame(state);
}

void Switch::play(const std::string& soundId) const
{
    playWidgetSound(soundId, m_soundSection);
}

bool Switch::onMouseMove(int32_t x, int32_t y, uint32_t keyFlags)
{
    const bool inside = hitTest(x, y);
    if ((keyFlags & platform::MK_LBUTTON) != 0) {
        setState(ButtonState::whileHeld(m_state, inside));
    } else {
        setState(inside ? ButtonState::Over : ButtonState::Normal);
    }
    return false;
}

bool Switch::onLeftButtonDown(int32_t x, int32_t y, uint32_t, bool)
{
    if (!hitTest(x, y))
        return false;
    setState(ButtonState::Pressed);
    return true;
}

bool Switch::onLeftButtonUp(int32_t x, int32_t y, uint32_t)
{
    if (!hitTest(x, y)) {
        setState(ButtonState::Normal);
        return false;
    }
    if (!m_enabled) {
        play(m_disabledSound);
        setState(ButtonState::Over);
        return false;
    }
    if (m_state != ButtonState::Pressed) {
        setState(ButtonState::Over);
        return false;
    }
    const bool inGroup = m_groupId >= 0;
    // Clicking the checked member of a group changes nothing.
    const bool changes = !inGroup || !m_checked;
    if (changes)
        setChecked(!m_checked);
    setState(ButtonState::Normal);
    if (changes) {
        // The flag has already flipped here, so the sound matches the new value.
        play(m_checked ? m_onSound : m_offSound);
        // Last: the handler may release the switch.
        invoke(*this);
    }
    return true;
}

} // namespace tessaly2
