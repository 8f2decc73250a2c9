/*
 * Passes messages between threads through a locked first-in, first-out list, and keeps one
 * current-queue pointer per thread. Taking a message out and dispatching it are separate steps, so
 * a handler runs without the queue's lock and may post again.
 */
#include "platform/MessageQueue.h"

#include "platform/WindowMessages.h"

namespace tessaly2::platform {

namespace {
thread_local MessageQueue* s_currentQueue = nullptr;
}

void MessageQueue::post(const Message& message)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_messages.push_back(message);
}

void MessageQueue::postQuit(int exitCode)
{
    post(Message{nullptr, WM_QUIT, static_cast<uintptr_t>(exitCode), 0});
}

bool MessageQueue::peek(Message& out)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_messages.empty())
        return false;
    out = m_messages.front();
    m_messages.pop_front();
    return true;
}

intptr_t MessageQueue::dispatch(const Message& message)
{
    return message.target ? message.target->handleMessage(message.message, message.wParam, message.lParam) : 0;
}

MessageQueue* MessageQueue::current()
{
    return s_currentQueue;
}

// The pointer is borrowed, so it must be cleared or replaced before the queue is destroyed.
void MessageQueue::setCurrent(MessageQueue* queue)
{
    s_currentQueue = queue;
}

} // namespace tessaly2::platform
