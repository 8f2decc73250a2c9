#pragma once
// The base of the one object a host creates: it keeps what the host handed
// over, reads host parameters and runs the game thread.

#include "core/Object.h"
#include "platform/MessageQueue.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace tessaly2 {

class GameHost;
class HostWindow;

class Application : public Object {
public:
    ~Application() override;

    // A notification from the host. Host thread.
    virtual void onNotification(int32_t a, int32_t b) = 0;
    // Stores the arguments; the game's override goes on to start up. Host thread.
    virtual bool init(GameHost* host, HostWindow* window, const std::string& parameterText, int32_t width,
                      int32_t height);
    // One frame. Game thread.
    virtual void tick() = 0;

    // The host's value of a parameter, read whole whatever its length.
    // Callable on the host's and the game thread.
    std::string queryHostParameter(const std::string& key) const;
    std::string getParameter(const std::string& key, const std::string& defaultValue) const;
    bool getBoolParameter(const std::string& key, bool defaultValue) const;

    // Starts the game thread. running and finished are set here, before the
    // thread exists, so that a release right after a start waits for it.
    // False when the thread could not be made or already runs. Host thread.
    bool startThread();
    // Clears running, waits for the thread to finish, in 10 ms steps and
    // without limit, and joins it. Host thread.
    void stopThread();

    // Posts a message to the game thread's queue. Thread-safe.
    void postThreadMessage(const platform::Message& message) { m_queue.post(message); }

    bool isRunning() const { return m_running.load(); }
    bool isFinished() const { return m_finished.load(); }
    GameHost* getHost() const { return m_host; }
    HostWindow* getHostWindow() const { return m_window; }
    const std::string& getParameterText() const { return m_parameterText; }
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }

protected:
    // Called on the game thread when it starts, before the first frame.
    virtual void onThreadStarted() {}

private:
    void gameThread();

    GameHost* m_host = nullptr; // not owned
    std::string m_parameterText;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_finished{true};
    std::thread m_thread;
    HostWindow* m_window = nullptr; // not owned
    platform::MessageQueue m_queue;
};

} // namespace tessaly2
