/*
 * Drives switches with simulated mouse input and checks their state, frames, sounds and handler
 * calls, and then which points count as a hit. Definition nodes describe the switches, and clicks
 * pass through an input manager to the handler groups, so the order of handlers decides who sees
 * them. Reading the played sounds also empties the record, so a check covers only what was played
 * since the last read. The group test relies on a process-wide list of live switches, through
 * which members in different dialogs affect each other.
 */
#include "WidgetStage.h"
#include "core/InputManager.h"
#include "core/ObjectFactory.h"
#include "gui/Switch.h"
#include "scene/Dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using korvane::testing::Act;
using korvane::testing::Behind;
using korvane::testing::element;
using korvane::testing::list;
using korvane::testing::perform;
using korvane::testing::stackedImage;
using korvane::testing::Step;
using tessaly2::Dialog;
using tessaly2::GameNode;
using tessaly2::Ref;
using tessaly2::Switch;

namespace {

class SwitchTest : public korvane::testing::WidgetStage {
protected:
    void SetUp() override
    {
        WidgetStage::SetUp();
        addResource("SWITCH", stackedImage(16, 8, 8).get());
    }

    // A switch element of the 16 x 8 image with its sounds, at (x, y).
    static tessaly2::Node* switchAt(const char* name, int32_t x, int32_t y,
                                    std::initializer_list<std::pair<const char*, std::string>> keys)
    {
        tessaly2::Node* data = element("Switch", "",
                                       {{"name", name},
                                        {"x", std::to_string(x)},
                                        {"y", std::to_string(y)},
                                        {"image", "SWITCH"},
                                        {"section", "gui"},
                                        {"onsound", "ON"},
                                        {"offsound", "OFF"},
                                        {"disabledsound", "DISABLED"},
                                        {"soundsection", "gui"}});
        for (const auto& [key, text] : keys)
            data->add(new tessaly2::Value(key, text, true));
        return data;
    }

    Switch* find(Dialog& dialog, const char* name) { return kindCast<Switch>(dialog.findComponent(name)); }

    // A press and a release at the same point, through the dispatch.
    void click(int32_t x, int32_t y)
    {
        m_input->dispatchLeftButtonDown(x, y, tessaly2::platform::MK_LBUTTON, false);
        m_input->dispatchLeftButtonUp(x, y, 0);
    }

