#pragma once
// The one display of the process: the game's window (always the host's: the
// display never makes or destroys a window), the display device with its
// primary surface and back buffer, the screen canvas, the window-message
// listeners and, once per frame as a task, presenting the back buffer.

#include "core/InputManager.h"
#include "core/MessageListenerList.h"
#include "core/Ref.h"
#include "core/Service.h"
#include "core/Task.h"
#include "graphics/Geometry.h"
#include "platform/DisplayDevice.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tessaly2 {

class Canvas;
class HostWindow;
class Surface;

// Notifications sent to the message listeners.
constexpr uint32_t NOTIFY_SCREEN_MODE_CHANGED = 0xAF00FA00u;
constexpr uint32_t NOTIFY_FOCUS_LOST = 0xAF00FA01u;
constexpr uint32_t NOTIFY_FOCUS_REGAINED = 0xAF00FA02u;

// Shown when the display cannot be made, even after the retry in the other mode.
extern const char* const kDisplayCreateFailedText;
// Shown when another program holds the primary surface.
extern const char* const kDisplayInUseText;

class DisplayWindow : public Task, public InputArea, public Service<DisplayWindow> {
    TESSALY2_CLASS_INFO
public:
    // Asked on WM_CLOSE, on the host's thread; true when a scene was asked
    // (the window then stays open).
    using CloseRequestHandler = std::function<bool()>;

    ~DisplayWindow() override;

    // The process-wide display is made by HostedDisplayWindow::createInstance
    // and destroyed, both on the host thread.
    using Service::destroy;

    void update(uint32_t elapsedMs) override;

    // Stores the arguments and creates the display in the window set with setHwnd.
    virtual bool open(const std::string& name, int32_t x, int32_t y, int32_t width, int32_t height, bool fullScreen,
                      int32_t bytesPerPixel);
    // The device, its surfaces and the canvas; a failure is retried once in
    // the other mode, a second one tells the player and quits.
    virtual bool create();
    // Shows the window, when there is one.
    virtual void show();
    // Copies the back buffer to the window, stretched to its client area.
    // Game thread.
    virtual void present();
    // Centres the window on its screen and keeps the new position (getX, getY).
    virtual void centre();
    // Shows the last presented frame again. Any thread.
    void repaint();
    // Lets go of the device, the surfaces and the canvas, and (unless the
    // display is being rebuilt) forgets the window.
    virtual void releaseDisplay();
    // Releases, creates again in the same window and shows it.
    virtual bool recreate();

    Canvas* getCanvas() const { return m_canvas.get(); }
    Surface* getPrimarySurface() const { return m_primary.get(); }
    Surface* getBackBuffer() const { return m_backBuffer.get(); }
    platform::DisplayDevice* getDirectDraw() const { return m_directDraw.get(); }

