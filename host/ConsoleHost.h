#pragma once
// The host interface that the game sees: parameters from the command line,
// commands printed (and web addresses opened, when asked to).

#include "tessaly2/GameHost.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace korvane::host {

class ConsoleHost : public tessaly2::GameHost {
public:
    ConsoleHost(std::map<std::string, std::string> parameters, bool openAddresses);
    virtual ~ConsoleHost() = default;

    void sendCommand(const char* name, const char* value) override;
    uint32_t getParameter(const char* key, std::string& buffer) override;

private:
    const std::map<std::string, std::string> m_parameters;
    const bool m_openAddresses;
    std::mutex m_printLock;
};

} // namespace korvane::host
