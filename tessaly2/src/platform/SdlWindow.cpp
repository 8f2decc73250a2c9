/*
 * Opens an SDL window, paints the game's frames into it and trades messages and requests between
 * the game's threads and the one host thread that talks to SDL. A caller's operation becomes a
 * Request, which runRequest() queues and announces with a wake event; pump() drains SDL's events,
 * serves the queue, redraws and notes the pointer, in that order. Frames skip the queue:
 * presentFrame() stores them in m_frame and showFrame() later takes out what changed. Whether
 * m_renderer is null chooses between the two drawing paths for the window's whole life. m_lock
 * guards the queue and the answers in it, while sizes and pointer position are atomics that other
 * threads read directly.
 */
#include "platform/SdlWindow.h"

#include "platform/WindowMessages.h"

#include <SDL.h>

#include <cstring>
#include <thread>
#include <utility>

namespace tessaly2::platform {

namespace {

SDL_Window* asWindow(void* p) { return static_cast<SDL_Window*>(p); }
SDL_Renderer* asRenderer(void* p) { return static_cast<SDL_Renderer*>(p); }
SDL_Texture* asTexture(void* p) { return static_cast<SDL_Texture*>(p); }

// True for a renderer that rasterises on the processor: a software OpenGL
// (what a virtual X server has) redraws and sends the whole window for every
// frame, which costs many times what the window's own pixels cost.
bool rendersOnTheProcessor(SDL_Renderer* renderer)
{
    // A renderer that cannot describe itself counts as a software one, which sends the constructor
    // to the window's own pixels.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED) ||
        std::strcmp(info.name, "software") == 0)
        return true;
    // Without a current OpenGL context there is no driver name to examine, so SDL's accelerated
    // flag decides.
    if (!SDL_GL_GetCurrentContext())
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    // Looked up through SDL at run time, so neither OpenGL's header nor its library is needed to
    // build.
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name)
        return false;
    // Matched as substrings, because drivers add versions and other details around these names.
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(name, software))
            return true;
    return false;
}

// The window's pixels take our 0xAARRGGBB words as they are.
bool takesOurPixels(const SDL_PixelFormat* format)
{
    // The alpha mask is left out on purpose: a window format that ignores the top byte takes the
    // same words as one that has alpha there.
    return format->BytesPerPixel == 4 && format->Rmask == 0xFF0000u && format->Gmask == 0xFF00u &&
           format->Bmask == 0xFFu;
}

// Packs the state into the wParam of a mouse message: the left button with either Ctrl key gives
// MK_LBUTTON | MK_CONTROL. KMOD_SHIFT and KMOD_CTRL each cover the left and the right key.
uintptr_t mouseFlags(uint32_t buttons, uint16_t modifiers)
{
    uintptr_t flags = 0;
    if (buttons & SDL_BUTTON_LMASK)
        flags |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        flags |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK)
        flags |= MK_MBUTTON;
    if (modifiers & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (modifiers & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

// The characters that arrive as WM_CHAR after their key, as on the desktop.
uint32_t controlCharOf(uint32_t virtualKey)
{
    // SDL sends no text event for these keys, so pump() makes their WM_CHAR itself. Printable
    // characters give 0 here, since SDL_TEXTINPUT brings them and they would otherwise arrive
    // twice.
    switch (virtualKey) {
    case VK_BACK:
    case VK_TAB:
    case VK_ESCAPE:
        return virtualKey;
    case VK_RETURN:
        return 13;
    default:
        return 0;
    }
}

} // namespace

// Maps by the key's meaning in the current layout, not its place on the keyboard. The range tests
// rely on SDL numbering each of these runs consecutively: SDLK_c is 2 past SDLK_a and gives 'A' +
// 2 = 'C'.
uint32_t virtualKeyOf(int32_t key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<uint32_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<uint32_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<uint32_t>(key - SDLK_F1);
    // SDL puts keypad 0 after 9, while the virtual keys start with 0, so 0 has its own case below.
    // Keypad 7 gives VK_NUMPAD0 + 1 + 6.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<uint32_t>(key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    // Left and right modifiers share one virtual key, so the receiver cannot tell them apart by
    // it.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    // The VK_OEM codes stand for punctuation keys as a US keyboard has them.
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    // pump() sends no key message for a key that gives 0.
    default: return 0;
    }
}

