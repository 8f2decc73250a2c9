/*
 * Checks how a callback ties a control to an input group, an owner and a handler. bind() puts the
 * control's input part at the front of the group and stores owner and handler; invoke() hands both
 * the owner and the source node to that handler, and setHandler() replaces the pair. Finding a
 * callback from a node goes by the class record, which the last test shows with a class that
 * leaves it out.
 */
#include "scene/Callback.h"
#include "scene/GameNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tessaly2::Callback;
using tessaly2::GameNode;
using tessaly2::InputHandlerGroup;
using tessaly2::InputListener;
using tessaly2::Ref;

namespace {

// The shape of a widget: a node, an input part and a callback.
class TestControl : public GameNode, public InputListener, public Callback {
    TESSALY2_CLASS_INFO
public:
    explicit TestControl(std::string name) { setName(std::move(name)); }
    Callback* getCallback() override { return this; }
    InputListener& getInputListener() override { return *this; }
};
// Listing Callback here is what lets Callback::of find the control from a plain node pointer.
TESSALY2_DEFINE_CLASS_INFO(TestControl, &GameNode::kClassInfo, &InputListener::kClassInfo, &Callback::kClassInfo);

// Answers getCallback, but its class record does not list Callback.
class UnlistedControl : public GameNode, public InputListener, public Callback {
public:
    Callback* getCallback() override { return this; }
    InputListener& getInputListener() override { return *this; }
};

struct Owner {
    std::vector<std::string> invoked;
};

TEST(Callback, BindingPutsTheInputPartFirstAndInvokingHandsOwnerAndSource)
{
    InputHandlerGroup group;
    InputListener dialogPart;
    group.add(&dialogPart, false);
    Ref<TestControl> ok = new TestControl("OK");
    Ref<TestControl> cancel = new TestControl("CANCEL");
    Owner owner, other;
    // The owner arrives as a void pointer, so the cast holds only while each bind() below passes
    // an Owner.
    const Callback::Handler handler = [](void* bound, GameNode& source) {
        static_cast<Owner*>(bound)->invoked.push_back(source.getName());
    };
    ok->bind(&owner, handler, group);
    cancel->bind(&owner, handler, group);
    ok->bind(&other, handler, group); // again: moved, not doubled, and the owner replaced
    EXPECT_EQ(group.members(), (std::vector<InputListener*>{ok.get(), cancel.get(), &dialogPart}));
    EXPECT_EQ(ok->getOwner(), &other);

    cancel->invoke(*cancel);
    ok->invoke(*ok);
    EXPECT_EQ(owner.invoked, (std::vector<std::string>{"CANCEL"}));
    EXPECT_EQ(other.invoked, (std::vector<std::string>{"OK"}));

    // This form takes a typed owner, so the handler needs no cast.
    ok->setHandler(&owner, [](Owner* bound, GameNode& source) { bound->invoked.push_back("typed " + source.getName()); });
    ok->invoke(*ok);
    EXPECT_EQ(owner.invoked.back(), "typed OK");
    // An empty handler clears the owner as well, and invoke() then does nothing: the total stays
    // at three calls.
    ok->setHandler(nullptr);
    EXPECT_FALSE(ok->isBound());
    EXPECT_EQ(ok->getOwner(), nullptr);
    ok->invoke(*ok);
    EXPECT_EQ(owner.invoked.size() + other.invoked.size(), 3u);
}

TEST(Callback, AHandlerMayRebindOrReleaseTheControlItRunsFrom)
{
    int calls = 0;
    Ref<TestControl> button = new TestControl("B");
    // The replacement must not run within this call, so the count ends at 1 and not 11. invoke()
    // has to keep the running handler and its captures alive until it returns.
    button->setHandler([&](GameNode&) {
        ++calls;
        button->setHandler([&](GameNode&) { calls += 10; });
        button = nullptr; // the last holder goes while its own handler runs
    });
    // Taken beforehand because the handler empties button; raw must not be used after invoke().
    TestControl* raw = button.get();
    raw->invoke(*raw);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(button);
}

TEST(Callback, ANodeIsFoundAsCallbackOnlyWhenItsClassRecordSaysSo)
{
    Ref<TestControl> control = new TestControl("C");
    GameNode* asNode = control.get();
    EXPECT_TRUE(control->isKindOf(Callback::kClassInfo));
    // The cast moves the pointer to the Callback part, which of() has to return, not the address
    // of the node.
    EXPECT_EQ(Callback::of(asNode), static_cast<Callback*>(control.get()));
    Ref<GameNode> plain = new GameNode;
    EXPECT_EQ(Callback::of(plain.get()), nullptr);
    EXPECT_EQ(Callback::of(nullptr), nullptr);
    Ref<UnlistedControl> unlisted = new UnlistedControl;
    EXPECT_EQ(Callback::of(unlisted.get()), nullptr);
}

} // namespace
