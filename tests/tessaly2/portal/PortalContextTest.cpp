/*
 * Checks the one PortalContext that create() sets up, instance() hands out and destroy() removes:
 * which host names it keeps for its messages, the values it passes on to the report settings, and
 * the interval that decides when a contact is due. The tests that need a context make it through
 * createWithHosts(). Those about the interval put a FakeClock in place first and then move the
 * time by hand. The context is shared state, so each test has to leave none behind.
 */
#include "portal/PortalContext.h"

#include "FakeClock.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using tessaly2::PortalContext;

namespace {

// Does nothing; the tests need a command whose address they can recognise in the context.
void ignoreCommand(const std::string&, const std::string&) {}

// Varies only the two hosts; the remaining arguments are fixed, and the test of the published
// values compares against them, so both must be changed together.
PortalContext* createWithHosts(const std::string& documentBase, const std::string& codebaseHost)
{
    return PortalContext::create("nl", "NL", "NORMAL", "", true, true, "game", "skin", "set", "visit", documentBase,
                                 codebaseHost, "http://errors.example/", "http://ads.example/offer",
                                 "/servlet/DataGathering", "/servlet/GameInfo", ignoreCommand, 1234);
}

class PortalContextTest : public ::testing::Test {
protected:
    // Runs after tests that made no context or have already destroyed it, so destroy() has to
    // accept that there is none.
    void TearDown() override { PortalContext::destroy(); }
};

} // namespace

TEST_F(PortalContextTest, TheHostOfAUrlIsWhatFollowsTheSchemeUpToThePathInLowerCase)
{
    // The function only cuts out and lowers the host; a port and the brackets of an IPv6 address
    // stay. Without a scheme, or with nothing between it and the path, the result is empty.
    const std::pair<const char*, const char*> cases[] = {
        {"http://Portal.Example.COM/games/page.html", "portal.example.com"},
        {"https://games.example:8443", "games.example:8443"},
        {"http://[::1]:8080/x", "[::1]:8080"},
        {"portal.example/page", ""},
        {"", ""},
        {"http:///page", ""},
    };
    for (const auto& [url, host] : cases)
        EXPECT_EQ(tessaly2::extractUrlHost(url), host) << url;
}

TEST_F(PortalContextTest, OnlyAPlainHostWithAnOptionalPortIsKeptForTheMessages)
{
    struct Case {
        const char* documentBase;
        const char* codebaseHost;
        const char* pageHost;
        const char* keptCodebaseHost;
    };
    const Case cases[] = {
        {"http://Portal.Example/games/page.html", "data.example:8080", "portal.example", "data.example:8080"},
        {"http://[2001:db8::1]:81/", "[2001:db8::1]", "[2001:db8::1]:81", "[2001:db8::1]"},
        {"http://user@portal.example/", "user@data.example", "", ""},
        {"http://portal.example?page=1", "data.example/servlet", "", ""},
        {"http://portal.example#top/", "data.example?x", "", ""},
        {"http://portal.example\r\nX-Injected: 1/", "data.example\r\nX-Injected: 1", "", ""},
        {"http://portal.example\\evil/", "data example", "", ""},
        {"http://portal.example:0/", "data.example:65536", "", ""},
        {"no scheme at all", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.documentBase);
        // From the second row on a context already exists, and the one returned must carry the new
        // row's hosts.
        PortalContext* context = createWithHosts(c.documentBase, c.codebaseHost);
        ASSERT_NE(context, nullptr);
        const tessaly2::ReportSettings& settings = context->getPlayTimer().getReportCollector().settings();
        EXPECT_EQ(settings.pageHost, c.pageHost);
        EXPECT_EQ(settings.codebaseHost, c.keptCodebaseHost);
    }
}

