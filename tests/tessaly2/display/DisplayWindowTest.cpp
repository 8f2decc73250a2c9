/*
 * Drives display windows against a headless device and a headless host window, and checks what
 * reaches them: frames, notifications, message boxes, cursor shapes, clipboard text and positions.
 * The fixture installs a device maker that hands out one shared device, on which a test can inject
 * failures and count calls. Window messages go straight into windowProc(), and update() presents
 * frames once enablePresenting() has been called. The last test works both ends from two threads
 * at once.
 */
#include "display/DisplayWindow.h"
#include "display/HostedDisplayWindow.h"

#include "HeadlessWindow.h"
#include "core/InputManager.h"
#include "graphics/Canvas.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/Surface.h"
#include "platform/DisplayDevice.h"
#include "platform/MessageQueue.h"
#include "platform/WindowFit.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace tessaly2;
using namespace tessaly2::platform;
using korvane::testing::HeadlessWindow;

namespace {

// Keeps the notifications in their order of arrival and drops other messages, so a test can
// compare the whole list. The filter relies on the wanted constants lying between the two named
// ones.
class NotificationLog : public MessageListener {
public:
    void onMessage(uint32_t message, uintptr_t, intptr_t) override
    {
        if (message >= NOTIFY_SCREEN_MODE_CHANGED && message <= NOTIFY_FOCUS_REGAINED)
            seen.push_back(message);
    }
    std::vector<uint32_t> seen;
};

// A plain display, which the game never makes, for the paths that only it has.
class PlainDisplay : public DisplayWindow {
public:
    PlainDisplay() = default;
};

// The back buffer is a 32-bit or a 16-bit surface, depending on the desktop, so both kinds are
// tried. A surface of another kind gives null.
DisplaySurface* deviceSurface(Surface* surface)
{
    if (auto* s32 = kindCast<DirectDrawSurface32>(surface))
        return s32->getDeviceSurface();
    if (auto* s16 = kindCast<DirectDrawSurface16>(surface))
        return s16->getDeviceSurface();
    return nullptr;
}

// Every display made here draws on one headless device with padded rows.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The maker captures the fixture, so TearDown has to take it out again before the fixture
        // is gone.
        setDisplayDeviceMaker([this](DeviceRef<DisplayDevice>& out) {
            if (deviceFailures > 0) {
                --deviceFailures;
                return DDERR_GENERIC;
            }
            out = DeviceRef<DisplayDevice>::share(device.get());
            return DD_OK;
        });
    }

    void TearDown() override
    {
        // The display goes first, while the device and the window it uses, both members of this
        // fixture, still exist.
        DisplayWindow::destroy();
        setDisplayDeviceMaker(nullptr);
    }

    HostedDisplayWindow* hosted(int32_t width = 40, int32_t height = 30)
    {
        HostedDisplayWindow* display = HostedDisplayWindow::createInstance(&window, width, height);
        // The log joins after the display is made, so anything sent during creation is not in it.
        display->getMessageListeners()->add(&notifications);
        return display;
    }

    // A pattern in which every pixel differs from its neighbours.
    static void drawPattern(Surface& surface, uint32_t seed)
    {
        SurfaceLock lock(surface);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(lock);
        for (int32_t y = 0; y < surface.getHeight(); ++y)
            for (int32_t x = 0; x < surface.getWidth(); ++x) {
                // A step to the right adds 7 and a step down adds 131, which the multipliers below
                // spread over the colour bits. The 32-bit product is shifted right by 8, so it
                // fills 24 bits at most and leaves the top byte at 0xFF.
                const uint32_t v = static_cast<uint32_t>(x * 7 + y * 131) + seed;
                if (surface.bytesPerPixel() == 4)
                    surface.row32(y)[x] = 0xFF000000u | (v * 2654435761u >> 8);
                else
                    surface.row16(y)[x] = static_cast<uint16_t>(v * 40503u);
            }
    }

    std::vector<uint32_t> frame(int32_t& width, int32_t& height) const { return window.lastFrame(width, height); }

    DeviceRef<HeadlessDisplayDevice> device{new HeadlessDisplayDevice(20)};
    // How many of the next device requests fail; each failure lowers it by one.
    int deviceFailures = 0;
    HeadlessWindow window{40, 30};
    NotificationLog notifications;
};

