#pragma once
// The whole game started the way the host starts it, on the run folder the
// build makes, with its frames run on the test's thread and a player's clicks
// sent through the window. The test's target defines KORVANE_RUN_DIR and
// KORVANE_TEST_OUTPUT_FOLDER (where screenshots go).

#include "HeadlessWindow.h"
#include "NullSoundCard.h"
#include "TemporaryDataHome.h"
#include "TestHost.h"
#include "core/FrameTimer.h"
#include "core/ResourceManager.h"
#include "display/HostedDisplayWindow.h"
#include "platform/Clock.h"
#include "platform/PngWriter.h"
#include "platform/WindowMessages.h"
#include "tessaly2/GameExports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <utility>
#include <string>
#include <vector>

namespace korvane::testing {

class HostedGameFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kFrameMs = 16;

    explicit HostedGameFixture(std::map<std::string, std::string> parameters = {})
        : host(std::move(parameters)), m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(KORVANE_RUN_DIR);
    }
    ~HostedGameFixture() override
    {
        ReleaseVantuGame();
        std::filesystem::current_path(m_previous);
    }

    static void frame() { tessaly2::FrameTimer::instance()->run(kFrameMs); }
    // Frames until the condition holds; false when it did not within `limitMs`.
    template <typename Condition>
    static bool runUntil(Condition condition, int32_t limitMs = 10000)
    {
        for (int32_t t = 0; t < limitMs; t += static_cast<int32_t>(kFrameMs)) {
            if (condition())
                return true;
            frame();
        }
        return condition();
    }
    static void run(int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += static_cast<int32_t>(kFrameMs))
            frame();
    }

    static void send(uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        intptr_t result = 0;
        ProcessVantuMsg(message, wParam, lParam, &result);
    }
    // A press and release where a player clicks, through the window.
    static void click(int32_t x, int32_t y)
    {
        const auto at = static_cast<intptr_t>(static_cast<uint32_t>(y) << 16 | (static_cast<uint32_t>(x) & 0xFFFFu));
        send(tessaly2::platform::WM_LBUTTONDOWN, tessaly2::platform::MK_LBUTTON, at);
        frame();
        send(tessaly2::platform::WM_LBUTTONUP, 0, at);
        frame();
    }

    // The last frame the game presented, into the build tree.
    bool screenshot(const std::string& name) const
    {
        int32_t width = 0;
        int32_t height = 0;
        const std::vector<uint32_t> pixels = window.lastFrame(width, height);
        return !pixels.empty() && tessaly2::platform::writePng(std::string(KORVANE_TEST_OUTPUT_FOLDER) + "/" + name,
                                                               pixels.data(), width, height, width * 4);
    }

    // The game created by the host, up to the end of its loading, before the
    // title's click. The frames run here in place of the game's own: what it
    // does first.
    void loadGame()
    {
        ASSERT_NE(CreateVantuGame(&host, &window, &text, 800, 600), nullptr);
        auto* display = tessaly2::kindCast<tessaly2::HostedDisplayWindow>(tessaly2::DisplayWindow::instance());
        ASSERT_NE(display, nullptr);
        display->enablePresenting();
        // The loader thread takes its own time: frames go on until it is done.
        const uint32_t started = tessaly2::platform::timeGetTime();
        while (!tessaly2::ResourceManager::instance()->isLoadingFinished() &&
               tessaly2::platform::timeGetTime() - started < 60000) {
            frame();
            tessaly2::platform::sleepMs(5);
        }
        ASSERT_TRUE(tessaly2::ResourceManager::instance()->isLoadingFinished());
    }

    NullSoundCard soundCard; // never the machine's audio stack
    TemporaryDataHome dataHome;
    TestHost host;
    HeadlessWindow window{800, 600};
    std::string text;

private:
    std::filesystem::path m_previous;
};

} // namespace korvane::testing
