/*
 * Checks how the console host turns its command line and message scripts into settings and timed
 * window messages, and how it answers the game's parameter requests. The parsers return false on
 * bad input and put the reason in an error string, so the tests check both the result and the
 * text. Script reading goes through a file check first, and the limit on a headless run is worked
 * out from the frame count and the script's last moment.
 */
#include "ConsoleHost.h"
#include "HostOptions.h"

#include "ScratchFolder.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace korvane::host;
namespace platform = tessaly2::platform;

TEST(HostOptions, ReadsEveryOption)
{
    HostOptions options;
    std::string error;
    // --param may be repeated, and each use adds one entry. The virtual clock is accepted because
    // --headless is given with it.
    ASSERT_TRUE(parseOptions({"--headless", "--virtual-clock", "--frames", "30", "--size", "640x480", "--screenshot", "s.png",
                              "--param", "language=en", "--param", "adUrl=http://x/?a=b", "--script", "in.txt"},
                             options, error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.virtualClock);
    EXPECT_EQ(options.frames, 30u);
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 480);
    EXPECT_EQ(options.screenshot, "s.png");
    EXPECT_EQ(options.scriptPath, "in.txt");
    EXPECT_EQ(options.parameters.at("language"), "en");
    EXPECT_EQ(options.parameters.at("adUrl"), "http://x/?a=b"); // only the first '=' splits
}

TEST(HostOptions, RefusesWrongArgumentsWithAReason)
{
    // Each list has a single fault: a missing value, a zero or non-numeric count, a size without
    // its second part or with a zero width, a parameter without '=' or without a name, and an
    // unknown option.
    const std::vector<std::vector<std::string>> wrong = {
        {"--frames"}, {"--frames", "0"}, {"--frames", "ten"}, {"--size", "800"}, {"--size", "0x600"},
        {"--param", "novalue"}, {"--param", "=x"}, {"--bogus"},
        {"--virtual-clock"}, // a window runs on the real clock
    };
    for (const auto& arguments : wrong) {
        HostOptions options;
        std::string error;
        EXPECT_FALSE(parseOptions(arguments, options, error)) << arguments[0];
        EXPECT_FALSE(error.empty());
    }
}

// Frame counts whose time in milliseconds needs more than 32 bits.
TEST(HostOptions, HeadlessTimeLimitCoversEveryFrameCountAndScript)
{
    // The limits fit the larger of 50 ms per frame and the last script moment plus 100 ms. 120
    // frames give 6000; one frame with a script ending at 500 gives 600. 85899347 frames give
    // 4294967350, which would wrap to 54 in 32 bits.
    const struct {
        const char* frames;
        uint32_t lastScriptMs;
        uint64_t limitMs;
    } cases[] = {
        {"120", 0, 6000},
        {"1", 500, 600},                         // the script outlasts the frames
        {"85899347", 0, 4294967350},             // just past 2^32
        {"4294967295", 0, 214748364750},         // the largest count
        {"1", 4294967295u, 4294967395},          // the script's last moment, plus its margin
    };
    for (const auto& c : cases) {
        HostOptions options;
        std::string error;
        // The count goes in as text, so the largest 32-bit value has to pass the parser as well.
        ASSERT_TRUE(parseOptions({"--frames", c.frames}, options, error)) << error;
        EXPECT_EQ(headlessTimeLimitMs(options.frames, c.lastScriptMs), c.limitMs) << c.frames;
    }
}

