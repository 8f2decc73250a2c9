/*
 * Starts and releases the whole game through its exported functions, then checks what the host's
 * parameters became in the portal context and what is sent out. Each test runs in a scratch folder
 * that holds the properties and scenes needed for start-up. The context exists from a successful
 * start() until ReleaseVantuGame(), so settings may be read only between the two. Usage reports go
 * to a local server during release, while scores go out as a command to the host.
 */
#include "rules/GameApplication.h"

#include "FileBytes.h"
#include "HeadlessWindow.h"
#include "LocalHttpServer.h"
#include "NullSoundCard.h"
#include "ScratchFolder.h"
#include "StartUpScenes.h"
#include "TemporaryDataHome.h"
#include "TestHost.h"
#include "core/ConstantRegistry.h"
#include "portal/PortalContext.h"
#include "tessaly2/GameExports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

using korvane::testing::TestHost;
using tessaly2::PortalContext;
namespace fs = std::filesystem;

namespace {

// Starts games with the game's own default.xml (it holds the messages'
// seed) in a folder of the test's own, which becomes the current folder.
class PortalStartUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old folder is remembered and the properties are copied before the current folder
        // changes, so a relative source path would still resolve.
        m_previous = fs::current_path();
        korvane::testing::writeBytes(m_folder / "media/properties/default.xml",
                                     korvane::testing::readBytes(KORVANE_PROPERTIES_DIR "/default.xml"));
        fs::current_path(m_folder.path());
        korvane::testing::writeStartUpScenes(m_folder.path());
        tessaly2::ConstantRegistry::resetGameNameForTesting();
    }

    void TearDown() override
    {
        // Some tests have already released the game by now, so this call has to cope with no game
        // running. For the others it ends the game while the host, window and text it was given
        // still exist, since members are destroyed after TearDown.
        ReleaseVantuGame();
        tessaly2::ConstantRegistry::resetGameNameForTesting();
        fs::current_path(m_previous);
    }

    // Sets the parameters on the fixture's one host and reports whether a game was created.
    // Nothing here clears them between starts, so a test that starts twice should pass each
    // parameter it relies on.
    bool start(const std::map<std::string, std::string>& parameters)
    {
        for (const auto& [name, value] : parameters)
            host.setParameter(name, value);
        return CreateVantuGame(&host, &window, &text, 800, 600) != nullptr;
    }

    // Needs a running game, because the instance is dereferenced unchecked. The reference points
    // into the context and must not be kept past a release.
    const tessaly2::ReportSettings& settings()
    {
        return PortalContext::instance()->getPlayTimer().getReportCollector().settings();
    }

    korvane::testing::NullSoundCard soundCard;
    korvane::testing::TemporaryDataHome dataHome;
    TestHost host;
    korvane::testing::HeadlessWindow window{800, 600};
    std::string text;
    korvane::testing::ScratchFolder m_folder{"portal-startup"};
    fs::path m_previous;
};

} // namespace

TEST_F(PortalStartUpTest, WithoutHostParametersScoresAndGatheringAreOnAndNothingHasAnAddress)
{
    ASSERT_TRUE(start({}));
    ASSERT_NE(PortalContext::instance(), nullptr);
    // The host's switches are negative ones, noscores and nodatagathering, so leaving them out
    // means on.
    EXPECT_TRUE(settings().scoresOn);
    EXPECT_TRUE(settings().dataGatheringOn);
    EXPECT_EQ(settings().pageHost, "");
    EXPECT_EQ(settings().codebaseHost, "");
    EXPECT_EQ(settings().dataGatheringPath, "/servlet/DataGathering");
    EXPECT_EQ(settings().gameInfoPath, "/servlet/GameInfo");
    EXPECT_NE(settings().scrambleSeed, 0u) << "the seed comes from default.xml";
    EXPECT_EQ(PortalContext::instance()->getContactInterval(), 0);
    EXPECT_EQ(PortalContext::instance()->getAdUrl(), "");
    ReleaseVantuGame();
    EXPECT_EQ(PortalContext::instance(), nullptr);
}

