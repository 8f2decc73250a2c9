#pragma once
// The real window of the host: an SDL2 window that shows the frames the game
// hands over, fitted to its client area (WindowFit), and turns SDL's events
// into window messages, with the mouse in the frame's coordinates.
//
// It draws only what changed since it last drew, and nothing at all for a
// frame like the one before. Where the graphics driver renders in hardware,
// through SDL's renderer with the vertical blank waited for, the changed
// parts written straight into the locked texture, which the renderer scales;
// where it would render on the processor (a virtual X server, a machine with
// no graphics driver), into the window's own pixels, which SDL hands to the
// display one changed rectangle at a time, scaled here.
//
// Only the thread that made it (the host's) may call pump(); every
// HostWindow operation may be called from any thread and is marshalled to
// the host's thread.

#include "platform/MemoryWindow.h"
#include "platform/PresentedFrame.h"
#include "tessaly2/HostWindow.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaly2::platform {

class SdlWindow : public HostWindow {
public:
    using Deliver = std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam)>;

    // Opens a window with a client area of width x height for frames of
    // pictureWidth x pictureHeight; check isOpen(), and error() for why it
    // failed. SDL's offscreen and dummy video drivers count as no display.
    SdlWindow(const std::string& title, int32_t width, int32_t height, int32_t pictureWidth, int32_t pictureHeight);
    ~SdlWindow();

    bool isOpen() const { return m_window != nullptr; }
    const std::string& error() const { return m_error; }

    // Waits up to timeoutMs for events, hands each translated message to
    // deliver and serves the game's requests. False once the window closed.
    bool pump(const Deliver& deliver, int32_t timeoutMs);
    // From now on requests that need the host's thread are answered at once
    // (empty clipboard, IDOK), so a game thread being released never waits on
    // a host thread that no longer pumps.
    void stopServing();
    bool isClosed() const { return m_closed.load(); }

    void presentFrame(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format,
                      const FrameArea* written = nullptr, int32_t writtenCount = -1) override;
    void setCursorShape(int32_t shape) override;
    std::string getClipboardText() override;
    void setClipboardText(const std::string& text) override;
    int32_t messageBox(const std::string& text, const std::string& caption, uint32_t flags) override;
    void minimize() override;
    void show() override;
    bool getScreenSize(int32_t& width, int32_t& height) override;
    void moveTo(int32_t x, int32_t y) override;
    void invalidate() override;
    void postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void close() override;
    void getClientSize(int32_t& width, int32_t& height) override;
    bool getCursorPosition(int32_t& x, int32_t& y) override;

    // The picture shown, as 0xAARRGGBB rows of the client area's width, for
    // screenshots: the last frame fitted to the client area.
    std::vector<uint32_t> lastFrame(int32_t& width, int32_t& height) const;
    // How the last frame (or the picture size) fits the client area now.
    WindowFit fit() const;
    // True when frames go through SDL's renderer, false when into the
    // window's own pixels.
    bool usesRenderer() const { return m_renderer != nullptr; }

private:
    struct Request;
    void wake();
    void serveRequests(const Deliver& deliver);
    // Host thread; a posted message needs `deliver`.
    void serveRequest(Request& request, const Deliver* deliver);
    // Draws what changed of the frame; everything, bands too, when `whole`.
    void showFrame(bool whole);
    // Under the frame's lock: the changed parts into the texture or the window's pixels.
    void drawWithRenderer(const uint32_t* pixels, int32_t width, int32_t height,
                          const std::vector<FrameRect>& changed);
    void drawIntoWindow(const uint32_t* pixels, int32_t width, int32_t height, const std::vector<FrameRect>& changed,
                        bool whole);
    // Then, outside it, onto the display.
    void presentWithRenderer();
    void presentWindowPixels(bool whole);
    void clearToBlack();
    void applyCursor(int32_t shape);
    bool runRequest(const std::shared_ptr<Request>& request);

    void* m_window = nullptr;   // SDL_Window
    void* m_renderer = nullptr; // SDL_Renderer
    void* m_texture = nullptr;  // SDL_Texture
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    std::vector<uint32_t> m_staging; // host thread: for a window whose pixels are not 32-bit RGB
    std::vector<int32_t> m_updateRects; // host thread: SDL_Rects, four numbers each
    void* m_cursor = nullptr; // SDL_Cursor
    int32_t m_appliedCursor = -1; // host thread
    bool m_invalidated = false;   // host thread: an invalidation waits for the redraw
    uint32_t m_cursorAskedAt = 0; // host thread: when the display was last asked for the pointer
    const std::thread::id m_owner;
    uint32_t m_wakeEvent = 0;
    std::string m_error;

    PresentedFrame m_frame;
    mutable std::mutex m_lock;
    std::condition_variable m_answered;
    std::vector<std::shared_ptr<Request>> m_requests; // guarded by m_lock
    bool m_serving = true;          // guarded by m_lock
    std::atomic<int32_t> m_clientWidth;
    std::atomic<int32_t> m_clientHeight;
    // The size of the last frame, or of the pictures to come before the
    // first. Mouse positions are handed on in its coordinates, so clicks
    // land where the fitted picture shows them.
    std::atomic<int32_t> m_pictureWidth;
    std::atomic<int32_t> m_pictureHeight;
    intptr_t drawingLParam(int32_t x, int32_t y) const;
    std::atomic<bool> m_closed{false};
    // Read on the host's thread at every pump, so other threads need not call SDL.
    std::atomic<int32_t> m_cursorX{0};
    std::atomic<int32_t> m_cursorY{0};
    std::atomic<bool> m_cursorKnown{false};
};

// Virtual key code of an SDL key code (SDL_Keycode), 0 when there is none.
uint32_t virtualKeyOf(int32_t sdlKey);
// The engine's 8-bit text of UTF-8 text: Latin-1, '?' for what has no Latin-1 form.
std::string latin1FromUtf8(const std::string& utf8);
std::string utf8FromLatin1(const std::string& latin1);

} // namespace tessaly2::platform