// Walks the text one sequence at a time, taking the length from the lead byte. C3 A9 gives (0x03
// << 6) | 0x29 = 0xE9, one byte; the three bytes E2 82 AC of the euro sign give a single '?'.
std::string latin1FromUtf8(const std::string& utf8)
{
    std::string out;
    const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = byteAt(i);
        size_t length = 1;
        // Stays '?' for stray continuation bytes, for broken sequences and for three and four byte
        // ones, whose characters lie beyond Latin-1 and so are never decoded.
        uint32_t code = '?';
        if (c < 0x80)
            code = c;
        else if ((c & 0xE0) == 0xC0)
            length = 2;
        else if ((c & 0xF0) == 0xE0)
            length = 3;
        else if ((c & 0xF8) == 0xF0)
            length = 4;
        if (length > 1) {
            // The length is tested first and `whole` stops the loop, so byteAt() never reads past
            // the end when the text breaks off inside a sequence.
            bool whole = i + length <= utf8.size();
            for (size_t k = 1; whole && k < length; ++k)
                whole = (byteAt(i + k) & 0xC0) == 0x80;
            if (!whole) {
                length = 1; // a broken sequence: one '?' for its first byte
            } else if (length == 2) {
                code = (c & 0x1Fu) << 6 | (byteAt(i + 1) & 0x3Fu);
            }
        }
        // Two bytes can encode up to 0x7FF, so the range is tested again: C4 80 decodes to 0x100
        // and becomes '?'.
        out.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
        // After a broken sequence this moves on by one byte only, so a good character behind it
        // survives: C3 41 gives "?A".
        i += length;
    }
    return out;
}

// Each byte from 0x80 up becomes two, with C2 or C3 in front: 0xE9 gives 0xC0 | 3 = C3 and 0x80 |
// 0x29 = A9. latin1FromUtf8() turns the result back into the same bytes.
std::string utf8FromLatin1(const std::string& latin1)
{
    std::string out;
    for (const char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// One operation on its way to the host's thread, and the place where its answer comes back. Caller
// and queue share ownership, so a request nobody waits for outlives the call that made it.
struct SdlWindow::Request {
    enum class Kind {
        Cursor,
        GetClipboard,
        SetClipboard,
        MessageBox,
        Minimize,
        Show,
        ScreenSize,
        Move,
        Invalidate,
        Post
    } kind;
    // The cursor shape or the message box flags on the way in; for ScreenSize the answer, 1 when
    // the size is known and 0 otherwise.
    int32_t number = 0;
    int32_t x = 0; // a position, or a screen size
    int32_t y = 0;
    // The clipboard's text in either direction, or the body of a message box, in Latin-1.
    std::string text;
    std::string caption;
    PostedMessage message{};
    // Written under m_lock and tested by the waiting thread. stopServing() sets it too, so it
    // means "stop waiting" and not that the work was carried out.
    bool done = false;
    // Set by callers that need an answer or must block. It also lets runRequest() serve the
    // request directly on the host's thread.
    bool waited = false;
};

// Each failure leaves m_window null with the reason in m_error, and gives back the video subsystem
// itself, because the destructor does so only for a window that opened.
SdlWindow::SdlWindow(const std::string& title, int32_t width, int32_t height, int32_t pictureWidth,
                     int32_t pictureHeight)
    : m_owner(std::this_thread::get_id()), m_clientWidth(width), m_clientHeight(height), m_pictureWidth(pictureWidth),
      m_pictureHeight(pictureHeight)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        m_error = SDL_GetError();
        return;
    }
    // Without a display SDL falls back on drivers that show nothing: the
    // game would run unseen, for ever.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        m_error = std::string("no display (SDL's video driver is \"") + driver + "\", which shows nothing)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    // SDL answers with the largest 32-bit value when it has no event number left; wake() tests for
    // that.
    m_wakeEvent = SDL_RegisterEvents(1);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_RESIZABLE);
    if (!window) {
        m_error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    // Both hints come before what they affect: SDL reads the first when it creates a renderer and
    // the second when it creates a texture.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer || rendersOnTheProcessor(renderer)) {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        // The window's own pixels, handed to the display as they are rather
        // than through a texture of the same software renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // A renderer of any kind, even a software one, is the last resort for a window that gives
        // no surface. Otherwise `renderer` stays null, and that selects drawIntoWindow() from here
        // on.
        if (!SDL_GetWindowSurface(window)) {
            renderer = SDL_CreateRenderer(window, -1, 0);
            if (!renderer) {
                m_error = SDL_GetError();
                SDL_DestroyWindow(window);
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
                return;
            }
        }
    }
    // Assigned only once nothing can fail any more, since isOpen() goes by this pointer.
    m_window = window;
    m_renderer = renderer;
    // Needed for the SDL_TEXTINPUT events from which pump() makes WM_CHAR.
    SDL_StartTextInput();
    clearToBlack();
}

