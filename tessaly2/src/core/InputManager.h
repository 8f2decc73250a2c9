#pragma once
// Records key states, queues the window's key, character and mouse messages
// (host thread) and dispatches them at the next frame to its handler groups
// (game thread); the first listener that takes an event ends its dispatch.

#include "core/InputHandlerGroup.h"
#include "core/MessageListenerList.h"
#include "core/Task.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace tessaly2 {

// What input needs to know of the display. The display registers itself.
class InputArea {
public:
    virtual bool hasInputFocus() const = 0;
    // The pointer in client coordinates; false when unknown.
    virtual bool getInputCursor(int32_t& x, int32_t& y) const = 0;
    virtual int32_t getInputWidth() const = 0;
    virtual int32_t getInputHeight() const = 0;

    static InputArea* current() { return s_current.load(); }
    static void setCurrent(InputArea* area) { s_current.store(area); }

protected:
    ~InputArea() = default;

private:
    static std::atomic<InputArea*> s_current;
};

class InputManager : public Task, public MessageListener {
    TESSALY2_CLASS_INFO
public:
    InputManager();

    // Host thread: records key states and queues input messages.
    void onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // Appends: groups added earlier are offered events first.
    void addHandlerGroup(InputHandlerGroup* group);
    // Puts the group first, taking it out of wherever it stood, so that the
    // dialog opened last is offered events before everything behind it.
    void addHandlerGroupAtFront(InputHandlerGroup* group);
    void removeHandlerGroup(InputHandlerGroup* group);
    void removeListener(InputListener* listener);
    // Thread-safe.
    void clearEvents();

    void update(uint32_t elapsedMs) override;
    // Deactivating also empties the queue.
    void setActive(bool active) override;

    virtual void dispatchKeyDown(int32_t key);
    virtual void dispatchKeyUp(int32_t key);
    virtual void dispatchChar(int32_t code);
    virtual void dispatchMouseMove(int32_t x, int32_t y, uint32_t keyFlags);
    virtual void dispatchLeftButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick);
    virtual void dispatchLeftButtonUp(int32_t x, int32_t y, uint32_t keyFlags);
    virtual void dispatchMiddleButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick);
    virtual void dispatchMiddleButtonUp(int32_t x, int32_t y, uint32_t keyFlags);
    virtual void dispatchRightButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick);
    virtual void dispatchRightButtonUp(int32_t x, int32_t y, uint32_t keyFlags);

    int32_t getMouseX() const { return m_mouseX; }
    int32_t getMouseY() const { return m_mouseY; }
    size_t queuedEvents();

    // One byte per virtual-key code, 1 while the key is down; shared by the
    // whole library. Written from both threads, read on the game thread.
    static bool isKeyDown(uint32_t key) { return key < 256 && s_keyStates[key].load(std::memory_order_relaxed); }
    static void setKeyState(uint32_t key, bool down)
    {
        if (key < 256)
            s_keyStates[key].store(down ? 1 : 0, std::memory_order_relaxed);
    }

private:
    struct InputEvent {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    void dispatch(const InputEvent& event);
    // Offers the event to the groups in order until a listener takes it or an
    // exclusive group ends the walk.
    template <typename Offer>
    void offer(const Offer& call);

    std::vector<InputHandlerGroup*> m_groups; // not owned; game thread only
    std::mutex m_queueLock;
    std::deque<InputEvent> m_queue;           // guarded by m_queueLock
    std::atomic<bool> m_accepting{true};      // the task's active flag as the host thread sees it
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;

    static std::atomic<uint8_t> s_keyStates[256];
};

} // namespace tessaly2
