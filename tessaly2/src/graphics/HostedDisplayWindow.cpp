/*
 * Replaces the process-wide display with one bound to the host's window, and holds back presenting
 * until an atomic flag is set.
 */
#include "graphics/HostedDisplayWindow.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(HostedDisplayWindow, &DisplayWindow::classInfo);

HostedDisplayWindow* HostedDisplayWindow::createInstance(HostWindow* window, int32_t width, int32_t height)
{
    destroyInstance();
    auto* display = new HostedDisplayWindow();
    s_instance = display;
    // This is the reference that destroyInstance later releases.
    display->addRef();
    display->attach(window, width, height);
    return display;
}

void HostedDisplayWindow::attach(HostWindow* window, int32_t width, int32_t height)
{
    setHwnd(window);
    setName("");
    setSize(width, height);
    create();
}

bool HostedDisplayWindow::create()
{
    createListenerList();
    return true;
}

void HostedDisplayWindow::present()
{
    // Atomic, because another thread may set the flag while updates already run.
    if (m_presentEnabled.load())
        DisplayWindow::present();
}

} // namespace tessaly2
