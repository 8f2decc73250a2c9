/*
 * Holds the process-wide display and acts as the input area that supplies focus, cursor and size.
 * Task updates lead to present, which draws nothing here and is left to subclasses. Window
 * messages pass through the listeners before they change the focus flag, and end in the platform's
 * default procedure.
 */
#include "graphics/DisplayWindow.h"

#include "platform/WindowMessages.h"
#include "tessaly2/HostWindow.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(DisplayWindow, &Task::classInfo);

DisplayWindow* DisplayWindow::s_instance = nullptr;

DisplayWindow::DisplayWindow()
{
    InputArea::setCurrent(this);
}

DisplayWindow::~DisplayWindow()
{
    // A newer display may already have taken either role, so each pointer is cleared only while it
    // still names this object.
    if (InputArea::current() == this)
        InputArea::setCurrent(nullptr);
    if (s_instance == this)
        s_instance = nullptr;
}

bool DisplayWindow::getInputCursor(int32_t& x, int32_t& y) const
{
    return m_window && m_window->getCursorPosition(x, y);
}

void DisplayWindow::destroyInstance()
{
    if (DisplayWindow* display = s_instance) {
        // Cleared before the release, so code that runs during destruction already finds no
        // instance.
        s_instance = nullptr;
        display->release();
    }
}

void DisplayWindow::createListenerList()
{
    if (!m_listeners)
        m_listeners = new MessageListenerList();
}

bool DisplayWindow::create()
{
    createListenerList();
    return true;
}

void DisplayWindow::update(uint32_t)
{
    present();
}

void DisplayWindow::present()
{
}

void DisplayWindow::releaseDisplay()
{
    m_window = nullptr;
}

void DisplayWindow::setCursorShape(int32_t shape)
{
    if (shape < 0 || shape > CursorIBeam)
        shape = CursorArrow;
    // The shape starts at -1, so the first request differs and goes through.
    if (shape == m_cursorShape)
        return;
    m_cursorShape = shape;
    if (m_window)
        m_window->setCursorShape(shape);
}

intptr_t DisplayWindow::windowProc(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (m_listeners)
        m_listeners->dispatch(message, wParam, lParam);
    switch (message) {
    case platform::WM_SETFOCUS:
        m_focused = true;
        break;
    case platform::WM_KILLFOCUS:
        m_focused = false;
        break;
    default:
        break;
    }
    return platform::defWindowProc(window, message, wParam, lParam);
}

} // namespace tessaly2
