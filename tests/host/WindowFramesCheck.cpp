// Under a virtual X server: opens the host's SDL window, draws a known
// pattern through the display (80 x 60, shown twice as large in a 160 x 120
// window) and waits for a click to reach an input listener, in the
// display's coordinates. The driving script (window-frames.sh) takes a
// screenshot of the window with xwd before it clicks, then widens the
// window to 240 x 120 (the picture, as high as before, between black bands
// 40 pixels wide), takes a second one and clicks on the same point of the
// picture; this program then compares the screenshots with the pattern.
// The game thread first centres the window on the 640 x 480 screen; the
// script checks where it went.
//   WindowFramesCheck FOLDER    writes FOLDER/ready once the frame is on screen
//                               and reads FOLDER/window.xwd and
//                               FOLDER/widened.xwd after the clicks

#include "core/Color.h"
#include "core/InputManager.h"
#include "core/Ref.h"
#include "display/HostedDisplayWindow.h"
#include "graphics/Canvas.h"
#include "platform/Clock.h"
#include "platform/SdlWindow.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using namespace tessaly2;

namespace {

constexpr int32_t kDisplayWidth = 80;
constexpr int32_t kDisplayHeight = 60;
constexpr int32_t kWindowWidth = 160;
constexpr int32_t kWindowHeight = 120;
constexpr int32_t kBlock = 8; // pattern blocks, in display pixels
// Where the script clicks, in window coordinates, and where that is on the display.
constexpr int32_t kClickX = 30;
constexpr int32_t kClickY = 20;
constexpr int32_t kClickOnDisplayX = kClickX * kDisplayWidth / kWindowWidth;
constexpr int32_t kClickOnDisplayY = kClickY * kDisplayHeight / kWindowHeight;
// The widened window, and the band left of the picture.
constexpr int32_t kWideWidth = 240;
constexpr int32_t kBand = (kWideWidth - kWindowWidth) / 2;
// The window centred on the virtual screen the script starts.
constexpr int32_t CENTRED_X = (640 - kWindowWidth) / 2;
constexpr int32_t CENTRED_Y = (480 - kWindowHeight) / 2;

uint32_t blockColor(int32_t bx, int32_t by)
{
    const uint32_t red = static_cast<uint32_t>(bx) * 25;
    const uint32_t green = static_cast<uint32_t>(by) * 30;
    const uint32_t blue = ((bx + by) & 1) ? 0xF0 : 0x40;
    return red << 16 | green << 8 | blue;
}

class Clicks : public InputListener {
public:
    bool onLeftButtonDown(int32_t x, int32_t y, uint32_t, bool) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_seen.push_back({x, y});
        return true;
    }
    std::vector<std::pair<int32_t, int32_t>> seen() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_seen;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<int32_t, int32_t>> m_seen;
};

// An XWD screenshot as 0xRRGGBB rows.
struct Screenshot {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

uint32_t shiftOf(uint32_t mask)
{
    uint32_t shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

bool readXwd(const std::string& path, Screenshot& out, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 100) {
        error = "no screenshot at " + path;
        return false;
    }
    // The header is 25 words in the writer's byte order; the version (7) tells which.
    bool bigEndian = bytes[4] == 0;
    auto word = [&](size_t index) {
        const uint8_t* p = bytes.data() + index * 4;
        return bigEndian ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                         : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
    };
    if (word(1) != 7) {
        error = "not an XWD file (version 7)";
        return false;
    }
    const uint32_t headerSize = word(0), format = word(2), width = word(4), height = word(5), byteOrder = word(7),
                   bitsPerPixel = word(11), bytesPerLine = word(12), redMask = word(14), greenMask = word(15),
                   blueMask = word(16), colors = word(19);
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) {
        error = "unexpected XWD layout: format " + std::to_string(format) + ", " + std::to_string(bitsPerPixel) +
                " bits per pixel";
        return false;
    }
    const size_t start = headerSize + size_t{colors} * 12;
    if (start + size_t{bytesPerLine} * height > bytes.size() || width > 10000 || height > 10000) {
        error = "truncated XWD file";
        return false;
    }
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.pixels.resize(size_t{width} * height);
    const uint32_t step = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = bytes.data() + start + size_t{y} * bytesPerLine + size_t{x} * step;
            uint32_t value = 0;
            for (uint32_t i = 0; i < step; ++i)
                value |= uint32_t{p[i]} << (byteOrder == 0 ? 8 * i : 8 * (step - 1 - i));
            const uint32_t r = (value & redMask) >> shiftOf(redMask);
            const uint32_t g = (value & greenMask) >> shiftOf(greenMask);
            const uint32_t b = (value & blueMask) >> shiftOf(blueMask);
            out.pixels[size_t{y} * width + x] = r << 16 | g << 8 | b;
        }
    }
    return true;
}

int channelDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = std::max(worst, d);
    }
    return worst;
}