TEST_F(PortalStartUpTest, TheHostParametersFillTheContext)
{
    ASSERT_TRUE(start({{"adUrl", "http://ads.example/offer"},
                       {"errorPage", "http://portal.example/error"},
                       {"codebaseHost", "data.example:8080"},
                       {"documentbase", "http://Portal.Example/games/page.html"},
                       {"visitID", "visit"},
                       {"gameSetID", "set"},
                       {"skinnedGameID", "skin"},
                       {"gameID", "game"},
                       {"noscores", "true"},
                       {"nodatagathering", "yes"},
                       {"comInterval", "30"}}));
    PortalContext& context = *PortalContext::instance();
    EXPECT_EQ(context.getAdUrl(), "http://ads.example/offer");
    EXPECT_EQ(context.getContactInterval(), 30);
    EXPECT_FALSE(settings().scoresOn);
    EXPECT_FALSE(settings().dataGatheringOn);
    EXPECT_EQ(settings().codebaseHost, "data.example:8080");
    EXPECT_EQ(settings().pageHost, "portal.example");
    EXPECT_EQ(settings().errorPage, "http://portal.example/error");
    EXPECT_EQ(settings().visitId, "visit");
    EXPECT_EQ(settings().gameSetId, "set");
    EXPECT_EQ(settings().skinnedGameId, "skin");
    EXPECT_EQ(settings().gameId, "game");
}

TEST_F(PortalStartUpTest, AContactIntervalThatIsNotAPositiveNumberIsOff)
{
    // Leading digits are enough, so "12abc" gives 12. Text without a number, zero and negative
    // values all end as 0, which means off.
    for (const auto& [text, seconds] : std::map<std::string, int32_t>{
             {"abc", 0}, {"-5", 0}, {"0", 0}, {"", 0}, {"12abc", 12}}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(start({{"comInterval", text}}));
        EXPECT_EQ(PortalContext::instance()->getContactInterval(), seconds);
        ReleaseVantuGame();
    }
}

TEST_F(PortalStartUpTest, TeardownSendsTheUsageReportOnceWhenGatheringIsOn)
{
    // The key is the value of nodatagathering, so "false" leaves gathering on and expects one
    // request, and "true" expects none.
    for (const auto& [gathering, requests] : std::map<std::string, size_t>{{"false", 1u}, {"true", 0u}}) {
        SCOPED_TRACE(gathering);
        // A new server for each round starts the request count at zero.
        korvane::testing::LocalHttpServer server;
        ASSERT_TRUE(start({{"codebaseHost", server.host()}, {"visitID", "v1"}, {"nodatagathering", gathering}}));
        EXPECT_TRUE(server.requests().empty());
        // The requests are counted straight after this call, so the release must have finished
        // sending by the time it returns.
        ReleaseVantuGame();
        EXPECT_EQ(PortalContext::instance(), nullptr);
        ASSERT_EQ(server.requests().size(), requests);
        if (requests) {
            EXPECT_EQ(server.requests().front().path(), "/servlet/DataGathering");
            EXPECT_EQ(server.requests().front().headers.at("user-agent"), "Mozilla/4.0 (compatible; vantu)");
        }
    }
}

TEST_F(PortalStartUpTest, TheScoreFormReachesTheGamesHost)
{
    ASSERT_TRUE(start({{"documentbase", "http://portal.example/page"}, {"visitID", "v1"}}));
    PortalContext::instance()->getPlayTimer().sendScore(1200, 0);
    const auto commands = host.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, "localShowDocument");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // check. The data after the prefix is not compared. The address uses the page's host, as no
    // codebaseHost was given.
    EXPECT_EQ(commands[0].second.rfind("http://portal.example/servlet/GameInfo?cipherdata=", 0), 0u)
        << commands[0].second;
}
