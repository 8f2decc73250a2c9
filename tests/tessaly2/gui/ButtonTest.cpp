/*
 * Drives the button widget and checks the frame it shows, the sounds it plays, the clicks it
 * counts, the points it accepts and the way it cuts its image. The fixture registers one stacked
 * image and builds buttons from definition nodes under an offset parent, so that screen positions
 * are sums over the tree. Scripted input goes through a real input manager with a second listener
 * behind the button, which tells what the button takes from what it lets pass. Hit tests and frame
 * cutting are asked of the button directly, without a dispatch.
 */
#include "WidgetStage.h"
#include "core/InputManager.h"
#include "core/ObjectFactory.h"
#include "gui/Button.h"
#include "platform/WindowMessages.h"
#include "scene/Dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using korvane::testing::Act;
using korvane::testing::Behind;
using korvane::testing::element;
using korvane::testing::stackedImage;
using korvane::testing::perform;
using korvane::testing::Step;
using tessaly2::Button;
using tessaly2::GameNode;
using tessaly2::Ref;
using tessaly2::platform::VK_RETURN;
using tessaly2::platform::VK_SPACE;
namespace ButtonState = tessaly2::ButtonState;

namespace {

class ButtonTest : public korvane::testing::WidgetStage {
protected:
    void SetUp() override
    {
        WidgetStage::SetUp();
        addResource("BUTTON", stackedImage(20, 10, 4).get());
    }

    // A button of 20 x 10 at (100, 50) on the screen: its parent stands at
    // (60, 30), so that the hit test has an ancestor to add.
    Ref<Button> placedButton(std::initializer_list<std::pair<const char*, std::string>> keys)
    {
        Ref<tessaly2::Node> data =
            element("Button", "", {{"image", "BUTTON"}, {"section", "gui"}, {"x", "40"}, {"y", "20"}});
        for (const auto& [key, text] : keys)
            data->add(new tessaly2::Value(key, text, true));
        Ref<Button> button = tessaly2::ObjectFactory::createObjectOfKind<Button>(*data);
        // EXPECT and not ASSERT, because a fatal assertion can't return from a function that has a
        // result. A null button therefore goes back to the caller.
        EXPECT_NE(button, nullptr);
        if (button) {
            m_parent->setPosition(60, 30);
            m_parent->addChild(button.get());
        }
        return button;
    }