    Ref<tessaly2::InputManager> m_input = new tessaly2::InputManager;
};

// Changes group 1 by a click on its checked member, a click on the other member and a call from
// code. A2 stays checked throughout, since nothing else is in group 2.
TEST_F(SwitchTest, ARadioGroupSpansDialogsAndOnlyAPlayersChangeFires)
{
    // Group 1 has a member in each dialog; group 2 and the loose switch
    // stand beside it.
    Ref<tessaly2::Node> first =
        element("Dialog", "", {{"x", "0"}},
                {list("components", {switchAt("A1", 10, 10, {{"groupid", "1"}, {"checked", "true"}}),
                                     switchAt("A2", 40, 10, {{"groupid", "2"}, {"checked", "true"}})})});
    Ref<tessaly2::Node> second = element(
        "Dialog", "", {{"x", "100"}},
        {list("components", {switchAt("B1", 10, 10, {{"groupid", "1"}}), switchAt("LOOSE", 40, 10, {})})});
    Ref<Dialog> a = tessaly2::ObjectFactory::createObjectOfKind<Dialog>(*first);
    Ref<Dialog> b = tessaly2::ObjectFactory::createObjectOfKind<Dialog>(*second);
    ASSERT_TRUE(a && b);
    std::vector<std::string> fired;
    const auto record = [&](Dialog*, GameNode& source) { fired.push_back(source.getName()); };
    for (Dialog* dialog : {a.get(), b.get()}) {
        for (const char* name : {"A1", "A2", "B1", "LOOSE"})
            dialog->bind(name, dialog, record);
        dialog->show();
        m_input->addHandlerGroup(&dialog->getInputGroup());
    }
    Switch* a1 = find(*a, "A1");
    Switch* a2 = find(*a, "A2");
    Switch* b1 = find(*b, "B1");
    ASSERT_TRUE(a1 && a2 && b1);
    const auto checks = [&] { return std::vector<bool>{a1->isChecked(), a2->isChecked(), b1->isChecked()}; };
    EXPECT_EQ(a1->getCurrentFrame(), 4);

    // The checked member clicked: nothing changes, nothing fires or plays.
    click(12, 12);
    EXPECT_EQ(checks(), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(takePlayed().empty());

    // The other dialog's member takes the check from it, and fires alone.
    click(112, 12);
    // The second dialog stands at x 100, so x 112 is 2 pixels into B1. A1 loses its check without
    // a sound or a handler call of its own.
    EXPECT_EQ(checks(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(fired, std::vector<std::string>{"B1"});
    EXPECT_EQ(takePlayed(), std::vector<std::string>{"ON"});
    EXPECT_EQ(a1->getCurrentFrame(), 0);
    EXPECT_EQ(b1->getCurrentFrame(), 4);

    // From code: the group follows, silently.
    fired.clear();
    a1->setChecked(true);
    EXPECT_EQ(checks(), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(takePlayed().empty());

    // A group set at run time, before the check, as a dialog that makes
    // its groups from its players does.
    Switch* loose = find(*b, "LOOSE");
    // A1 holds the check of group 1 here and gives it up once LOOSE, now a member, is checked; A2
    // in group 2 is untouched.
    loose->setGroupId(1);
    loose->setChecked(true);
    EXPECT_EQ(checks(), (std::vector<bool>{false, true, false}));

    // A released switch leaves the process-wide list.
    const auto listed = [](Switch* s) {
        // Compares addresses only, so b1 can be looked up after its dialog is gone without being
        // dereferenced.
        const auto& all = Switch::instances();
        return std::find(all.begin(), all.end(), s) != all.end();
    };
    EXPECT_TRUE(listed(b1));
    // The input group belongs to the dialog, so it has to leave the input manager before b lets
    // the dialog go.
    m_input->removeHandlerGroup(&b->getInputGroup());
    b = nullptr;
    EXPECT_FALSE(listed(b1));
    a1->setChecked(true);
    EXPECT_TRUE(a1->isChecked());
}

// One run against a fresh switch. A step holds the action, its point, whether the switch keeps the
// event from the handler behind, and the frame shown afterwards; fires and sounds cover the whole
// run.
struct Script {
    const char* name;
    std::initializer_list<std::pair<const char*, std::string>> keys;
    std::vector<Step> steps;
    int fires;
    std::vector<std::string> sounds;
};

// The switch covers x 10 to 25 and y 10 to 17, so (15, 13) is inside and (60, 13) is right of it.
constexpr int32_t kInX = 15, kInY = 13, kOutX = 60, kOutY = 13;

// Unchecked, the frames are 0 at rest, 1 under the mouse and 2 pressed; checked, 4 at rest and 6
// pressed; 7 is disabled and checked. The release that ends a click shows the rest frame of the
// new state, although the mouse is still over the switch. A press inside is taken even when
// disabled, while moves, drags and releases that end no click pass on.
TEST_F(SwitchTest, ClickScriptsToggleShowTheFramesAndPlayBySound)
{
    const Script scripts[] = {
        // Without a group every click toggles, with the sound of the new state.
        {"two clicks without a group",
         {},
         {{Act::Move, kInX, kInY, false, 1},
          {Act::Down, kInX, kInY, true, 2},
          {Act::Up, kInX, kInY, true, 4},
          {Act::Down, kInX, kInY, true, 6},
          {Act::Up, kInX, kInY, true, 0}},
         2,
         {"ON", "OFF"}},
        {"press inside, release outside",
         {},
         {{Act::Down, kInX, kInY, true, 2}, {Act::Up, kOutX, kOutY, false, 0}},
         0,
         {}},
        {"press, drag out and back, release",
         {},
         {{Act::Down, kInX, kInY, true, 2},
          {Act::Drag, kOutX, kOutY, false, 1},
          {Act::Drag, kInX, kInY, false, 2},
          {Act::Up, kInX, kInY, true, 4}},
         1,
         {"ON"}},
        {"a release without a press", {}, {{Act::Up, kInX, kInY, false, 1}}, 0, {}},
        {"disabled and checked",
         {{"enabled", "false"}, {"checked", "true"}},
         {{Act::Move, kInX, kInY, false, 7},
          {Act::Down, kInX, kInY, true, 7},
          {Act::Up, kInX, kInY, false, 7},
          {Act::Move, kOutX, kOutY, false, 7}},
         0,
         {"DISABLED"}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        Ref<Switch> widget = new Switch(*Ref<tessaly2::Node>(switchAt("S", 10, 10, script.keys)));
        int fires = 0;
        widget->setHandler([&](GameNode&) { ++fires; });
        tessaly2::InputHandlerGroup group;
        Behind behind;
        // The switch comes ahead of Behind, so Behind is offered just the events that the switch
        // did not take.
        group.add(&widget->getInputListener(), false);
        group.add(&behind, false);
        Ref<tessaly2::InputManager> input = new tessaly2::InputManager;
        input->addHandlerGroup(&group);
        takePlayed();
        for (size_t i = 0; i < script.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            behind.offered = false;
            perform(*input, script.steps[i]);
            EXPECT_EQ(!behind.offered, script.steps[i].taken);
            EXPECT_EQ(widget->getCurrentFrame(), script.steps[i].frame);
        }
        EXPECT_EQ(fires, script.fires);
        EXPECT_EQ(takePlayed(), script.sounds);
    }
}

TEST_F(SwitchTest, MaskAndImageAreReadByTheirOwnWidthsAndOnlyInsideThem)
{
    // The switch is wider than its image; the image's alpha is its x.
    Ref<tessaly2::MemorySurface32> ramp = stackedImage(16, 8, 8);
    // Column x has alpha x in all eight frames, so a wrong offset reads a wrong alpha. At (0, 1)
    // the alpha is 0; rows of 30, the switch's width, would read pixel 30, which is column 14 of
    // the image, and hit.
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 16; ++x)
            korvane::testing::setPixel32(*ramp, x, y, static_cast<uint32_t>(x) << 24);
    addResource("RAMP", ramp.get());
    Ref<tessaly2::MemorySurface32> mask = korvane::testing::makeSurface32(8, 4);
    // The only pixel that hits. It is pixel 8 of the mask; with rows of 30 the point (0, 1) would
    // read pixel 30, column 6 of the last row, and miss.
    korvane::testing::setPixel32(*mask, 0, 1, 0xFF0000FFu);
    addResource("MASK", mask.get());

    struct Case {
        const char* name;
        const char* key;
        const char* value;
        int32_t x, y;
        bool hit;
    };
    // The alpha must be above the threshold: with 0, alpha 0 misses and alpha 1 hits. Without a
    // bound on x, (20, 1) would read pixel 16 + 20 = 36, column 4 of the third row, and hit.
    const Case cases[] = {
        {"alpha 0 in the image's second row", "hitmaskthreshold", "0", 0, 1, false},
        {"alpha 1 in the image's second row", "hitmaskthreshold", "0", 1, 1, true},
        {"right of the image", "hitmaskthreshold", "0", 20, 1, false},
        {"mask blue in its second row", "hitmask", "MASK", 0, 1, true},
        {"mask's third row", "hitmask", "MASK", 0, 2, false},
        {"right of the mask", "hitmask", "MASK", 12, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Switch> widget = new Switch(*Ref<tessaly2::Node>(element(
            "Switch", "", {{"image", "RAMP"}, {"section", "gui"}, {"width", "30"}, {c.key, c.value}})));
        // The points right of the image test something only if the width key wins over the image's
        // 16.
        ASSERT_EQ(widget->getWidth(), 30);
        EXPECT_EQ(widget->hitTest(c.x, c.y), c.hit);
    }
}

} // namespace