// The host window's side of a case. The back buffer stays at 40 by 30 in all of them.
struct FitCase {
    const char* name;
    int32_t desktopBits;
    int32_t clientWidth;
    int32_t clientHeight;
};

} // namespace

TEST_F(DisplayTest, TheBackBufferGoesToTheWindowAtItsOwnSizeAndTheWindowFitsIt)
{
    const FitCase cases[] = {
        {"same size", 32, 40, 30},       {"twice the size", 32, 80, 60},
        {"odd sizes", 32, 57, 23},       {"16-bit desktop, same size", 16, 40, 30},
        {"16-bit desktop, smaller", 16, 13, 29},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Depth and client size have to be set before the display is made, because the back buffer
        // takes its pixel size from the desktop: 16 bits give 2 bytes.
        device->setDesktopBits(c.desktopBits);
        window.setClientSize(c.clientWidth, c.clientHeight);
        HostedDisplayWindow* display = hosted();
        ASSERT_NE(display->getCanvas(), nullptr);
        Surface* back = display->getBackBuffer();
        ASSERT_EQ(back->bytesPerPixel(), c.desktopBits / 8);
        EXPECT_GT(back->getPitch(), back->getWidth() * back->bytesPerPixel()); // rows padded
        drawPattern(*back, 1);
        display->enablePresenting();
        display->update(16);

        // The capture gives 32-bit pixels at either depth, so it can be compared with the
        // presented frame and also serve as input to the scaling below.
        const std::vector<uint32_t> source = HeadlessDisplayDevice::capture(*deviceSurface(back));
        int32_t width = 0, height = 0;
        EXPECT_EQ(window.presentedFrame(width, height), source);
        EXPECT_EQ(width, 40);
        EXPECT_EQ(height, 30);

        // The expected picture is built with WindowFit itself, first the bands and then the scaled
        // frame. This checks that the window applies the same fit, not that the fit's own
        // arithmetic is right. The row length is passed in bytes, hence the width times 4.
        const WindowFit fit(40, 30, c.clientWidth, c.clientHeight);
        std::vector<uint32_t> expected(static_cast<size_t>(c.clientWidth * c.clientHeight));
        fit.fillBands(expected.data(), c.clientWidth * 4);
        fit.scale(source.data(), expected.data(), c.clientWidth * 4, fit.shown());
        EXPECT_EQ(frame(width, height), expected);
        EXPECT_EQ(width, c.clientWidth);
        EXPECT_EQ(height, c.clientHeight);
        // Fails if drawing or presenting wrote beyond the visible width into the padding of a row.
        EXPECT_TRUE(static_cast<HeadlessDisplaySurface*>(deviceSurface(back))->paddingIntact());
        DisplayWindow::destroy();
    }
}

TEST_F(DisplayTest, NothingIsPresentedBeforeTheGameThreadEnablesIt)
{
    HostedDisplayWindow* display = hosted();
    for (int i = 0; i < 3; ++i)
        display->update(16);
    // A host can ask for a paint at any time, so this path has to hold back as well as update().
    display->windowProc(&window, WM_PAINT, 0, 0);
    EXPECT_EQ(window.framesPresented(), 0u);
    EXPECT_EQ(device->callCount(DisplayCall::Blt), 0);
    display->enablePresenting();
    display->update(16);
    EXPECT_EQ(window.framesPresented(), 1u);
}

