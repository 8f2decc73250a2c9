// korvane: loads the game library and gives it a window, a real one or, with
// --headless, one in memory.

#include "ConsoleHost.h"
#include "HostOptions.h"

#include "platform/Clock.h"
#include "platform/DynamicLibrary.h"
#include "platform/MemoryWindow.h"
#include "platform/PngWriter.h"
#include "platform/Process.h"
#include "platform/SdlWindow.h"
#include "platform/WindowMessages.h"
#include "tessaly2/GameExports.h"

#include <cstdio>

using namespace korvane::host;
namespace platform = tessaly2::platform;

namespace {

struct GameLibrary {
    platform::DynamicLibrary library;
    CreateVantuGameFn create = nullptr;
    ProcessVantuMsgFn process = nullptr;
    ReceiveVantuNotificationFn notify = nullptr;
    ReleaseVantuGameFn release = nullptr;
    StartVantuGameFn start = nullptr;

    bool load(const std::string& path, std::string& error)
    {
        if (!library.open(path)) {
            error = library.error();
            return false;
        }
        create = reinterpret_cast<CreateVantuGameFn>(library.symbol("CreateVantuGame"));
        process = reinterpret_cast<ProcessVantuMsgFn>(library.symbol("ProcessVantuMsg"));
        notify = reinterpret_cast<ReceiveVantuNotificationFn>(library.symbol("ReceiveVantuNotification"));
        release = reinterpret_cast<ReleaseVantuGameFn>(library.symbol("ReleaseVantuGame"));
        start = reinterpret_cast<StartVantuGameFn>(library.symbol("StartVantuGame"));
        if (!create || !process || !notify || !release || !start) {
            error = path + " lacks one of the five game functions";
            return false;
        }
        return true;
    }

    void deliver(uint32_t message, uintptr_t wParam, intptr_t lParam) const
    {
        intptr_t result = 0;
        process(message, wParam, lParam, &result);
    }

    // Creates and starts the game in the window; false, with the reason
    // printed and nothing left running, when either step fails. What
    // `beforeStart` delivers is read by the first frame.
    template <typename BeforeStart>
    bool begin(tessaly2::GameHost& host, tessaly2::HostWindow& window, const BeforeStart& beforeStart) const
    {
        const std::string text;
        if (!create(&host, &window, &text, kPictureWidth, kPictureHeight)) {
            std::fprintf(stderr, "korvane: the game did not start\n");
            return false;
        }
        beforeStart();
        if (!start()) {
            std::fprintf(stderr, "korvane: the game thread did not start\n");
            release();
            return false;
        }
        return true;
    }
};

// Sends the scripted messages whose time has come.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptedMessage> messages) : m_messages(std::move(messages)) {}
    void start() { m_start = platform::timeGetTime(); }
    template <typename Deliver>
    void play(const Deliver& deliver)
    {
        playUntil(platform::timeGetTime() - m_start, deliver);
    }
    // Those due at `now` since the start, whatever the host's clock says.
    template <typename Deliver>
    void playUntil(uint32_t now, const Deliver& deliver)
    {
        while (m_next < m_messages.size() && m_messages[m_next].atMs <= now) {
            const ScriptedMessage& m = m_messages[m_next++];
            deliver(m.message, m.wParam, m.lParam);
        }
    }
    uint32_t lastTime() const { return m_messages.empty() ? 0 : m_messages.back().atMs; }

private:
    std::vector<ScriptedMessage> m_messages;
    size_t m_next = 0;
    uint32_t m_start = 0;
};

// A script's mouse positions are the window's, as a player's are: they
// reach the game in the picture's coordinates.
template <typename Window>
intptr_t inPicture(const Window& window, uint32_t message, intptr_t lParam)
{
    if (message < platform::WM_MOUSEMOVE || message > platform::WM_MBUTTONDBLCLK)
        return lParam;
    int32_t x = platform::xFromLParam(lParam), y = platform::yFromLParam(lParam);
    window.fit().toPicture(x, y);
    return platform::makeLParam(x, y);
}

