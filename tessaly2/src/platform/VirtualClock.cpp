/*
 * Picks between adding to the shared atomic time and really blocking by comparing thread ids on
 * each call.
 */
#include "platform/VirtualClock.h"

#include <chrono>

namespace tessaly2::platform {

void VirtualClock::sleep(uint32_t milliseconds)
{
    if (std::this_thread::get_id() == m_stepper.load()) {
        m_now.fetch_add(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace tessaly2::platform
