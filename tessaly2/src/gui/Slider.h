#pragma once
// The value slider: a sprite whose image is the track, with a knob button
// that the mouse drags between the track's two ends and two optional step
// buttons that move the value by a tenth of its range. Every change the
// player makes is reported through the control's handler. Data files make
// it as "Slider", its knob from the child "button" and its step buttons
// from "incbutton" and "decbutton". Game thread only.

#include "core/InputListener.h"
#include "core/Ref.h"
#include "graphics/Geometry.h"
#include "scene/Callback.h"
#include "scene/Sprite.h"

#include <cstdint>

namespace tessaly2 {

class Button;

class Slider : public Sprite, public InputListener, public Callback {
    TESSALY2_CLASS_INFO
public:
    // The sprite's keys, then "enabled", "minvalue", "maxvalue", "vertical",
    // the knob and the step buttons, then the track: from the knob's and
    // the slider's sizes, moved across by "offset1" and "offset2" or else
    // set by "minx", "miny", "maxx" and "maxy". A "button" that makes no
    // button leaves the slider without a knob, and then it takes no input.
    explicit Slider(const Node& data);
    Slider(const Slider&) = delete;
    Slider& operator=(const Slider&) = delete;
    ~Slider() override;

    // The factory's creator for "Slider".
    static Object* create(Abstract& entry);

    // The slider's own state, passed on to the knob and the step buttons;
    // apart from its listener part's flag: a disabled slider still takes
    // the presses and releases on it.
    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return m_enabled; }
    // The box from the node's position, whatever the anchor.
    bool hitTest(int32_t x, int32_t y) const override;

    float getValue() const { return m_value; }
    // Kept within the range (the minimum for a value that is no number) and
    // shown by the knob; from code it fires nothing.
    void setValue(float value);
    float getMinimum() const { return m_minimum; }
    float getMaximum() const { return m_maximum; }
    bool isVertical() const { return m_vertical; }
    // Where the knob holder stands at the minimum and at the maximum,
    // relative to the slider's position.
    PointF getTrackStart() const { return m_trackStart; }
    PointF getTrackEnd() const { return m_trackEnd; }
    Button* getKnob() const { return m_knob.get(); }
    // The knob's parent, which the track moves; the knob keeps its own
    // position inside it.
    GameNode* getKnobHolder() const { return m_knobHolder.get(); }
    Button* getIncrementButton() const { return m_incrementButton.get(); }
    Button* getDecrementButton() const { return m_decrementButton.get(); }

    Callback* getCallback() override { return this; }
    InputListener& getInputListener() override { return *this; }
    // The slider and its step buttons; the knob's states are the slider's to set.
    void joinInputGroup(InputHandlerGroup& group) override;

    // Window coordinates. A press on the slider or the knob and a release on
    // either are taken, a move never is: the drag lasts from a press to the
    // next release that reaches the slider.
    bool onMouseMove(int32_t x, int32_t y, uint32_t keyFlags) override;
    bool onLeftButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick) override;
    bool onLeftButtonUp(int32_t x, int32_t y, uint32_t keyFlags) override;

    // The step buttons' handlers: a tenth of the range up or down, held at
    // the bounds, and the slider's handler called.
    static void onIncrement(Slider* owner, GameNode& source);
    static void onDecrement(Slider* owner, GameNode& source);

private:
    Button* makeStepButton(const Node& data, const char* key, void (*handler)(Slider*, GameNode&));
    void passEnabled();
    void computeTrack();
    void placeKnob();
    void placeStepButtons();
    void dragTo(int32_t x, int32_t y);
    // Without a knob the slider takes no input, its step buttons' neither.
    void step(bool up);

    bool m_enabled = true;
    float m_value = 0.0f;
    float m_minimum = 0.0f;
    float m_maximum = 1.0f;
    bool m_vertical = false;
    PointF m_trackStart;
    PointF m_trackEnd;
    // The screen point that a drag takes from the mouse's.
    Point m_grab;
    Ref<GameNode> m_knobHolder;
    Ref<Button> m_knob;
    Ref<Button> m_incrementButton;
    Ref<Button> m_decrementButton;
};

} // namespace tessaly2