bool saveScreenshot(const std::string& path, std::vector<uint32_t> pixels, int32_t width, int32_t height,
                    int32_t fallbackWidth, int32_t fallbackHeight)
{
    if (width <= 0 || height <= 0) {
        // Nothing was presented: a black picture of the drawing area's size.
        width = fallbackWidth;
        height = fallbackHeight;
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
    }
    if (!platform::writePng(path, pixels.data(), width, height, width * 4)) {
        std::fprintf(stderr, "korvane: cannot write the screenshot %s\n", path.c_str());
        return false;
    }
    std::printf("korvane: screenshot written to %s\n", path.c_str());
    return true;
}

// Told once the game runs, for whoever waits on the program (a test that signals it).
void announceRunning()
{
    std::printf("korvane: the game is running\n");
    std::fflush(stdout);
}

// The last frame the window showed, as PNG, when --screenshot asks for it.
template <typename Window>
bool writeScreenshotIfAsked(const Window& window, const HostOptions& options)
{
    if (options.screenshot.empty())
        return true;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels = window.lastFrame(width, height);
    return saveScreenshot(options.screenshot, std::move(pixels), width, height, options.width, options.height);
}

// Waits for the game to end frame `frame`, in short steps so that a stop
// signal is seen; false when the window closed or the game stopped drawing.
bool waitForFrame(platform::MemoryWindow& window, uint32_t frame)
{
    // Far longer than any frame takes on a loaded machine.
    constexpr uint32_t kLongestFrameMs = 60000;
    constexpr uint32_t kStepMs = 50;
    for (uint32_t waited = 0; waited < kLongestFrameMs && !platform::stopSignal(); waited += kStepMs) {
        if (window.waitForFrameEnd(frame, kStepMs))
            return true;
        if (window.isClosed())
            return false;
    }
    return false;
}

// Frame by frame on the game's virtual clock: while a frame waits at its
// end, the host hands over the messages due before the next one, so the
// game reads each message in the same frame on every run.
template <typename Play, typename Deliver>
void runStepped(platform::MemoryWindow& window, const HostOptions& options, ScriptPlayer& script, const Play& play,
                const Deliver& deliver, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    for (uint32_t frame = 1; waitForFrame(window, frame); ++frame) {
        if (frame >= options.frames)
            break;
        script.playUntil(frame * kVirtualFrameMs, play);
        platform::PostedMessage posted;
        while (window.takePosted(posted))
            deliver(posted.message, posted.wParam, posted.lParam);
        window.letFramesGo(frame);
    }
    // Taken while the game still waits: the frames that run on while it is
    // released would make the picture depend on the machine again.
    pixels = window.lastFrame(width, height);
    window.setStepping(false);
}

int runHeadless(GameLibrary& game, const HostOptions& options, ScriptPlayer& script)
{
    // No sound card: the game's mixer plays into SDL's silent driver.
    platform::setEnvironmentVariable("SDL_AUDIODRIVER", "dummy");
    platform::MemoryWindow window(options.width, options.height);
    window.setPictureSize(kPictureWidth, kPictureHeight);
    std::map<std::string, std::string> parameters = options.parameters;
    if (options.virtualClock)
        parameters["virtualClock"] = "on";
    ConsoleHost host(parameters, false);
    auto deliver = [&](uint32_t m, uintptr_t w, intptr_t l) { game.deliver(m, w, l); };
    auto play = [&](uint32_t m, uintptr_t w, intptr_t l) { game.deliver(m, w, inPicture(window, m, l)); };
    window.setStepping(options.virtualClock);
    const auto beforeStart = [&] {
        if (options.virtualClock)
            script.playUntil(0, play);
    };
    if (!game.begin(host, window, beforeStart))
        return 1;
    announceRunning();
    if (options.virtualClock) {
        std::vector<uint32_t> pixels;
        int32_t width = 0, height = 0;
        runStepped(window, options, script, play, deliver, pixels, width, height);
        game.release();
        for (const std::string& box : window.messageBoxes())
            std::printf("message box: %s\n", box.c_str());
        if (options.screenshot.empty())
            return 0;
        return saveScreenshot(options.screenshot, std::move(pixels), width, height, options.width, options.height)
                   ? 0
                   : 1;
    }
    script.start();
    const uint64_t limit = headlessTimeLimitMs(options.frames, script.lastTime());
    // Summed in 64 bits: the 32-bit clock wraps within a long enough run.
    uint64_t elapsed = 0;
    uint32_t before = platform::timeGetTime();
    while (!platform::stopSignal() && !window.isClosed() && window.framesPresented() < options.frames &&
           elapsed < limit) {
        script.play(play);
        platform::PostedMessage posted;
        while (window.takePosted(posted))
            deliver(posted.message, posted.wParam, posted.lParam);
        platform::sleepMs(1);
        const uint32_t now = platform::timeGetTime();
        elapsed += now - before;
        before = now;
    }
    game.release();
    for (const std::string& box : window.messageBoxes())
        std::printf("message box: %s\n", box.c_str());
    return writeScreenshotIfAsked(window, options) ? 0 : 1;
}

