#pragma once
// The game loop's task manager: paces frames to a minimum frame time and
// hands every task the elapsed milliseconds, clamped. Game thread only.

#include "core/Service.h"
#include "core/TaskManager.h"

namespace tessaly2 {

class FrameTimer : public TaskManager, public Service<FrameTimer> {
    TESSALY2_CLASS_INFO
public:
    FrameTimer();

    // Makes the process-wide frame timer, replacing an earlier one. Made and
    // destroyed on the host thread.
    static FrameTimer* create();
    using Service::destroy;

    // Minimum frame time = 1000 / rate, the remainder dropped; restarts the
    // frame clock at the present time.
    void setRate(int32_t framesPerSecond);
    int32_t getRate() const { return m_rate; }
    uint32_t getMinimumFrameTime() const { return m_minimumFrameTime; }

    // One frame: sleep once for what is left of the minimum frame time,
    // then run the tasks with at most 100 ms.
    void tick();

    static constexpr uint32_t kMaximumElapsedMs = 100;

private:
    int32_t m_rate = 50;
    uint32_t m_now = 0;
    uint32_t m_last = 0;
    uint32_t m_minimumFrameTime = 20;
};

} // namespace tessaly2
