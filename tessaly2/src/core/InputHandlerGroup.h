#pragma once
// An ordered set of input listeners offered events together. Owners embed
// one and hand it to an input manager. Game thread only.

#include "core/InputListener.h"

#include <vector>

namespace tessaly2 {

class InputHandlerGroup {
public:
    static const ClassInfo kClassInfo;
    virtual const ClassInfo* getClass() const { return &kClassInfo; }
    virtual ~InputHandlerGroup() = default;

    // Moves the listener to the front or the end; never twice in the group.
    void add(InputListener* listener, bool atFront);
    void remove(InputListener* listener);

    // Shields every later group: dispatch ends here whether or not a member took the event.
    void setExclusive(bool exclusive) { m_exclusive = exclusive; }
    bool isExclusive() const { return m_exclusive; }
    // A dialog sets it while shown; while clear only the single listener is offered events.
    void setMembersActive(bool active) { m_membersActive = active; }
    bool areMembersActive() const { return m_membersActive; }
    void setSingleListener(InputListener* listener) { m_single = listener; }
    InputListener* getSingleListener() const { return m_single; }

    const std::vector<InputListener*>& members() const { return m_members; }

private:
    InputListener* m_single = nullptr;       // not owned
    std::vector<InputListener*> m_members;   // not owned
    bool m_exclusive = false;
    bool m_membersActive = true;
};

} // namespace tessaly2
