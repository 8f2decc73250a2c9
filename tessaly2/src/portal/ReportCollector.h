#pragma once
// What the portal's two messages carry besides the play figures: the ids
// and addresses from the host, the best level and score seen, and the pairs
// of the last usage report.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessaly2 {

// Hands a command and its text to the host.
using HostCommand = void (*)(const std::string& name, const std::string& value);

struct ReportSettings {
    bool dataGatheringOn = false;
    bool scoresOn = false;
    std::string gameId;
    std::string skinnedGameId;
    std::string gameSetId;
    std::string visitId;
    // Both checked hosts (platform::isValidHttpHost), or empty: the score
    // form's and the usage report's server. Empty sends nothing there.
    std::string pageHost;
    std::string codebaseHost;
    std::string errorPage; // kept, sent nowhere
    std::string dataGatheringPath;
    std::string gameInfoPath;
    HostCommand hostCommand = nullptr;
    // The seed of the permutation that both messages are scrambled with,
    // shared with the portal's server; from the settings (kScrambleSeedKey).
    // 0 when the settings have none: nothing is sent then. Never logged.
    uint32_t scrambleSeed = 0;
};

class ReportCollector {
public:
    explicit ReportCollector(ReportSettings settings) : m_settings(std::move(settings)) {}

    const ReportSettings& settings() const { return m_settings; }

    int32_t getHighestLevel() const { return m_highestLevel; }
    int32_t getHighestScore() const { return m_highestScore; }
    // Raises the best level and score to these when they are higher.
    void raiseBest(int32_t level, int32_t score);

    // The pairs of the last usage report, in order.
    const std::vector<std::string>& reportKeys() const { return m_reportKeys; }
    const std::vector<std::string>& reportValues() const { return m_reportValues; }
    void setReport(const std::vector<std::pair<std::string, std::string>>& pairs);

private:
    ReportSettings m_settings;
    std::vector<std::string> m_reportKeys;
    std::vector<std::string> m_reportValues;
    int32_t m_highestLevel = 0;
    int32_t m_highestScore = 0;
};

} // namespace tessaly2
