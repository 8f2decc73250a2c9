#pragma once
// A visit measured for the portal's usage report: how long loading took,
// how long the player played (a period closes while a dialog covers the
// board), how long the game sat idle, how many games began and ended, and
// whether the sound was on. Owns the report collector. Made and finished on
// the host's thread (start-up, teardown), updated on the game thread in
// between; the two never overlap, so nothing here is locked.

#include "portal/ReportCollector.h"

#include <cstdint>

namespace tessaly2 {

class PlayTimer {
public:
    // Starts the visit's clock.
    explicit PlayTimer(ReportSettings settings);

    // Closes a running play period; nothing when none runs.
    void stopPlayPeriod();
    // Opens a play period; a running one keeps its start.
    void startPlayPeriod();
    // Stamps the end of loading, once.
    void markLoadingDone();
    // Loading time so far or in total, in whole seconds.
    uint32_t loadSeconds() const;

    void noteGameStarted(); // allows one more usage report
    void noteGameEnded();
    void setSoundMuted(bool muted) { m_soundMuted = muted; }
    bool isSoundMuted() const { return m_soundMuted; }

    // When scores are on, the score form with this score and level.
    void sendScore(int32_t score, int32_t level);
    // The end of the visit: closes the play period and, when data gathering
    // is on and no report went out since the last game start, sends the
    // usage report and returns when its transfer has ended.
    void finish();

    int64_t getPlayTimeMs() const { return m_playTimeMs; }
    int32_t getGamesStarted() const { return m_gamesStarted; }
    int32_t getGamesEnded() const { return m_gamesEnded; }
    bool isReportSent() const { return m_reportSent; }
    ReportCollector& getReportCollector() { return m_collector; }

private:
    bool m_reportSent = false;
    bool m_soundMuted = false;
    int32_t m_gamesEnded = 0;
    int32_t m_gamesStarted = 0;
    uint32_t m_startTime = 0;
    uint32_t m_loadEndTime = 0;
    uint32_t m_playPeriodStart = 0;
    int64_t m_playTimeMs = 0; // the closed periods
    bool m_playPeriodStopped = true;
    bool m_loadingFinished = false;
    ReportCollector m_collector;
};

} // namespace tessaly2
