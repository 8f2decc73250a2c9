/*
 * Checks the clock, the named mutexes, the packing of mouse coordinates and the message queue. The
 * clock tests swap the source behind timeGetTime and sleepMs, which the whole process shares, so
 * each swap has to end before its test does. The mutex test needs a second thread, because the
 * thread that holds a recursive mutex would simply be let in again.
 */
#include "platform/Clock.h"
#include "platform/MessageQueue.h"
#include "platform/NamedMutex.h"
#include "platform/VirtualClock.h"
#include "platform/WindowMessages.h"

#include "FakeClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tessaly2::platform;

TEST(Clock, RealClockIsMonotonicAndNeverZero)
{
    uint32_t previous = timeGetTime();
    EXPECT_NE(previous, 0u);
    sleepMs(2);
    const uint32_t later = timeGetTime();
    // Unsigned subtraction gives the right distance even if the counter wraps between the two
    // readings.
    EXPECT_GE(later - previous, 2u);
}

TEST(Clock, FakeClockReplacesTimeAndSleep)
{
    {
        korvane::testing::FakeClock clock(500);
        EXPECT_EQ(timeGetTime(), 500u);
        sleepMs(16);
        EXPECT_EQ(timeGetTime(), 516u);
        EXPECT_EQ(clock.sleeps(), (std::vector<uint32_t>{16}));
    }
    EXPECT_NE(timeGetTime(), 516u); // the real clock is back
}

TEST(Clock, ZeroIsSkippedAtTheWrap)
{
    korvane::testing::FakeClock clock(0xFFFFFFFFu);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFFFu);
    // One step past 0xFFFFFFFF would be 0, a reading the clock does not give, so it lands on 1.
    clock.advance(1);
    EXPECT_EQ(timeGetTime(), 1u);
}

TEST(Clock, VirtualClockMovesOnlyByTheSteppingThreadsSleeps)
{
    VirtualClock clock(100);
    setClockSource(&clock);
    sleepMs(5); // no stepping thread yet: a real sleep
    EXPECT_EQ(timeGetTime(), 100u);
    clock.setSteppingThread(std::this_thread::get_id());
    sleepMs(16);
    sleepMs(17);
    // 100 + 16 + 17: the 5 ms slept before there was a stepping thread are not counted.
    EXPECT_EQ(timeGetTime(), 133u);
    std::thread other([] { sleepMs(3); });
    other.join();
    EXPECT_EQ(timeGetTime(), 133u);
    // The clock is a local of this test, so the shared source has to let go of it before it is
    // destroyed.
    setClockSource(nullptr);
}

TEST(NamedMutex, SameNameIsOneMutexRecursiveOnItsThread)
{
    auto a = NamedMutex::open("test-mutex");
    auto b = NamedMutex::open("test-mutex");
    auto other = NamedMutex::open("other-mutex");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), other.get());
    ASSERT_TRUE(a->lock(10));
    EXPECT_TRUE(b->lock(10)); // recursive
    // Starts true, so the false below can only come from the contender's own attempt.
    std::atomic<bool> gotIt{true};
    std::thread contender([&] { gotIt.store(a->lock(20)); });
    contender.join();
    EXPECT_FALSE(gotIt.load()); // the wait timed out
    // This thread locked twice, so it takes two unlocks before another thread can get in.
    b->unlock();
    a->unlock();
    std::thread later([&] {
        gotIt.store(a->lock(20));
        if (gotIt.load())
            a->unlock();
    });
    later.join();
    EXPECT_TRUE(gotIt.load());
}

TEST(WindowMessages, LParamPacksSignedSixteenBitCoordinates)
{
    struct Case {
        int32_t x, y;
        uint32_t packed;
    };
    const Case cases[] = {
        {0, 0, 0},
        {10, 20, 0x0014000Au},
        {-1, 5, 0x0005FFFFu},
        {799, -3, 0xFFFD031Fu},
    };
    for (const Case& c : cases) {
        // y goes in the upper 16 bits and x in the lower: 799 is 0x031F and -3 is 0xFFFD, giving
        // 0xFFFD031F. Reading back has to extend the sign, or -3 would return as 65533.
        const intptr_t lParam = makeLParam(c.x, c.y);
        EXPECT_EQ(static_cast<uint32_t>(lParam), c.packed);
        EXPECT_EQ(xFromLParam(lParam), c.x);
        EXPECT_EQ(yFromLParam(lParam), c.y);
    }
}

TEST(MessageQueue, DeliversInOrderToTheirTargets)
{
    struct Target : MessageTarget {
        intptr_t handleMessage(uint32_t message, uintptr_t wParam, intptr_t) override
        {
            seen.push_back(message + static_cast<uint32_t>(wParam));
            return 1;
        }
        std::vector<uint32_t> seen;
    } target;
    MessageQueue queue;
    queue.post({&target, WM_USER, 1, 0});
    queue.post({&target, WM_USER, 2, 0});
    queue.postQuit(0);
    Message message;
    // The quit message ends the loop undispatched and stays in `message` for the check below.
    while (queue.peek(message) && message.message != WM_QUIT)
        EXPECT_EQ(MessageQueue::dispatch(message), 1);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_FALSE(queue.peek(message));
    EXPECT_EQ(target.seen, (std::vector<uint32_t>{WM_USER + 1, WM_USER + 2}));
}
