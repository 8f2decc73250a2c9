/*
 * Checks a control that joins an input group through bind() and reports its own node to a handler
 * through fire(). No owner is stored, so a handler reaches its data by capture. The tests cover
 * the order within the group, a handler that replaces itself and releases its control while it
 * runs, and the way back from a node to its control.
 */
#include "scene/Control.h"
#include "scene/GameNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tessaly2::Control;
using tessaly2::GameNode;
using tessaly2::InputHandlerGroup;
using tessaly2::InputListener;
using tessaly2::Ref;

namespace {

// The shape of a widget: a node, an input part and a control.
class TestControl : public GameNode, public InputListener, public Control {
public:
    explicit TestControl(std::string name) { setName(std::move(name)); }
    GameNode& getControlNode() override { return *this; }
    InputListener& getInputListener() override { return *this; }
};

TEST(Control, BindingPutsTheInputPartFirstAndFiringReportsTheNode)
{
    InputHandlerGroup group;
    InputListener dialogPart;
    group.add(&dialogPart, false);
    Ref<TestControl> ok = new TestControl("OK");
    Ref<TestControl> cancel = new TestControl("CANCEL");
    std::vector<std::string> fired;
    const Control::Handler handler = [&](GameNode& source) { fired.push_back(source.getName()); };
    ok->bind(handler, group);
    cancel->bind(handler, group);
    ok->bind(handler, group); // again: moved, not doubled
    // Each bind() goes to the front, so the control bound last again, OK, leads and the dialog's
    // part stays behind.
    EXPECT_EQ(group.members(), (std::vector<InputListener*>{ok.get(), cancel.get(), &dialogPart}));

    cancel->fire();
    ok->fire();
    EXPECT_EQ(fired, (std::vector<std::string>{"CANCEL", "OK"}));
    // Firing with an empty handler is allowed and adds nothing.
    ok->setHandler(nullptr);
    ok->fire();
    EXPECT_FALSE(ok->isBound());
    EXPECT_EQ(fired.size(), 2u);
}

TEST(Control, AHandlerMayRebindOrReleaseTheControlItFiresFrom)
{
    int calls = 0;
    Ref<TestControl> button = new TestControl("B");
    // fire() must finish the handler it started: the new one, which would add 10, does not run,
    // and the captures stay valid after the control's last reference is gone.
    button->setHandler([&](GameNode&) {
        ++calls;
        button->setHandler([&](GameNode&) { calls += 10; });
        button = nullptr; // the last holder goes while its own handler runs
    });
    // button is null when fire() returns, so the call needs this bare pointer, which is not used
    // again.
    TestControl* raw = button.get();
    raw->fire();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(button);
}

TEST(Control, ANodeIsFoundAsControlOnlyWhenItIsOne)
{
    Ref<TestControl> control = new TestControl("C");
    GameNode* asNode = control.get();
    EXPECT_EQ(Control::of(asNode), static_cast<Control*>(control.get()));
    Ref<GameNode> plain = new GameNode;
    EXPECT_EQ(Control::of(plain.get()), nullptr);
    EXPECT_EQ(Control::of(nullptr), nullptr);
}

} // namespace
