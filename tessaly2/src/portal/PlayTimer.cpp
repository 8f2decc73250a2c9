/*
 * Measures loading and play time from clock stamps, counts games, and hands the figures to the
 * score and usage reports. Play time builds up over pairs of startPlayPeriod and stopPlayPeriod.
 * finish closes the open period and sends the usage report, at most once until another game
 * starts.
 */
#include "portal/PlayTimer.h"

#include "core/Scrambler.h"
#include "platform/Clock.h"
#include "portal/PortalReport.h"

#include <algorithm>
#include <utility>

namespace tessaly2 {

namespace {

int32_t wholeSeconds(int64_t milliseconds)
{
    return static_cast<int32_t>(std::clamp<int64_t>(milliseconds / 1000, INT32_MIN, INT32_MAX));
}

} // namespace

PlayTimer::PlayTimer(ReportSettings settings)
    : m_startTime(platform::timeGetTime()), m_collector(std::move(settings))
{
}

void PlayTimer::stopPlayPeriod()
{
    // A repeated stop would add the time since stamp 0.
    if (m_playPeriodStopped)
        return;
    // Unsigned, so that a wrap of the clock between the stamps still counts.
    m_playTimeMs += static_cast<uint32_t>(platform::timeGetTime() - m_playPeriodStart);
    m_playPeriodStopped = true;
    m_playPeriodStart = 0;
}

void PlayTimer::startPlayPeriod()
{
    // A repeated start keeps the first stamp, so no time is lost.
    if (!m_playPeriodStopped)
        return;
    m_playPeriodStart = platform::timeGetTime();
    m_playPeriodStopped = false;
}

void PlayTimer::markLoadingDone()
{
    if (m_loadingFinished)
        return;
    m_loadEndTime = platform::timeGetTime();
    m_loadingFinished = true;
}

uint32_t PlayTimer::loadSeconds() const
{
    const uint32_t end = m_loadingFinished ? m_loadEndTime : platform::timeGetTime();
    return (end - m_startTime) / 1000;
}

void PlayTimer::noteGameStarted()
{
    ++m_gamesStarted;
    // Lets finish report again with the new counts.
    m_reportSent = false;
}

void PlayTimer::noteGameEnded()
{
    ++m_gamesEnded;
}

void PlayTimer::sendScore(int32_t score, int32_t level)
{
    if (!m_collector.settings().scoresOn)
        return;
    // Held masked while they pass through memory.
    MaskedValue maskedLevel;
    maskedLevel.set(static_cast<uint32_t>(level));
    MaskedValue maskedScore;
    maskedScore.set(static_cast<uint32_t>(score));
    showReportDocument(m_collector, maskedLevel, maskedScore);
}

void PlayTimer::finish()
{
    // Closed first, so that the current period counts in the report.
    stopPlayPeriod();
    if (!m_collector.settings().dataGatheringOn || m_reportSent)
        return;
    m_reportSent = true;
    int32_t idleSeconds = 0;
    if (m_loadingFinished) {
        const int64_t sinceLoading = static_cast<uint32_t>(platform::timeGetTime() - m_loadEndTime);
        // With 90000 ms since loading and 60000 played, 30 seconds were idle. Play before loading
        // was done can make the difference negative, hence the floor at 0.
        idleSeconds = std::max(0, wholeSeconds(sinceLoading - m_playTimeMs));
    }
    sendUsageReport(m_collector, m_soundMuted, m_gamesEnded, m_gamesStarted - m_gamesEnded, loadSeconds(),
                    wholeSeconds(m_playTimeMs), idleSeconds);
}

} // namespace tessaly2
