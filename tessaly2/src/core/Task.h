#pragma once
// Something that runs once per frame with the elapsed milliseconds.
// Game thread only.

#include "core/Object.h"

namespace tessaly2 {

class Task : public Object {
    TESSALY2_CLASS_INFO
public:
    // Called once, before the first update.
    virtual void start() {}
    virtual void update(uint32_t elapsedMs) { (void)elapsedMs; }
    // Called when the task leaves its task manager.
    virtual void stop() {}
    virtual void setActive(bool active) { m_active = active; }

    bool isActive() const { return m_active; }
    bool isRegistered() const { return m_registered; }
    bool isStarted() const { return m_started; }

private:
    friend class TaskManager;
    bool m_active = true;
    bool m_registered = false;
    bool m_started = false;
};

} // namespace tessaly2
