/*
 * Puts the process-wide display into a window that the host already owns. createInstance replaces
 * the earlier display before attaching the new one, and present drops frames until the game thread
 * enables them.
 */
#include "display/HostedDisplayWindow.h"

#include "graphics/Canvas.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(HostedDisplayWindow, &DisplayWindow::kClassInfo);

HostedDisplayWindow* HostedDisplayWindow::createInstance(HostWindow* window, int32_t width, int32_t height)
{
    destroy();
    auto* display = new HostedDisplayWindow();
    install(display);
    display->attach(window, width, height);
    return display;
}

bool HostedDisplayWindow::attach(HostWindow* window, int32_t width, int32_t height)
{
    setHwnd(window);
    setName("");
    setX(0);
    setY(0);
    setSize(width, height);
    setRequestedBytesPerPixel(0);
    setFullScreenFlag(false);
    return create();
}

bool HostedDisplayWindow::create()
{
    createListenerList();
    // Must come before createScreenCanvas, which builds on the back buffer; a failure here leaves
    // getCanvas() null.
    if (!platform::displaySucceeded(initDirectDraw()))
        return false;
    createScreenCanvas();
    return getCanvas() != nullptr;
}

void HostedDisplayWindow::present()
{
    if (m_presentEnabled.load())
        DisplayWindow::present();
}

} // namespace tessaly2
