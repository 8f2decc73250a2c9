/*
 * Answers the game's parameter queries from a fixed map and prints its commands, handing web
 * addresses on to the platform when that was asked for.
 */
#include "ConsoleHost.h"

#include "platform/Process.h"

#include <cstdio>

namespace korvane::host {

ConsoleHost::ConsoleHost(std::map<std::string, std::string> parameters, bool openAddresses)
    : m_parameters(std::move(parameters)), m_openAddresses(openAddresses)
{
}

void ConsoleHost::sendCommand(const char* name, const char* value)
{
    const std::string text = value ? value : "";
    {
        std::lock_guard<std::mutex> guard(m_printLock);
        std::printf("command: %s %s\n", name ? name : "", text.c_str());
        std::fflush(stdout);
    }
    if (m_openAddresses && (text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0))
        tessaly2::platform::openUrl(text);
}

// Returns the value's size and fills the buffer only if it already has that size, so callers ask
// twice: "on" first answers 2, then fills a buffer of 2. An unknown key and an empty value both
// give 0.
uint32_t ConsoleHost::getParameter(const char* key, std::string& buffer)
{
    const auto found = key ? m_parameters.find(key) : m_parameters.end();
    if (found == m_parameters.end())
        return 0;
    const std::string& value = found->second;
    if (buffer.size() == value.size())
        buffer.assign(value);
    return static_cast<uint32_t>(value.size());
}

} // namespace korvane::host
