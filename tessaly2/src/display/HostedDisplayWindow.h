#pragma once
// The display the game uses: it draws into the window the host owns, in
// the host's window only (it never changes the mode).

#include "display/DisplayWindow.h"

#include <atomic>

namespace tessaly2 {

class HostedDisplayWindow : public DisplayWindow {
    TESSALY2_CLASS_INFO
public:
    // Makes the process-wide display (destroying an earlier one first) and
    // attaches it. Check getCanvas(): without one the device could not be
    // made. Host thread.
    static HostedDisplayWindow* createInstance(HostWindow* window, int32_t width, int32_t height);

    bool attach(HostWindow* window, int32_t width, int32_t height);
    // The listeners, the device in the host's window and the canvas; no
    // retry and no message box: the caller decides.
    bool create() override;
    // Nothing is presented before the game thread enables it.
    void present() override;
    void toggleFullScreen() override {}

    // Game thread, once, when it starts running.
    void enablePresenting() { m_presentEnabled.store(true); }
    bool isPresentEnabled() const { return m_presentEnabled.load(); }

protected:
    bool quitsWithWindow() const override { return false; }

private:
    std::atomic<bool> m_presentEnabled{false};
};

} // namespace tessaly2
