/*
 * Exercises the two messages that a portal visit sends out: the usage report, an HTTP request to a
 * local server, and the score form, an address handed to the host as a command. The fixture loads
 * the settings that hold the seed, open() turns a Visit into a portal context, and the context's
 * play timer or report collector produces the messages. The tests then take the receiver's part:
 * they decode the hex text, unscramble it with the right permutation and check the CRC-32 before
 * they compare the plain query. The registry must be loaded before the context is opened, and
 * s_host must be set before a command is sent.
 */
#include "portal/PortalReport.h"

#include "FakeClock.h"
#include "LocalHttpServer.h"
#include "ScratchFolder.h"
#include "TestHost.h"
#include "core/ConstantRegistry.h"
#include "core/Crc32.h"
#include "core/DataFile.h"
#include "core/ObjectFactory.h"
#include "core/Scrambler.h"
#include "portal/PortalContext.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

using korvane::testing::LocalHttpServer;
using korvane::testing::TestHost;
using tessaly2::PortalContext;

namespace {

// The host of the running test, which toTestHost can reach only through this pointer. SetUp sets
// it and TearDown clears it, so it is null between tests.
TestHost* s_host = nullptr;

void toTestHost(const std::string& name, const std::string& value)
{
    s_host->sendCommand(name.c_str(), value.c_str());
}

std::string hexDecode(const std::string& hex)
{
    std::string bytes;
    // Two digits make one byte: "1A2B" gives 0x1A and 0x2B. The bound on i + 1 drops a lone last
    // digit, and empty text gives no bytes. A pair such as "zz" makes std::stoi throw, which fails
    // the test.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// The server's side: byte i XOR the low seven bits of entry (k + i) mod 256
// of the permutation ("00", the escape, stands for the mask itself).
std::string unscramble(const uint8_t* table, const std::string& bytes, int k)
{
    std::string plain;
    // XOR undoes itself, so the loop that scrambles would look the same. With k = 250, byte 0
    // takes entry 250 and byte 6 wraps round to entry 0. The mask has seven bits, so the top bit
    // of a byte passes unchanged.
    for (size_t i = 0; i < bytes.size(); ++i)
        plain += static_cast<char>(static_cast<uint8_t>(bytes[i]) ^ (table[(k + i) % 256] & 0x7F));
    return plain;
}

std::string cipherOf(const std::string& target)
{
    // Takes the text up to the end of the target, so the field has to be the last one. A target
    // without it gives an empty string, which the caller must check before it reads the key byte.
    const std::string field = "?cipherdata=";
    const size_t at = target.find(field);
    return at == std::string::npos ? std::string() : target.substr(at + field.size());
}

// Splits "query&crc32=N" and checks N against the query.
std::string checkedQuery(const std::string& text)
{
    // Searches from the end, because the checksum is the last pair and covers everything before
    // it.
    const size_t at = text.rfind("&crc32=");
    // EXPECT_NE records the failure but goes on, so the return below is what keeps npos out of
    // substr.
    EXPECT_NE(at, std::string::npos) << text;
    if (at == std::string::npos)
        return std::string();
    const std::string query = text.substr(0, at);
    // The 7 skips "&crc32=". Comparing as text also rejects leading zeros and anything after the
    // number.
    EXPECT_EQ(text.substr(at + 7), std::to_string(tessaly2::Crc32::of(query.data(), query.size()))) << text;
    return query;
}

// The arguments of PortalContext::create that a case may change; the defaults make a complete
// visit. The ids hold spaces, '&' and the byte 0xE9, which form encoding has to replace.
struct Visit {
    bool dataGathering = true;
    bool scores = true;
    std::string gameId = "g&1";
    std::string skinnedGameId = "skin 2";
    std::string gameSetId = "set3";
    std::string visitId = "v 1&\xe9";
    // The host has capitals and the path a page name, so the score test can see that the host is
    // lowered and the path dropped.
    std::string documentBase = "http://Portal.Example:8080/games/page.html";
    std::string codebaseHost; // the test server's unless a case says otherwise
};

// The game's own property files give the shared seed; the current folder
// is the test's own, so that a file the report might leave would show.
class PortalReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_host = &host;
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        // Registered before the settings load, since createObjects in loadSettings builds the
        // file's objects through the factory.
        tessaly2::registerEngineClasses();
        loadSettings(true);
    }

