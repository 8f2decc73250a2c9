/*
 * Keeps the host's pointers, reads parameters through GameHost and runs the game loop on a thread
 * of its own. Two atomic flags link the threads: stopThread clears m_running to ask for the end,
 * and gameThread sets m_finished as its last step.
 */
#include "core/Application.h"

#include "platform/Clock.h"
#include "platform/WindowMessages.h"
#include "tessaly2/GameHost.h"

#include <system_error>

namespace tessaly2 {

Application::~Application()
{
    // Never destroy a joinable thread: that would end the process.
    if (m_thread.joinable())
        stopThread();
}

bool Application::init(GameHost* host, HostWindow* window, const std::string& parameterText, int32_t width,
                       int32_t height)
{
    m_host = host;
    m_window = window;
    m_parameterText = parameterText;
    m_width = width;
    m_height = height;
    return true;
}

std::string Application::queryHostParameter(const std::string& key) const
{
    if (!m_host)
        return {};
    // The first call only learns the length, so a value of any length is read whole.
    std::string probe(16384, '\0');
    const uint32_t length = m_host->getParameter(key.c_str(), probe);
    std::string value(length, '\0');
    if (length > 0)
        m_host->getParameter(key.c_str(), value);
    return value;
}

std::string Application::getParameter(const std::string& key, const std::string& defaultValue) const
{
    std::string value = queryHostParameter(key);
    return value.empty() ? defaultValue : value;
}

// Matching is case-sensitive; other text, such as "True", gives the default just as an empty value
// does.
bool Application::getBoolParameter(const std::string& key, bool defaultValue) const
{
    const std::string value = queryHostParameter(key);
    if (value == "true" || value == "yes" || value == "on" || value == "1")
        return true;
    if (value == "false" || value == "no" || value == "off" || value == "0")
        return false;
    return defaultValue;
}

bool Application::startThread()
{
    // A thread that ended by itself stays joinable, so stopThread must join it before a new start
    // succeeds.
    if (m_thread.joinable())
        return false;
    m_running.store(true);
    m_finished.store(false);
    try {
        m_thread = std::thread([this] { gameThread(); });
    } catch (const std::system_error&) {
        // Undoes the flags set above; with m_finished left false, stopThread would wait forever.
        m_running.store(false);
        m_finished.store(true);
        return false;
    }
    return true;
}

// Must not run on the game thread, which would wait for itself. Without a started thread
// m_finished is already true and nothing is waited for.
void Application::stopThread()
{
    m_running.store(false);
    while (!m_finished.load())
        platform::sleepMs(10);
    if (m_thread.joinable())
        m_thread.join();
}

void Application::gameThread()
{
    platform::MessageQueue::setCurrent(&m_queue);
    onThreadStarted();
    platform::Message message;
    while (m_running.load()) {
        // Tests the message dispatched in the previous round, so WM_QUIT is dispatched too, and no
        // tick follows it. Frames run only when the queue is empty.
        if (message.message == platform::WM_QUIT)
            break;
        if (m_queue.peek(message))
            platform::MessageQueue::dispatch(message);
        else
            tick();
    }
    platform::MessageQueue::setCurrent(nullptr);
    m_running.store(false);
    m_finished.store(true);
}

} // namespace tessaly2