int runWindowed(GameLibrary& game, const HostOptions& options, ScriptPlayer& script)
{
    platform::SdlWindow window("Korvane", options.width, options.height, kPictureWidth, kPictureHeight);
    if (!window.isOpen()) {
        std::fprintf(stderr, "korvane: cannot open a window: %s (try --headless)\n", window.error().c_str());
        return 1;
    }
    ConsoleHost host(options.parameters, true);
    if (!game.begin(host, window, [] {}))
        return 1;
    announceRunning();
    auto deliver = [&](uint32_t m, uintptr_t w, intptr_t l) { game.deliver(m, w, l); };
    auto play = [&](uint32_t m, uintptr_t w, intptr_t l) { game.deliver(m, w, inPicture(window, m, l)); };
    script.start();
    // A stop signal ends the run as a closed window does, without asking the game.
    // The wait ends early for every event, frame and request; its bound
    // only sets how often a script and the stop signal are looked at.
    while (!platform::stopSignal() && window.pump(deliver, kVirtualFrameMs))
        script.play(play);
    window.stopServing();
    game.release();
    return writeScreenshotIfAsked(window, options) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    HostOptions options;
    std::string error;
    if (!parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "korvane: %s\n%s", error.c_str(), usage());
        return 2;
    }
    if (options.help) {
        std::printf("%s", usage());
        return 0;
    }

    // Before SDL starts, so that Ctrl-C and SIGTERM reach the loops below.
    platform::catchStopSignals();

    std::vector<ScriptedMessage> messages;
    if (!options.scriptPath.empty() && !readScript(options.scriptPath, messages, error)) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        return 2;
    }
    ScriptPlayer script(std::move(messages));

    // Paths given on the command line are taken before the data folder becomes the working folder.
    const std::string programFolder = platform::executableFolder();
    std::string library = options.library.empty() ? programFolder + "/libkorvane.so" : options.library;
    if (library.find('/') == std::string::npos)
        library = "./" + library;
    if (library[0] != '/')
        library = platform::currentFolder() + "/" + library;
    if (!options.screenshot.empty() && options.screenshot[0] != '/')
        options.screenshot = platform::currentFolder() + "/" + options.screenshot;
    const std::string dataFolder = options.dataFolder.empty() ? programFolder : options.dataFolder;
    if (!platform::changeFolder(dataFolder)) {
        std::fprintf(stderr, "korvane: cannot enter the data folder %s\n", dataFolder.c_str());
        return 2;
    }

    GameLibrary game;
    if (!game.load(library, error)) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        return 1;
    }
    const int status = options.headless ? runHeadless(game, options, script) : runWindowed(game, options, script);
    if (const int32_t signal = platform::stopSignal()) {
        std::fprintf(stderr, "korvane: stopped by signal %d\n", signal);
        platform::endBySignal(signal);
    }
    return status;
}