// Waiting threads are released first. Then the SDL objects go in order of dependence: the texture
// belongs to the renderer and the renderer to the window.
SdlWindow::~SdlWindow()
{
    stopServing();
    if (m_cursor)
        SDL_FreeCursor(static_cast<SDL_Cursor*>(m_cursor));
    if (m_texture)
        SDL_DestroyTexture(asTexture(m_texture));
    if (m_renderer)
        SDL_DestroyRenderer(asRenderer(m_renderer));
    if (m_window) {
        SDL_DestroyWindow(asWindow(m_window));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Ends the wait in pump() from whatever thread calls it, as SDL lets any thread push events. The
// event number is still 0 when the constructor gave up before registering one.
void SdlWindow::wake()
{
    if (!m_wakeEvent || m_wakeEvent == static_cast<uint32_t>(-1))
        return;
    SDL_Event event{};
    event.type = m_wakeEvent;
    SDL_PushEvent(&event);
}

// Requests still queued are dropped unserved but marked done. Their answers keep the initial
// values: an empty text, or a ScreenSize number of 0, which getScreenSize() reports as false.
void SdlWindow::stopServing()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Cleared under the same lock that runRequest() holds for its test, so no request can slip
    // into the queue after it was emptied.
    m_serving = false;
    for (const auto& request : m_requests)
        request->done = true;
    m_requests.clear();
    m_answered.notify_all();
}

// False means the request was refused because serving has stopped. True means finished for a
// waited request, but only queued for the others.
bool SdlWindow::runRequest(const std::shared_ptr<Request>& request)
{
    // On the host's own thread (during start-up, say) nobody else would
    // serve a request that is waited for: it runs at once.
    if (request->waited && std::this_thread::get_id() == m_owner) {
        // No deliver function is at hand here. The kinds that are waited for, namely clipboard
        // reading, message box and screen size, send no messages and do without.
        serveRequest(*request, nullptr);
        return true;
    }
    std::unique_lock<std::mutex> guard(m_lock);
    if (!m_serving)
        return false;
    m_requests.push_back(request);
    // Released before waking the host, whose thread needs this lock to fetch the queue.
    guard.unlock();
    wake();
    if (!request->waited)
        return true;
    guard.lock();
    // The condition is tested before sleeping, so an answer given between the unlock above and
    // this line is not missed.
    m_answered.wait(guard, [&] { return request->done; });
    return true;
}

void SdlWindow::presentFrame(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format,
                                 const FrameArea* written, int32_t writtenCount)
{
    const PresentedFrame::Stored stored = m_frame.store(pixels, width, height, pitch, format, written, writtenCount);
    // Returning here keeps the previous picture size, by which mouse positions are converted.
    if (stored == PresentedFrame::Stored::Empty)
        return;
    m_pictureWidth.store(width);
    m_pictureHeight.store(height);
    // A frame like the last one is not drawn again.
    if (stored == PresentedFrame::Stored::Changed)
        wake();
}

std::vector<uint32_t> SdlWindow::lastFrame(int32_t& width, int32_t& height) const
{
    return m_frame.shownIn(m_clientWidth.load(), m_clientHeight.load(), width, height);
}

WindowFit SdlWindow::fit() const
{
    return WindowFit(m_pictureWidth.load(), m_pictureHeight.load(), m_clientWidth.load(), m_clientHeight.load());
}

// Returns once the request is queued, without waiting, even on the host's own thread, where the
// next pump() serves it. The other setters that leave `waited` false do the same. After
// stopServing() such requests are dropped without notice.
void SdlWindow::setCursorShape(int32_t shape)
{
    auto request = std::make_shared<Request>();
    request->kind = Request::Kind::Cursor;
    request->number = shape;
    runRequest(request);
}

std::string SdlWindow::getClipboardText()
{
    auto request = std::make_shared<Request>();
    request->kind = Request::Kind::GetClipboard;
    request->waited = true;
    if (!runRequest(request))
        return {};
    // serveRequest() writes the text under this lock. On the host's own thread it has let go of it
    // again by now, so taking it here does not block.
    std::lock_guard<std::mutex> guard(m_lock);
    return request->text;
}

void SdlWindow::setClipboardText(const std::string& text)
{
    auto request = std::make_shared<Request>();
    request->kind = Request::Kind::SetClipboard;
    request->text = text;
    runRequest(request);
}

// Blocks until the box is dismissed. SDL's simple box has a single button, so the answer is IDOK
// in every case, also when no box could be shown.
int32_t SdlWindow::messageBox(const std::string& text, const std::string& caption, uint32_t flags)
{
    auto request = std::make_shared<Request>();
    request->kind = Request::Kind::MessageBox;
    request->text = text;
    request->caption = caption;
    request->number = static_cast<int32_t>(flags);
    request->waited = true;
    runRequest(request);
    return IDOK;
}

void SdlWindow::minimize()
{
    auto request = std::make_shared<Request>();
    request->kind = Request::Kind::Minimize;
    runRequest(request);
}

void SdlWindow::show()
{
    auto request = std::make_shared<Request>();
    request->kind = Request::Kind::Show;
    runRequest(request);
}

// When serving has stopped beforehand, width and height are left alone; when SDL does not know the
// size, both are overwritten with 0. Either way the result is false.
bool SdlWindow::getScreenSize(int32_t& width, int32_t& height)
{
    auto request = std::make_shared<Request>();
    request->kind = Request::Kind::ScreenSize;
    request->waited = true;
    if (!runRequest(request))
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    width = request->x;
    height = request->y;
    return request->number != 0;
}

void SdlWindow::moveTo(int32_t x, int32_t y)
{
    auto request = std::make_shared<Request>();
    request->kind = Request::Kind::Move;
    request->x = x;
    request->y = y;
    runRequest(request);
}

void SdlWindow::invalidate()
{
    auto request = std::make_shared<Request>();
    request->kind = Request::Kind::Invalidate;
    runRequest(request);
}

// Reaches the deliver function during a later pump(), after that round's SDL events and in queue
// order with the other requests.
void SdlWindow::postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto request = std::make_shared<Request>();
    request->kind = Request::Kind::Post;
    request->message = {message, wParam, lParam};
    runRequest(request);
}

