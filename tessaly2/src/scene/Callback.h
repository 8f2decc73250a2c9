#pragma once
// What a dialog needs of a control (a button, a switch, a slider, an input
// field) to bind it by name without knowing its kind: the owner and handler
// through which the control reports its event, and the input part that
// binding puts at the front of the dialog's input group. A widget derives
// from its node kind and from this, lists this record among its bases and
// answers GameNode::getCallback with itself; it knows nothing of who
// listens. Game thread only.

#include "core/InputHandlerGroup.h"
#include "core/InputListener.h"
#include "core/Object.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace tessaly2 {

class GameNode;

class Callback {
public:
    // Receives the owner given at binding and the control's node; a handler
    // bound to several controls tells them apart by their node names.
    using Handler = std::function<void(void* owner, GameNode& source)>;

    static const ClassInfo kClassInfo;

    virtual const ClassInfo* getClass() const { return &kClassInfo; }
    virtual ~Callback() = default;

    // The listener part that receives the control's mouse and keyboard events.
    virtual InputListener& getInputListener() = 0;
    // Moves the input part to the front of the group. A control of several
    // listener parts (a slider and its arrow buttons) puts each of them.
    virtual void joinInputGroup(InputHandlerGroup& group) { group.add(&getInputListener(), true); }

    // What a dialog's binding does: owner and handler replace the earlier
    // ones, and the input part goes to the front of the group.
    void bind(void* owner, Handler handler, InputHandlerGroup& group)
    {
        m_owner = owner;
        m_handler = std::move(handler);
        joinInputGroup(group);
    }
    // The handler receives the owner as it was given.
    template <typename Owner>
    void setHandler(Owner* owner, std::type_identity_t<std::function<void(Owner* owner, GameNode& source)>> handler)
    {
        m_owner = owner;
        m_handler = nullptr;
        if (handler)
            m_handler = [handler = std::move(handler)](void* bound, GameNode& source) {
                handler(static_cast<Owner*>(bound), source);
            };
    }
    // A handler without owner; an empty one unbinds.
    void setHandler(std::function<void(GameNode& source)> handler)
    {
        m_owner = nullptr;
        m_handler = nullptr;
        if (handler)
            m_handler = [handler = std::move(handler)](void*, GameNode& source) { handler(source); };
    }
    void* getOwner() const { return m_owner; }
    bool isBound() const { return static_cast<bool>(m_handler); }
    // Calls handler(owner, source), if bound; the control passes its own
    // node. The handler may rebind or release the control: it runs on a
    // copy, and nothing here touches the control after.
    void invoke(GameNode& source)
    {
        if (!m_handler)
            return;
        const Handler handler = m_handler;
        handler(m_owner, source);
    }

    // The control that a node is, by its class record, or null for any
    // other node.
    static Callback* of(GameNode* node);

private:
    void* m_owner = nullptr;
    Handler m_handler;
};

} // namespace tessaly2
