/*
 * Carries the game's back buffer to the host's window: it creates the display device, wraps a
 * primary surface and an offscreen back buffer, and copies the written parts of the latter to the
 * former each frame. When create fails in one mode, it tries the other mode once. The game thread
 * presents while the host's thread delivers window messages, so m_presentLock guards replacing and
 * showing the surfaces, and m_closeLock guards the close handler. A mode change drops the surfaces
 * and the device and builds them again on the same window.
 */
#include "display/DisplayWindow.h"

#include "display/ScreenSurfaces.h"
#include "graphics/Canvas.h"
#include "graphics/DirectDrawSurface.h"
#include "platform/Clock.h"
#include "platform/MessageQueue.h"
#include "platform/WindowMessages.h"
#include "tessaly2/HostWindow.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(DisplayWindow, &Task::kClassInfo);

const char* const kDisplayCreateFailedText =
    "Something went wrong with creating the game-window.\nThis game will quit now.";
const char* const kDisplayInUseText =
    "Unable to play the game. Possibly another game is running.\n(DirectX is already being used by different game)";

// True from a first failed attempt until a create succeeds. It stops create and recreate, which
// call each other, from recursing without end.
std::atomic<bool> DisplayWindow::s_retryDone{false};

namespace {

using namespace platform;

constexpr uint32_t WM_NCPAINT = 0x0085;
// A private message of the original window procedure, answered with 0.
constexpr uint32_t WM_PRIVATE_NOTHING = 0x2000000;

constexpr uint32_t kCapsPrimaryVideo = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
constexpr uint32_t kCapsPrimarySystem = DDSCAPS_PRIMARYSURFACE | DDSCAPS_SYSTEMMEMORY;

// Tries the 32-bit wrapper, then the 16-bit one. Callers must handle null, which means the surface
// is neither.
DisplaySurface* deviceSurfaceOf(Surface* surface)
{
    if (auto* s32 = kindCast<DirectDrawSurface32>(surface))
        return s32->getDeviceSurface();
    if (auto* s16 = kindCast<DirectDrawSurface16>(surface))
        return s16->getDeviceSurface();
    return nullptr;
}

const std::string noText;

// Without a zero, find yields npos and substr keeps the whole text; with one, the zero and all
// that follows it are dropped.
std::string untilZero(const std::string& text)
{
    return text.substr(0, text.find('\0'));
}

} // namespace

DisplayWindow::DisplayWindow()
{
    InputArea::setCurrent(this);
}

// The input area is cleared only while it still names this window, so a later one keeps its place.
// withdraw comes before the teardown, so that instance() no longer hands out this object while its
// canvas and surfaces go.
DisplayWindow::~DisplayWindow()
{
    if (InputArea::current() == this)
        InputArea::setCurrent(nullptr);
    withdraw(this);
    m_canvas = nullptr;
    setSurfaces(nullptr, nullptr);
    releaseScreenSurfaces();
}

bool DisplayWindow::getInputCursor(int32_t& x, int32_t& y) const
{
    return m_window && m_window->getCursorPosition(x, y);
}

void DisplayWindow::createListenerList()
{
    // An existing list is kept, so listeners stay registered when recreate runs create again.
    if (!m_listeners)
        m_listeners = new MessageListenerList();
}

// The canvas belongs to one back buffer, so create makes a new one after each successful setup of
// the surfaces.
void DisplayWindow::createScreenCanvas()
{
    Surface* backBuffer = getBackBuffer();
    m_canvas = backBuffer ? backBuffer->createCanvas() : nullptr;
}

void DisplayWindow::setSurfaces(Surface* primary, Surface* backBuffer)
{
    // Declared before the guard and so destroyed after it: if these hold the last references, the
    // old surfaces are released with the lock already free.
    Ref<Surface> oldPrimary, oldBackBuffer;
    std::lock_guard<std::mutex> guard(m_presentLock);
    oldPrimary = m_primary;
    oldBackBuffer = m_backBuffer;
    m_primary = primary;
    m_backBuffer = backBuffer;
}

bool DisplayWindow::open(const std::string& name, int32_t x, int32_t y, int32_t width, int32_t height,
                         bool fullScreen, int32_t bytesPerPixel)
{
    setName(name);
    setX(x);
    setY(y);
    setWidth(width);
    setHeight(height);
    setRequestedBytesPerPixel(bytesPerPixel);
    // Must come before create, because initDirectDraw clears it again on an unusual desktop depth.
    m_modeSwitchAllowed = true;
    setFullScreenFlag(fullScreen);
    return create();
}

