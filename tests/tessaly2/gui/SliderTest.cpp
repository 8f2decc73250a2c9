/*
 * Builds sliders from node data, sends them mouse events and checks the knob's place, the value,
 * the button states and what a bound handler saw. sliderWith makes the slider; bind puts it in a
 * shown dialog and sets up the input manager, so it has to run before press, move, release or
 * click. Those dispatch an event and, click apart, tell whether the slider's side took it. The
 * handler adds the slider's value to m_reported at each call, which lets the tests count the
 * firings as well as compare values.
 */
#include "WidgetStage.h"
#include "core/InputManager.h"
#include "core/ObjectFactory.h"
#include "gui/Button.h"
#include "gui/Slider.h"
#include "scene/Dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using korvane::testing::Attributes;
using korvane::testing::Behind;
using korvane::testing::element;
using korvane::testing::stackedImage;
using tessaly2::Button;
using tessaly2::GameNode;
using tessaly2::PointF;
using tessaly2::Ref;
using tessaly2::Slider;
namespace ButtonState = tessaly2::ButtonState;

namespace {

class SliderTest : public korvane::testing::WidgetStage {
protected:
    void SetUp() override
    {
        WidgetStage::SetUp();
        // The knob is 20 wide on a track of 100, which leaves 80 pixels of travel. The expected
        // values rest on this: over the range 0 to 1, a holder at 30 means 30 / 80 = 0.375.
        addResource("TRACK", stackedImage(100, 10, 1).get());
        addResource("KNOB", stackedImage(20, 10, 4).get());
        addResource("STEP", stackedImage(8, 8, 4).get());
    }

    // A slider of the 100 x 10 track at (200, 100) with the 20 x 10 knob,
    // the 8 x 8 step buttons and the keys given (a key of an empty text is
    // left out).
    static Ref<Slider> sliderWith(Attributes keys, bool knob = true)
    {
        // Events are given in the dialog's coordinates but the knob holder's position is relative
        // to the slider, so a press at x 230 is 30 along the track.
        Ref<tessaly2::Node> data =
            element("Slider", "", {{"image", "TRACK"}, {"section", "gui"}, {"x", "200"}, {"y", "100"}});
        for (const auto& [key, text] : keys)
            if (!text.empty())
                data->add(new tessaly2::Value(key, text, true));
        if (knob)
            data->add(element("Button", "button", {{"image", "KNOB"}, {"section", "gui"}}));
        data->add(element("Button", "incbutton", {{"image", "STEP"}, {"section", "gui"}}));
        data->add(element("Button", "decbutton", {{"image", "STEP"}, {"section", "gui"}}));
        return tessaly2::ObjectFactory::createObjectOfKind<Slider>(*data);
    }

    // Bound in a new shown dialog, as a dialog binds it, with every value
    // that the handler saw recorded; a new input manager dispatches to the
    // dialog, then to a listener behind it.
    void bind(Slider& slider)
    {
        // The dialog and the input manager are replaced at each call, so in a loop over cases the
        // events go to the slider bound last. m_reported is not cleared here; a test that binds
        // again does that itself where it counts.
        m_dialog = new tessaly2::Dialog;
        m_dialog->addComponent(&slider);
        m_dialog->show();
        slider.setName("SLIDER");
        m_dialog->bind("SLIDER", this, [](SliderTest* test, GameNode& source) {
            test->m_reported.push_back(kindCast<Slider>(&source)->getValue());
        });
        m_input = new tessaly2::InputManager;
        // The order matters: the listener behind must come second, or it would be offered events
        // before the slider had a chance to take them.
        m_input->addHandlerGroup(&m_dialog->getInputGroup());
        m_input->addHandlerGroup(&m_behindGroup);
    }

    // Whether the slider's side took the event: the listener behind it was
    // not offered it.
    template <typename Dispatch>
    bool taken(Dispatch dispatch)
    {
        // The flag stays set from an earlier event, so it is reset before each dispatch.
        m_behind.offered = false;
        dispatch(*m_input);
        return !m_behind.offered;
    }
    bool press(int32_t x, int32_t y)
    {
        return taken([=](tessaly2::InputManager& in) { in.dispatchLeftButtonDown(x, y, 1, false); });
    }
    bool release(int32_t x, int32_t y)
    {
        return taken([=](tessaly2::InputManager& in) { in.dispatchLeftButtonUp(x, y, 0); });
    }
    bool move(int32_t x, int32_t y)
    {
        return taken([=](tessaly2::InputManager& in) { in.dispatchMouseMove(x, y, 0); });
    }
    void click(int32_t x, int32_t y)
    {
        press(x, y);
        release(x, y);
    }

