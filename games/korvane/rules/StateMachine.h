#pragma once
// The table-driven state machine of the game flow and of each in-game
// player: numbered states, numbered events, and rows that map (state, event)
// to a handler on the owner and a next state. It is a node placed under its
// owner, so it is updated with the tree, counts the time in its state and is
// frozen by the suspended flag. Game thread only.

#include "scene/GameNode.h"

#include <cstdint>
#include <map>
#include <vector>

namespace korvane {

class StateMachine : public tessaly2::GameNode {
    TESSALY2_CLASS_INFO
public:
    // Row targets: a state number of 0 or more, or one of these.
    static constexpr int32_t kKeepState = -1;
    static constexpr int32_t kReturnToPrevious = -2;
    // The state whose rows apply in every state without a row of its own.
    static constexpr int32_t kAnyState = -3;

    // Runs the row of the event and says whether it was consumed. A suspended
    // machine drops every event and answers true.
    virtual bool handleEvent(int32_t event) = 0;
    // The full change of state: exit, switch, enter (no enter on a return to
    // the previous state).
    virtual void enterState(int32_t target) = 0;

    int32_t getCurrentState() const { return m_currentState; }
    int32_t getPreviousState() const { return m_previousState; }
    int32_t getTimeInState() const { return m_timeInState; }

protected:
    int32_t m_currentState = -1;
    int32_t m_previousState = -1;
    int32_t m_timeInState = 0;
};

// The machine of one owner type; the game flow's and the player's are this
// same design over their owners. Handlers are member operations of the owner,
// so a virtual one dispatches to a derived owner's override.
template <typename Owner>
class OwnerStateMachine final : public StateMachine {
public:
    using Action = void (Owner::*)();
    using FrameAction = void (Owner::*)(int32_t elapsedMs);

    struct Transition {
        Action handler = nullptr;
        int32_t target = kKeepState;
    };

    struct State {
        Action enter = nullptr;
        FrameAction perFrame = nullptr;
        Action exit = nullptr;
        // Indexed by event number; an entry never set is empty with target -1.
        std::vector<Transition> transitions;
    };

    // The owner holds the machine; the machine does not count the owner.
    explicit OwnerStateMachine(Owner* owner) : m_owner(owner) {}

    static const tessaly2::ClassInfo kClassInfo;
    const tessaly2::ClassInfo* getClass() const override { return &kClassInfo; }

    // The record of the state, created empty when the table has none.
    State& findState(int32_t state) { return m_states[state]; }

    // Sets the row (from, event); a later call for the same pair replaces it.
    // A negative event number names no row and is ignored.
    void addTransition(int32_t from, int32_t event, Action handler, int32_t target)
    {
        if (event < 0)
            return;
        std::vector<Transition>& transitions = findState(from).transitions;
        if (transitions.size() < static_cast<size_t>(event) + 1)
            transitions.resize(static_cast<size_t>(event) + 1);
        transitions[static_cast<size_t>(event)] = Transition{handler, target};
    }

    // Switches without callbacks; the owners use it for the first state.
    void setState(int32_t state)
    {
        m_previousState = m_currentState;
        m_currentState = state;
        m_currentRecord = &findState(state);
        m_currentPerFrame = m_currentRecord->perFrame;
        m_timeInState = 0;
    }

    bool handleEvent(int32_t event) override
    {
        if (isSuspended())
            return true;
        if (m_currentRecord && runTransition(*m_currentRecord, event))
            return true;
        return runTransition(findState(kAnyState), event);
    }

    void enterState(int32_t target) override
    {
        if (m_currentRecord && m_currentRecord->exit)
            (m_owner->*m_currentRecord->exit)();
        setState(target == kReturnToPrevious ? m_previousState : target);
        if (target != kReturnToPrevious && m_currentRecord->enter)
            (m_owner->*m_currentRecord->enter)();
    }

    void update(int32_t elapsedMs) override
    {
        if (m_currentPerFrame)
            (m_owner->*m_currentPerFrame)(elapsedMs);
        m_timeInState += elapsedMs;
    }

    Owner* getOwner() const { return m_owner; }

private:
    bool runTransition(const State& state, int32_t event)
    {
        if (event < 0 || static_cast<size_t>(event) >= state.transitions.size())
            return false;
        // A copy: the callbacks below may add rows and move the array.
        const Transition row = state.transitions[static_cast<size_t>(event)];
        bool consumed = false;
        if (row.target >= 0 || row.target == kReturnToPrevious) {
            enterState(row.target);
            consumed = true;
        }
        // After the change, so the handler sees the new state current.
        if (row.handler) {
            consumed = true;
            (m_owner->*row.handler)();
        }
        return consumed;
    }

    Owner* m_owner;
    FrameAction m_currentPerFrame = nullptr;
    // Points into m_states, whose records never move.
    State* m_currentRecord = nullptr;
    std::map<int32_t, State> m_states;
};

namespace detail {
template <typename Owner>
inline const tessaly2::ClassInfo* const kOwnerStateMachineBases[] = {&StateMachine::kClassInfo, nullptr};
}

template <typename Owner>
const tessaly2::ClassInfo OwnerStateMachine<Owner>::kClassInfo{detail::kOwnerStateMachineBases<Owner>};

class GameFlow;
class GamePlayer;
using GameFlowStateMachine = OwnerStateMachine<GameFlow>;
using PlayerStateMachine = OwnerStateMachine<GamePlayer>;

} // namespace korvane