// Destroys nothing: it makes pump() return false, and the SDL window stays until the destructor
// runs.
void SdlWindow::close()
{
    m_closed.store(true);
    wake();
}

// Gives the size pump() last heard of from SDL, so it needs no trip to the host's thread.
void SdlWindow::getClientSize(int32_t& width, int32_t& height)
{
    width = m_clientWidth.load();
    height = m_clientHeight.load();
}

// toPicture() converts its arguments in place, turning window coordinates into those of the
// picture.
intptr_t SdlWindow::drawingLParam(int32_t x, int32_t y) const
{
    fit().toPicture(x, y);
    return makeLParam(x, y);
}

// x and y are written even when the result is false, which it is until pump() has read the pointer
// once.
bool SdlWindow::getCursorPosition(int32_t& x, int32_t& y)
{
    x = m_cursorX.load();
    y = m_cursorY.load();
    fit().toPicture(x, y);
    return m_cursorKnown.load();
}

void SdlWindow::applyCursor(int32_t shape)
{
    if (shape == m_appliedCursor)
        return;
    m_appliedCursor = shape;
    // m_cursor is kept while hidden; the next visible shape replaces and frees it.
    if (shape == CursorShape::Hidden) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW; // also the help cursor, which SDL lacks
    switch (shape) {
    case CursorShape::AppStarting: id = SDL_SYSTEM_CURSOR_WAITARROW; break;
    case CursorShape::Hand: id = SDL_SYSTEM_CURSOR_HAND; break;
    case CursorShape::Wait: id = SDL_SYSTEM_CURSOR_WAIT; break;
    case CursorShape::IBeam: id = SDL_SYSTEM_CURSOR_IBEAM; break;
    default: break;
    }
    SDL_Cursor* cursor = SDL_CreateSystemCursor(id);
    if (cursor) {
        // The new cursor is installed before the old one is freed, so the one in use is never the
        // one released. If SDL cannot make the new shape, the old one stays and is shown.
        SDL_SetCursor(cursor);
        if (m_cursor)
            SDL_FreeCursor(static_cast<SDL_Cursor*>(m_cursor));
        m_cursor = cursor;
    }
    SDL_ShowCursor(SDL_ENABLE);
}

