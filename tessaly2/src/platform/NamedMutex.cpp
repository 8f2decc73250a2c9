/*
 * Hands out one shared mutex object per name and tracks its owner and depth by hand, so the owning
 * thread can lock again. lock() sleeps on m_released until the depth is 0, and unlock() wakes one
 * waiter when the outermost hold ends. Each successful lock() needs its own unlock() on the same
 * thread.
 */
#include "platform/NamedMutex.h"

#include <chrono>
#include <map>

namespace tessaly2::platform {

std::shared_ptr<NamedMutex> NamedMutex::open(const std::string& name)
{
    static std::mutex tableLock;
    // Weak entries: a name lives as long as someone holds it open.
    static std::map<std::string, std::weak_ptr<NamedMutex>> table;

    std::lock_guard<std::mutex> guard(tableLock);
    // A new name gets an empty entry here, and its lock() yields null just as an expired one does,
    // so both cases go on to make a mutex.
    std::weak_ptr<NamedMutex>& entry = table[name];
    if (std::shared_ptr<NamedMutex> existing = entry.lock())
        return existing;
    auto made = std::make_shared<NamedMutex>(name);
    entry = made;
    return made;
}

bool NamedMutex::lock(uint32_t timeoutMs)
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(m_lock);
    if (m_depth > 0 && m_owner == self) {
        ++m_depth;
        return true;
    }
    if (!m_released.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_depth == 0; }))
        return false;
    m_owner = self;
    m_depth = 1;
    return true;
}

void NamedMutex::unlock()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_depth == 0 || m_owner != std::this_thread::get_id())
        return; // not ours to release
    if (--m_depth == 0) {
        m_owner = std::thread::id();
        m_released.notify_one();
    }
}

} // namespace tessaly2::platform
