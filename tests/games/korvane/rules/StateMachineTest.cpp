/*
 * Drives a table of transitions with events and checks which handler ran, in which state, and
 * where the machine ended up. The handlers are methods of a small owner class that writes a text
 * log, so one string comparison covers the choice of handler, the order of calls and the state
 * seen by each. A parameterised table covers single events, and the tests after it cover sequences
 * such as pausing, nesting and frame updates. Tests that send events first add rows and then call
 * setState, since a new machine stands at state -1.
 */
#include "rules/StateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using korvane::OwnerStateMachine;
using korvane::StateMachine;
using tessaly2::Ref;

namespace {

class Owner {
public:
    using Machine = OwnerStateMachine<Owner>;

    Owner() : machine(new Machine(this)) {}
    virtual ~Owner() = default;

    void a() { note("a"); }
    void b() { note("b"); }
    void enter() { note("enter"); }
    void exit() { note("exit"); }
    void pause() { note("pause"); }
    void resume() { note("resume"); }
    // The notes on both sides of the call show whether event 6 runs inside it or waits until this
    // handler has returned.
    void chain() // posts another event from inside a handler
    {
        note("chain");
        machine->handleEvent(6);
        note("chained");
    }
    void frame(int32_t ms) { log += "frame" + std::to_string(ms) + " "; }
    virtual void replaceable() { note("base"); }

    // Asks the machine for its state at the moment of the call, which tells an exit handler that
    // runs before the change from an event handler that runs after it. Entries end in a space, so
    // expected logs do too.
    void note(const char* what) { log += std::string(what) + "@" + std::to_string(machine->getCurrentState()) + " "; }

    std::string log;
    Ref<Machine> machine;
};

class DerivedOwner : public Owner {
public:
    // The rows store &Owner::replaceable. A call through a pointer to a virtual method still picks
    // the override, so "derived" must appear in the log.
    void replaceable() override { note("derived"); }
};

using Action = Owner::Machine::Action;

// The fields follow the order of addTransition's arguments. A null handler with a real target just
// changes the state; a null handler with kStay counts as no row.
struct Row {
    int32_t from;
    int32_t event;
    Action handler;
    int32_t target;
};

// The value consumed is what handleEvent must return. A previous state of -1 means that no state
// came before the current one.
struct EventCase {
    const char* title;
    std::vector<Row> rows;
    std::vector<int32_t> statesBefore; // set without callbacks, in order
    int32_t event;
    bool consumed;
    int32_t state;
    int32_t previous;
    std::string log;
};

constexpr int32_t kAny = StateMachine::kAnyState;
constexpr int32_t kStay = StateMachine::kKeepState;
constexpr int32_t kBack = StateMachine::kReturnToPrevious;

class StateMachineEventTest : public testing::TestWithParam<EventCase> {};

TEST_P(StateMachineEventTest, RunsTheMatchingRow)
{
    const EventCase& c = GetParam();
    Owner owner;
    for (const Row& row : c.rows)
        owner.machine->addTransition(row.from, row.event, row.handler, row.target);
    // Each call moves the current state into the previous one: {2, 3} leaves 3 current and 2
    // previous, so a kBack row then leads to 2 and makes 3 the previous state.
    for (int32_t state : c.statesBefore)
        owner.machine->setState(state);
    EXPECT_EQ(owner.machine->handleEvent(c.event), c.consumed);
    EXPECT_EQ(owner.machine->getCurrentState(), c.state);
    EXPECT_EQ(owner.machine->getPreviousState(), c.previous);
    EXPECT_EQ(owner.log, c.log);
}

// The current state's own row wins over a kAny row for the same event. An event without a match,
// including a negative one or one above all events in the table, returns false and changes
// nothing. The titles become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, StateMachineEventTest,
    testing::Values(
        EventCase{"noRowAnywhere", {{1, 4, &Owner::a, 2}}, {1}, 5, false, 1, -1, ""},
        EventCase{"eventBeyondEveryTable", {{1, 2, &Owner::a, 2}}, {1}, 40, false, 1, -1, ""},
        EventCase{"negativeEvent", {{1, 0, &Owner::a, 2}}, {1}, -1, false, 1, -1, ""},
        EventCase{"targetWithoutHandlerChangesState", {{1, 5, nullptr, 2}}, {1}, 5, true, 2, 1, ""},
        EventCase{"handlerAloneKeepsState", {{1, 5, &Owner::a, kStay}}, {1}, 5, true, 1, -1, "a@1 "},
        EventCase{"handlerSeesTheNewState", {{1, 5, &Owner::a, 2}}, {1}, 5, true, 2, 1, "a@2 "},
        EventCase{"emptyRowFallsThroughToAnyState",
                  {{1, 5, nullptr, kStay}, {kAny, 5, &Owner::b, 3}},
                  {1},
                  5,
                  true,
                  3,
                  1,
                  "b@3 "},
        EventCase{"ownRowBeatsAnyState", {{1, 5, &Owner::a, 2}, {kAny, 5, &Owner::b, 3}}, {1}, 5, true, 2, 1, "a@2 "},
        EventCase{"anyStateRowInAStateWithoutRows", {{kAny, 5, &Owner::b, kStay}}, {1}, 5, true, 1, -1, "b@1 "},
        EventCase{"unsetEntryBelowASetOne", {{1, 7, &Owner::a, 2}}, {1}, 3, false, 1, -1, ""},
        EventCase{"returnToPrevious", {{3, 7, nullptr, kBack}}, {2, 3}, 7, true, 2, 3, ""},
        EventCase{"laterRowReplacesEarlier", {{1, 5, &Owner::a, 2}, {1, 5, &Owner::b, 4}}, {1}, 5, true, 4, 1, "b@4 "}),
    [](const testing::TestParamInfo<EventCase>& info) { return std::string(info.param.title); });

