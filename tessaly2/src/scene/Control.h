#pragma once
// What a dialog needs of a control (a button, a switch, a slider, an input
// field) to bind it by name without knowing its kind: the one callback
// through which the control reports its event, and the input part that
// binding puts at the front of the dialog's input group. A widget derives
// from its node kind and from this; it knows nothing of who listens.
// Game thread only.

#include "core/InputHandlerGroup.h"
#include "core/InputListener.h"

#include <functional>
#include <utility>

namespace tessaly2 {

class GameNode;

class Control {
public:
    // Receives the control's node; a handler bound to several controls tells
    // them apart by their node names.
    using Handler = std::function<void(GameNode& source)>;

    virtual ~Control() = default;

    // The node that this control is: the source its handler receives.
    virtual GameNode& getControlNode() = 0;
    // The listener part that receives the control's mouse and keyboard events.
    virtual InputListener& getInputListener() = 0;
    // Moves the input part to the front of the group. A control of several
    // listener parts (a slider and its arrow buttons) puts each of them.
    virtual void joinInputGroup(InputHandlerGroup& group) { group.add(&getInputListener(), true); }

    // What a dialog's binding does: the handler replaces the earlier one, and
    // the input part goes to the front of the group.
    void bind(Handler handler, InputHandlerGroup& group)
    {
        m_handler = std::move(handler);
        joinInputGroup(group);
    }
    // An empty handler unbinds.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    bool isBound() const { return static_cast<bool>(m_handler); }
    // Calls the bound handler, if any. The handler may rebind or release the
    // control: it runs on a copy, and nothing here touches the control after.
    void fire()
    {
        if (!m_handler)
            return;
        const Handler handler = m_handler;
        handler(getControlNode());
    }

    // The control that a node is, or null for any other node.
    static Control* of(GameNode* node);

private:
    Handler m_handler;
};

} // namespace tessaly2
