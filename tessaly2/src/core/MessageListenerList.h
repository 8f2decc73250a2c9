#pragma once
// The listeners of the game window's raw messages. Dispatch runs on the
// host's thread; listeners register from the game thread.

#include "core/Object.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaly2 {

class MessageListener {
public:
    virtual void onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;

protected:
    ~MessageListener() = default;
};

class MessageListenerList : public Object {
    TESSALY2_CLASS_INFO
public:
    // Both wait, without limit, for a dispatch running on another thread. A
    // change made by a listener on the dispatching thread takes effect once
    // that dispatch has walked the whole list. Thread-safe.
    virtual void add(MessageListener* listener);
    virtual void remove(MessageListener* listener);

    // Every listener in registration order. Thread-safe; a listener that is
    // removed by another thread is never called after remove() returns.
    void dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam);

    bool isBusy() const { return m_dispatchDepth.load() > 0; }
    bool contains(MessageListener* listener);
    // Changes from other threads that found the list in use and wait for it:
    // lets a test know that one is held up by a running dispatch.
    int32_t getWaitingChanges() const { return m_waitingChanges.load(); }

private:
    void apply(bool adding, MessageListener* listener);
    bool onDispatchingThread() const;

    // Held for a whole dispatch and for every change. Recursive so that a
    // listener may dispatch again, or change the list, without deadlock.
    std::recursive_mutex m_lock;
    std::vector<MessageListener*> m_listeners; // guarded by m_lock; not owned
    struct Change {
        bool adding;
        MessageListener* listener;
    };
    std::vector<Change> m_pending;              // guarded by m_lock
    std::atomic<int> m_dispatchDepth{0};        // written under m_lock
    std::atomic<std::thread::id> m_dispatcher{}; // written under m_lock
    std::atomic<int32_t> m_waitingChanges{0};
};

} // namespace tessaly2