TEST(StateMachine, PausingThroughTheAnyStateRowAndReturningRunsNoEnter)
{
    Owner owner;
    Owner::Machine& machine = *owner.machine;
    machine.addTransition(0, 1, nullptr, 2);
    machine.addTransition(kAny, 9, &Owner::pause, 3);
    machine.addTransition(3, 10, &Owner::resume, kBack);
    machine.findState(2).enter = &Owner::enter;
    machine.findState(2).exit = &Owner::exit;
    machine.setState(0);
    ASSERT_TRUE(machine.handleEvent(1));
    EXPECT_EQ(owner.log, "enter@2 ");
    owner.log.clear();

    // State 2 has no row for event 9, so the kAny row applies: exit is logged while the state is
    // still 2, pause once it is 3. Event 10 then goes back to 2 and logs resume@2 without the
    // enter handler that event 1 ran.
    ASSERT_TRUE(machine.handleEvent(9));
    ASSERT_TRUE(machine.handleEvent(10));
    EXPECT_EQ(owner.log, "exit@2 pause@3 resume@2 ");
    EXPECT_EQ(machine.getCurrentState(), 2);
    EXPECT_EQ(machine.getPreviousState(), 3);
}

TEST(StateMachine, ASuspendedMachineDropsEveryEvent)
{
    Owner owner;
    owner.machine->addTransition(1, 5, &Owner::a, 2);
    owner.machine->setState(1);
    owner.machine->setSuspended(true);
    // A suspended machine reports events as consumed, so the caller gets true even for 33. The
    // dropped event is not kept: after resuming, 5 has to be sent again to reach its handler.
    EXPECT_TRUE(owner.machine->handleEvent(5));
    EXPECT_TRUE(owner.machine->handleEvent(33)); // no row at all
    EXPECT_EQ(owner.machine->getCurrentState(), 1);
    EXPECT_EQ(owner.log, "");
    owner.machine->setSuspended(false);
    EXPECT_TRUE(owner.machine->handleEvent(5));
    EXPECT_EQ(owner.log, "a@2 ");
}

TEST(StateMachine, EventsPostedFromAHandlerRunNestedAtOnce)
{
    Owner owner;
    owner.machine->addTransition(1, 5, &Owner::chain, 2);
    owner.machine->addTransition(2, 6, &Owner::b, 3);
    owner.machine->setState(1);
    EXPECT_TRUE(owner.machine->handleEvent(5));
    // Event 6 finds the row of state 2 because the change from 1 to 2 precedes the handler. The
    // outer handler then resumes in state 3, and the outer call does not set the state back to 2.
    EXPECT_EQ(owner.log, "chain@2 b@3 chained@3 ");
}

TEST(StateMachine, PerFrameRunsInTheCurrentStateAndTheClockRestartsOnAChange)
{
    Owner owner;
    owner.machine->findState(1).perFrame = &Owner::frame;
    owner.machine->addTransition(1, 5, nullptr, 2);
    owner.machine->setState(1);
    owner.machine->update(16);
    owner.machine->update(17);
    EXPECT_EQ(owner.log, "frame16 frame17 ");
    // 16 + 17 = 33. The time is counted in state 2 as well, although no perFrame handler is set
    // there.
    EXPECT_EQ(owner.machine->getTimeInState(), 33);
    owner.machine->handleEvent(5);
    EXPECT_EQ(owner.machine->getTimeInState(), 0);
    owner.machine->update(10);
    EXPECT_EQ(owner.log, "frame16 frame17 ");
    EXPECT_EQ(owner.machine->getTimeInState(), 10);
}

TEST(StateMachine, HandlersDispatchToADerivedOwnersOverride)
{
    DerivedOwner owner;
    owner.machine->addTransition(0, 1, &Owner::replaceable, kStay);
    owner.machine->setState(0);
    owner.machine->handleEvent(1);
    EXPECT_EQ(owner.log, "derived@0 ");
}

TEST(StateMachine, AskingForAnUnnamedStateMakesAnEmptyRecord)
{
    Owner owner;
    Owner::Machine::State& record = owner.machine->findState(42);
    EXPECT_EQ(record.enter, nullptr);
    EXPECT_EQ(record.perFrame, nullptr);
    EXPECT_EQ(record.exit, nullptr);
    EXPECT_TRUE(record.transitions.empty());
    // The second lookup must return the same record, since callers set handlers through the
    // reference. Looking up a state does not enter it, so the machine stays at -1.
    EXPECT_EQ(&owner.machine->findState(42), &record);
    EXPECT_EQ(owner.machine->getCurrentState(), -1);
    EXPECT_EQ(owner.machine->getPreviousState(), -1);
}

TEST(StateMachine, EachOwnerTypeHasItsOwnClassRecord)
{
    Owner owner;
    EXPECT_TRUE(owner.machine->isKindOf(StateMachine::kClassInfo));
    EXPECT_TRUE(owner.machine->isKindOf(tessaly2::GameNode::kClassInfo));
    // Each template instantiation has its own static record. With a shared one, a machine for
    // Owner would pass as a machine for DerivedOwner in the check below.
    EXPECT_NE(&OwnerStateMachine<Owner>::kClassInfo, &OwnerStateMachine<DerivedOwner>::kClassInfo);
    EXPECT_FALSE(owner.machine->isKindOf(OwnerStateMachine<DerivedOwner>::kClassInfo));
}

} // namespace