// Must be called without m_lock held: the kinds that return something take it here, and a
// std::mutex cannot be locked twice by one thread.
void SdlWindow::serveRequest(Request& request, const Deliver* deliver)
{
    switch (request.kind) {
    case Request::Kind::Cursor:
        applyCursor(request.number);
        break;
    case Request::Kind::GetClipboard:
        if (char* text = SDL_GetClipboardText()) {
            // Converted before the lock is taken, so other threads are held up only for the move.
            // SDL owns the allocator, hence SDL_free.
            std::string latin1 = latin1FromUtf8(text);
            SDL_free(text);
            std::lock_guard<std::mutex> guard(m_lock);
            request.text = std::move(latin1);
        }
        break;
    case Request::Kind::SetClipboard:
        SDL_SetClipboardText(utf8FromLatin1(request.text).c_str());
        break;
    case Request::Kind::MessageBox: {
        const uint32_t kind = (request.number & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        // SDL returns only when the user dismisses the box. Until then no event is pumped and the
        // requests behind this one wait.
        SDL_ShowSimpleMessageBox(kind, utf8FromLatin1(request.caption).c_str(), utf8FromLatin1(request.text).c_str(),
                                 asWindow(m_window));
        break;
    }
    case Request::Kind::Minimize:
        SDL_MinimizeWindow(asWindow(m_window));
        break;
    case Request::Kind::Show:
        SDL_ShowWindow(asWindow(m_window));
        break;
    case Request::Kind::ScreenSize: {
        SDL_Rect bounds{};
        // If SDL cannot tell, the bounds stay 0 and so does the answer's number.
        const bool known = SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(asWindow(m_window)), &bounds) == 0;
        std::lock_guard<std::mutex> guard(m_lock);
        request.x = bounds.w;
        request.y = bounds.h;
        request.number = known ? 1 : 0;
        break;
    }
    case Request::Kind::Move: {
        // Relative to the window's own screen, which need not be the first.
        SDL_Rect bounds{};
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(asWindow(m_window)), &bounds);
        // On a screen that begins at 1920, x = 100 puts the window at 2020. With unknown bounds
        // the offsets are 0 and the position counts from the desktop's origin.
        SDL_SetWindowPosition(asWindow(m_window), bounds.x + request.x, bounds.y + request.y);
        break;
    }
    case Request::Kind::Invalidate:
        // Painted as an exposed window is: the message, then the picture again.
        if (deliver)
            (*deliver)(WM_PAINT, 0, 0);
        // pump() picks this up right after the queue is served, so several invalidations in one
        // round share one redraw, though each sends its own WM_PAINT.
        m_invalidated = true;
        break;
    case Request::Kind::Post:
        if (deliver)
            (*deliver)(request.message.message, request.message.wParam, request.message.lParam);
        break;
    }
}

// The queue is taken out in one swap and served unlocked. A message handler may therefore queue
// further requests without deadlock; they wait for the next round, and their wake event brings it
// on.
void SdlWindow::serveRequests(const Deliver& deliver)
{
    std::vector<std::shared_ptr<Request>> requests;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        requests.swap(m_requests);
    }
    for (const auto& request : requests) {
        serveRequest(*request, &deliver);
        std::lock_guard<std::mutex> guard(m_lock);
        // Set under the lock after the work is done, so a waiter that sees it also sees the
        // answer. The waiters are notified once, after the whole batch.
        request->done = true;
    }
    m_answered.notify_all();
}