    Ref<tessaly2::Dialog> m_dialog;
    Ref<tessaly2::InputManager> m_input;
    // Declared before m_behindGroup because members are built in this order and that group's
    // initialiser registers this listener.
    Behind m_behind;
    tessaly2::InputHandlerGroup m_behindGroup = [this] {
        tessaly2::InputHandlerGroup group;
        group.add(&m_behind, false);
        return group;
    }();
    std::vector<float> m_reported;
};

// The holder's left edge, not the knob's middle, goes to the pressed point: 230 gives 230 - 200 =
// 30. A press at 295 would give 95 and is held at 80, the end of the travel.
TEST_F(SliderTest, APressOnTheTrackMovesTheKnobToTheNearestPointAndSetsTheValue)
{
    struct Case {
        const char* name;
        const char* anchor;
        int32_t x, y;
        bool taken;
        int32_t holderX;
        float value;
    };
    const Case cases[] = {
        {"away from the knob", "", 230, 105, true, 30, 0.375f},
        {"past the track's end", "", 295, 105, true, 80, 1.0f},
        {"left of the slider", "", 190, 105, false, 0, 0.0f},
        {"low on the track, projected onto it", "", 250, 109, true, 50, 0.625f},
        // The knob stands at 200 to 219: the holder stays where it is.
        {"on the knob", "", 210, 105, true, 0, 0.0f},
        // Anchored at its centre the image is drawn from 150, but the
        // slider is hit from its node's position.
        {"centred, right of the node's position", "center", 230, 103, true, 30, 0.375f},
        {"centred, in the drawn image left of it", "center", 160, 103, false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_reported.clear();
        Ref<Slider> slider = sliderWith({{"anchorpoint", c.anchor}});
        ASSERT_NE(slider, nullptr);
        bind(*slider);
        EXPECT_EQ(press(c.x, c.y), c.taken);
        EXPECT_EQ(slider->getKnobHolder()->getX(), c.holderX);
        EXPECT_EQ(slider->getKnobHolder()->getY(), 0);
        EXPECT_FLOAT_EQ(slider->getValue(), c.value);
        // A press that is taken fires exactly once, even on the knob, where the value stays 0.
        EXPECT_EQ(m_reported, c.taken ? std::vector<float>{c.value} : std::vector<float>{});
        EXPECT_EQ(slider->getKnob()->getState(), c.taken ? ButtonState::Pressed : ButtonState::Normal);
    }
}

TEST_F(SliderTest, ADragFromTheKnobFollowsTheMouseByItsOffsetAndFiresEveryStepUntilTheRelease)
{
    Ref<Slider> slider = sliderWith({});
    bind(*slider);
    // Setting the value from code moves the holder to 0.5 * 80 = 40 but does not call the handler.
    slider->setValue(0.5f);
    EXPECT_EQ(slider->getKnobHolder()->getX(), 40);
    EXPECT_TRUE(m_reported.empty());

    // 5 pixels into the knob: it stays put, then keeps that distance.
    EXPECT_TRUE(press(245, 105));
    EXPECT_EQ(slider->getKnobHolder()->getX(), 40);
    // Moves are never taken, and need no button held.
    EXPECT_FALSE(move(265, 130));
    // The press was 5 into the knob, so 265 gives 65 - 5 = 60 and a value of 60 / 80 = 0.75. The
    // mouse is below the slider by then, which does not stop the drag.
    EXPECT_EQ(slider->getKnobHolder()->getX(), 60);
    EXPECT_FALSE(move(400, 105));
    EXPECT_EQ(slider->getKnobHolder()->getX(), 80);
    // The first entry is the press itself, which fires although the value was 0.5 already.
    EXPECT_EQ(m_reported, (std::vector<float>{0.5f, 0.75f, 1.0f}));

    // Released off the slider: not taken, the knob normal, the drag over.
    EXPECT_FALSE(release(400, 105));
    EXPECT_EQ(slider->getKnob()->getState(), ButtonState::Normal);
    EXPECT_FALSE(move(285, 105));
    EXPECT_EQ(slider->getKnob()->getState(), ButtonState::Over);
    // A drag still alive would also put the holder at 85 - 5 = 80, so it is the count of reports
    // below that shows the drag has ended.
    EXPECT_EQ(slider->getKnobHolder()->getX(), 80);
    EXPECT_EQ(m_reported.size(), 3u);
    // Released on the knob it is taken, and shows over.
    press(285, 105);
    EXPECT_TRUE(release(285, 105));
    EXPECT_EQ(slider->getKnob()->getState(), ButtonState::Over);
}

TEST_F(SliderTest, StepButtonsMoveATenthOfTheRangeHeldAtTheBoundsAndFireEachTime)
{
    struct Case {
        const char* name;
        float from;
        bool up;
        float to;
    };
    const Case cases[] = {
        {"up inside", 0.5f, true, 0.6f},
        {"up to the maximum", 0.95f, true, 1.0f},
        {"up at the maximum", 1.0f, true, 1.0f},
        {"down to the minimum", 0.05f, false, 0.0f},
        {"down at the minimum", 0.0f, false, 0.0f},
    };
    Ref<Slider> slider = sliderWith({});
    bind(*slider);
    // Beside the track: the decrement button ends at its left, the
    // increment button begins at its right, both centred on its height.
    EXPECT_EQ(slider->getDecrementButton()->getX(), 0);
    // The anchor names the side of the button that sits on the point: Right at x 0 makes the
    // button end at the slider's left edge, Left at x 100 makes it begin at the right edge.
    EXPECT_EQ(slider->getDecrementButton()->getAnchor(), tessaly2::SpriteAnchor::Right);
    EXPECT_EQ(slider->getIncrementButton()->getX(), 100);
    EXPECT_EQ(slider->getIncrementButton()->getAnchor(), tessaly2::SpriteAnchor::Left);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slider->setValue(c.from);
        // The slider is shared by the rows, so the reports of the row before are dropped; setValue
        // adds none.
        m_reported.clear();
        // The buttons are 8 x 8: x 192 to 199 and 300 to 307, y 101 to 108.
        click(c.up ? 303 : 195, 105);
        EXPECT_FLOAT_EQ(slider->getValue(), c.to);
        // Stops the test here if the count is wrong, since the next line reads the first entry.
        ASSERT_EQ(m_reported.size(), 1u);
        EXPECT_FLOAT_EQ(m_reported[0], c.to);
        EXPECT_EQ(slider->getKnobHolder()->getX(), static_cast<int32_t>(80 * c.to));
    }
}

// Start and end are the holder's extreme positions, so the knob's size is taken off: 100 - 20 = 80
// across, 100 - 10 = 90 down. An offset shifts one end sideways from the slider's direction,
// offset1 the start and offset2 the end, and giving either makes the explicit ends drop out. No
// dialog is needed, as everything is read straight after construction.
TEST_F(SliderTest, TheTrackComesFromTheSizesOrTheDataAndTheKnobFromTheValue)
{
    struct Case {
        const char* name;
        Attributes keys;
        PointF start, end;
        int32_t holderX, holderY;
    };
    const Case cases[] = {
        {"horizontal", {}, {0, 0}, {80, 0}, 0, 0},
        {"vertical", {{"vertical", "true"}, {"width", "20"}, {"height", "100"}}, {0, 0}, {0, 90}, 0, 0},
        // A new slider holds 0 whatever its range: |0 - 10| / 10 puts it at the end.
        {"range 10 to 20", {{"minvalue", "10"}, {"maxvalue", "20"}}, {0, 0}, {80, 0}, 80, 0},
        {"a range that does not scan", {{"minvalue", "low"}, {"maxvalue", "2"}}, {0, 0}, {80, 0}, 0, 0},
        {"offset1 alone slants it", {{"offset1", "5"}}, {0, 5}, {80, 0}, 0, 5},
        {"offset2 on a vertical one",
         {{"vertical", "true"}, {"width", "20"}, {"height", "100"}, {"offset2", "7"}},
         {0, 0},
         {7, 90},
         0,
         0},
        {"explicit ends", {{"minx", "3"}, {"miny", "4"}, {"maxx", "50"}, {"maxy", "6"}}, {3, 4}, {50, 6}, 3, 4},
        {"explicit ends give way to an offset",
         {{"minx", "3"}, {"maxy", "6"}, {"offset2", "2"}},
         {0, 0},
         {80, 2},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Slider> slider = sliderWith(c.keys);
        ASSERT_NE(slider, nullptr);
        EXPECT_FLOAT_EQ(slider->getTrackStart().x, c.start.x);
        EXPECT_FLOAT_EQ(slider->getTrackStart().y, c.start.y);
        EXPECT_FLOAT_EQ(slider->getTrackEnd().x, c.end.x);
        EXPECT_FLOAT_EQ(slider->getTrackEnd().y, c.end.y);
        EXPECT_EQ(slider->getKnobHolder()->getX(), c.holderX);
        EXPECT_EQ(slider->getKnobHolder()->getY(), c.holderY);
    }
}

TEST_F(SliderTest, StepButtonsOfAVerticalSliderStandAboveAndBelowItsRoundedMiddle)
{
    // 6.5 rounds to the even 6, 7.5 to 8.
    for (const auto& [width, x] : {std::pair{13, 6}, std::pair{15, 8}}) {
        SCOPED_TRACE(width);
        Ref<Slider> slider = sliderWith({{"vertical", "true"}, {"width", std::to_string(width)}, {"height", "100"}});
        EXPECT_EQ(slider->getDecrementButton()->getX(), x);
        EXPECT_EQ(slider->getDecrementButton()->getY(), 0);
        EXPECT_EQ(slider->getDecrementButton()->getAnchor(), tessaly2::SpriteAnchor::Bottom);
        EXPECT_EQ(slider->getIncrementButton()->getX(), x);
        EXPECT_EQ(slider->getIncrementButton()->getY(), 100);
        EXPECT_EQ(slider->getIncrementButton()->getAnchor(), tessaly2::SpriteAnchor::Top);
    }
}

TEST_F(SliderTest, DisabledFromTheDataItsButtonsStartDisabledAndItTakesPressesButChangesNothing)
{
    Ref<Slider> slider = sliderWith({{"enabled", "false"}});
    bind(*slider);
    for (Button* button : {slider->getKnob(), slider->getIncrementButton(), slider->getDecrementButton()})
        EXPECT_EQ(button->getCurrentFrame(), Button::kDisabledFrame);

    // A disabled slider still takes the press, so it does not fall through to what lies behind.
    EXPECT_TRUE(press(250, 105));
    EXPECT_FALSE(move(260, 105));
    click(303, 105);
    EXPECT_EQ(slider->getValue(), 0.0f);
    EXPECT_EQ(slider->getKnobHolder()->getX(), 0);
    EXPECT_TRUE(m_reported.empty());
    // A release is still taken and still sets the knob's state.
    EXPECT_TRUE(release(205, 105));
    // The knob never left 200 to 219, so a release at 205 is on it and shows over, while one at
    // 250 is on the bare track and shows normal.
    EXPECT_EQ(slider->getKnob()->getState(), ButtonState::Over);
    EXPECT_TRUE(release(250, 105));
    EXPECT_EQ(slider->getKnob()->getState(), ButtonState::Normal);

    slider->setEnabled(true);
    for (Button* button : {slider->getKnob(), slider->getIncrementButton(), slider->getDecrementButton()})
        EXPECT_EQ(button->getCurrentFrame(), 0);
}

// With equal bounds the knob still follows the press, to 50, but there is no range to share out
// and the value becomes the minimum, 5. With a width of 20 the travel is 20 - 20 = 0, so the
// holder stays at 0 and the value becomes 2. Both values differ from the 0 that a new slider
// holds, which shows that the press set them.
TEST_F(SliderTest, AnEmptyRangeOrTrackGivesTheMinimumAndWithoutAKnobItTakesNoInput)
{
    struct Case {
        const char* name;
        Attributes keys;
        int32_t pressX;
        int32_t holderX;
        float value;
    };
    const Case cases[] = {
        {"equal minimum and maximum", {{"minvalue", "5"}, {"maxvalue", "5"}}, 250, 50, 5.0f},
        // The knob as wide as the slider leaves a track of no length.
        {"a track of no length", {{"width", "20"}, {"minvalue", "2"}, {"maxvalue", "4"}}, 210, 0, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Slider> slider = sliderWith(c.keys);
        EXPECT_EQ(slider->getKnobHolder()->getX(), 0);
        bind(*slider);
        EXPECT_TRUE(press(c.pressX, 105));
        EXPECT_EQ(slider->getKnobHolder()->getX(), c.holderX);
        EXPECT_FLOAT_EQ(slider->getValue(), c.value);
    }

    m_reported.clear();
    // The step buttons are still in the data, yet without a knob they do nothing either: the click
    // at 303 reports no value.
    Ref<Slider> knobless = sliderWith({}, false);
    ASSERT_NE(knobless, nullptr);
    EXPECT_EQ(knobless->getKnob(), nullptr);
    bind(*knobless);
    EXPECT_FALSE(press(250, 105));
    EXPECT_FALSE(release(250, 105));
    click(303, 105);
    EXPECT_TRUE(m_reported.empty());
    EXPECT_EQ(knobless->getValue(), 0.0f);
    // Setting the value from code needs no knob.
    knobless->setValue(0.5f);
    EXPECT_EQ(knobless->getValue(), 0.5f);
}

} // namespace
