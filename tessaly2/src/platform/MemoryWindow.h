#pragma once
// A window with no screen: it keeps the last presented frame as ARGB8888 and
// records what the game asked of it. For the headless host and tests.
// The screen it claims to be on is 1920 x 1080 until set. Like the real
// window it shows a frame of another size than its client area fitted to it
// (WindowFit), and its pointer is read in the frame's coordinates.

#include "platform/PresentedFrame.h"
#include "tessaly2/HostWindow.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace tessaly2::platform {

struct PostedMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

class MemoryWindow : public HostWindow {
public:
    MemoryWindow(int32_t width, int32_t height);
    virtual ~MemoryWindow() = default;

    void presentFrame(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format,
                      const FrameArea* written = nullptr, int32_t writtenCount = -1) override;
    void setCursorShape(int32_t shape) override;
    std::string getClipboardText() override;
    void setClipboardText(const std::string& text) override;
    // Answers IDOK at once; the text is kept.
    int32_t messageBox(const std::string& text, const std::string& caption, uint32_t flags) override;
    void minimize() override;
    void show() override;
    bool getScreenSize(int32_t& width, int32_t& height) override;
    void moveTo(int32_t x, int32_t y) override;
    // Counted only: there is nothing to paint.
    void invalidate() override;
    void postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void close() override;
    void getClientSize(int32_t& width, int32_t& height) override;
    bool getCursorPosition(int32_t& x, int32_t& y) override;
    // While stepping, holds the game thread until the host lets the frame go.
    void frameEnded() override;

    // All below are thread-safe.
    void setClientSize(int32_t width, int32_t height);
    // Where the pointer rests, in the client area; the middle of the window until set.
    void setCursorPosition(int32_t x, int32_t y);
    // The size of the frames to come, for the fit before the first arrives.
    void setPictureSize(int32_t width, int32_t height);
    // How the last frame (or the picture size) fits the client area now.
    WindowFit fit() const;
    void setScreenSize(int32_t width, int32_t height);
    uint32_t framesPresented() const { return m_frames.load(); }
    // Those of them that differed from the frame before.
    uint32_t framesChanged() const { return m_changes.load(); }
    // The picture as the window shows it, 0xAARRGGBB rows of the client
    // area's width: the last frame, fitted to the client area when their
    // sizes differ.
    std::vector<uint32_t> lastFrame(int32_t& width, int32_t& height) const;
    // The last frame as it was handed over, rows of its own width.
    std::vector<uint32_t> presentedFrame(int32_t& width, int32_t& height) const;
    int32_t cursorShape() const { return m_cursor.load(); }
    bool isClosed() const { return m_closed.load(); }
    bool isMinimized() const { return m_minimized.load(); }
    int32_t timesShown() const { return m_shown.load(); }
    int32_t invalidations() const { return m_invalidations.load(); }
    // Where moveTo last put the window; 0, 0 until then.
    void position(int32_t& x, int32_t& y) const;
    std::vector<std::string> messageBoxes() const;
    // Takes the messages posted to the window, oldest first.
    bool takePosted(PostedMessage& out);

    // Stepping: each frame waits at its end until the host has let it go, so
    // that the host can put in what the next frame reads. Turning it off, or
    // closing the window, lets every waiting frame go.
    void setStepping(bool stepping);
    uint32_t framesEnded() const;
    // Waits at most `timeoutMs` for `frame` frames to have ended; false when
    // they have not (or the window closed first).
    bool waitForFrameEnd(uint32_t frame, uint32_t timeoutMs);
    // Lets the frames up to and including the `frame`th go on.
    void letFramesGo(uint32_t frame);

private:
    PresentedFrame m_frame;
    mutable std::mutex m_lock;
    int32_t m_clientWidth;         // guarded by m_lock
    int32_t m_clientHeight;        // guarded by m_lock
    std::string m_clipboard;       // guarded by m_lock
    std::vector<std::string> m_boxes;   // guarded by m_lock
    std::deque<PostedMessage> m_posted; // guarded by m_lock
    int32_t m_cursorX;             // guarded by m_lock
    int32_t m_cursorY;             // guarded by m_lock
    int32_t m_pictureWidth = 0;    // guarded by m_lock
    int32_t m_pictureHeight = 0;   // guarded by m_lock
    int32_t m_screenWidth = 1920;  // guarded by m_lock
    int32_t m_screenHeight = 1080; // guarded by m_lock
    int32_t m_x = 0;               // guarded by m_lock
    int32_t m_y = 0;               // guarded by m_lock
    std::atomic<uint32_t> m_frames{0};
    std::atomic<uint32_t> m_changes{0};
    mutable std::mutex m_stepLock;
    std::condition_variable m_stepChanged;
    bool m_stepping = false;  // guarded by m_stepLock
    uint32_t m_ended = 0;     // guarded by m_stepLock
    uint32_t m_letGo = 0;     // guarded by m_stepLock
    std::atomic<int32_t> m_cursor{CursorShape::Arrow};
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_minimized{false};
    std::atomic<int32_t> m_shown{0};
    std::atomic<int32_t> m_invalidations{0};
};

} // namespace tessaly2::platform
