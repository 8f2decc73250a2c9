#pragma once
// The game's application object: start-up, the frame and teardown.

#include "core/Application.h"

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

    // Test seam: makes the next start-up fail after its first steps.
    static void failNextInitForTesting();

protected:
    void onThreadStarted() override;

private:
    static GameApplication* s_current;
};

// The host-command callback through which the game talks to its host.
void sendHostCommand(const std::string& name, const std::string& value);

} // namespace korvane