// Each block of the pattern, twice as large on screen, sampled at its
// centre, `band` pixels to the right; the bands beside it black.
bool matchesPattern(const Screenshot& shot, int32_t width, int32_t band)
{
    if (shot.width != width || shot.height != kWindowHeight) {
        std::fprintf(stderr, "screenshot is %d x %d, the window %d x %d\n", shot.width, shot.height, width,
                     kWindowHeight);
        return false;
    }
    for (int32_t y = 0; y < shot.height; ++y)
        for (int32_t x = 0; x < band; ++x)
            if (shot.pixels[static_cast<size_t>(y * shot.width + x)] != 0 ||
                shot.pixels[static_cast<size_t>(y * shot.width + width - 1 - x)] != 0) {
                std::fprintf(stderr, "the band at %d,%d is not black\n", x, y);
                return false;
            }
    const int32_t scaleX = kWindowWidth / kDisplayWidth, scaleY = kWindowHeight / kDisplayHeight;
    int mismatches = 0;
    for (int32_t by = 0; by * kBlock < kDisplayHeight; ++by) {
        for (int32_t bx = 0; bx * kBlock < kDisplayWidth; ++bx) {
            const int32_t blockHeight = std::min(kBlock, kDisplayHeight - by * kBlock);
            const int32_t x = band + (bx * kBlock + kBlock / 2) * scaleX;
            const int32_t y = (by * kBlock + blockHeight / 2) * scaleY;
            const uint32_t seen = shot.pixels[static_cast<size_t>(y * shot.width + x)];
            if (channelDistance(seen, blockColor(bx, by)) > 2) {
                if (++mismatches <= 5)
                    std::fprintf(stderr, "block %d,%d at %d,%d: %06X, expected %06X\n", bx, by, x, y, seen,
                                 blockColor(bx, by));
            }
        }
    }
    return mismatches == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: WindowFramesCheck FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    platform::SdlWindow window("korvane-frames-check", kWindowWidth, kWindowHeight, kDisplayWidth, kDisplayHeight);
    if (!window.isOpen()) {
        std::fprintf(stderr, "cannot open a window: %s\n", window.error().c_str());
        return 2;
    }
    HostedDisplayWindow* display = HostedDisplayWindow::createInstance(&window, kDisplayWidth, kDisplayHeight);
    Canvas* canvas = display->getCanvas();
    if (!canvas) {
        std::fprintf(stderr, "the display could not be made\n");
        return 2;
    }
    for (int32_t by = 0; by * kBlock < kDisplayHeight; ++by)
        for (int32_t bx = 0; bx * kBlock < kDisplayWidth; ++bx) {
            canvas->setColor(Color(blockColor(bx, by)));
            canvas->fillRect(bx * kBlock, by * kBlock, kBlock, kBlock);
        }

    Ref<InputManager> input = new InputManager();
    Clicks click;
    InputHandlerGroup group;
    group.add(&click, false);
    input->addHandlerGroup(&group);
    display->getMessageListeners()->add(input.get());

    // The game thread: input and presenting, once per frame.
    std::atomic<bool> running{true};
    std::thread game([&] {
        display->centre(); // asks the host's thread for the screen, then moves the window
        display->enablePresenting();
        while (running.load()) {
            input->update(16);
            display->update(16);
            platform::sleepMs(16);
        }
    });

    auto deliver = [&](uint32_t message, uintptr_t wParam, intptr_t lParam) {
        display->windowProc(&window, message, wParam, lParam);
    };
    const uint32_t started = platform::timeGetTime();
    uint32_t firstFrame = 0;
    bool ready = false;
    while (click.seen().size() < 2 && platform::timeGetTime() - started < 30000 && window.pump(deliver, 10)) {
        int32_t width = 0, height = 0;
        if (!firstFrame && !window.lastFrame(width, height).empty())
            firstFrame = platform::timeGetTime();
        // A few pumps after the first frame it is on the screen.
        if (firstFrame && !ready && platform::timeGetTime() - firstFrame > 300) {
            std::ofstream(folder + "/ready") << "ready\n";
            ready = true;
        }
    }
    running.store(false);
    game.join();
    const int32_t x = display->getX(), y = display->getY();
    window.stopServing();
    display->releaseDisplay();
    DisplayWindow::destroy();

    bool passed = true;
    if (x != CENTRED_X || y != CENTRED_Y) {
        std::fprintf(stderr, "centred at %d,%d, not at %d,%d\n", x, y, CENTRED_X, CENTRED_Y);
        passed = false;
    }
    const std::vector<std::pair<int32_t, int32_t>> clicks = click.seen();
    if (clicks.size() != 2) {
        std::fprintf(stderr, "%zu clicks reached the input listener, not 2\n", clicks.size());
        passed = false;
    }
    for (const auto& [x, y] : clicks) {
        if (x != kClickOnDisplayX || y != kClickOnDisplayY) {
            std::fprintf(stderr, "a click arrived at %d,%d, not at %d,%d\n", x, y, kClickOnDisplayX,
                         kClickOnDisplayY);
            passed = false;
        }
    }
    for (const auto& [name, width, band] : {std::tuple{"window", kWindowWidth, 0}, {"widened", kWideWidth, kBand}}) {
        Screenshot shot;
        std::string error;
        if (!readXwd(folder + "/" + name + ".xwd", shot, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            passed = false;
        } else if (!matchesPattern(shot, width, band)) {
            std::fprintf(stderr, "in the %s window\n", name);
            passed = false;
        }
    }
    std::printf("%s\n", passed ? "the window showed the frame and took the click" : "FAILED");
    return passed ? 0 : 1;
}
