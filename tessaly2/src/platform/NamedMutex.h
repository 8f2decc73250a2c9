#pragma once
// Named mutexes: recursive, with timed waits, shared by name within this
// process only (never across processes, so no other program can stall ours).

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tessaly2::platform {

class NamedMutex {
public:
    // Opens the mutex of that name, making it on first use. Thread-safe.
    static std::shared_ptr<NamedMutex> open(const std::string& name);

    // Waits up to the timeout; false when it ran out. Recursive on one thread.
    bool lock(uint32_t timeoutMs);
    void unlock();

    const std::string& name() const { return m_name; }

    explicit NamedMutex(std::string name) : m_name(std::move(name)) {}

private:
    std::string m_name;
    // A recursive timed mutex of our own: owner and depth under a plain lock,
    // which the thread sanitizer follows exactly.
    std::mutex m_lock;
    std::condition_variable m_released;
    std::thread::id m_owner;   // guarded by m_lock
    uint32_t m_depth = 0;      // guarded by m_lock
};

} // namespace tessaly2::platform