TEST_F(PortalContextTest, CreatePublishesTheContextWithItsValuesAndDestroyClearsIt)
{
    // Holds only because the teardown of the tests before has removed their context.
    EXPECT_EQ(PortalContext::instance(), nullptr);
    PortalContext* context = createWithHosts("http://portal.example/", "data.example");
    ASSERT_EQ(PortalContext::instance(), context);
    EXPECT_EQ(context->getAdUrl(), "http://ads.example/offer");
    EXPECT_EQ(context->getHostCommand(), &ignoreCommand);
    EXPECT_EQ(context->getContactInterval(), 0);
    EXPECT_FALSE(context->isIntervalArmed());
    const tessaly2::ReportSettings& settings = context->getPlayTimer().getReportCollector().settings();
    EXPECT_TRUE(settings.dataGatheringOn);
    EXPECT_TRUE(settings.scoresOn);
    EXPECT_EQ(settings.gameId, "game");
    EXPECT_EQ(settings.skinnedGameId, "skin");
    EXPECT_EQ(settings.gameSetId, "set");
    EXPECT_EQ(settings.visitId, "visit");
    EXPECT_EQ(settings.errorPage, "http://errors.example/");
    EXPECT_EQ(settings.dataGatheringPath, "/servlet/DataGathering");
    EXPECT_EQ(settings.gameInfoPath, "/servlet/GameInfo");
    EXPECT_EQ(settings.scrambleSeed, 0u) << "no registry, so no seed";
    PortalContext::destroy();
    EXPECT_EQ(PortalContext::instance(), nullptr);
}

TEST_F(PortalContextTest, TheContactIntervalReadsLikeAtolAndOffIsZero)
{
    // Leading spaces and a plus sign are accepted and reading stops at the first character that is
    // no digit, so "  12 seconds" gives 12. Negative values become 0, and a number too large even
    // for 64 bits ends at INT32_MAX instead of wrapping.
    const std::pair<const char*, int32_t> cases[] = {
        {"30", 30},           {"  12 seconds", 12}, {"+7", 7},  {"abc", 0},
        {"", 0},              {"0", 0},             {"-5", 0},  {"-2147483648", 0},
        {"2147483647", INT32_MAX}, {"99999999999999999999", INT32_MAX},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(PortalContext::parseContactInterval(text), seconds) << text;

    PortalContext* context = createWithHosts("", "");
    // Set directly and not through the parser, so the setter has to turn a negative interval into
    // 0 by itself.
    context->setContactInterval(-30);
    EXPECT_EQ(context->getContactInterval(), 0);
}

TEST_F(PortalContextTest, AnArmedIntervalIsDueOnlyAfterItsSecondsAndThenStartsAgain)
{
    korvane::testing::FakeClock clock(5000);
    PortalContext* context = createWithHosts("", "");
    context->setContactInterval(30);
    EXPECT_FALSE(context->isIntervalDue()) << "the first call starts the clock";

    clock.advance(40000);
    // Asking while not armed must not restart the clock, or the 40 s would be lost to the armed
    // call that follows.
    EXPECT_FALSE(context->isIntervalDue()) << "not armed until a game has ended";

    context->setIntervalArmed(true);
    EXPECT_TRUE(context->isIntervalDue()) << "40 s have passed since the clock started";
    EXPECT_FALSE(context->isIntervalDue()) << "the clock started again";
    // The clock restarted at 45000, so 75000 is exactly 30000 ms later and not yet due; one
    // millisecond more is.
    clock.advance(30000);
    EXPECT_FALSE(context->isIntervalDue()) << "exactly the interval is not more than it";
    clock.advance(1);
    EXPECT_TRUE(context->isIntervalDue());

    clock.advance(60000);
    // The 60 s that have passed would be enough, so only the disarming keeps this from being due.
    context->setIntervalArmed(false);
    EXPECT_FALSE(context->isIntervalDue()) << "a game start disarms it";
}

TEST_F(PortalContextTest, AnIntervalBeyondTheClocksRangeNeverComesDue)
{
    korvane::testing::FakeClock clock(5000);
    PortalContext* context = createWithHosts("", "");
    // 4294968 s is 4294968000 ms, which 32 bits would wrap to 704 ms.
    context->setContactInterval(4294968);
    context->setIntervalArmed(true);
    EXPECT_FALSE(context->isIntervalDue());
    // The first step already exceeds the wrapped 704 ms. All three add up to 4001001000 ms, still
    // below the 4294967296 at which the elapsed time itself would wrap.
    for (const uint32_t step : {1000u, 1000000u, 4000000000u}) {
        clock.advance(step);
        EXPECT_FALSE(context->isIntervalDue()) << step;
    }
}
