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
    std::weak_ptr<NamedMutex>& entry = table[name];
    if (std::shared_ptr<NamedMutex> existing = entry.lock())
        return existing;
    auto made = std::make_shared<NamedMutex>(name);
    entry = made;
    return made;
}

bool NamedMutex::lock(uint32_t timeoutMs)
{
    return m_mutex.try_lock_for(std::chrono::milliseconds(timeoutMs));
}

void NamedMutex::unlock()
{
    m_mutex.unlock();
}

} // namespace tessaly2::platform