// Suppose full screen fails first: the flag flips to windowed, the retry mark is set and recreate
// comes back here. A second failure finds the mark, shows the error text, posts quit and returns
// false. Success clears the mark, so a later failure gets a retry of its own.
bool DisplayWindow::create()
{
    createListenerList();
    if (displaySucceeded(initDirectDraw())) {
        createScreenCanvas();
        s_retryDone = false;
        setInactive(false);
        return true;
    }
    if (s_retryDone.load()) {
        if (m_window)
            m_window->messageBox(kDisplayCreateFailedText, "Error", MB_OK);
        postQuit();
        setInactive(true);
        return false;
    }
    setFullScreenFlag(!isFullScreen());
    s_retryDone = true;
    setInactive(true);
    return recreate();
}

bool DisplayWindow::recreate()
{
    // Raised around the release alone: releaseDisplay forgets the window unless modes are being
    // switched, and the following create needs that window.
    m_switchingModes = true;
    releaseDisplay();
    m_switchingModes = false;
    const bool created = create();
    show();
    return created;
}

DisplayResult DisplayWindow::initDirectDraw()
{
    DeviceRef<DisplayDevice> device;
    if (const DisplayResult result = createDisplayDevice(device); !displaySucceeded(result))
        return result;
    {
        // The device is created outside the lock and only moved in under it, since repaint may be
        // using the old pointer on the host's thread.
        std::lock_guard<std::mutex> guard(m_presentLock);
        m_directDraw = std::move(device);
    }
    int32_t bits = 0;
    if (const DisplayResult result = m_directDraw->getDisplayModeBits(bits); !displaySucceeded(result))
        return result;
    const int32_t desktopBytes = bits / 8;
    const bool usual = desktopBytes == 2 || desktopBytes == 4;
    if (!isFullScreen()) {
        // An odd desktop depth stays windowed at 32 bits: the window is the
        // host's, it takes 32-bit frames, and the display may not replace it.
        m_bytesPerPixel = usual ? desktopBytes : 4;
        return initWindowed();
    }
    // A 24-bit desktop gives 3 bytes, which wrapSurface does not accept, so full screen asks for
    // 16 bits and switching by Alt+Enter is turned off.
    if (!usual) {
        m_requestedBytesPerPixel = 2;
        m_modeSwitchAllowed = false;
    }
    // A request of 0 or 3 takes the desktop's depth, so 3 on a 32-bit desktop gives 4. On an
    // unusual desktop the request is already 2 here, so desktopBytes is used only when it is 2 or
    // 4.
    m_bytesPerPixel = (m_requestedBytesPerPixel == 0 || m_requestedBytesPerPixel == 3) ? desktopBytes
                                                                                        : m_requestedBytesPerPixel;
    return initFullScreen();
}

DisplayResult DisplayWindow::initWindowed()
{
    if (!displaySucceeded(m_directDraw->setCooperativeLevel(m_window, DDSCL_NORMAL)))
        return DDERR_GENERIC;
    if (const DisplayResult result = createSurfaces(); !displaySucceeded(result))
        return result;
    DisplaySurface* primary = deviceSurfaceOf(getPrimarySurface());
    return primary ? m_directDraw->setClipper(*primary, m_window) : DDERR_GENERIC;
}

