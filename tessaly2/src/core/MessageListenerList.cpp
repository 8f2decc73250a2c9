/*
 * Sends window messages to registered listeners and lets the list change while a walk is running.
 * One recursive lock covers walks and changes, so another thread's change waits for the walk to
 * finish. A change from inside a walk is queued, and the outermost dispatch applies the queue in
 * request order.
 */
#include "core/MessageListenerList.h"

#include <algorithm>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(MessageListenerList, &Object::kClassInfo);

bool MessageListenerList::onDispatchingThread() const
{
    // The depth test is needed because m_dispatcher keeps the last thread's id after its dispatch
    // has ended.
    return m_dispatchDepth.load() > 0 && m_dispatcher.load() == std::this_thread::get_id();
}

void MessageListenerList::add(MessageListener* listener)
{
    if (listener)
        apply(true, listener);
}

void MessageListenerList::remove(MessageListener* listener)
{
    if (listener)
        apply(false, listener);
}

void MessageListenerList::apply(bool adding, MessageListener* listener)
{
    // Blocks while another thread dispatches; re-entered at once on our own.
    std::unique_lock<std::recursive_mutex> guard(m_lock, std::try_to_lock);
    if (!guard.owns_lock()) {
        m_waitingChanges.fetch_add(1);
        guard.lock();
        m_waitingChanges.fetch_sub(1);
    }
    // Erasing during the walk would shift the indices: with three listeners, removing index 1 at i
    // = 1 moves the third to 1, and the walk goes on to 2 and skips it.
    if (onDispatchingThread()) {
        m_pending.push_back({adding, listener});
        return;
    }
    const auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (adding) {
        if (found == m_listeners.end())
            m_listeners.push_back(listener);
    } else {
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
    }
}

void MessageListenerList::dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_dispatcher.store(std::this_thread::get_id());
    m_dispatchDepth.fetch_add(1);
    // Changes requested by listeners wait until the outermost walk ends.
    for (size_t i = 0; i < m_listeners.size(); ++i)
        m_listeners[i]->onMessage(message, wParam, lParam);
    // fetch_sub returns the earlier depth, so a nested dispatch sees 2 or more and leaves the
    // queue alone. The depth must be 0 before apply runs, or apply would queue the changes again.
    if (m_dispatchDepth.fetch_sub(1) == 1) {
        std::vector<Change> changes;
        changes.swap(m_pending);
        for (const Change& change : changes)
            apply(change.adding, change.listener);
    }
}

bool MessageListenerList::contains(MessageListener* listener)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
}

} // namespace tessaly2