void SdlWindow::clearToBlack()
{
    if (m_renderer) {
        SDL_SetRenderDrawColor(asRenderer(m_renderer), 0, 0, 0, 255);
        SDL_RenderClear(asRenderer(m_renderer));
        SDL_RenderPresent(asRenderer(m_renderer));
    } else if (SDL_Surface* surface = SDL_GetWindowSurface(asWindow(m_window))) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(asWindow(m_window));
    }
}

// Brings the texture up to date without showing it. `pixels` holds rows of exactly `width` words,
// with no padding.
void SdlWindow::drawWithRenderer(const uint32_t* pixels, int32_t width, int32_t height,
                                 const std::vector<FrameRect>& changed)
{
    SDL_Renderer* renderer = asRenderer(m_renderer);
    bool whole = false;
    if (width != m_textureWidth || height != m_textureHeight) {
        if (m_texture)
            SDL_DestroyTexture(asTexture(m_texture));
        m_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        // After a failed creation the size falls back to 0, so the next frame does not match it
        // and tries again.
        m_textureWidth = m_texture ? width : 0;
        m_textureHeight = m_texture ? height : 0;
        // A new texture has undefined contents, so the list of changes is not enough for it.
        whole = true;
    }
    if (!m_texture)
        return;
    const FrameRect all{0, 0, width, height};
    const FrameRect* rects = whole ? &all : changed.data();
    const size_t count = whole ? 1 : changed.size();
    // Straight into the texture's memory: the renderer sends on only the rows locked.
    for (size_t i = 0; i < count; ++i) {
        const FrameRect& r = rects[i];
        const SDL_Rect rect{r.x, r.y, r.width, r.height};
        void* memory = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(asTexture(m_texture), &rect, &memory, &pitch) != 0)
            continue;
        // Copied row by row because the texture's pitch need not equal the rectangle's width. For
        // a rectangle at (10, 5), 20 wide, in a 640 wide picture, the first row starts at word 5 *
        // 640 + 10 = 3210 and 80 bytes are copied.
        for (int32_t y = 0; y < r.height; ++y) {
            const uint32_t* from = pixels + static_cast<size_t>(r.y + y) * static_cast<size_t>(width) + r.x;
            std::memcpy(static_cast<uint8_t*>(memory) + static_cast<ptrdiff_t>(y) * pitch, from,
                        static_cast<size_t>(r.width) * 4);
        }
        SDL_UnlockTexture(asTexture(m_texture));
    }
}

void SdlWindow::presentWithRenderer()
{
    SDL_Renderer* renderer = asRenderer(m_renderer);
    if (!m_texture)
        return;
    int outputWidth = 0, outputHeight = 0;
    // Asked of the renderer, because it is the size in pixels of what is drawn on, which the
    // client size kept for the mouse need not match.
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    const FrameRect shown = WindowFit(m_textureWidth, m_textureHeight, outputWidth, outputHeight).shown();
    const SDL_Rect target{shown.x, shown.y, shown.width, shown.height};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // The whole output is painted every time, as its contents are undefined after a present.
    // Clearing also blackens the bands beside the picture.
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, asTexture(m_texture), nullptr, &target);
    // Waits for the vertical blank where the driver can.
    SDL_RenderPresent(renderer);
}

