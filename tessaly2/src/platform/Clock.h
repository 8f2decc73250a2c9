#pragma once
// The engine's one millisecond clock. Tests replace its source with a fake.

#include <cstdint>

namespace tessaly2::platform {

class ClockSource {
public:
    virtual uint32_t now() = 0;
    virtual void sleep(uint32_t milliseconds) = 0;

protected:
    ~ClockSource() = default;
};

// Milliseconds since an arbitrary start: monotonic, wrapping at 2^32, never 0.
// Callable on any thread.
uint32_t timeGetTime();

// Callable on any thread.
void sleepMs(uint32_t milliseconds);

// Nanoseconds of processor time the calling thread has used: for
// benchmarks, which count one thread's work apart from its waits and from
// the other threads. Not replaced by a test's source.
uint64_t threadCpuTimeNs();

// Installs a replacement source (null restores the real clock). Only for
// tests: the caller keeps the source alive while it is installed.
void setClockSource(ClockSource* source);

} // namespace tessaly2::platform
