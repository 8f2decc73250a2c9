/*
 * Sleeps are logged under a lock and added to an atomic time, so threads may sleep while a test
 * reads both.
 */
#include "FakeClock.h"

#include <thread>

namespace korvane::testing {

FakeClock::FakeClock(uint32_t start) : m_now(start)
{
    tessaly2::platform::setClockSource(this);
}

FakeClock::~FakeClock()
{
    tessaly2::platform::setClockSource(nullptr);
}

void FakeClock::sleep(uint32_t milliseconds)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_sleeps.push_back(milliseconds);
    }
    advance(milliseconds);
    // No real waiting happened, so a loop of sleeps still offers other threads a turn.
    std::this_thread::yield();
}

std::vector<uint32_t> FakeClock::sleeps() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sleeps;
}

} // namespace korvane::testing
