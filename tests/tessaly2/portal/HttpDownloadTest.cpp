/*
 * Runs HttpDownload against an HTTP server on the local machine whose answers are set beforehand.
 * A start either refuses at once or sets a transfer going that the test polls until it has ended;
 * the outcome is then read from the download's state, the local file and the requests the server
 * recorded. Those records show what was sent and also that nothing was sent. Within a test the
 * same download object is started again for the next case, so leftovers of an earlier transfer
 * would show up as well.
 */
#include "portal/HttpDownload.h"

#include "FileBytes.h"
#include "LocalHttpServer.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using korvane::testing::HttpAnswer;
using korvane::testing::LocalHttpServer;
using korvane::testing::readBytes;
using korvane::testing::writeBytes;
using tessaly2::HttpDownload;

namespace {

// Gives each test a fresh server, scratch folder and download. The download is declared last and
// so is destroyed first, while the server and the folder it may still be using exist.
class HttpDownloadTest : public ::testing::Test {
protected:
    // Polls as the owner of a download does.
    void waitUntilDone()
    {
        // There is no time limit here: a transfer that never ends hangs the test, so each case
        // needs an answer, an error or a timeout that ends it.
        while (download.isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Returns what start returned, which says that the transfer began and not that it succeeded.
    // After a refused start the wait ends at once, as nothing is running.
    bool fetch(const std::string& pathAndQuery, const std::string& localPath, bool resume = false)
    {
        const bool started = download.start(server.url(pathAndQuery), localPath, 0, resume);
        waitUntilDone();
        return started;
    }

    LocalHttpServer server;
    korvane::testing::ScratchFolder folder{"download"};
    // Initialised from folder, which therefore has to be declared above it.
    const std::string file = folder.file("got.bin");
    HttpDownload download; // one for every case: a download starts again
};

// The stated length may differ from the body: a larger one makes an answer that is cut short, and
// kNoLength one whose end is marked only by the closing connection.
HttpAnswer answerOf(int status, std::string body, int64_t contentLength = HttpAnswer::kBodySize)
{
    HttpAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.contentLength = contentLength;
    return answer;
}

// Writes the lowest byte first, whatever the machine's own byte order: 600 is 0x0258 and gives 58
// 02 00 00.
std::string littleEndian32(uint32_t value)
{
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
    return bytes;
}

} // namespace

TEST_F(HttpDownloadTest, AnswersEndAsCompletedOrWithTheirErrorText)
{
    const std::string body3000(3000, 'x');
    HttpAnswer redirect = answerOf(302, "");
    redirect.headers = {{"Location", "/elsewhere"}};
    // The target of the redirect would answer with 200, so a download that followed it would
    // complete and fail the case instead of ending in some other error.
    server.answer("/elsewhere", answerOf(200, "followed"));
    struct Case {
        const char* name;
        HttpAnswer answer;
        bool completed;
        const char* errorText;
        uint32_t status;
        uint64_t received;
        std::string fileBytes;
    };
    // The two kinds of failure treat the body differently. A body cut short stays in the file and
    // is counted, here 3000 of 5000 bytes, while the body of a 404 is neither written nor counted.
    // An interim status with nothing after it leaves the status at 0.
    const Case cases[] = {
        {"a body of its stated length", answerOf(200, "hello"), true, "", 200, 5, "hello"},
        {"a body without a length, ended by the close", answerOf(200, body3000, HttpAnswer::kNoLength), true, "",
         200, 3000, body3000},
        {"a body cut short of its length", answerOf(200, body3000, 5000), false, "Connection closed.", 200, 3000,
         body3000},
        {"a missing resource", answerOf(404, "not here"), false, "HTTP Status Error: 404", 404, 0, ""},
        {"a redirect, not followed", redirect, false, "HTTP Status Error: 302", 302, 0, ""},
        {"an interim status and nothing after it", answerOf(199, ""), false, "HttpQueryInfo failed: 52", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer("/resource", c.answer);
        // The start must succeed in the failing cases too, since a bad answer is known only once
        // the transfer runs.
        ASSERT_TRUE(fetch("/resource?n=1", file));
        EXPECT_EQ(download.isCompleted(), c.completed);
        EXPECT_EQ(download.getErrorText(), c.errorText);
        EXPECT_EQ(download.getStatus(), c.status);
        EXPECT_EQ(download.getReceived(), c.received);
        ASSERT_TRUE(std::filesystem::exists(file)) << "the file is made before the request";
        // The file of the previous case is still there at each start, so the empty result for the
        // 404 also shows that the 3000 bytes before it were removed.
        EXPECT_EQ(readBytes(file), c.fileBytes);
    }
    // The recorded path leaves out the query; a followed redirect would appear here as a request
    // for the other path.
    for (const auto& request : server.requests())
        EXPECT_EQ(request.path(), "/resource");
}

TEST_F(HttpDownloadTest, TheRequestIsAGetWithTheUserAgentToThePortTheAddressNames)
{
    server.answer("/servlet/Thing", answerOf(200, "ok"));
    // An empty local path downloads without a file, and the bytes are still counted. The %26 has
    // to arrive as written, since decoding it would turn it into a separator between parameters.
    ASSERT_TRUE(fetch("/servlet/Thing?a=1&b=%26", ""));
    EXPECT_TRUE(download.isCompleted());
    EXPECT_EQ(download.getReceived(), 2u);

    // ASSERT and not EXPECT, because front() on an empty list is undefined.
    ASSERT_EQ(server.requests().size(), 1u);
    const auto request = server.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/servlet/Thing?a=1&b=%26");
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_EQ(request.headers.at("user-agent"), "Mozilla/4.0 (compatible; vantu)");
    EXPECT_EQ(request.headers.at("host"), server.host());
}

TEST_F(HttpDownloadTest, AnAddressThatIsNotPlainHttpToAPlainHostIsABadUrlAndStartsNothing)
{
    // Most of the addresses name the real port, so a request sent by mistake would reach the
    // server and be seen in its list.
    const std::string port = std::to_string(server.port());
    for (const std::string& url : std::vector<std::string>{
             "http://127.0.0.1:" + port,              // no "/" after the host
             "127.0.0.1:" + port + "/x",              // no scheme
             "https://127.0.0.1:" + port + "/x",      // not fetched without its protection
             "ftp://127.0.0.1:" + port + "/x",
             "http:///x",                              // no host
             "http://user@127.0.0.1:" + port + "/x",  // a user part
             "http://127.0.0.1:" + port + "\r\nX-Injected: 1/x",
             "http://127.0.0.1:" + port + "/a b",     // a space in the object
             "http://127.0.0.1:0/x",                  // no port 0
             "http://127.0.0.1:65536/x",
         }) {
        SCOPED_TRACE(url);
        // The refusal comes straight from start, so the error text can be read without waiting.
        EXPECT_FALSE(download.start(url, file, 0, false));
        EXPECT_FALSE(download.isRunning());
        EXPECT_EQ(download.getErrorText(), "Bad URL");
        EXPECT_FALSE(download.isCompleted());
    }
    EXPECT_TRUE(server.requests().empty());
    // The address is checked before the local file is made; in the other tests the file exists
    // even when the request fails.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(HttpDownloadTest, ResumingAppendsAtTheServersOffsetOrTakesTheWholeResourceAnew)
{
    const std::string partial(1000, 'A');
    struct Case {
        const char* name;
        std::string resumedAnswer; // to the request with "&offset=1000"
        std::string expectedFile;
        size_t requests;
    };
    // A resumed answer begins with PRES and a 32-bit offset, 8 bytes in all, followed by the data
    // from that offset on. With 1000 bytes on disk and an offset of 600, the file is cut to 600
    // and 400 new bytes follow. An offset of 1001 would leave a gap, and the 3 bytes of "PRE"
    // cannot hold the header, so both lead to a second request without an offset.
    const Case cases[] = {
        {"resumed at 600", "PRES" + littleEndian32(600) + std::string(400, 'B'),
         std::string(600, 'A') + std::string(400, 'B'), 1},
        {"no resume header: the answer is the whole resource", "the whole resource", "the whole resource", 1},
        {"an offset past the file's end: downloaded again in full", "PRES" + littleEndian32(1001) + "BBBB",
         "fresh from the start", 2},
        {"an answer shorter than the header: downloaded again in full", "PRE", "fresh from the start", 2},
    };
    // This answer on the fixture's server serves the last part, without resume; the cases in the
    // loop use a server of their own.
    server.answer("/file", answerOf(200, "fresh from the start"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so its list of requests starts empty and the count below
        // belongs to this case alone.
        LocalHttpServer resuming;
        // The answer under the full target goes to the resuming request; the one under the bare
        // path serves the second request, which carries no offset.
        resuming.answer("/file?part=2&offset=1000", answerOf(200, c.resumedAnswer));
        resuming.answer("/file", answerOf(200, "fresh from the start"));
        // Written again each time because the case before has changed the file.
        writeBytes(file, partial);
        ASSERT_TRUE(download.start(resuming.url("/file?part=2"), file, 0, true));
        waitUntilDone();
        EXPECT_TRUE(download.isCompleted()) << download.getErrorText();
        EXPECT_EQ(readBytes(file), c.expectedFile);
        // The count covers the whole file, including bytes kept from before: 1000 for the case
        // resumed at 600, not 400.
        EXPECT_EQ(download.getReceived(), c.expectedFile.size());
        const auto requests = resuming.requests();
        ASSERT_EQ(requests.size(), c.requests);
        EXPECT_EQ(requests[0].target, "/file?part=2&offset=1000");
        if (c.requests == 2) {
            EXPECT_EQ(requests[1].target, "/file?part=2");
        }
    }

    // Without resume the file is replaced and no offset is asked for.
    writeBytes(file, partial);
    ASSERT_TRUE(fetch("/file?part=2", file, false));
    EXPECT_EQ(readBytes(file), "fresh from the start");
    EXPECT_EQ(server.requests().back().target, "/file?part=2");
}

TEST_F(HttpDownloadTest, StopEndsATransferThatWaitsForTheServer)
{
    HttpAnswer slow = answerOf(200, "late");
    slow.delayMs = 60000;
    server.answer("/slow", slow);
    download.setTimeouts(0, 0); // only the stop can end it
    ASSERT_TRUE(download.start(server.url("/slow"), file, 0, false));
    // Waits until the request has arrived, so that the stop meets a transfer waiting for its
    // answer and not one still connecting.
    ASSERT_TRUE(server.waitForRequests(1, 10000));
    EXPECT_TRUE(download.isRunning());
    download.stop();
    // Checked without polling: stop must not return before the transfer has ended.
    EXPECT_FALSE(download.isRunning());
    EXPECT_FALSE(download.isCompleted());
    EXPECT_EQ(download.getErrorText(), "Download stopped.");
}

TEST_F(HttpDownloadTest, FailuresBeforeTheAnswerNameTheirStepAndCode)
{
    HttpAnswer slow = answerOf(200, "late");
    slow.delayMs = 60000;
    server.answer("/slow", slow);
    uint16_t closedPort = 0;
    {
        // Borrows a port from a server that is gone at the end of the block, so that nothing
        // listens there when the case connects.
        LocalHttpServer gone;
        closedPort = gone.port();
    }
    struct Case {
        const char* name;
        std::string url;
        std::string localPath;
        std::string errorText;
    };
    const Case cases[] = {
        {"nobody listens", "http://127.0.0.1:" + std::to_string(closedPort) + "/x", file,
         "InternetConnect failed: 7"},
        {"the answer takes longer than the transfer may", server.url("/slow"), file, "HttpSendRequest failed: 28"},
        {"the local file cannot be made", server.url("/x"), folder.file("no/such/folder/got.bin"),
         "Failed to open local file: 2"},
    };
    // Both limits are far below the 60000 ms delay of the slow answer, so that case ends by its
    // timeout.
    download.setTimeouts(5000, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A local file that cannot be made does not make start fail either; the error appears once
        // the download has run.
        ASSERT_TRUE(download.start(c.url, c.localPath, 0, false));
        waitUntilDone();
        EXPECT_FALSE(download.isCompleted());
        EXPECT_EQ(download.getErrorText(), c.errorText);
    }
}

TEST_F(HttpDownloadTest, AThreadThatCannotStartLeavesItNotRunningWithAnError)
{
    // Affects just the next start: the fetch at the end uses the same object and has to succeed.
    HttpDownload::failNextThreadStartForTesting();
    EXPECT_FALSE(download.start(server.url("/x"), file, 0, false));
    EXPECT_FALSE(download.isRunning());
    // rfind with position 0 finds the text only at the very beginning, so this tests the prefix
    // and leaves open the reason that follows it.
    EXPECT_EQ(download.getErrorText().rfind("Failed to start the download thread: ", 0), 0u)
        << download.getErrorText();
    EXPECT_TRUE(server.requests().empty());

    server.answer("/x", answerOf(200, "fine"));
    ASSERT_TRUE(fetch("/x", file));
    EXPECT_TRUE(download.isCompleted());
}
