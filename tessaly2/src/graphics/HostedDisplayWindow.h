#pragma once
// The display the game uses: it draws into the window the host owns.

#include "graphics/DisplayWindow.h"

#include <atomic>

namespace tessaly2 {

class HostedDisplayWindow : public DisplayWindow {
    TESSALY2_CLASS_INFO
public:
    // Makes the process-wide display, takes one reference and attaches it.
    static HostedDisplayWindow* createInstance(HostWindow* window, int32_t width, int32_t height);

    void attach(HostWindow* window, int32_t width, int32_t height);
    bool create() override;
    // Nothing is presented before the game thread enables it.
    void present() override;

    // Game thread, once, when it starts running.
    void enablePresenting() { m_presentEnabled.store(true); }
    bool isPresentEnabled() const { return m_presentEnabled.load(); }

private:
    std::atomic<bool> m_presentEnabled{false};
};

} // namespace tessaly2
