#pragma once
// A clock that tests move by hand; sleeping advances it.

#include "platform/Clock.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace korvane::testing {

class FakeClock : public tessaly2::platform::ClockSource {
public:
    // Installs itself as the engine's clock until destroyed.
    explicit FakeClock(uint32_t start = 1000);
    ~FakeClock();

    uint32_t now() override { return m_now.load(); }
    void sleep(uint32_t milliseconds) override;
    void advance(uint32_t milliseconds) { m_now.fetch_add(milliseconds); }

    std::vector<uint32_t> sleeps() const;

private:
    std::atomic<uint32_t> m_now;
    mutable std::mutex m_lock;
    std::vector<uint32_t> m_sleeps; // guarded by m_lock
};

} // namespace korvane::testing
