#pragma once
// The window that the host owns. The game receives a pointer to it as its
// window handle and never touches the windowing system itself.

#include <cstdint>
#include <string>

namespace tessaly2 {

enum class PixelFormat : int32_t {
    Rgb565 = 2,
    Argb8888 = 4,
};

// Cursor shapes as the display numbers them.
namespace CursorShape {
enum : int32_t {
    Hidden = 0,
    AppStarting = 1,
    Arrow = 2,
    Hand = 3,
    Help = 4,
    Wait = 5,
    IBeam = 6,
};
}

// A rectangle of a frame, in its pixels.
struct FrameArea {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class HostWindow {
public:
    // May be called from any thread: the host copies the pixels before it
    // returns and shows them on its own thread, as large as its client area
    // holds them with their shape kept, centred between black bands.
    // `written`, when writtenCount is 0 or more, lists every part of the
    // frame that may differ from the frame presented before it (of the same
    // size): the host need only look inside them. A count below 0 says
    // nothing is known, and the whole frame is looked at.
    virtual void presentFrame(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format,
                              const FrameArea* written = nullptr, int32_t writtenCount = -1) = 0;
    virtual void setCursorShape(int32_t shape) = 0;
    // Clipboard text in the engine's 8-bit form (Latin-1).
    virtual std::string getClipboardText() = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    // Blocks until the player answers; returns the button code (IDOK = 1).
    virtual int32_t messageBox(const std::string& text, const std::string& caption, uint32_t flags) = 0;
    virtual void minimize() = 0;
    // Shows the window, also when it was hidden or minimised.
    virtual void show() = 0;
    // The size of the screen the window is on; false when it is not known.
    virtual bool getScreenSize(int32_t& width, int32_t& height) = 0;
    // Moves the window's client area to x, y of the screen it is on.
    virtual void moveTo(int32_t x, int32_t y) = 0;
    // Asks for the whole client area to be painted again: a WM_PAINT follows
    // on the host's thread.
    virtual void invalidate() = 0;
    // Queues a message that the host later passes to ProcessVantuMsg on its own thread.
    virtual void postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // Destroys the window: the host leaves its loop and releases the game.
    virtual void close() = 0;
    virtual void getClientSize(int32_t& width, int32_t& height) = 0;
    // The mouse pointer, also when it lies outside the window; false when it
    // is not known. Like the mouse messages the host sends, it is in the
    // drawing area's coordinates: a host whose window shows the frames
    // larger or smaller maps it back to them.
    virtual bool getCursorPosition(int32_t& x, int32_t& y) = 0;
    // Game thread, once a frame, after its picture went out and outside every
    // lock of the game's: a host that steps the game frame by frame holds the
    // thread here until the next frame's messages are in.
    virtual void frameEnded() {}

protected:
    ~HostWindow() = default;
};

} // namespace tessaly2
