#include "platform/MemoryWindow.h"

#include <cstring>

namespace tessaly2::platform {

void convertFrame(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format,
                  std::vector<uint32_t>& out)
{
    out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
    if (!pixels)
        return;
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = bytes + static_cast<ptrdiff_t>(y) * pitch;
        uint32_t* target = out.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        if (format == PixelFormat::Argb8888) {
            std::memcpy(target, row, static_cast<size_t>(width) * 4);
            for (int32_t x = 0; x < width; ++x)
                target[x] |= 0xFF000000u;
        } else {
            for (int32_t x = 0; x < width; ++x) {
                uint16_t p;
                std::memcpy(&p, row + 2 * x, 2);
                const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
                target[x] = 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
            }
        }
    }
}

MemoryWindow::MemoryWindow(int32_t width, int32_t height)
    : m_clientWidth(width), m_clientHeight(height), m_cursorX(width / 2), m_cursorY(height / 2)
{
}

void MemoryWindow::presentFrame(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format)
{
    if (width <= 0 || height <= 0)
        return;
    std::vector<uint32_t> frame;
    convertFrame(pixels, width, height, pitch, format, frame);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_frame.swap(frame);
        m_frameWidth = width;
        m_frameHeight = height;
    }
    m_frames.fetch_add(1);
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
    m_boxes.push_back(caption.empty() ? text : caption + ": " + text);
    return 1;
}

void MemoryWindow::minimize()
{
    m_minimized.store(true);
}

void MemoryWindow::postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_posted.push_back({message, wParam, lParam});
}

void MemoryWindow::close()
{
    m_closed.store(true);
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
    std::lock_guard<std::mutex> guard(m_lock);
    x = m_cursorX;
    y = m_cursorY;
    return true;
}

void MemoryWindow::setCursorPosition(int32_t x, int32_t y)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_cursorX = x;
    m_cursorY = y;
}

std::vector<uint32_t> MemoryWindow::lastFrame(int32_t& width, int32_t& height) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    width = m_frameWidth;
    height = m_frameHeight;
    return m_frame;
}

std::vector<std::string> MemoryWindow::messageBoxes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_boxes;
}

bool MemoryWindow::takePosted(PostedMessage& out)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_posted.empty())
        return false;
    out = m_posted.front();
    m_posted.pop_front();
    return true;
}

} // namespace tessaly2::platform
