/*
 * Stands in for the game's host with a parameter map and a command log. One mutex guards both, so
 * a test can read them while another thread calls in.
 */
#include "TestHost.h"

namespace korvane::testing {

void TestHost::sendCommand(const char* name, const char* value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_commands.emplace_back(name ? name : "", value ? value : "");
}

uint32_t TestHost::getParameter(const char* key, std::string& buffer)
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_parameterCalls;
    const auto found = m_parameters.find(key ? key : "");
    if (found == m_parameters.end())
        return 0;
    // The buffer is filled only when its size already matches. For "DE" an empty buffer just gets
    // the answer 2; resized to 2, it is filled on the next call.
    if (buffer.size() == found->second.size())
        buffer.assign(found->second);
    return static_cast<uint32_t>(found->second.size());
}

void TestHost::setParameter(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_parameters[key] = value;
}

std::vector<std::pair<std::string, std::string>> TestHost::commands() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_commands;
}

int TestHost::parameterCalls() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_parameterCalls;
}

} // namespace korvane::testing
