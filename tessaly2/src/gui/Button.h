#pragma once
// The push button: a sprite of four stacked frames (normal, over, pressed,
// disabled) that follows the mouse and one key, plays its sounds and reports
// a click through its control's handler. Data files make it as "Button";
// dialogs bind it by name. Game thread only.

#include "core/InputListener.h"
#include "core/Ref.h"
#include "scene/Callback.h"
#include "scene/Sprite.h"

#include <cstdint>
#include <string>

namespace tessaly2 {

class Surface;

// The visual states of the buttons and switches, which are also their
// first frames.
namespace ButtonState {
enum : int32_t { Normal = 0, Over = 1, Pressed = 2 };

// A held press that leaves the control shows over, and pressed again when
// it comes back; other states stay.
inline int32_t whileHeld(int32_t state, bool inside)
{
    if (inside && state == Over)
        return Pressed;
    if (!inside && state == Pressed)
        return Over;
    return state;
}
} // namespace ButtonState

class Button : public Sprite, public InputListener, public Callback {
    TESSALY2_CLASS_INFO
public:
    // Shown in every state while the button is disabled.
    static constexpr int32_t kDisabledFrame = 3;
    static constexpr int32_t kFrameCount = 4;
    // The fire key of a button that has none.
    static constexpr int32_t kNoFireKey = 0x7FFFFFFF;

    Button();
    // The sprite's keys, then "enabled", "hitmask" (in "section"),
    // "hitmaskthreshold", the sounds "clicksound", "disabledsound" and
    // "oversound" (in "soundsection") and "firekeycode", a virtual-key code.
    // The frames are then four stacked ones, whatever the sprite's keys said.
    explicit Button(const Node& data);
    ~Button() override;

    // The factory's creator for "Button".
    static Object* create(Abstract& entry);

    // Shows the disabled frame instead while disabled.
    void setCurrentFrame(int32_t frame) override;
    // Inside the natural frame (its corner cut toward zero), then: with a
    // hit mask, where the mask's blue is above 128 (outside the mask is no
    // hit); else, with a threshold of 0 or more, where frame 0's alpha is
    // above it.
    bool hitTest(int32_t x, int32_t y) const override;
    // A new image is cut into the four frames again.
    void setImage(Surface* image) override;

    // The button's own state, apart from its listener part's flag: a
    // disabled button still hears a press, to show it and play its sound,
    // but never fires.
    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return m_enabled; }
    virtual void setState(int32_t state);
    int32_t getState() const { return m_state; }

    void setHitMask(Surface* mask) { m_hitMask = mask; }
    Surface* getHitMask() const { return m_hitMask.get(); }
    void setHitMaskThreshold(int32_t threshold) { m_hitMaskThreshold = threshold; }
    int32_t getHitMaskThreshold() const { return m_hitMaskThreshold; }
    void setFireKey(int32_t key) { m_fireKey = key; }
    int32_t getFireKey() const { return m_fireKey; }

    Callback* getCallback() override { return this; }
    InputListener& getInputListener() override { return *this; }

    // Window coordinates. A move is never taken, so that what lies behind
    // sees it too.
    bool onKeyDown(int32_t key) override;
    bool onKeyUp(int32_t key) override;
    bool onMouseMove(int32_t x, int32_t y, uint32_t keyFlags) override;
    bool onLeftButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick) override;
    bool onLeftButtonUp(int32_t x, int32_t y, uint32_t keyFlags) override;

private:
    void cutFrames();
    void play(const std::string& soundId) const;
    // Back to normal first: the handler may release the button.
    void click();

    int32_t m_state = ButtonState::Normal;
    bool m_enabled = true;
    std::string m_clickSound;
    std::string m_disabledSound;
    std::string m_overSound;
    std::string m_soundSection;
    Ref<Surface> m_hitMask;
    int32_t m_hitMaskThreshold = -1;
    int32_t m_fireKey = kNoFireKey;
};

} // namespace tessaly2