DisplayResult DisplayWindow::initFullScreen()
{
    const DisplayResult level = m_directDraw->setCooperativeLevel(m_window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    // DDERR_HWNDALREADYSET only says that the display already has a window, so setup goes on.
    if (!displaySucceeded(level) && level != DDERR_HWNDALREADYSET)
        return level;
    if (const DisplayResult result = m_directDraw->setDisplayMode(m_width, m_height, m_bytesPerPixel * 8);
        !displaySucceeded(result))
        return result;
    // The second attempt goes through the longer list of primary capabilities in createSurfaces.
    if (!displaySucceeded(createFullScreenSurfaces()))
        return createSurfaces();
    // The whole screen is the host's window here too: the primary surface shows it.
    DisplaySurface* primary = deviceSurfaceOf(getPrimarySurface());
    return primary ? m_directDraw->setClipper(*primary, m_window) : DDERR_GENERIC;
}

DisplayResult DisplayWindow::createPrimary(uint32_t capabilities)
{
    DeviceRef<DisplaySurface> surface;
    const DisplayResult result = m_directDraw->createPrimarySurface(capabilities, surface);
    if (!displaySucceeded(result))
        return result;
    Surface* wrapped = wrapSurface(surface.get());
    if (!wrapped)
        return DDERR_GENERIC;
    // setSurfaces replaces both surfaces, so the current back buffer is passed along to keep it.
    setSurfaces(wrapped, getBackBuffer());
    return DD_OK;
}

DisplayResult DisplayWindow::createBackBuffer()
{
    DeviceRef<DisplaySurface> surface;
    // Must agree with wrapSurface, which picks the 16-bit wrapper for 2 bytes per pixel and the
    // 32-bit one for 4.
    const PixelFormat format = m_bytesPerPixel == 2 ? PixelFormat::Rgb565 : PixelFormat::Argb8888;
    const DisplayResult result = m_directDraw->createOffscreenSurface(m_width, m_height, format, surface);
    if (!displaySucceeded(result))
        return result;
    Surface* wrapped = wrapSurface(surface.get());
    if (!wrapped)
        return DDERR_GENERIC;
    // The window makes every presented pixel opaque, and nothing else reads
    // the back buffer's alpha byte.
    wrapped->setAlphaUnused(true);
    // The rectangles drawn each frame go with it to the window.
    wrapped->setRecording(true);
    setSurfaces(getPrimarySurface(), wrapped);
    return DD_OK;
}

DisplayResult DisplayWindow::createSurfaces()
{
    DisplayResult result = createPrimary(kCapsPrimaryVideo);
    if (result == DDERR_PRIMARYSURFACEALREADYEXISTS) {
        if (m_window)
            m_window->messageBox(kDisplayInUseText, "Warning", MB_OK);
        postQuit();
        setInactive(true);
    }
    // When video memory is refused, system memory comes next, then system memory with the alpha
    // capability if hardware is still reported missing, and last a primary surface with no memory
    // kind named. Other errors go back to the caller without a further try.
    if (result == DDERR_NODIRECTDRAWHW || result == DDERR_OUTOFVIDEOMEMORY) {
        result = createPrimary(kCapsPrimarySystem);
        if (result == DDERR_NODIRECTDRAWHW)
            result = createPrimary(kCapsPrimarySystem | DDSCAPS_ALPHA);
        if (!displaySucceeded(result))
            result = createPrimary(DDSCAPS_PRIMARYSURFACE);
    }
    if (!displaySucceeded(result))
        return result;
    return createBackBuffer();
}

DisplayResult DisplayWindow::createFullScreenSurfaces()
{
    DisplayResult result = createPrimary(kCapsPrimaryVideo);
    if (result == DDERR_NODIRECTDRAWHW || result == DDERR_OUTOFVIDEOMEMORY)
        result = createPrimary(kCapsPrimarySystem);
    if (!displaySucceeded(result))
        return result;
    return createBackBuffer();
}

Surface* DisplayWindow::wrapSurface(DisplaySurface* surface) const
{
    if (m_bytesPerPixel == 2)
        return wrapDirectDrawSurface16(surface);
    if (m_bytesPerPixel == 4)
        return wrapDirectDrawSurface32(surface);
    return nullptr;
}

void DisplayWindow::show()
{
    if (m_window)
        m_window->show();
}

void DisplayWindow::centre()
{
    int32_t screenWidth = 0, screenHeight = 0;
    if (!m_window || !m_window->getScreenSize(screenWidth, screenHeight))
        return;
    // The host's window can be resized, so what is centred is its client
    // area as it is now, not the drawing area.
    int32_t width = 0, height = 0;
    m_window->getClientSize(width, height);
    // A 1920 by 1080 screen and an 800 by 600 client area give x = 560 and y = 240. A client area
    // larger than the screen gives negative positions.
    setX((screenWidth - width) / 2);
    setY((screenHeight - height) / 2);
    m_window->moveTo(getX(), getY());
}

void DisplayWindow::update(uint32_t)
{
    present();
    if (m_window)
        m_window->frameEnded();
}

void DisplayWindow::present()
{
    // The sleep comes before the lock, so an inactive game yields the processor without holding up
    // repaint on the host's thread.
    if (isInactive()) {
        sleepMs(10);
        return;
    }
    // Held through the blit, so that neither the surfaces nor the device can be replaced while
    // their raw pointers are in use.
    std::lock_guard<std::mutex> guard(m_presentLock);
    DisplaySurface* primary = deviceSurfaceOf(m_primary.get());
    DisplaySurface* backBuffer = deviceSurfaceOf(m_backBuffer.get());
    if (!m_directDraw || !m_window || !primary || !backBuffer)
        return;
    if (getWaitForVBlank())
        m_directDraw->waitForVerticalBlank();
    // The picture goes at its own size: the host's window fits it to its
    // client area, keeping its shape.
    const DisplayRect source{0, 0, m_backBuffer->getWidth(), m_backBuffer->getHeight()};
    // Only what was written since the last frame the window took can differ from it.
    // Past half the frame, one pass over it all costs less than the parts.
    bool known = m_backBuffer->writtenSincePresent(m_written);
    m_writtenAreas.clear();
    int64_t area = 0;
    for (const Rect& rect : m_written) {
        m_writtenAreas.push_back({rect.x, rect.y, rect.w, rect.h});
        area += int64_t{rect.w} * rect.h;
    }
    // For 800 by 600 the limit is 240000 pixels: two areas of 400 by 300 just fit, and one pixel
    // more sends the whole frame. Overlapping rectangles count twice, which can only bring the
    // full copy sooner.
    known = known && area <= int64_t{source.width} * source.height / 2;
    // A count of -1 goes with an unknown or too large set of areas, while 0 means that nothing was
    // written; the two must stay distinct.
    const DisplayResult result =
        m_directDraw->blt(*primary, source, *backBuffer, source, isFullScreen() ? DDBLT_WAIT : 0,
                          known ? m_writtenAreas.data() : nullptr, known ? static_cast<int32_t>(m_writtenAreas.size()) : -1);
    // Only after success: areas from a failed blit have not reached the window and are still due
    // with the next frame.
    if (displaySucceeded(result))
        m_backBuffer->presented();
    // A lost surface that can be restored costs this frame alone. Otherwise presenting pauses
    // until a message such as WM_SETFOCUS makes the window active again.
    if (result == DDERR_SURFACELOST && !displaySucceeded(m_directDraw->restore(*primary)))
        setInactive(true);
}

void DisplayWindow::repaint()
{
    std::lock_guard<std::mutex> guard(m_presentLock);
    if (DisplaySurface* primary = deviceSurfaceOf(m_primary.get()); primary && m_directDraw)
        m_directDraw->repaint(*primary);
}

void DisplayWindow::releaseDisplay()
{
    // Exclusive mode is left while the device still exists; the canvas and surfaces then go before
    // the device that made them.
    if (m_directDraw)
        m_directDraw->setCooperativeLevel(m_window, DDSCL_NORMAL);
    m_canvas = nullptr;
    setSurfaces(nullptr, nullptr);
    {
        std::lock_guard<std::mutex> guard(m_presentLock);
        m_directDraw.reset();
    }
    // The window belongs to the host: it is never destroyed here.
    if (!isSwitchingModes())
        m_window = nullptr;
}

void DisplayWindow::setFullScreen(bool fullScreen)
{
    // Asking for the current mode must do nothing, because recreate would drop the device and its
    // surfaces.
    if (fullScreen == isFullScreen())
        return;
    setFullScreenFlag(fullScreen);
    recreate();
    notify(NOTIFY_SCREEN_MODE_CHANGED, fullScreen ? 1 : 0);
}

void DisplayWindow::toggleFullScreen()
{
    setFullScreen(!isFullScreen());
}

void DisplayWindow::minimize()
{
    if (m_window)
        m_window->postMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void DisplayWindow::setCloseRequestHandler(CloseRequestHandler handler)
{
    std::lock_guard<std::mutex> guard(m_closeLock);
    m_closeRequest = std::move(handler);
}

void DisplayWindow::setCursorShape(int32_t shape)
{
    if (shape < CursorShape::Hidden || shape > CursorShape::IBeam)
        shape = CursorShape::Arrow;
    // exchange stores the new shape and yields the old one in a single atomic step, so a repeated
    // request never reaches the window.
    if (m_cursorShape.exchange(shape) == shape)
        return;
    applyCursor();
}

void DisplayWindow::applyCursor()
{
    const int32_t shape = m_cursorShape.load();
    if (m_window && shape >= 0)
        m_window->setCursorShape(shape);
}

void DisplayWindow::copyToClipboard(const std::string& text)
{
    // Clipboard text on Windows ends at its first zero, so the rest is cut off here.
    if (m_window)
        m_window->setClipboardText(untilZero(text));
}

std::string DisplayWindow::pasteFromClipboard()
{
    // Bounded by the text the window hands over, whether or not it ends in a zero.
    return m_window ? untilZero(m_window->getClipboardText()) : std::string();
}

const std::string& DisplayWindow::emptyText(uint32_t)
{
    return noText;
}

void DisplayWindow::notify(uint32_t notification, uintptr_t wParam)
{
    if (m_listeners)
        m_listeners->dispatch(notification, wParam, 0);
}

void DisplayWindow::postQuit()
{
    if (MessageQueue* queue = MessageQueue::current())
        queue->postQuit(0);
}

intptr_t DisplayWindow::windowProc(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Listeners hear each message before the window acts on it, and they cannot change the answer,
    // which comes from the switch below.
    if (m_listeners)
        m_listeners->dispatch(message, wParam, lParam);
    const auto byDefault = [&] { return defWindowProc(window, message, wParam, lParam); };
    switch (message) {
    case WM_CREATE:
    case WM_ERASEBKGND:
    case WM_PRIVATE_NOTHING:
        return 0;
    case WM_MOVE:
        updateClientRect();
        return 0;
    case WM_DESTROY:
        if (!quitsWithWindow())
            return byDefault();
        // A window destroyed in the middle of a mode switch must not end the game.
        if (!isSwitchingModes())
            postQuit();
        return 0;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            notify(NOTIFY_FOCUS_LOST);
            if (m_window)
                m_window->invalidate();
            setInactive(true);
        } else if (wParam == SIZE_MAXIMIZED) {
            // Maximizing serves as a mode switch, so it also takes a full-screen window back to
            // windowed.
            toggleFullScreen();
            show();
        } else if (wParam == SIZE_RESTORED) {
            notify(NOTIFY_FOCUS_REGAINED);
            setInactive(false);
        }
        return 0;
    case WM_SETFOCUS:
        setInactive(false);
        m_focused = true;
        notify(NOTIFY_FOCUS_REGAINED);
        return byDefault();
    case WM_KILLFOCUS:
        // A windowed game keeps presenting without the focus; only full screen pauses.
        if (isFullScreen())
            setInactive(true);
        notify(NOTIFY_FOCUS_LOST);
        m_focused = false;
        return 0;
    case WM_PAINT:
        // The host's thread never touches the back buffer, which the game
        // thread may be drawing: it shows the last finished frame again.
        repaint();
        return byDefault();
    case WM_CLOSE: {
        // The handler is copied under the lock and called outside it, so it may itself call
        // setCloseRequestHandler without a deadlock. Returning true swallows the close; false or
        // no handler leaves it to the default procedure.
        CloseRequestHandler handler;
        {
            std::lock_guard<std::mutex> guard(m_closeLock);
            handler = m_closeRequest;
        }
        if (handler && handler())
            return 0;
        return byDefault();
    }
    case WM_ACTIVATEAPP:
        if (wParam != 0)
            setInactive(false);
        return 0;
    case WM_SETCURSOR:
        // Windows sends this as the mouse moves over the window, so the chosen shape is put back
        // each time.
        applyCursor();
        return 0;
    case WM_NCCALCSIZE:
        updateClientRect();
        return byDefault();
    case WM_NCPAINT:
        setInactive(false);
        return byDefault();
    case WM_KEYDOWN:
        emptyText(static_cast<uint32_t>(wParam));
        return byDefault();
    case WM_SYSKEYDOWN:
        // Windows sends this message for keys held with Alt, so the test picks out Alt+Enter.
        if (wParam == VK_RETURN && isModeSwitchAllowed())
            toggleFullScreen();
        return byDefault();
    case WM_SYSCOMMAND:
        // The low four bits of wParam are for the system's own use and must be masked off before
        // comparing. Swallowing SC_KEYMENU keeps the Alt key from opening the window menu during
        // play.
        if ((wParam & 0xFFF0u) == SC_KEYMENU)
            return 0;
        return byDefault();
    case WM_LBUTTONDOWN:
        // The host captures the mouse itself while a button is down.
        applyCursor();
        return byDefault();
    default:
        return byDefault();
    }
}

} // namespace tessaly2