    Ref<GameNode> m_parent = new GameNode;
};

// One row of the table. The steps are played in order on a fresh button, and fires and sounds are
// totals over all of them. A step gives the act, its position or key code, whether the button
// takes it and the frame shown afterwards.
struct Script {
    const char* name;
    bool enabled;
    std::vector<Step> steps;
    int fires;
    std::vector<std::string> sounds;
};

// The button covers x 100 to 119 and y 50 to 59, so the first point lies 5 pixels in from its
// corner and the second is 31 pixels past its last column.
constexpr int32_t kInX = 105, kInY = 55, kOutX = 150, kOutY = 55;

// The frames are 0 for normal, 1 for over, 2 for pressed and 3 for disabled. A release outside
// fires nothing, but a drag out and back in shows frame 2 again and the release then fires once. A
// press and a release inside aren't enough by themselves: in the fifth script a plain move outside
// comes between them and ends the press. The fire key fires on its key-up and plays no sound.
TEST_F(ButtonTest, EventScriptsShowTheStatesPlayTheSoundsAndFireOnlyOnACompletedClick)
{
    const Script scripts[] = {
        {"press in, drag out, release out",
         true,
         {{Act::Move, kInX, kInY, false, 1},
          {Act::Down, kInX, kInY, true, 2},
          {Act::Drag, kOutX, kOutY, false, 1},
          {Act::Up, kOutX, kOutY, false, 0}},
         0,
         {"OVER", "CLICK"}},
        {"press in, drag out and back in, release in",
         true,
         {{Act::Down, kInX, kInY, true, 2},
          {Act::Drag, kOutX, kOutY, false, 1},
          {Act::Drag, kInX, kInY, false, 2},
          {Act::Up, kInX, kInY, true, 0}},
         1,
         {"CLICK"}},
        // Normal after the click although the mouse is still over it, so
        // that the next move plays the over sound again.
        {"click, then move on it",
         true,
         {{Act::Move, kInX, kInY, false, 1},
          {Act::Down, kInX, kInY, true, 2},
          {Act::Up, kInX, kInY, true, 0},
          {Act::Move, kInX + 1, kInY, false, 1},
          {Act::Move, kInX + 2, kInY, false, 1}},
         1,
         {"OVER", "CLICK", "OVER"}},
        {"a drag from outside presses nothing",
         true,
         {{Act::Drag, kInX, kInY, false, 0}, {Act::Up, kInX, kInY, false, 1}},
         0,
         {}},
        {"release outside after a press inside that left by a move",
         true,
         {{Act::Down, kInX, kInY, true, 2}, {Act::Move, kOutX, kOutY, false, 0}, {Act::Up, kInX, kInY, false, 1}},
         0,
         {"CLICK"}},
        // The press still reaches a disabled button, which shows it in its
        // disabled frame and lets what lies behind have it.
        {"disabled, by the mouse",
         false,
         {{Act::Move, kInX, kInY, false, 3}, {Act::Down, kInX, kInY, false, 3}, {Act::Up, kInX, kInY, false, 3}},
         0,
         {"DISABLED"}},
        {"disabled, by the key",
         false,
         {{Act::KeyDown, VK_RETURN, 0, false, 3}, {Act::KeyUp, VK_RETURN, 0, false, 3}},
         0,
         {}},
        {"the fire key pressed and let go", true,
         {{Act::KeyDown, VK_RETURN, 0, true, 2}, {Act::KeyUp, VK_RETURN, 0, true, 0}}, 1, {}},
        {"the fire key's key-up alone", true, {{Act::KeyUp, VK_RETURN, 0, true, 0}}, 1, {}},
        {"another key", true,
         {{Act::KeyDown, VK_SPACE, 0, false, 0}, {Act::KeyUp, VK_SPACE, 0, false, 0}}, 0, {}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        Ref<Button> button = placedButton({{"clicksound", "CLICK"},
                                           {"disabledsound", "DISABLED"},
                                           {"oversound", "OVER"},
                                           {"soundsection", "gui"},
                                           {"firekeycode", std::to_string(VK_RETURN)},
                                           {"enabled", script.enabled ? "true" : "false"}});
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getCurrentFrame(), script.enabled ? 0 : Button::kDisabledFrame);
        int fires = 0;
        button->setHandler([&](GameNode& source) {
            EXPECT_EQ(&source, button.get());
            ++fires;
        });
        // Through the dispatch, as the frame delivers it: a listener behind
        // the button sees what it declines.
        Ref<tessaly2::InputManager> input = new tessaly2::InputManager;
        tessaly2::InputHandlerGroup group;
        Behind behind;
        // The order matters: the button is added first and asked first, and the listener behind
        // hears of an event only when the button declines it.
        group.add(&button->getInputListener(), false);
        group.add(&behind, false);
        input->addHandlerGroup(&group);
        // The result is dropped on purpose. Taking it clears the record, so that the sounds
        // compared at the end are those of this script's steps.
        takePlayed();
        for (size_t i = 0; i < script.steps.size(); ++i) {
            const Step& step = script.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            // Cleared for each step, or an event declined earlier would still count as declined
            // now.
            behind.offered = false;
            perform(*input, step);
            EXPECT_EQ(!behind.offered, step.taken);
            EXPECT_EQ(button->getCurrentFrame(), step.frame);
        }
        EXPECT_EQ(fires, script.fires);
        EXPECT_EQ(takePlayed(), script.sounds);
    }
}

// The mask and the alpha threshold both narrow the hit area; with neither, the whole 20 x 10 frame
// counts. Both comparisons are strict: mask blue 128 misses and 129 hits, and at threshold 5 an
// alpha of 5 misses and 6 hits.
TEST_F(ButtonTest, HitsFollowTheMaskByItsOwnWidthOrTheAlphaAboveTheThreshold)
{
    // Frame 0's alpha grows with x: 0 at the left edge, 19 at the right.
    Ref<tessaly2::MemorySurface32> ramp = stackedImage(20, 10, 4);
    // All 40 rows are filled, so that the four frames carry the same ramp. The shift binds tighter
    // than the or, which leaves x in the alpha byte over a fixed grey.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 20; ++x)
            korvane::testing::setPixel32(*ramp, x, y, static_cast<uint32_t>(x) << 24 | 0x808080u);
    addResource("RAMP", ramp.get());
    // A mask half the button's size, blue only at three points.
    Ref<tessaly2::MemorySurface32> mask = korvane::testing::makeSurface32(10, 5, 0xFFFFFF00u);
    // This point shows which row width is used. Read by the mask's own 10 pixels a row, 0, 1 gives
    // this blue pixel; read by the button's 20 it would give the mask's 0, 2, which has no blue.
    korvane::testing::setPixel32(*mask, 0, 1, 0xFF0000FFu);
    korvane::testing::setPixel32(*mask, 3, 3, 0xFF000081u);
    korvane::testing::setPixel32(*mask, 4, 3, 0xFF000080u);
    addResource("MASK", mask.get());

    struct Case {
        const char* name;
        const char* threshold; // null: no key
        bool withMask;
        int32_t x, y;          // in the button
        bool hit;
    };
    const Case cases[] = {
        {"no test: the whole frame", nullptr, false, 0, 0, true},
        {"past the right edge", nullptr, false, 20, 0, false},
        {"above the top edge", nullptr, false, 5, -1, false},
        {"threshold 0, alpha 0", "0", false, 0, 5, false},
        {"threshold 0, alpha 1", "0", false, 1, 5, true},
        {"threshold 5, alpha 5", "5", false, 5, 5, false},
        {"threshold 5, alpha 6", "5", false, 6, 5, true},
        {"negative threshold ignores the alpha", "-1", false, 0, 5, true},
        {"mask blue 255", nullptr, true, 0, 1, true},
        {"mask blue 0 in the next row", nullptr, true, 0, 2, false},
        {"mask blue 129", nullptr, true, 3, 3, true},
        {"mask blue 128", nullptr, true, 4, 3, false},
        {"right of the mask", nullptr, true, 15, 1, false},
        {"below the mask", nullptr, true, 0, 8, false},
        // The mask decides even where the image's alpha would.
        {"mask before threshold", "0", true, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<tessaly2::Node> data =
            element("Button", "", {{"image", "RAMP"}, {"section", "gui"}, {"x", "40"}, {"y", "20"}});
        // A null threshold leaves the key out, which differs from 0: without the key the
        // transparent left column hits, with 0 it misses.
        if (c.threshold)
            data->add(new tessaly2::Value("hitmaskthreshold", c.threshold, true));
        if (c.withMask)
            data->add(new tessaly2::Value("hitmask", "MASK", true));
        Ref<Button> button = new Button(*data);
        m_parent->setPosition(60, 30);
        m_parent->addChild(button.get());
        EXPECT_EQ(button->hitTest(100 + c.x, 50 + c.y), c.hit);
        // Takes the button out of the shared parent, so that the next case doesn't start with this
        // one still in the tree.
        button->detachFromParent();
    }
}

TEST_F(ButtonTest, TheCornerIsTheAnchoredPositionCutTowardZero)
{
    // 21 wide, centred: the anchor is 10.5, so a node at x 11 starts at
    // trunc(0.5) = 0 and one at x 10 at trunc(-0.5) = 0 as well.
    Ref<Button> button = new Button;
    button->setImage(stackedImage(21, 10, 4).get());
    button->setAnchor(tessaly2::SpriteAnchor::Left);
    button->setAnchorPoint(10.5f, 0.0f);
    for (int32_t x : {10, 11}) {
        SCOPED_TRACE(x);
        button->setX(x);
        EXPECT_TRUE(button->hitTest(0, 0));
        // Column 20 is the last of 21. Rounding down would put the corner for x 10 at -1, and then
        // this point would miss and -1, 0 would hit.
        EXPECT_TRUE(button->hitTest(20, 0));
        EXPECT_FALSE(button->hitTest(21, 0));
        EXPECT_FALSE(button->hitTest(-1, 0));
    }
}

TEST_F(ButtonTest, AnyImageIsCutIntoFourStackedFramesShowingTheStatesFrame)
{
    // Three frames by the image's count and a horizontal layout asked for:
    // the button still cuts four stacked ones.
    Ref<tessaly2::MemorySurface32> three = stackedImage(20, 10, 3);
    addResource("THREE", three.get());
    Ref<Button> button = new Button(*Ref<tessaly2::Node>(
        element("Button", "", {{"image", "THREE"}, {"section", "gui"}, {"horizontalframelayout", "true"}})));
    EXPECT_EQ(button->getFrameCount(), Button::kFrameCount);
    // Three frames of 10 rows make 30, and 30 / 4 cut to a whole number is 7 rows a frame.
    EXPECT_EQ(button->getSize(), (tessaly2::Size{20, 7}));
    EXPECT_EQ(button->getWrapStyle(), tessaly2::WrapStyle::Switch);

    // Set before the image changes. The source rectangle then starts at row 20, frame 1 of the new
    // image, so the state outlives the change.
    button->setState(ButtonState::Over);
    button->setImage(stackedImage(30, 20, 4).get());
    EXPECT_EQ(button->getSize(), (tessaly2::Size{30, 20}));
    EXPECT_EQ(*button->getSourceRect(), (tessaly2::Rect{0, 20, 30, 20}));
    button->setEnabled(false);
    EXPECT_EQ(*button->getSourceRect(), (tessaly2::Rect{0, 60, 30, 20}));
    // A state set while disabled is kept but not shown; enabling the button again brings up frame
    // 2 for it.
    button->setState(ButtonState::Pressed);
    EXPECT_EQ(button->getCurrentFrame(), Button::kDisabledFrame);
    button->setEnabled(true);
    EXPECT_EQ(button->getCurrentFrame(), 2);
}

// Both buttons have the same fire key, and only key-ups are sent, which are enough to fire. The
// first ends at BUTTON_OK; once that is disabled, the second goes on to BUTTON_CANCEL, which gives
// the expected order.
TEST_F(ButtonTest, BoundInADialogItTakesItsFireKeyWhereverTheMouseIs)
{
    Ref<tessaly2::Dialog> dialog = new tessaly2::Dialog;
    std::vector<std::string> fired;
    for (const char* name : {"BUTTON_CANCEL", "BUTTON_OK"}) {
        Ref<Button> button = placedButton({{"firekeycode", std::to_string(VK_RETURN)}});
        button->setName(name);
        dialog->addComponent(button.get());
        dialog->bind(name, dialog.get(),
                     [&](tessaly2::Dialog*, GameNode& source) { fired.push_back(source.getName()); });
    }
    dialog->show();
    Ref<tessaly2::InputManager> input = new tessaly2::InputManager;
    input->addHandlerGroup(&dialog->getInputGroup());
    input->dispatchMouseMove(700, 500, 0);
    // The button bound last stands first and ends the dispatch; disabled,
    // it passes the key on.
    input->dispatchKeyUp(VK_RETURN);
    kindCast<Button>(dialog->findComponent("BUTTON_OK"))->setEnabled(false);
    input->dispatchKeyUp(VK_RETURN);
    EXPECT_EQ(fired, (std::vector<std::string>{"BUTTON_OK", "BUTTON_CANCEL"}));
}

} // namespace
