#pragma once
// A clock that only one thread moves on, by sleeping: the stepping thread's
// sleep adds its length at once, any other thread's sleep is a real one.
// With it the game's frames see the same times however long they take, so a
// scripted headless run replays the same game.

#include "platform/Clock.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace tessaly2::platform {

class VirtualClock final : public ClockSource {
public:
    explicit VirtualClock(uint32_t start = 1) : m_now(start) {}

    // Callable on any thread.
    uint32_t now() override { return m_now.load(); }
    void sleep(uint32_t milliseconds) override;

    // The thread whose sleeps move the clock; none until set, so that every
    // sleep is a real one.
    void setSteppingThread(std::thread::id thread) { m_stepper.store(thread); }

private:
    std::atomic<uint32_t> m_now;
    std::atomic<std::thread::id> m_stepper{};
};

} // namespace tessaly2::platform
