/*
 * Checks how a visit's time is divided into loading, play and idle time, when a report of it is
 * built, and how the best score is kept. The timer is not handed a clock; a FakeClock set up
 * before it supplies the time, which moves only when a test advances it. Each visit is a series of
 * calls and clock steps, closed by finish(), after which the figures are read from the timer's
 * report collector.
 */
#include "portal/PlayTimer.h"

#include "FakeClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

using korvane::testing::FakeClock;
using tessaly2::PlayTimer;
using tessaly2::ReportSettings;

namespace {

// Gathering on, and no server: the usage report's pairs are built, and
// nothing is sent.
ReportSettings gatheringSettings()
{
    ReportSettings settings;
    settings.dataGatheringOn = true;
    settings.scoresOn = true;
    settings.visitId = "v";
    return settings;
}

// Keys and values are two lists matched by index; the map lets a test look a figure up without
// depending on the order of the report.
std::map<std::string, std::string> reportOf(PlayTimer& timer)
{
    const auto& collector = timer.getReportCollector();
    std::map<std::string, std::string> pairs;
    for (size_t i = 0; i < collector.reportKeys().size(); ++i)
        pairs[collector.reportKeys()[i]] = collector.reportValues()[i];
    return pairs;
}

} // namespace

TEST(PlayTimer, AVisitsFiguresCountPlayOutsideDialogsLoadingAndIdleTime)
{
    struct Case {
        const char* name;
        std::function<void(PlayTimer&, FakeClock&)> visit;
        std::map<std::string, std::string> figures;
    };
    // Times are added up in milliseconds and cut to whole seconds at the end. In the first visit,
    // loading takes 2500 ms and gives 2, play is 20000 + 30000 and gives 50, and the rest is 3000
    // + 10000 + 1999 = 14999, which gives 14 and not 15. While loading has not finished, all the
    // time counts as loading and none as idle.
    const Case cases[] = {
        {"a 60 s game with a 10 s menu",
         [](PlayTimer& timer, FakeClock& clock) {
             clock.advance(2500);
             timer.markLoadingDone();
             clock.advance(3000); // on the title screen
             timer.noteGameStarted();
             timer.startPlayPeriod();
             clock.advance(20000);
             timer.stopPlayPeriod(); // the menu opens
             clock.advance(10000);
             timer.startPlayPeriod();
             timer.startPlayPeriod(); // a running period keeps its start
             clock.advance(30000);
             timer.stopPlayPeriod();
             timer.noteGameEnded();
             clock.advance(1999);
         },
         {{"playTime", "50"}, {"loadTime", "2"}, {"idleTime", "14"}, {"gamesPlayed", "1"}, {"restarts", "0"},
          {"sound", "True"}}},
        {"loading never finished",
         [](PlayTimer&, FakeClock& clock) { clock.advance(7900); },
         {{"playTime", "0"}, {"loadTime", "7"}, {"idleTime", "0"}, {"gamesPlayed", "0"}, {"restarts", "0"}}},
        {"closed during a game, with the sound off",
         [](PlayTimer& timer, FakeClock& clock) {
             // The game is started but never ended, so it counts as one restart and no game
             // played. The open play period is closed by finish() and still yields its 5 s.
             timer.markLoadingDone();
             timer.noteGameStarted();
             timer.startPlayPeriod();
             timer.setSoundMuted(true);
             clock.advance(5000); // the teardown closes the period
         },
         {{"playTime", "5"}, {"loadTime", "0"}, {"idleTime", "0"}, {"gamesPlayed", "0"}, {"restarts", "1"},
          {"sound", "False"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two visits run past the wrap, one during play and one while loading, so the
        // time differences must be right across it.
        FakeClock clock(4294960000u); // 7.3 s before the clock wraps
        PlayTimer timer(gatheringSettings());
        c.visit(timer, clock);
        timer.finish();
        EXPECT_TRUE(timer.isReportSent());
        const auto report = reportOf(timer);
        // Looks only at the figures a case lists, so the second visit leaves the sound open; at()
        // throws if a listed key is not in the report.
        for (const auto& [key, value] : c.figures)
            EXPECT_EQ(report.at(key), value) << key;
    }
}

TEST(PlayTimer, OneReportAGameStartAndNoneWithoutDataGathering)
{
    FakeClock clock;
    PlayTimer timer(gatheringSettings());
    timer.finish();
    ASSERT_TRUE(timer.isReportSent());
    // Empties the collector, so that a report built by the second finish would be noticed.
    timer.getReportCollector().setReport({});
    timer.finish();
    EXPECT_TRUE(timer.getReportCollector().reportKeys().empty()) << "a second finish builds no report";
    // A new game start clears the sent mark, which lets the next finish build a report again.
    timer.noteGameStarted();
    EXPECT_FALSE(timer.isReportSent());
    timer.finish();
    EXPECT_EQ(timer.getReportCollector().reportKeys().size(), 11u);

    ReportSettings off = gatheringSettings();
    off.dataGatheringOn = false;
    PlayTimer silent(off);
    silent.startPlayPeriod();
    clock.advance(3000);
    silent.finish();
    EXPECT_FALSE(silent.isReportSent());
    EXPECT_TRUE(silent.getReportCollector().reportKeys().empty());
    EXPECT_EQ(silent.getPlayTimeMs(), 3000) << "the period is closed all the same";
}

TEST(PlayTimer, ScoresRaiseTheBestOnlyWhileScoresAreOn)
{
    FakeClock clock;
    PlayTimer timer(gatheringSettings()); // no page host: no form, but the best is kept
    timer.sendScore(1200, 3);
    // Score and level are raised separately: this lower score leaves 1200 in place, but its level
    // 5 replaces 3.
    timer.sendScore(800, 5);
    EXPECT_EQ(timer.getReportCollector().getHighestScore(), 1200);
    EXPECT_EQ(timer.getReportCollector().getHighestLevel(), 5);

    ReportSettings noScores = gatheringSettings();
    noScores.scoresOn = false;
    PlayTimer quiet(noScores);
    quiet.sendScore(1200, 3);
    EXPECT_EQ(quiet.getReportCollector().getHighestScore(), 0);
    EXPECT_EQ(quiet.getReportCollector().getHighestLevel(), 0);
}
