#include "core/FrameTimer.h"

#include "platform/Clock.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(FrameTimer, &TaskManager::kClassInfo);

FrameTimer::FrameTimer()
{
    m_now = m_last = platform::timeGetTime();
}

FrameTimer* FrameTimer::create()
{
    destroy();
    return install(new FrameTimer());
}

void FrameTimer::setRate(int32_t framesPerSecond)
{
    if (framesPerSecond <= 0)
        return;
    m_rate = framesPerSecond;
    m_minimumFrameTime = static_cast<uint32_t>(1000 / framesPerSecond);
    m_now = m_last = platform::timeGetTime();
}

void FrameTimer::tick()
{
    // Unsigned subtraction stays right across the wrap of the millisecond counter.
    m_now = platform::timeGetTime();
    uint32_t elapsed = m_now - m_last;
    if (elapsed < m_minimumFrameTime) {
        platform::sleepMs(m_minimumFrameTime - elapsed);
        m_now = platform::timeGetTime();
        elapsed = m_now - m_last;
    }
    if (elapsed > kMaximumElapsedMs)
        elapsed = kMaximumElapsedMs;
    run(elapsed);
    // The time before the tasks ran: their own running time counts towards
    // the next frame.
    m_last = m_now;
}

} // namespace tessaly2
