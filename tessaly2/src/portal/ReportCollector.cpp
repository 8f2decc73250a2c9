/*
 * Keeps the best level and score and the last report's pairs; the two bests rise separately, so
 * they may come from different games.
 */
#include "portal/ReportCollector.h"

#include <algorithm>

namespace tessaly2 {

void ReportCollector::raiseBest(int32_t level, int32_t score)
{
    m_highestLevel = std::max(m_highestLevel, level);
    m_highestScore = std::max(m_highestScore, score);
}

void ReportCollector::setReport(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    // Cleared together so that equal indexes stay one pair.
    m_reportKeys.clear();
    m_reportValues.clear();
    for (const auto& [key, value] : pairs) {
        m_reportKeys.push_back(key);
        m_reportValues.push_back(value);
    }
}

} // namespace tessaly2