TEST_F(DisplayTest, AMinimiseTellsOfLostFocusAndStopsBlitsUntilRestored)
{
    HostedDisplayWindow* display = hosted();
    display->enablePresenting();
    display->update(16);
    // Minimising sends a single focus notification and invalidates the window once. From here on
    // update() must not even blit, which is why the device's calls are counted as well as the
    // frames.
    display->windowProc(&window, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(notifications.seen, std::vector<uint32_t>{NOTIFY_FOCUS_LOST});
    EXPECT_EQ(window.invalidations(), 1);
    const int32_t blits = device->callCount(DisplayCall::Blt);
    display->update(16);
    display->update(16);
    EXPECT_EQ(device->callCount(DisplayCall::Blt), blits);
    EXPECT_EQ(window.framesPresented(), 1u);

    display->windowProc(&window, WM_SIZE, SIZE_RESTORED, makeLParam(40, 30));
    EXPECT_EQ(notifications.seen.back(), NOTIFY_FOCUS_REGAINED);
    display->update(16);
    EXPECT_EQ(window.framesPresented(), 2u);
}

TEST_F(DisplayTest, APaintShowsTheLastFinishedFrameAgainNotTheBackBuffer)
{
    HostedDisplayWindow* display = hosted();
    display->enablePresenting();
    drawPattern(*display->getBackBuffer(), 1);
    display->update(16);
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> finished = frame(width, height);

    // The other seed changes the pixels, so a paint that read the back buffer would show up as a
    // different frame.
    drawPattern(*display->getBackBuffer(), 99); // a frame being drawn
    display->windowProc(&window, WM_PAINT, 0, 0);
    // The window keeps the finished frame and shows it again itself.
    EXPECT_EQ(window.framesPresented(), 1u);
    EXPECT_EQ(frame(width, height), finished);
}

TEST_F(DisplayTest, CloseAsksTheCloseRequestHandlerAndOtherwiseClosesTheWindow)
{
    HostedDisplayWindow* display = hosted();
    int asked = 0;
    // A handler that returns true has taken over the request, and the window stays open. With
    // false the display closes the window itself.
    display->setCloseRequestHandler([&] {
        ++asked;
        return true;
    });
    EXPECT_EQ(display->windowProc(&window, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(window.isClosed());

    display->setCloseRequestHandler([] { return false; }); // no scene to ask
    display->windowProc(&window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(window.isClosed());
}

TEST_F(DisplayTest, TheHostedDisplayNeverChangesModeOrEndsTheGame)
{
    // The queue is there to catch a WM_QUIT, which is how a display ends the game. It has to stay
    // empty through all the messages below.
    MessageQueue queue;
    MessageQueue::setCurrent(&queue);
    HostedDisplayWindow* display = hosted();
    EXPECT_FALSE(display->isModeSwitchAllowed());
    Surface* primary = display->getPrimarySurface();
    // Bit 29 of lParam says that Alt is down, so this is Alt+Enter, the usual request for full
    // screen.
    display->windowProc(&window, WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
    display->windowProc(&window, WM_SIZE, SIZE_MAXIMIZED, 0);
    display->toggleFullScreen();
    display->windowProc(&window, WM_DESTROY, 0, 0);
    EXPECT_FALSE(display->isFullScreen());
    EXPECT_EQ(display->getPrimarySurface(), primary);
    EXPECT_EQ(device->cooperativeLevel(), DDSCL_NORMAL);
    EXPECT_TRUE(notifications.seen.empty());
    EXPECT_EQ(window.timesShown(), 1); // the maximise still shows the window
    Message message;
    EXPECT_FALSE(queue.peek(message));
    // The queue is a local object, so it must not stay the current one after this test.
    MessageQueue::setCurrent(nullptr);

    display->releaseDisplay();
    EXPECT_EQ(display->getHwnd(), nullptr); // forgotten, and left to the host
    EXPECT_FALSE(window.isClosed());
}

TEST_F(DisplayTest, AnOddDesktopDepthStaysWindowedAt32Bits)
{
    // A 24-bit desktop matches neither the 16-bit nor the 32-bit surfaces. The display then draws
    // with 4 bytes a pixel and leaves the screen mode alone.
    device->setDesktopBits(24);
    HostedDisplayWindow* display = hosted();
    ASSERT_NE(display->getCanvas(), nullptr);
    EXPECT_EQ(display->getBytesPerPixel(), 4);
    EXPECT_FALSE(display->isFullScreen());
    EXPECT_EQ(display->getHwnd(), &window);
    EXPECT_EQ(device->cooperativeLevel(), DDSCL_NORMAL);
}

TEST_F(DisplayTest, PrimarySurfaceRefusalsFallBackOrFail)
{
    struct Case {
        const char* name;
        DisplayResult refusal;
        int32_t times;
        bool created;
        const char* box;
    };
    // A lack of memory or hardware makes the display ask again in another form, so one or two
    // refusals still end with a surface, while four use up every form. The last two errors end the
    // attempt at the first refusal, and of all these cases only a primary surface held elsewhere
    // brings up a message box.
    const Case cases[] = {
        {"no video memory", DDERR_OUTOFVIDEOMEMORY, 1, true, nullptr},
        {"no hardware, twice", DDERR_NODIRECTDRAWHW, 2, true, nullptr},
        {"refused in every form", DDERR_NODIRECTDRAWHW, 4, false, nullptr},
        {"another program holds it", DDERR_PRIMARYSURFACEALREADYEXISTS, 1, false,
         "Warning: Unable to play the game. Possibly another game is running.\n"
         "(DirectX is already being used by different game)"},
        {"an unknown failure", DDERR_GENERIC, 1, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own window, so message boxes from an earlier case are not counted
        // again.
        HeadlessWindow target{40, 30};
        device->injectResult(DisplayCall::CreatePrimary, c.refusal, c.times);
        HostedDisplayWindow* display = HostedDisplayWindow::createInstance(&target, 40, 30);
        EXPECT_EQ(display->getCanvas() != nullptr, c.created);
        const std::vector<std::string> boxes = target.messageBoxes();
        if (c.box)
            EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        else
            EXPECT_TRUE(boxes.empty());
        // Sets the refusals back to zero, so that none left over reaches the next case.
        device->injectResult(DisplayCall::CreatePrimary, DDERR_GENERIC, 0);
        // The display has to go before target, which lives only for this round.
        DisplayWindow::destroy();
    }
}

TEST_F(DisplayTest, ALostSurfaceIsRestoredAndAFailedRestoreMakesTheDisplayInactive)
{
    HostedDisplayWindow* display = hosted();
    display->enablePresenting();
    device->injectResult(DisplayCall::Blt, DDERR_SURFACELOST);
    // The failed blit costs this frame: the surface is restored, but nothing is presented until
    // the next update. Two updates therefore give one frame.
    display->update(16);
    EXPECT_EQ(device->callCount(DisplayCall::Restore), 1);
    EXPECT_FALSE(display->isInactive());
    display->update(16);
    EXPECT_EQ(window.framesPresented(), 1u);

    device->injectResult(DisplayCall::Blt, DDERR_SURFACELOST);
    // With the restore failing too, the display turns inactive and update() presents nothing, so
    // the count stays at 1. WM_SETFOCUS makes it active again, and the next update brings the
    // count to 2.
    device->injectResult(DisplayCall::Restore, DDERR_SURFACELOST);
    display->update(16);
    EXPECT_TRUE(display->isInactive());
    display->update(16);
    EXPECT_EQ(window.framesPresented(), 1u);
    display->windowProc(&window, WM_SETFOCUS, 0, 0); // focus brings it back
    display->update(16);
    EXPECT_EQ(window.framesPresented(), 2u);
}

TEST_F(DisplayTest, FailedCreationIsRetriedOnceInTheOtherModeThenToldOnceAndTheGameQuits)
{
    struct Case {
        const char* name;
        int failures;
        bool created;
        bool fullScreenAfter;
        int32_t shown; // by the rebuild of the retry
    };
    // The display is first tried in a window. One failed device request leads to a second try in
    // full screen, and a second failure ends the attempts. The full-screen flag stays set even
    // then, because the mode was changed for the retry and is not changed back.
    const Case cases[] = {
        {"first try works", 0, true, false, 0},
        {"the retry in full screen works", 1, true, true, 1},
        {"both fail", 2, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessWindow target{40, 30};
        MessageQueue queue;
        MessageQueue::setCurrent(&queue);
        // Declared after target and queue, so it is released before them at the end of the round.
        Ref<PlainDisplay> display = new PlainDisplay();
        display->setHwnd(&target);
        deviceFailures = c.failures;
        EXPECT_EQ(display->open("", 0, 0, 40, 30, false, 0), c.created);
        EXPECT_EQ(display->getCanvas() != nullptr, c.created);
        EXPECT_EQ(display->isFullScreen(), c.fullScreenAfter);
        EXPECT_EQ(display->isInactive(), !c.created);
        EXPECT_EQ(display->getHwnd(), &target); // rebuilt in the same window
        EXPECT_EQ(target.timesShown(), c.shown);
        Message message;
        if (c.created) {
            EXPECT_TRUE(target.messageBoxes().empty());
            EXPECT_FALSE(queue.peek(message));
        } else {
            EXPECT_EQ(target.messageBoxes(),
                      std::vector<std::string>{
                          "Error: Something went wrong with creating the game-window.\nThis game will quit now."});
            ASSERT_TRUE(queue.peek(message));
            EXPECT_EQ(message.message, WM_QUIT);
            // peek() takes a message out of the queue, so finding nothing here shows that the quit
            // was posted just once.
            EXPECT_FALSE(queue.peek(message));
        }
        MessageQueue::setCurrent(nullptr);
    }
}

TEST_F(DisplayTest, CentringPutsTheClientAreaInTheMiddleOfItsScreenAndKeepsThePosition)
{
    struct Case {
        const char* name;
        int32_t screenWidth, screenHeight, clientWidth, clientHeight;
        int32_t x, y;
    };
    // The position is half the difference, rounded towards zero: (1920 - 57) / 2 gives 931 and
    // (1080 - 23) / 2 gives 528. For a window larger than its screen the difference is negative:
    // (31 - 40) / 2 gives -4, where rounding down would give -5.
    const Case cases[] = {
        {"even sizes", 1920, 1080, 40, 30, 940, 525},
        {"odd differences truncate", 1920, 1080, 57, 23, 931, 528},
        {"a client resized by the player", 800, 600, 400, 300, 200, 150},
        {"a window larger than its screen", 31, 21, 40, 30, -4, -4},
    };
    HostedDisplayWindow* display = hosted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.setScreenSize(c.screenWidth, c.screenHeight);
        window.setClientSize(c.clientWidth, c.clientHeight);
        display->centre();
        int32_t x = 0, y = 0;
        window.position(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        // The display's own record of its position has to follow the move, not just the window.
        EXPECT_EQ(display->getX(), c.x);
        EXPECT_EQ(display->getY(), c.y);
    }

    display->releaseDisplay(); // the window is forgotten: nothing to move or show
    window.moveTo(1, 2);
    display->centre();
    display->show();
    int32_t x = 0, y = 0;
    window.position(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(window.timesShown(), 0);
}

TEST_F(DisplayTest, KeyPressesAndFrameChangesReachTheirHooksAndChangeNothing)
{
    // Records the calls of two virtual hooks. The key hook passes on to the base, so the text it
    // returns stays that of a plain display.
    struct Hooks : PlainDisplay {
        const std::string& emptyText(uint32_t key) override
        {
            keys.push_back(key);
            return DisplayWindow::emptyText(key);
        }
        void updateClientRect() override { ++clientRectUpdates; }
        std::vector<uint32_t> keys;
        int clientRectUpdates = 0;
    };
    struct Case {
        const char* name;
        uint32_t message;
        uintptr_t wParam;
        std::vector<uint32_t> keys;
        int clientRectUpdates;
    };
    const Case cases[] = {
        {"a key press", WM_KEYDOWN, 'A', {'A'}, 0},
        {"a system key", WM_SYSKEYDOWN, 'A', {}, 0},
        {"a release", WM_KEYUP, 'A', {}, 0},
        {"a move", WM_MOVE, 0, {}, 1},
        {"a frame measured", WM_NCCALCSIZE, 0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new display for each case starts the records empty. They also cover open(), which must
        // therefore call neither hook: the key press case expects no client area update at all.
        Ref<Hooks> display = new Hooks();
        display->setHwnd(&window);
        ASSERT_TRUE(display->open("", 0, 0, 40, 30, false, 0));
        EXPECT_EQ(display->windowProc(&window, c.message, c.wParam, 0), 0);
        EXPECT_EQ(display->keys, c.keys);
        EXPECT_EQ(display->clientRectUpdates, c.clientRectUpdates);
        EXPECT_FALSE(display->isInactive());
        EXPECT_TRUE(display->isFocused());
        // Makes this display forget the fixture's window, which the next case gives to another
        // one.
        display->releaseDisplay();
    }
    Ref<PlainDisplay> plain = new PlainDisplay();
    EXPECT_EQ(plain->emptyText('A'), "");
    EXPECT_EQ(&plain->emptyText('A'), &plain->emptyText('B')); // one shared text
}

TEST_F(DisplayTest, TheCursorIsSetOnceForEachChangeOfShape)
{
    HostedDisplayWindow* display = hosted();
    EXPECT_EQ(display->getCursor(), -1); // none chosen yet
    struct Case {
        int32_t shape;
        int32_t chosen;
    };
    // A number that is no known shape, such as 7, chooses the arrow. So does -1, although
    // getCursor() gives that same number while nothing has been chosen.
    const Case cases[] = {
        {CursorShape::Hand, CursorShape::Hand}, {CursorShape::Hidden, CursorShape::Hidden}, {CursorShape::IBeam, CursorShape::IBeam},
        {7, CursorShape::Arrow},         {-1, CursorShape::Arrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        display->setCursorShape(c.shape);
        EXPECT_EQ(display->getCursor(), c.chosen);
        EXPECT_EQ(window.cursorShape(), c.chosen);
    }

    display->setCursorShape(CursorShape::Hand);
    // The display still remembers Hand, so asking for Hand again is no change and leaves the
    // window at Wait. WM_SETCURSOR does not compare and puts the remembered shape back.
    window.setCursorShape(CursorShape::Wait); // changed behind the display's back
    display->setCursorShape(CursorShape::Hand);
    EXPECT_EQ(window.cursorShape(), CursorShape::Wait);
    display->windowProc(&window, WM_SETCURSOR, 0, 0);
    EXPECT_EQ(window.cursorShape(), CursorShape::Hand);
}

TEST_F(DisplayTest, ClipboardTextStopsAtItsFirstZeroByte)
{
    HostedDisplayWindow* display = hosted();
    // The length is given because a string made from the literal alone would end at the zero byte.
    // It counts 3 letters, the byte e9, the zero and 4 more letters: 9 in all.
    window.setClipboardText(std::string("caf\xe9\0tail", 9));
    EXPECT_EQ(display->pasteFromClipboard(), "caf\xe9");
    display->copyToClipboard(std::string("ab\0cd", 5));
    EXPECT_EQ(window.getClipboardText(), "ab");
    window.setClipboardText("");
    EXPECT_EQ(display->pasteFromClipboard(), "");
}

// The host's thread floods the window procedure (listeners, focus, size,
// paint) while the game thread draws, presents and dispatches input.
TEST_F(DisplayTest, HostThreadMessagesWhileFramesPresentAndDispatch)
{
    HostedDisplayWindow* display = hosted();
    Ref<InputManager> input = new InputManager();
    // The log appends to a plain vector without a lock, so it has no place in a test with two
    // threads.
    display->getMessageListeners()->remove(&notifications);
    display->getMessageListeners()->add(input.get());
    // A plain int will do for the count, because clicks are dispatched by input->update() on the
    // game thread and not by the thread that sends the messages.
    struct Clicks : InputListener {
        bool onLeftButtonDown(int32_t, int32_t, uint32_t, bool) override { return ++count, true; }
        int count = 0;
    } clicks;
    InputHandlerGroup group;
    group.add(&clicks, false);
    input->addHandlerGroup(&group);
    display->enablePresenting();

    constexpr int kRounds = 500;
    std::atomic<bool> done{false};
    std::thread host([&] {
        // Focus changes with every second round and size with every third, so each pairing of the
        // two comes up within six rounds.
        for (int i = 0; i < kRounds; ++i) {
            display->windowProc(&window, WM_LBUTTONDOWN, MK_LBUTTON, makeLParam(i % 40, 3));
            display->windowProc(&window, WM_LBUTTONUP, 0, makeLParam(i % 40, 3));
            display->windowProc(&window, WM_PAINT, 0, 0);
            display->windowProc(&window, (i % 2) ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
            display->windowProc(&window, WM_SIZE, (i % 3) ? SIZE_RESTORED : SIZE_MINIMIZED, 0);
        }
        // How the loop ends depends on kRounds. These two messages leave the display focused and
        // restored for any number of rounds, so that the game thread can still present.
        display->windowProc(&window, WM_SETFOCUS, 0, 0);
        display->windowProc(&window, WM_SIZE, SIZE_RESTORED, 0);
        done = true;
    });
    Canvas* canvas = display->getCanvas();
    uint32_t color = 0;
    // The host may finish while events are still waiting, so the loop goes on until the queue is
    // empty as well. The flag is atomic because both threads use it.
    while (!done.load() || input->queuedEvents() > 0) {
        canvas->setColor(Color((color += 0x010203u) & 0xFFFFFFu));
        canvas->fillRect(0, 0, 40, 30);
        input->update(16);
        display->update(16);
    }
    host.join();
    EXPECT_GT(window.framesPresented(), 0u);
    // This is an upper bound: a click may not be dispatched twice, but the test does not demand
    // that every one arrives.
    EXPECT_LE(clicks.count, kRounds);
    // The group and its listener are local, and the display lives on until TearDown, so both
    // registrations are undone before these objects go out of scope.
    input->removeHandlerGroup(&group);
    display->getMessageListeners()->remove(input.get());
}
