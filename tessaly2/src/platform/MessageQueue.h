#pragma once
// A thread's message queue: other threads post, the owning thread peeks.

#include <cstdint>
#include <deque>
#include <mutex>

namespace tessaly2::platform {

// Something a queued message can be addressed to; dispatching calls it on
// the thread that takes the message out.
class MessageTarget {
public:
    virtual intptr_t handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;

protected:
    ~MessageTarget() = default;
};

struct Message {
    MessageTarget* target = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class MessageQueue {
public:
    // Thread-safe.
    void post(const Message& message);
    // Posts WM_QUIT with the exit code in wParam. Thread-safe.
    void postQuit(int exitCode);
    // Takes the oldest message out; false when the queue is empty. Thread-safe.
    bool peek(Message& out);

    // Hands the message to its target; 0 when it has none.
    static intptr_t dispatch(const Message& message);

    // The queue of the calling thread, if that thread set one.
    static MessageQueue* current();
    static void setCurrent(MessageQueue* queue);

private:
    std::mutex m_lock;
    std::deque<Message> m_messages; // guarded by m_lock
};

} // namespace tessaly2::platform
