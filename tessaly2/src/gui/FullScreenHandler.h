#pragma once
// The window controls of a full-screen game: a quit, a restore (only where
// the display may switch modes) and a minimise button in a row that ends at
// the node's origin, with an input manager of their own. It also mutes all
// sound while the window has lost the focus. Data files make it as
// "FullScreenHandler", its buttons from the children "button_quit",
// "button_restore" and "button_minimize".

#include "core/InputHandlerGroup.h"
#include "core/InputManager.h"
#include "core/MessageListenerList.h"
#include "core/Ref.h"
#include "core/TaskManager.h"
#include "scene/GameNode.h"

#include <cstdint>

namespace tessaly2 {

class Button;

class FullScreenHandler : public GameNode, public MessageListener {
    TESSALY2_CLASS_INFO
public:
    // The node's keys; then it listens to the display's messages, its input
    // manager runs in the frame timer and hears the window too, and the
    // buttons are made: a child that is missing or makes no button is
    // skipped. Without a display or a frame timer it registers nowhere.
    explicit FullScreenHandler(const Node& data);
    FullScreenHandler(const FullScreenHandler&) = delete;
    FullScreenHandler& operator=(const FullScreenHandler&) = delete;
    // Leaves the display's listeners and the frame timer before anything it
    // registered there is let go.
    ~FullScreenHandler() override;

    // The factory's creator for "FullScreenHandler".
    static Object* create(Abstract& entry);

    // Host thread. Losing the focus asks the sound manager to mute and
    // regaining it to unmute; the sound manager's next update does it, on
    // the game thread.
    void onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // The buttons' handlers: the current scene is asked to close and, when
    // it lets the window close (a scene's default answer), the window
    // closes; the display toggles full screen; the window minimises.
    static void onQuit();
    static void onRestore();
    static void onMinimize();

    Button* getQuitButton() const { return m_quitButton.get(); }
    Button* getRestoreButton() const { return m_restoreButton.get(); }
    Button* getMinimizeButton() const { return m_minimizeButton.get(); }
    InputManager* getInputManager() const { return m_input.get(); }

private:
    // The button of the child `key`, placed left of those made before and
    // bound to `handler`; null when there is none.
    Button* makeButton(const Node& data, const char* key, void (*handler)(), int32_t& rowWidth);

    InputHandlerGroup m_group;
    Ref<InputManager> m_input;
    // Where the handler and its input manager registered, held so that the
    // destructor leaves the very lists it joined, even once the display or
    // the frame timer has been replaced.
    Ref<MessageListenerList> m_listeners;
    Ref<TaskManager> m_tasks;
    Ref<Button> m_minimizeButton;
    Ref<Button> m_restoreButton;
    Ref<Button> m_quitButton;
};

} // namespace tessaly2