    // A fresh registry, from the game's default.xml or empty.
    void loadSettings(bool fromTheGamesFile)
    {
        // The table tests call this again for each case, so a case does not inherit the settings
        // of the one before.
        tessaly2::ConstantRegistry::create();
        // Stopping here leaves the registry without the seed, the state that the "no seed" cases
        // need.
        if (!fromTheGamesFile)
            return;
        tessaly2::Ref<tessaly2::DataFile> properties = new tessaly2::DataFile();
        // The macro has to be a string literal set by the build, since it is joined to the file
        // name by literal concatenation.
        properties->fileList().push_back(KORVANE_PROPERTIES_DIR "/default.xml");
        properties->load();
        tessaly2::ObjectFactory::instance()->createObjects(*properties);
    }

    void TearDown() override
    {
        // The context goes first, while the registry, the factory and s_host are still there for
        // it.
        PortalContext::destroy();
        tessaly2::ConstantRegistry::destroy();
        tessaly2::ObjectFactory::destroy();
        // The scratch folder is destroyed after TearDown, so the process leaves it here; Windows
        // does not remove a folder that is some process's current one.
        std::filesystem::current_path(m_previous);
        s_host = nullptr;
    }

    PortalContext& open(const Visit& visit)
    {
        // An empty codebaseHost selects the fixture's own server, so a report that should have
        // stayed back would show in its requests.
        PortalContext* context = PortalContext::create(
            "nl", "NL", "NORMAL", "", visit.dataGathering, visit.scores, visit.gameId, visit.skinnedGameId,
            visit.gameSetId, visit.visitId, visit.documentBase,
            visit.codebaseHost.empty() ? server.host() : visit.codebaseHost, "", "", "/servlet/DataGathering",
            "/servlet/GameInfo", toTestHost, 0);
        EXPECT_NE(context, nullptr);
        return *context;
    }

    LocalHttpServer server;
    TestHost host;
    korvane::testing::ScratchFolder folder{"portal-report"};
    std::filesystem::path m_previous;
};

} // namespace

