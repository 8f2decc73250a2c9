#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <time.h>

namespace tessaly2::platform {

namespace {

std::atomic<ClockSource*> s_installed{nullptr};

uint32_t realNow()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    // Start at 1 so that the very first reading is not 0 either.
    const auto ms = duration_cast<milliseconds>(steady_clock::now() - start).count() + 1;
    return static_cast<uint32_t>(ms);
}

} // namespace

uint32_t timeGetTime()
{
    ClockSource* source = s_installed.load(std::memory_order_acquire);
    const uint32_t t = source ? source->now() : realNow();
    // 0 means "never" to callers that keep timestamps, so it is skipped at the wrap.
    return t == 0 ? 1 : t;
}

void sleepMs(uint32_t milliseconds)
{
    if (ClockSource* source = s_installed.load(std::memory_order_acquire)) {
        source->sleep(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint64_t threadCpuTimeNs()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0;
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

void setClockSource(ClockSource* source)
{
    s_installed.store(source, std::memory_order_release);
}

} // namespace tessaly2::platform