// Scales into the window's surface, or by way of m_staging when the surface has another pixel
// format, and collects in m_updateRects the areas that presentWindowPixels() must send.
void SdlWindow::drawIntoWindow(const uint32_t* pixels, int32_t width, int32_t height,
                               const std::vector<FrameRect>& changed, bool whole)
{
    SDL_Surface* surface = SDL_GetWindowSurface(asWindow(m_window));
    if (!surface)
        return;
    // Fitted to the surface's own size, so the scaled rows stay within the memory written below.
    const WindowFit fit(width, height, surface->w, surface->h);
    const bool direct = takesOurPixels(surface->format);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return;
    uint32_t* target = static_cast<uint32_t*>(surface->pixels);
    int32_t pitch = surface->pitch;
    if (!direct) {
        // As large as the whole surface, so one set of coordinates serves both buffers. The vector
        // is kept between frames to spare allocations.
        m_staging.resize(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
        target = m_staging.data();
        pitch = surface->w * 4;
    }
    m_updateRects.clear();
    const auto draw = [&](const FrameRect& area) {
        if (area.empty())
            return;
        fit.scale(pixels, target, pitch, area);
        if (!direct) {
            // In a surface 1000 wide, an area at (20, 3) starts at word 3 * 1000 + 20 = 3020.
            const size_t first = static_cast<size_t>(area.y) * static_cast<size_t>(surface->w) + area.x;
            SDL_ConvertPixels(area.width, area.height, SDL_PIXELFORMAT_ARGB8888, m_staging.data() + first, pitch,
                              surface->format->format,
                              static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(area.y) * surface->pitch +
                                  static_cast<ptrdiff_t>(area.x) * surface->format->BytesPerPixel,
                              surface->pitch);
        }
        m_updateRects.insert(m_updateRects.end(), {area.x, area.y, area.width, area.height});
    };
    if (whole) {
        // Blackens the bands around the picture, which partial updates never touch.
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        draw(fit.shown());
    } else {
        for (const FrameRect& r : changed)
            draw(fit.toClient(r));
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
}

void SdlWindow::presentWindowPixels(bool whole)
{
    // The bands were repainted too and are not in m_updateRects, so the whole surface is sent.
    if (whole) {
        SDL_UpdateWindowSurface(asWindow(m_window));
    } else if (!m_updateRects.empty()) {
        // The list is read as SDL_Rects, which works only while a rectangle is exactly four 32-bit
        // numbers. Eight numbers make two rectangles.
        static_assert(sizeof(SDL_Rect) == 4 * sizeof(int32_t));
        SDL_UpdateWindowSurfaceRects(asWindow(m_window), reinterpret_cast<const SDL_Rect*>(m_updateRects.data()),
                                     static_cast<int>(m_updateRects.size() / 4));
    }
}

// Copies what changed and then presents it. `whole` is for when the window's old contents no
// longer count, as after a resize, an exposure or an invalidation.
void SdlWindow::showFrame(bool whole)
{
    if (whole)
        m_frame.markAllChanged();
    // Only the copy out of the frame holds its lock, so the game thread never
    // waits for the display (or for its vertical blank).
    const bool drawn = m_frame.takeChanged(
        [&](const uint32_t* pixels, int32_t width, int32_t height, const std::vector<FrameRect>& changed) {
            if (m_renderer)
                drawWithRenderer(pixels, width, height, changed);
            else
                drawIntoWindow(pixels, width, height, changed, whole);
        });
    if (!drawn) {
        // With no picture to draw, a window that must be repainted still gets defined contents.
        if (whole)
            clearToBlack();
        return;
    }
    if (m_renderer)
        presentWithRenderer();
    else
        presentWindowPixels(whole);
}

// One round of the host's loop. It sleeps at most timeoutMs for a first event; requests, drawing
// and the pointer get their turn even when none came.
bool SdlWindow::pump(const Deliver& deliver, int32_t timeoutMs)
{
    if (!m_window)
        return false;
    SDL_Event event;
    bool redraw = false;
    bool whole = false;
    int32_t wait = timeoutMs;
    while (SDL_WaitEventTimeout(&event, wait)) {
        // Only the first event is waited for; the rest of the queue is drained without sleeping.
        wait = 0;
        if (event.type == m_wakeEvent) {
            // Any number of wake events in a round lead to one redraw. Requests send them as well,
            // so showFrame() may find nothing changed and return without presenting.
            redraw = true;
            continue;
        }
        switch (event.type) {
        case SDL_QUIT:
            // Only passed on: the window stays open until someone calls close().
            deliver(WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                deliver(WM_CLOSE, 0, 0);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                deliver(WM_SETFOCUS, 0, 0);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                deliver(WM_KILLFOCUS, 0, 0);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // Stored before the message goes out, so a handler that asks for the client size
                // gets the new one.
                m_clientWidth.store(event.window.data1);
                m_clientHeight.store(event.window.data2);
                deliver(WM_SIZE, SIZE_RESTORED, makeLParam(event.window.data1, event.window.data2));
                whole = true;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                deliver(WM_SIZE, SIZE_MINIMIZED, 0);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                // The restore event carries no size, so the one kept from the last size change is
                // sent.
                deliver(WM_SIZE, SIZE_RESTORED, makeLParam(m_clientWidth.load(), m_clientHeight.load()));
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                deliver(WM_PAINT, 0, 0);
                whole = true;
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEMOTION:
            deliver(WM_MOUSEMOVE, mouseFlags(event.motion.state, SDL_GetModState()),
                    drawingLParam(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // Stays 0 for extra buttons, which are then ignored.
            uint32_t message = 0;
            switch (event.button.button) {
            case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
            case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
            case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
            default: break;
            }
            if (!message)
                break;
            // While a button is down the mouse stays ours, so a drag that
            // leaves the window keeps arriving, at coordinates outside it.
            const uint32_t held = SDL_GetMouseState(nullptr, nullptr);
            // This event's own button is masked out, so a release counts only the others: letting
            // go of left while right is down keeps the capture.
            const bool anyHeld = down || (held & ~SDL_BUTTON(event.button.button)) != 0;
            SDL_CaptureMouse(anyHeld ? SDL_TRUE : SDL_FALSE);
            // The second press of a double click arrives as its own message:
            // down, up, double-click, up.
            if (down && event.button.clicks >= 2 && event.button.clicks % 2 == 0)
                message += 2;
            deliver(message, mouseFlags(held, SDL_GetModState()),
                    drawingLParam(event.button.x, event.button.y));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const uint32_t key = virtualKeyOf(event.key.keysym.sym);
            if (!key)
                break;
            const bool down = event.type == SDL_KEYDOWN;
            const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            // lParam: repeat count 1, scan code, the context bit for Alt, the
            // previous-state bit for auto-repeat and the transition bit for releases.
            uint32_t bits = 1u | (static_cast<uint32_t>(event.key.keysym.scancode & 0xFF) << 16);
            if (alt)
                bits |= 1u << 29;
            // A release sets bits 30 and 31 together, since the key was necessarily down before
            // it.
            if (!down)
                bits |= 3u << 30;
            else if (event.key.repeat)
                bits |= 1u << 30;
            // As on Windows, keys pressed with Alt, Alt itself and F10 (VK_F1 + 9) are system
            // keys. Alt is tested by name because its modifier may already be gone when its
            // release arrives.
            const bool system = alt || key == VK_MENU || key == VK_F1 + 9;
            const uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
            deliver(message, key, static_cast<intptr_t>(bits));
            // Keys held with Alt make no character here.
            if (down && !alt)
                if (const uint32_t ch = controlCharOf(key))
                    deliver(WM_CHAR, ch, static_cast<intptr_t>(bits));
            break;
        }
        case SDL_TEXTINPUT:
            // One message per Latin-1 byte. The cast to unsigned char keeps 0xE9 from being
            // sign-extended into a huge wParam.
            for (const char ch : latin1FromUtf8(event.text.text))
                deliver(WM_CHAR, static_cast<unsigned char>(ch), 1);
            break;
        default:
            break;
        }
    }
    // Served after the events and before drawing, so an invalidation queued by now is painted in
    // this same round.
    serveRequests(deliver);
    whole |= std::exchange(m_invalidated, false);
    if (redraw || whole)
        showFrame(whole);
    // Over the window SDL knows the pointer from its events; elsewhere the
    // display is asked, which is a round trip, so at most once a frame.
    int x = 0, y = 0;
    if (SDL_GetMouseFocus() == asWindow(m_window)) {
        SDL_GetMouseState(&x, &y);
    } else if (const uint32_t now = SDL_GetTicks(); now - m_cursorAskedAt >= 16 || !m_cursorKnown.load()) {
        // The age is an unsigned difference and so survives the tick counter's wrap: asked at
        // 0xFFFFFFF5 and now 5 gives 16, which is due.
        m_cursorAskedAt = now;
        int windowX = 0, windowY = 0;
        SDL_GetGlobalMouseState(&x, &y);
        SDL_GetWindowPosition(asWindow(m_window), &windowX, &windowY);
        // From desktop to window coordinates; the result may be negative or beyond the client
        // area.
        x -= windowX;
        y -= windowY;
    } else {
        // Asked too recently: the position stored last stands.
        return !m_closed.load();
    }
    m_cursorX.store(x);
    m_cursorY.store(y);
    m_cursorKnown.store(true);
    return !m_closed.load();
}

} // namespace tessaly2::platform