TEST(PortalReport, FormEncodingKeepsLettersDigitsAndFourMarks)
{
    // A space becomes '+', other replaced bytes '%' and two upper-case hex digits. The case that
    // begins with a zero byte passes its length, 7, because a string built from the bare literal
    // would end at that byte.
    const std::pair<std::string, std::string> cases[] = {
        {"AZaz09-_.*", "AZaz09-_.*"},
        {"a b&c=d", "a+b%26c%3Dd"},
        {"caf\xe9", "caf%E9"},
        {std::string("\0\x7f~/?%+", 7), "%00%7F%7E%2F%3F%25%2B"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(tessaly2::urlEncode(text), encoded) << text;
}

TEST(PortalReport, TheKeyByteIsTheDrawsMagnitudeModulo127AndNeverZero)
{
    // INT_MIN has a magnitude that does not fit int32_t: 2147483648 modulo 127 is 8. For -130 the
    // result is 130 - 127 = 3. Multiples of 127 do give 0 here; the loop below checks that a drawn
    // key stays within 1 to 126.
    const std::pair<int32_t, int32_t> cases[] = {
        {INT_MIN, 8}, {INT_MAX, 7}, {-1, 1}, {1, 1}, {127, 0}, {-254, 0}, {-130, 3}, {0, 0},
    };
    for (const auto& [draw, key] : cases)
        EXPECT_EQ(tessaly2::scrambleKeyOf(draw), key) << draw;

    // Tries 101 clock starts spread over the 32-bit range. The last is 3991680101, and one more
    // step still fits uint32_t, so the counter ends the loop without wrapping.
    for (uint32_t start = 1; start < 4000000000u; start += 39916801u) {
        korvane::testing::FakeClock clock(start);
        const int32_t key = tessaly2::drawScrambleKey();
        EXPECT_GE(key, 1) << start;
        EXPECT_LE(key, 126) << start;
    }
}

TEST_F(PortalReportTest, TheUsageReportReachesTheServerAndDecodesToItsPairsInOrder)
{
    struct Case {
        const char* name;
        std::string gameSetId;
        std::string query;
    };
    // An empty id leaves its whole pair out of the query instead of sending "gameSetID=" with
    // nothing after it.
    const Case cases[] = {
        {"every id given", "set3",
         "visitID=v+1%26%E9&skinnedGameID=skin+2&gameSetID=set3&sound=True&highestLevel=2&highestScore=1200"
         "&gamesPlayed=3&restarts=1&playTime=50&loadTime=4&idleTime=7"},
        {"an id missing", "",
         "visitID=v+1%26%E9&skinnedGameID=skin+2&sound=True&highestLevel=2&highestScore=1200"
         "&gamesPlayed=3&restarts=1&playTime=50&loadTime=4&idleTime=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a server of its own, so exactly one request can be expected in it.
        LocalHttpServer portal;
        korvane::testing::HttpAnswer thanks;
        thanks.body = "thanks";
        portal.answer("/servlet/DataGathering", thanks);
        Visit visit;
        visit.gameSetId = c.gameSetId;
        visit.codebaseHost = portal.host();
        tessaly2::ReportCollector& collector = open(visit).getPlayTimer().getReportCollector();
        collector.raiseBest(2, 1200);
        // The arguments are not in the query's order: after gamesPlayed 3 and restarts 1 come
        // loadTime 4, playTime 50 and idleTime 7. The leading false comes out as sound=True.
        tessaly2::sendUsageReport(collector, false, 3, 1, 4, 50, 7);

        ASSERT_EQ(portal.requests().size(), 1u);
        const auto request = portal.requests().front();
        EXPECT_EQ(request.path(), "/servlet/DataGathering");
        EXPECT_EQ(request.headers.at("user-agent"), "Mozilla/4.0 (compatible; vantu)");
        const std::string data = hexDecode(cipherOf(request.target));
        ASSERT_FALSE(data.empty());
        // The usage report carries its key in the first byte, where the score form has it last.
        // The cast keeps a byte above 127 from reading as negative.
        const int key = static_cast<uint8_t>(data[0]);
        EXPECT_GE(key, 1);
        EXPECT_LE(key, 126);
        // The server undoes it with the permutation of the files' seed.
        const std::string plain = unscramble(tessaly2::getFilePermutation(), data.substr(1), key);
        EXPECT_EQ(checkedQuery(plain), c.query);

        const std::vector<std::string> keys = {"visitID",      "skinnedGameID", "gameSetID", "sound",
                                               "highestLevel", "highestScore",  "gamesPlayed", "restarts",
                                               "playTime",     "loadTime",      "idleTime"};
        EXPECT_EQ(collector.reportKeys(), keys) << "the collector keeps all eleven";
        // Index 2 is gameSetID: the collector keeps the empty value that the query leaves out.
        EXPECT_EQ(collector.reportValues()[2], c.gameSetId);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "test")) << "the answer is dropped, not written";
}

TEST_F(PortalReportTest, NoUsageReportGoesOutWithoutGatheringAServerOrTheSeed)
{
    struct Case {
        const char* name;
        bool dataGathering;
        std::string codebaseHost;
        bool seed;
    };
    const std::string port = std::to_string(server.port());
    // The malformed hosts still name the fixture's server and port, so a report sent in spite of
    // them would most likely be seen there. The other cases use the plain host, which leaves only
    // the switch or the seed to hold the report back.
    const Case cases[] = {
        {"data gathering off", false, "", true},
        {"a codebase host with a path", true, "127.0.0.1:" + port + "/servlet", true},
        {"a codebase host with a second line", true, "127.0.0.1:" + port + "\r\nX-Injected: 1", true},
        {"a codebase host with a user part", true, "me@127.0.0.1:" + port, true},
        {"no seed in the settings", true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadSettings(c.seed);
        Visit visit;
        visit.dataGathering = c.dataGathering;
        visit.codebaseHost = c.codebaseHost;
        open(visit).getPlayTimer().finish();
        // The server is shared by the cases, so it has to stay empty through the whole loop.
        EXPECT_TRUE(server.requests().empty());
    }
}

TEST_F(PortalReportTest, OneReportPerVisitUntilAGameStarts)
{
    tessaly2::PlayTimer& timer = open(Visit()).getPlayTimer();
    // The second finish() adds no request. noteGameStarted() arms the report again, so the third
    // finish() sends the second one.
    timer.finish();
    timer.finish();
    EXPECT_EQ(server.requests().size(), 1u);
    timer.noteGameStarted();
    timer.finish();
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(PortalReportTest, TheScoreFormReachesTheHostAndDecodesWithTheVisitIdKeyLast)
{
    const Visit visit;
    open(visit).getPlayTimer().sendScore(1200, 0);

    const auto commands = host.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, "localShowDocument");
    const std::string address = commands[0].second;
    // Scheme, host and port come from the document base, the host in lower case; the servlet's
    // path takes the place of the page's.
    const std::string prefix = "http://portal.example:8080/servlet/GameInfo?cipherdata=";
    ASSERT_EQ(address.rfind(prefix, 0), 0u) << address;

    const std::string bytes = hexDecode(address.substr(prefix.size()));
    // The key and the 'C' take two bytes by themselves, so anything shorter has no content to
    // decode.
    ASSERT_GT(bytes.size(), 2u);
    const int key = static_cast<uint8_t>(bytes.back());
    EXPECT_GE(key, 1);
    EXPECT_LE(key, 126);
    // The scrambled query, "C", and the CRC-32 of the plain query.
    const std::string rest = bytes.substr(0, bytes.size() - 1);
    // Only decimal digits follow the separator, so the last 'C' is the right one even when a
    // scrambled byte happens to be 'C' too.
    const size_t c = rest.rfind('C');
    ASSERT_NE(c, std::string::npos);
    // The score form is scrambled with a permutation made from the visit id, not with the one of
    // the files' seed.
    tessaly2::ScramblePermutation fromVisit;
    fromVisit.permutationFromText(tessaly2::ByteString(visit.visitId.c_str()));
    const std::string plain = unscramble(fromVisit.table(), rest.substr(0, c), key);
    // This checksum covers the whole plain text, including the "&crc32=" pair that checkedQuery
    // then tests against the query alone.
    EXPECT_EQ(rest.substr(c + 1), std::to_string(tessaly2::Crc32::of(plain.data(), plain.size())));

    const std::string query = checkedQuery(plain);
    const std::string head = "0=g%261&1=1200&2=";
    ASSERT_EQ(query.rfind(head, 0), 0u) << query;
    // The masked score: the value XOR the files' mask word at the offset after "i".
    const std::string masked = query.substr(head.size());
    const size_t i = masked.find('i');
    ASSERT_NE(i, std::string::npos) << masked;
    // A negative number returns to the same 32 bits through the cast, so the XOR below works on
    // the bits that were masked.
    const auto sent = static_cast<uint32_t>(std::stol(masked.substr(0, i)));
    const int32_t offset = std::stoi(masked.substr(i + 1));
    // Masking twice with one word gives the value back: 1200 is 0x4B0, XOR 0xFF makes 0x44F, and
    // XOR 0xFF again makes 0x4B0.
    EXPECT_EQ(sent ^ tessaly2::maskWordAt(tessaly2::getFilePermutation(), offset), 1200u);
    EXPECT_TRUE(server.requests().empty()) << "the score form goes through the host only";
}

TEST_F(PortalReportTest, NoScoreFormGoesOutWithoutScoresAPageHostOrTheSeed)
{
    struct Case {
        const char* name;
        bool scores;
        std::string documentBase;
        bool seed;
        int32_t highestScore;
    };
    // With scores off, the score is not even recorded, so the collector stays at 0. In the other
    // cases only the form is held back and the collector still holds 1200.
    const Case cases[] = {
        {"scores off", false, "http://portal.example/page", true, 0},
        {"no document base", true, "", true, 1200},
        {"a document base without a scheme", true, "portal.example/page", true, 1200},
        {"a document base with a user part", true, "http://me@portal.example/page", true, 1200},
        {"a document base with a second line", true, "http://portal.example\r\nX-Injected: 1/", true, 1200},
        {"no seed in the settings", true, "http://portal.example/page", false, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadSettings(c.seed);
        Visit visit;
        visit.scores = c.scores;
        visit.documentBase = c.documentBase;
        tessaly2::PlayTimer& timer = open(visit).getPlayTimer();
        timer.sendScore(1200, 0);
        EXPECT_TRUE(host.commands().empty());
        EXPECT_EQ(timer.getReportCollector().getHighestScore(), c.highestScore);
    }
}
