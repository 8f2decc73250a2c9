#pragma once
// The on/off control: a sprite of eight frames (normal, over, pressed,
// disabled, then the same four checked) that follows the mouse, plays an
// on, off or disabled sound and reports each change the player makes
// through its control's handler. Switches of one group id form a radio
// group across every dialog: checking one unchecks the others. Data files
// make it as "Switch". Game thread only.

#include "core/InputListener.h"
#include "core/Ref.h"
#include "gui/Button.h"
#include "scene/Callback.h"
#include "scene/Sprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly2 {

class Surface;

class Switch : public Sprite, public InputListener, public Callback {
    TESSALY2_CLASS_INFO
public:
    // The group id of a switch that belongs to none; any negative id is none.
    static constexpr int32_t kNoGroup = -1;
    // Added to the frame of a checked switch.
    static constexpr int32_t kCheckedFrames = 4;

    // The sprite's keys (its "image" sets the frames by the image's count),
    // then "hitmask" (in "section"), "hitmaskthreshold", "groupid", the
    // sounds "onsound", "offsound" and "disabledsound" (in "soundsection"),
    // "enabled" and "checked".
    explicit Switch(const Node& data);
    // A copy would be missing from the list of live switches.
    Switch(const Switch&) = delete;
    Switch& operator=(const Switch&) = delete;
    ~Switch() override;

    // The factory's creator for "Switch".
    static Object* create(Abstract& entry);

    // Shows the frame of the visual state given: the disabled frame instead
    // while disabled, four on while checked.
    void setCurrentFrame(int32_t state) override;
    // As a button's: the frame, then the mask by its own size, or the
    // image's alpha above the threshold.
    bool hitTest(int32_t x, int32_t y) const override;

    // The switch's own state, apart from its listener part's flag: a
    // disabled switch still hears a release, to play its disabled sound.
    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return m_enabled; }
    // Checking a switch of a group unchecks the others of its group. From
    // code it plays nothing and fires nothing.
    virtual void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    // Joins the group without touching a check: set the group before
    // checking the switch.
    void setGroupId(int32_t groupId) { m_groupId = groupId; }
    int32_t getGroupId() const { return m_groupId; }
    // ButtonState.
    int32_t getState() const { return m_state; }

    void setHitMask(Surface* mask) { m_hitMask = mask; }
    void setHitMaskThreshold(int32_t threshold) { m_hitMaskThreshold = threshold; }

    Callback* getCallback() override { return this; }
    InputListener& getInputListener() override { return *this; }

    // Window coordinates. A press on it is taken; a release that changes it
    // is taken; a move never is.
    bool onMouseMove(int32_t x, int32_t y, uint32_t keyFlags) override;
    bool onLeftButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick) override;
    bool onLeftButtonUp(int32_t x, int32_t y, uint32_t keyFlags) override;

    // Every switch alive, in the order they were made.
    static const std::vector<Switch*>& instances() { return s_instances; }

private:
    void setState(int32_t state);
    void play(const std::string& soundId) const;

    int32_t m_state = ButtonState::Normal;
    bool m_enabled = true;
    bool m_checked = false;
    std::string m_onSound;
    std::string m_offSound;
    std::string m_disabledSound;
    std::string m_soundSection;
    Ref<Surface> m_hitMask;
    int32_t m_hitMaskThreshold = -1;
    int32_t m_groupId = kNoGroup;

    // Not owned: each switch adds itself when made and leaves when destroyed.
    static std::vector<Switch*> s_instances;
};

} // namespace tessaly2
