/*
 * Tests how an Application reads its host's parameters and how its thread starts, handles messages
 * and ends. TestHost supplies the parameters, and CountingApplication counts frames in place of a
 * real game. The thread tests read that count and the running and finished flags from the test's
 * own thread, some of them while the game thread is still at work.
 */
#include "core/Application.h"
#include "core/Ref.h"

#include "TestHost.h"
#include "platform/Clock.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>

using namespace tessaly2;
using korvane::testing::TestHost;

namespace {

class CountingApplication : public Application {
public:
    void onNotification(int32_t, int32_t) override {}
    void tick() override
    {
        // The counter is atomic because the game thread raises it while the test thread reads it.
        // The short sleep keeps the loop from spinning at full speed.
        ticks.fetch_add(1);
        platform::sleepMs(1);
    }
    std::atomic<int> ticks{0};
};

} // namespace

TEST(Application, BoolParametersAreReadWholeAndCaseSensitively)
{
    struct Case {
        const char* value;
        bool defaultValue;
        bool expected;
    };
    // The first eight values are recognised and override the opposite default. The other five are
    // not, so the default comes back: "TRUE" stays false and "Yes" stays true.
    const Case cases[] = {
        {"true", false, true}, {"yes", false, true},  {"on", false, true},    {"1", false, true},
        {"false", true, false}, {"no", true, false},  {"off", true, false},   {"0", true, false},
        {"TRUE", false, false}, {" true", false, false}, {"Yes", true, true}, {"", true, true},
        {"2", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TestHost host(std::map<std::string, std::string>{{"flag", c.value}});
        Ref<CountingApplication> app(new CountingApplication());
        app->init(&host, nullptr, "", 800, 600);
        EXPECT_EQ(app->getBoolParameter("flag", c.defaultValue), c.expected);
    }
}

TEST(Application, TextParametersFallBackToTheDefaultAndAreReadWhole)
{
    // TestHost fills a buffer only at the exact size, so this text arrives whole only if the
    // reader sizes its buffer by the returned length.
    const std::string longValue(20000, 'x');
    TestHost host(std::map<std::string, std::string>{{"long", longValue}, {"empty", ""}, {"country", "DE"}});
    Ref<CountingApplication> app(new CountingApplication());
    app->init(&host, nullptr, "args", 640, 480);
    EXPECT_EQ(app->getParameter("long", ""), longValue);
    EXPECT_EQ(app->getParameter("country", "NL"), "DE");
    EXPECT_EQ(app->getParameter("missing", "NL"), "NL");
    EXPECT_EQ(app->getParameter("missing", ""), "");
    // An empty value counts as a missing one: TestHost answers 0 for both.
    EXPECT_EQ(app->getParameter("empty", "fallback"), "fallback");
    EXPECT_EQ(app->getParameterText(), "args");
    EXPECT_EQ(app->getWidth(), 640);
}

TEST(Application, FlagsReadRunningAsSoonAsTheStartReturns)
{
    Ref<CountingApplication> app(new CountingApplication());
    EXPECT_FALSE(app->isRunning());
    // Before the first start the application already counts as finished, so finished does not
    // imply that a thread ever ran.
    EXPECT_TRUE(app->isFinished());
    ASSERT_TRUE(app->startThread());
    EXPECT_TRUE(app->isRunning());
    EXPECT_FALSE(app->isFinished());
    EXPECT_FALSE(app->startThread()); // never two game threads
    app->stopThread();
    EXPECT_FALSE(app->isRunning());
    EXPECT_TRUE(app->isFinished());
}

TEST(Application, QuitMessageEndsTheThreadWithoutARelease)
{
    Ref<CountingApplication> app(new CountingApplication());
    ASSERT_TRUE(app->startThread());
    // Three ticks show that the loop is running frames, so the quit message reaches a live loop
    // and not one still starting.
    while (app->ticks.load() < 3)
        platform::sleepMs(1);
    app->postThreadMessage(platform::Message{nullptr, platform::WM_QUIT, 0, 0});
    // The wait is bounded at 5000 sleeps of a millisecond, so a thread that ignores the message
    // fails the test and does not hang it.
    for (int i = 0; i < 5000 && !app->isFinished(); ++i)
        platform::sleepMs(1);
    EXPECT_TRUE(app->isFinished());
    EXPECT_FALSE(app->isRunning());
    // Stopping is also called on a thread that has ended by itself.
    app->stopThread();
}

TEST(Application, WaitingMessagesGoBeforeFrames)
{
    struct Target : platform::MessageTarget {
        intptr_t handleMessage(uint32_t, uintptr_t, intptr_t) override
        {
            ticksSeen.push_back(app->ticks.load());
            return 0;
        }
        CountingApplication* app = nullptr;
        std::vector<int> ticksSeen;
    } target;
    Ref<CountingApplication> app(new CountingApplication());
    target.app = app.get();
    // All four messages are queued before the thread starts, so they are waiting when the loop
    // begins. WM_QUIT goes last, behind the three that the target has to see.
    for (int i = 0; i < 3; ++i)
        app->postThreadMessage(platform::Message{&target, platform::WM_USER, 0, 0});
    app->postThreadMessage(platform::Message{nullptr, platform::WM_QUIT, 0, 0});
    ASSERT_TRUE(app->startThread());
    for (int i = 0; i < 5000 && !app->isFinished(); ++i)
        platform::sleepMs(1);
    app->stopThread();
    // The vector has no lock, so it is read only after stopThread. Three zeros mean that each
    // message was handled before the first frame.
    EXPECT_EQ(target.ticksSeen, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(app->ticks.load(), 0); // WM_QUIT ended the loop before any frame
}