TEST(HostOptions, ScriptLinesBecomeTimedMessages)
{
    std::vector<ScriptedMessage> messages;
    std::string error;
    // The lines are out of order on purpose, and the comment and the blank line yield no message,
    // so seven lines make five messages. Flags joined with '|' are combined, and a message may be
    // given by number: 0x10 is WM_CLOSE.
    ASSERT_TRUE(parseScript("# a click\n"
                            "200 WM_LBUTTONUP 0 100,50\n"
                            "100 WM_LBUTTONDOWN MK_LBUTTON|MK_SHIFT 100,50\n"
                            "\n"
                            "300 WM_KEYDOWN VK_ESCAPE\n"
                            "310 WM_CHAR a\n"
                            "400 0x10\n",
                            messages, error))
        << error;
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0].atMs, 100u); // sorted by time
    EXPECT_EQ(messages[0].message, platform::WM_LBUTTONDOWN);
    EXPECT_EQ(messages[0].wParam, platform::MK_LBUTTON | platform::MK_SHIFT);
    EXPECT_EQ(messages[0].lParam, platform::makeLParam(100, 50));
    EXPECT_EQ(messages[2].wParam, platform::VK_ESCAPE);
    // A single letter stands for its own character code.
    EXPECT_EQ(messages[3].wParam, static_cast<uintptr_t>('a'));
    EXPECT_EQ(messages[4].message, platform::WM_CLOSE);
}

TEST(HostOptions, ScriptErrorsNameTheLine)
{
    std::vector<ScriptedMessage> messages;
    std::string error;
    EXPECT_FALSE(parseScript("100 WM_CLOSE\nsoon WM_CLOSE\n", messages, error));
    EXPECT_NE(error.find("line 2"), std::string::npos);
    EXPECT_FALSE(parseScript("100 WM_NOTHING\n", messages, error));
}

// A binary file given as a script shows its bytes escaped, never raw to the terminal.
TEST(HostOptions, ScriptErrorsShowUnreadableBytesEscaped)
{
    std::vector<ScriptedMessage> messages;
    std::string error;
    // The length is passed because the text contains a zero byte, at which a string built from the
    // bare literal would end.
    EXPECT_FALSE(parseScript(std::string("\x1b]0;owned\x07\x1b[2J\xff\\ \0x", 19), messages, error));
    // The backslash is doubled, so a real one cannot be mistaken for the start of an escape.
    EXPECT_NE(error.find("'\\x1B]0;owned\\x07\\x1B[2J\\xFF\\\\ \\x00x'"), std::string::npos) << error;
    // Covers the whole message, not just the quoted part. Byte 0xFF fails this test whether char
    // is signed or not.
    for (const char c : error)
        EXPECT_TRUE(c >= ' ' && c <= '~') << "byte " << static_cast<int>(static_cast<unsigned char>(c));
    // A line without an end is shown in part.
    EXPECT_FALSE(parseScript(std::string(100000, '\x01'), messages, error));
    // Escaped in full, the line would take 400000 characters, four for each byte.
    EXPECT_LT(error.size(), 400u);
}

TEST(HostOptions, ReadsOnlyARegularFileAsAScript)
{
    korvane::testing::ScratchFolder folder("host-script");
    std::vector<ScriptedMessage> messages;
    std::string error;

    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(folder.file("close.script")) << "500 WM_CLOSE\n";
    ASSERT_TRUE(readScript(folder.file("close.script"), messages, error)) << error;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, platform::WM_CLOSE);

    const struct {
        std::string path;
        const char* reason;
    } refused[] = {
        {folder.path().string(), "is a folder"},
        {"/dev/null", "is not a regular file"},
        {folder.file("missing.script"), "cannot read"},
    };
    // Each kind of refusal has its own wording. /dev/null can be opened and simply reads as empty,
    // so it has to be refused by its file type.
    for (const auto& r : refused) {
        messages.assign(1, ScriptedMessage{});
        EXPECT_FALSE(readScript(r.path, messages, error)) << r.path;
        EXPECT_NE(error.find(r.reason), std::string::npos) << error;
    }
}

TEST(ConsoleHost, AnswersParametersTheWayTheGameReadsThem)
{
    ConsoleHost host({{"country", "DE"}}, false);
    std::string probe(16384, '\0');
    EXPECT_EQ(host.getParameter("country", probe), 2u);
    // A buffer of exactly the value's length is enough: the result counts characters without a
    // terminator, and none is needed room for.
    std::string exact(2, '\0');
    EXPECT_EQ(host.getParameter("country", exact), 2u);
    EXPECT_EQ(exact, "DE");
    std::string none(4, '\0');
    // An unknown name gives length 0.
    EXPECT_EQ(host.getParameter("missing", none), 0u);
}
