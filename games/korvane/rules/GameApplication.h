#pragma once
// The game's application object: start-up, the frame and teardown.

#include "core/Application.h"

#include "platform/VirtualClock.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class GameApplication : public tessaly2::Application {
public:
    GameApplication() = default;
    ~GameApplication() override;

    void onNotification(int32_t a, int32_t b) override;
    // Start-up. Any failure ends it and returns false; the teardown in the
    // destructor then releases whatever had been made. Host thread.
    bool init(tessaly2::GameHost* host, tessaly2::HostWindow* window, const std::string& parameterText,
              int32_t width, int32_t height) override;
    void tick() override;

    // The game of the exported functions; null while there is none.
    static GameApplication* current() { return s_current; }
    static void setCurrent(GameApplication* game) { s_current = game; }

    // Test seams: the next start-up fails in place of the named step (an
    // unknown name fails nothing); the steps' names in start-up order.
    static void failStartUpForTesting(std::string_view stepName);
    static std::vector<std::string_view> startUpStepNames();

    // The host parameter "seed" as a whole number: the start-up seed of
    // both random generators, in place of the clock. None when absent or
    // not a number.
    std::optional<int64_t> getStartUpSeed() const;
    // The host parameter "virtualClock": the game's time then moves only by
    // the frames' own waits, and everything loads before the first frame,
    // so that a run replays the same way on any machine.
    bool onVirtualClock() const { return m_virtualClock != nullptr; }

protected:
    void onThreadStarted() override;

private:
    // Says on stderr, and in a message box of the host's window, at which
    // step start-up stopped and why.
    void reportStartUpFailure(const std::string& reason) const;

    static GameApplication* s_current;
    std::string_view m_startUpStep; // the step running or last run
    // Installed from init until the teardown has finished.
    std::unique_ptr<tessaly2::platform::VirtualClock> m_virtualClock;
};

// The host-command callback through which the game talks to its host.
void sendHostCommand(const std::string& name, const std::string& value);

} // namespace korvane
