#pragma once
// A host for tests: serves parameters and records the commands it is sent.

#include "tessaly2/GameHost.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace korvane::testing {

class TestHost : public tessaly2::GameHost {
public:
    TestHost() = default;
    explicit TestHost(std::map<std::string, std::string> parameters) : m_parameters(std::move(parameters)) {}
    virtual ~TestHost() = default;

    void sendCommand(const char* name, const char* value) override;
    uint32_t getParameter(const char* key, std::string& buffer) override;

    void setParameter(const std::string& key, const std::string& value);
    std::vector<std::pair<std::string, std::string>> commands() const;
    int parameterCalls() const;

private:
    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_parameters;            // guarded by m_lock
    std::vector<std::pair<std::string, std::string>> m_commands; // guarded by m_lock
    int m_parameterCalls = 0;                                   // guarded by m_lock
};

} // namespace korvane::testing