    HostWindow* getHwnd() const { return m_window; }
    void setHwnd(HostWindow* window) { m_window = window; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    // Called with the key of every WM_KEYDOWN: the shared empty text, and nothing changes.
    virtual const std::string& emptyText(uint32_t key);
    bool isSwitchingModes() const { return m_switchingModes.load(); }
    void setX(int32_t x) { m_x = x; }
    int32_t getX() const { return m_x; }
    void setY(int32_t y) { m_y = y; }
    int32_t getY() const { return m_y; }
    virtual void setWidth(int32_t width) { m_width = width; }
    int32_t getWidth() const { return m_width; }
    virtual void setHeight(int32_t height) { m_height = height; }
    int32_t getHeight() const { return m_height; }
    void setSize(int32_t width, int32_t height)
    {
        setWidth(width);
        setHeight(height);
    }

    bool isFullScreen() const { return m_fullScreen.load(); }
    void setFullScreenFlag(bool fullScreen) { m_fullScreen = fullScreen; }
    // Rebuilds the display in the new mode and tells the listeners.
    virtual void setFullScreen(bool fullScreen);
    virtual void toggleFullScreen();
    bool isModeSwitchAllowed() const { return m_modeSwitchAllowed.load(); }
    bool getWaitForVBlank() const { return m_waitForVBlank.load(); }
    void setWaitForVBlank(bool wait) { m_waitForVBlank = wait; }
    // Asks the window to minimise itself, through its message queue.
    void minimize();
    bool isInactive() const { return m_inactive.load(); }
    void setInactive(bool inactive) { m_inactive = inactive; }
    bool isFocused() const { return m_focused.load(); }
    int32_t getBytesPerPixel() const { return m_bytesPerPixel; }
    // The depth wanted for full screen; 0 and 3 mean the desktop's.
    void setRequestedBytesPerPixel(int32_t bytes) { m_requestedBytesPerPixel = bytes; }

    MessageListenerList* getMessageListeners() { return m_listeners.get(); }
    void setCloseRequestHandler(CloseRequestHandler handler);
    // Called when the window moves or its frame is measured. The client area
    // is read afresh for every frame presented, so nothing is kept.
    virtual void updateClientRect() {}
    // The window icon's resource id, 0 for none. Only a window of the
    // display's own would wear it; the host's keeps its own icon.
    void setIconId(int32_t id) { m_iconId = id; }
    int32_t getIconId() const { return m_iconId; }

    // Chooses the cursor; a shape that is already in force is not set again.
    void setCursorShape(int32_t shape);
    // The shape last chosen; -1 before the first.
    int32_t getCursor() const { return m_cursorShape.load(); }
    // Sets the cursor in force again.
    void applyCursor();

    // 8-bit text, up to its first zero byte.
    void copyToClipboard(const std::string& text);
    std::string pasteFromClipboard();

    // The first reader of every window message: the listeners first, then
    // the display's own handling. Host thread.
    virtual intptr_t windowProc(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

    bool hasInputFocus() const override { return m_focused.load(); }
    bool getInputCursor(int32_t& x, int32_t& y) const override;
    int32_t getInputWidth() const override { return m_width; }
    int32_t getInputHeight() const override { return m_height; }

protected:
    DisplayWindow();

    void createListenerList();
    // The screen canvas on the back buffer.
    void createScreenCanvas();
    virtual platform::DisplayResult initDirectDraw();
    virtual platform::DisplayResult initWindowed();
    virtual platform::DisplayResult initFullScreen();
    virtual platform::DisplayResult createSurfaces();
    virtual platform::DisplayResult createFullScreenSurfaces();
    // A screen surface of the display's depth over a device surface (one
    // reference of its own), or null.
    Surface* wrapSurface(platform::DisplaySurface* surface) const;
    void notify(uint32_t notification, uintptr_t wParam = 0);
    // Posts the quit message to the calling thread's queue.
    static void postQuit();
    // Whether the end of the window ends the game (not when it is the host's).
    virtual bool quitsWithWindow() const { return true; }

private:
    platform::DisplayResult createPrimary(uint32_t capabilities);
    platform::DisplayResult createBackBuffer();
    void setSurfaces(Surface* primary, Surface* backBuffer);

    HostWindow* m_window = nullptr; // the host's; not owned
    Ref<MessageListenerList> m_listeners;
    platform::DeviceRef<platform::DisplayDevice> m_directDraw; // changed under m_presentLock
    // Guards the device and the two surfaces against a paint on the host's
    // thread while the game thread presents or the display is released.
    mutable std::mutex m_presentLock;
    Ref<Surface> m_primary;    // guarded by m_presentLock
    Ref<Surface> m_backBuffer; // guarded by m_presentLock
    Ref<Canvas> m_canvas;      // game thread
    std::vector<Rect> m_written;           // present's, kept for their memory
    std::vector<FrameArea> m_writtenAreas; // the same for the window
    std::string m_name = "Vantu";
    int32_t m_bytesPerPixel = 0;
    int32_t m_requestedBytesPerPixel = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_iconId = 0;
    // Read by input on the host's thread.
    std::atomic<int32_t> m_width{640};
    std::atomic<int32_t> m_height{480};
    std::atomic<int32_t> m_cursorShape{-1};
    // Written by the window procedure, read by the game thread.
    std::atomic<bool> m_focused{true};
    std::atomic<bool> m_inactive{false};
    std::atomic<bool> m_fullScreen{false};
    std::atomic<bool> m_switchingModes{false};
    std::atomic<bool> m_modeSwitchAllowed{false};
    std::atomic<bool> m_waitForVBlank{false};
    std::mutex m_closeLock;
    CloseRequestHandler m_closeRequest; // guarded by m_closeLock

    // A failed creation has been retried once in the other mode.
    static std::atomic<bool> s_retryDone;
};

} // namespace tessaly2
