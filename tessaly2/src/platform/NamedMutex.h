#pragma once
// Named mutexes: recursive, with timed waits, shared by name within this
// process only (never across processes, so no other program can stall ours).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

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
    std::recursive_timed_mutex m_mutex;
};

} // namespace tessaly2::platform
