/*
 * Stands in for a real window by keeping frames, cursor, clipboard, message boxes and posted
 * messages in memory, where other code can read them back. m_lock guards the plain data, atomics
 * hold the counters, and m_stepLock with m_stepChanged serves frame stepping. When stepping, the
 * thread that draws blocks in frameEnded() while a controlling thread uses waitForFrameEnd() and
 * then letFramesGo() to release it. Closing the window or switching stepping off also releases it.
 */
#include "platform/MemoryWindow.h"

#include <chrono>

namespace tessaly2::platform {

// The cursor starts in the centre: 800 by 600 puts it at 400, 300.
MemoryWindow::MemoryWindow(int32_t width, int32_t height)
    : m_clientWidth(width), m_clientHeight(height), m_cursorX(width / 2), m_cursorY(height / 2)
{
}

void MemoryWindow::presentFrame(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format,
                                 const FrameArea* written, int32_t writtenCount)
{
    // An Empty result is not counted at all. Any other counts as a frame, and Changed counts as a
    // change as well.
    const PresentedFrame::Stored stored = m_frame.store(pixels, width, height, pitch, format, written, writtenCount);
    if (stored == PresentedFrame::Stored::Empty)
        return;
    m_frames.fetch_add(1);
    if (stored == PresentedFrame::Stored::Changed)
        m_changes.fetch_add(1);
}

void MemoryWindow::setCursorShape(int32_t shape)
{
    m_cursor.store(shape);
}

std::string MemoryWindow::getClipboardText()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_clipboard;
}

void MemoryWindow::setClipboardText(const std::string& text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_clipboard = text;
}

int32_t MemoryWindow::messageBox(const std::string& text, const std::string& caption, uint32_t)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The box is recorded and answered at once, so the caller never waits for a user. Caption
    // "Error" with text "No disk" is kept as "Error: No disk".
    m_boxes.push_back(caption.empty() ? text : caption + ": " + text);
    return 1;
}

void MemoryWindow::minimize()
{
    m_minimized.store(true);
}

void MemoryWindow::show()
{
    m_shown.fetch_add(1);
}

bool MemoryWindow::getScreenSize(int32_t& width, int32_t& height)
{
    std::lock_guard<std::mutex> guard(m_lock);
    width = m_screenWidth;
    height = m_screenHeight;
    return true;
}

void MemoryWindow::setScreenSize(int32_t width, int32_t height)
{
    // Both values change under one lock, so a reader never pairs a new width with an old height.
    std::lock_guard<std::mutex> guard(m_lock);
    m_screenWidth = width;
    m_screenHeight = height;
}

void MemoryWindow::moveTo(int32_t x, int32_t y)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_x = x;
    m_y = y;
}

void MemoryWindow::position(int32_t& x, int32_t& y) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    x = m_x;
    y = m_y;
}

void MemoryWindow::invalidate()
{
    m_invalidations.fetch_add(1);
}

void MemoryWindow::postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_posted.push_back({message, wParam, lParam});
}

void MemoryWindow::close()
{
    {
        // The flag is atomic, yet it is set under m_stepLock: otherwise a waiter could test it,
        // miss the notification and then go to sleep.
        std::lock_guard<std::mutex> guard(m_stepLock);
        m_closed.store(true);
    }
    m_stepChanged.notify_all();
}

void MemoryWindow::frameEnded()
{
    std::unique_lock<std::mutex> guard(m_stepLock);
    // Frames are numbered from 1. The local copy fixes which frame this call waits for, even if
    // m_ended moves on.
    const uint32_t frame = ++m_ended;
    m_stepChanged.notify_all();
    // With m_letGo at 2, frame 3 waits here; letFramesGo(5) then lets frames 3, 4 and 5 through.
    // Waiting releases the lock, which allows waitForFrameEnd() to see the new count.
    m_stepChanged.wait(guard, [&] { return !m_stepping || m_closed.load() || m_letGo >= frame; });
}

void MemoryWindow::setStepping(bool stepping)
{
    {
        std::lock_guard<std::mutex> guard(m_stepLock);
        // Turning stepping off frees a blocked frame. m_letGo keeps its value, so after turning it
        // on again frames up to that number still pass.
        m_stepping = stepping;
    }
    m_stepChanged.notify_all();
}

uint32_t MemoryWindow::framesEnded() const
{
    std::lock_guard<std::mutex> guard(m_stepLock);
    return m_ended;
}

bool MemoryWindow::waitForFrameEnd(uint32_t frame, uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_stepLock);
    // Closing also ends the wait, so the count is tested once more: the result is true only if the
    // frame was reached. A frame that has already ended returns at once.
    return m_stepChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_ended >= frame || m_closed.load(); }) &&
           m_ended >= frame;
}

void MemoryWindow::letFramesGo(uint32_t frame)
{
    {
        std::lock_guard<std::mutex> guard(m_stepLock);
        // The number is a limit, not an increment, and a lower one holds later frames again.
        m_letGo = frame;
    }
    m_stepChanged.notify_all();
}

void MemoryWindow::getClientSize(int32_t& width, int32_t& height)
{
    std::lock_guard<std::mutex> guard(m_lock);
    width = m_clientWidth;
    height = m_clientHeight;
}

void MemoryWindow::setClientSize(int32_t width, int32_t height)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_clientWidth = width;
    m_clientHeight = height;
}

bool MemoryWindow::getCursorPosition(int32_t& x, int32_t& y)
{
    // fit() takes m_lock itself, so it must run before the lock below; the mutex is not recursive.
    const WindowFit shown = fit();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        x = m_cursorX;
        y = m_cursorY;
    }
    shown.toPicture(x, y);
    return true;
}

void MemoryWindow::setPictureSize(int32_t width, int32_t height)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_pictureWidth = width;
    m_pictureHeight = height;
}

WindowFit MemoryWindow::fit() const
{
    int32_t width = 0, height = 0;
    m_frame.size(width, height);
    std::lock_guard<std::mutex> guard(m_lock);
    // With no frame width to go by, the size from setPictureSize() is used instead.
    if (width <= 0) {
        width = m_pictureWidth;
        height = m_pictureHeight;
    }
    return WindowFit(width, height, m_clientWidth, m_clientHeight);
}

void MemoryWindow::setCursorPosition(int32_t x, int32_t y)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Stored in client coordinates; getCursorPosition() converts them to the picture's on each
    // read, so a later resize changes its answer.
    m_cursorX = x;
    m_cursorY = y;
}

std::vector<uint32_t> MemoryWindow::lastFrame(int32_t& width, int32_t& height) const
{
    int32_t clientWidth = 0, clientHeight = 0;
    {
        // The client size is copied out first, so m_lock is not held while the picture is made.
        std::lock_guard<std::mutex> guard(m_lock);
        clientWidth = m_clientWidth;
        clientHeight = m_clientHeight;
    }
    return m_frame.shownIn(clientWidth, clientHeight, width, height);
}

std::vector<uint32_t> MemoryWindow::presentedFrame(int32_t& width, int32_t& height) const
{
    // Unlike lastFrame(), this takes no account of the client size.
    return m_frame.copy(width, height);
}

std::vector<std::string> MemoryWindow::messageBoxes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_boxes;
}

bool MemoryWindow::takePosted(PostedMessage& out)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Does not wait: an empty queue returns false and leaves the output untouched. Otherwise
    // messages come out in the order they were posted.
    if (m_posted.empty())
        return false;
    out = m_posted.front();
    m_posted.pop_front();
    return true;
}

} // namespace tessaly2::platform
