/*
 * Checks how FrameTimer paces frames and how TaskManager walks its list of tasks. A fake clock
 * stands in for real time and moves on when the timer sleeps or a task works, so the expected
 * milliseconds are exact. The timer tests record the time passed to each update. The manager tests
 * write calls to start(), update() and stop() into one shared log, whose order is the result, and
 * some tasks change the list while a pass is running.
 */
#include "core/FrameTimer.h"

#include "FakeClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tessaly2;
using korvane::testing::FakeClock;

namespace {

// A task that records its calls in a shared log and can act during its update.
class LoggingTask : public Task {
public:
    // The log is kept by reference, so a test must declare it before the tasks and the manager
    // that use it.
    LoggingTask(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    void start() override { m_log.push_back(m_name + ".start"); }
    void update(uint32_t elapsedMs) override
    {
        // Logged before the callback runs, so a task that removes itself shows its update first
        // and its stop after it.
        m_log.push_back(m_name + "." + std::to_string(elapsedMs));
        if (onUpdate)
            onUpdate();
    }
    void stop() override { m_log.push_back(m_name + ".stop"); }

    std::function<void()> onUpdate;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// A task that spends time of the fake clock, like real work would.
class BusyTask : public Task {
public:
    BusyTask(FakeClock& clock, std::vector<uint32_t>& elapsed) : m_clock(clock), m_elapsed(elapsed) {}
    void update(uint32_t elapsedMs) override
    {
        m_elapsed.push_back(elapsedMs);
        // The work counts towards the next frame: the timer sees it at the following tick and
        // sleeps that much less.
        m_clock.advance(work);
    }
    uint32_t work = 0;

private:
    FakeClock& m_clock;
    std::vector<uint32_t>& m_elapsed;
};

} // namespace

TEST(FrameTimer, PacesToTheMinimumFrameTimeAndClampsStalls)
{
    FakeClock clock;
    Ref<FrameTimer> timer(new FrameTimer());
    timer->setRate(60);
    // 1000 / 60 is 16.67, and the fraction is dropped.
    EXPECT_EQ(timer->getMinimumFrameTime(), 16u);

    std::vector<uint32_t> elapsed;
    Ref<BusyTask> task(new BusyTask(clock, elapsed));
    timer->add(task.get());

    timer->tick(); // first frame: no time has passed, so it sleeps the whole 16 ms
    task->work = 5;
    timer->tick(); // the previous tasks took nothing
    timer->tick(); // a 5 ms frame sleeps 11 ms
    EXPECT_EQ(clock.sleeps(), (std::vector<uint32_t>{16, 16, 11}));

    task->work = 40;
    timer->tick(); // follows a 5 ms frame: sleeps 11
    timer->tick(); // follows a 40 ms frame: no sleep, gets 40
    EXPECT_EQ(clock.sleeps().size(), 4u);

    task->work = 0;
    // The last tick already spent 40 ms, so 2040 ms have passed when the next one begins.
    clock.advance(2000);
    timer->tick(); // a two-second stall is handed on as 100 ms
    EXPECT_EQ(elapsed, (std::vector<uint32_t>{16, 16, 16, 16, 40, 100}));
}

TEST(FrameTimer, RateOfFiftyGivesTwentyMilliseconds)
{
    FakeClock clock;
    Ref<FrameTimer> timer(new FrameTimer());
    // 50 is the rate of a new timer, and 1000 / 50 gives 20 ms.
    EXPECT_EQ(timer->getRate(), 50);
    EXPECT_EQ(timer->getMinimumFrameTime(), 20u);
    timer->setRate(60);
    EXPECT_EQ(timer->getRate(), 60);
}

TEST(FrameTimer, ElapsedTimeSurvivesTheWrapOfTheCounter)
{
    // Starts 16 ms before the 32-bit counter wraps. After 30 ms it reads 14, and the unsigned
    // difference 14 - 0xFFFFFFF0 is still 30. That is more than the 16 ms of a frame, so the tick
    // adds no sleep.
    FakeClock clock(0xFFFFFFF0u);
    Ref<FrameTimer> timer(new FrameTimer());
    timer->setRate(60);
    std::vector<uint32_t> elapsed;
    Ref<BusyTask> task(new BusyTask(clock, elapsed));
    timer->add(task.get());
    clock.advance(30); // crosses 2^32
    timer->tick();
    EXPECT_EQ(elapsed, (std::vector<uint32_t>{30}));
}

TEST(TaskManager, RunsTasksInOrderAddedAndStartsEachOnce)
{
    std::vector<std::string> log;
    Ref<TaskManager> manager(new TaskManager());
    Ref<LoggingTask> a(new LoggingTask("a", log)), b(new LoggingTask("b", log));
    manager->add(a.get());
    manager->add(b.get());
    EXPECT_TRUE(a->isRegistered());
    manager->run(7);
    manager->run(8);
    // A task is started right before its own first update, not together with the others at the
    // beginning of the pass.
    EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.7", "b.start", "b.7", "a.8", "b.8"}));
}

TEST(TaskManager, InactiveTaskStartsOnItsFirstActiveFrame)
{
    std::vector<std::string> log;
    Ref<TaskManager> manager(new TaskManager());
    Ref<LoggingTask> task(new LoggingTask("t", log));
    task->setActive(false);
    manager->add(task.get());
    manager->run(1);
    // An inactive task is skipped completely; its start waits for the first pass in which it is
    // active.
    EXPECT_TRUE(log.empty());
    task->setActive(true);
    manager->run(2);
    manager->run(3);
    EXPECT_EQ(log, (std::vector<std::string>{"t.start", "t.2", "t.3"}));
}

TEST(TaskManager, WalkIsSafeAgainstRemovalsAndAdditionsDuringIt)
{
    struct Case {
        const char* name;
        std::function<void(TaskManager&, LoggingTask& a, LoggingTask& b, LoggingTask& c)> actionOfB;
        // Only the second pass is compared: b changes the list in the first one, and the second
        // shows which tasks remain and in which order.
        std::vector<std::string> expectedSecondRun;
    };
    std::vector<std::string> log;
    const Case cases[] = {
        {"removes itself", [](TaskManager& m, LoggingTask&, LoggingTask& b, LoggingTask&) { m.remove(&b); },
         {"a.2", "c.2"}},
        {"removes its successor", [](TaskManager& m, LoggingTask&, LoggingTask&, LoggingTask& c) { m.remove(&c); },
         {"a.2", "b.2"}},
        {"removes its predecessor", [](TaskManager& m, LoggingTask& a, LoggingTask&, LoggingTask&) { m.remove(&a); },
         {"b.2", "c.2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Ref<TaskManager> manager(new TaskManager());
        // The third task is logged as "c" but held in t, because c is the loop's test case.
        Ref<LoggingTask> a(new LoggingTask("a", log)), b(new LoggingTask("b", log)), t(new LoggingTask("c", log));
        manager->add(a.get());
        manager->add(b.get());
        manager->add(t.get());
        bool once = true;
        // Captures by reference and so holds no counted reference, which would keep the tasks
        // alive. The flag limits the action to the first pass.
        b->onUpdate = [&] {
            if (once) {
                once = false;
                c.actionOfB(*manager, *a, *b, *t);
            }
        };
        manager->run(1);
        log.clear();
        manager->run(2);
        std::vector<std::string> updates;
        // Starts and stops are left out, so only the updates and their order decide.
        for (const std::string& entry : log)
            if (entry.find(".stop") == std::string::npos && entry.find(".start") == std::string::npos)
                updates.push_back(entry);
        EXPECT_EQ(updates, c.expectedSecondRun);
    }
}

TEST(TaskManager, TaskRemovedDuringItsTurnOnlyByTheListStaysAliveForTheTurn)
{
    std::vector<std::string> log;
    Ref<TaskManager> manager(new TaskManager());
    // A plain pointer on purpose, since a Ref here would keep the task alive. It must not be used
    // after run(), when the task may be gone.
    auto* lonely = new LoggingTask("x", log);
    manager->add(lonely); // the list holds the only reference
    // This function belongs to the task being removed and is still running when the list drops it.
    // The pass therefore has to hold a reference of its own until the turn is over.
    lonely->onUpdate = [&] { manager->remove(lonely); };
    manager->run(1);
    EXPECT_EQ(log, (std::vector<std::string>{"x.start", "x.1", "x.stop"}));
    EXPECT_EQ(manager->size(), 0u);
}

TEST(TaskManager, TaskAddedDuringTheWalkRunsInTheSamePass)
{
    std::vector<std::string> log;
    Ref<TaskManager> manager(new TaskManager());
    Ref<LoggingTask> a(new LoggingTask("a", log)), late(new LoggingTask("late", log));
    manager->add(a.get());
    // The check keeps the task from being added again when a runs in a later pass.
    a->onUpdate = [&] {
        if (!late->isRegistered())
            manager->add(late.get());
    };
    manager->run(4);
    EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.4", "late.start", "late.4"}));
}

TEST(TaskManager, ATaskPutInFrontRunsFirstFromTheNextPassWithoutRepeatingTheCurrent)
{
    std::vector<std::string> log;
    Ref<TaskManager> manager(new TaskManager());
    Ref<LoggingTask> a(new LoggingTask("a", log)), b(new LoggingTask("b", log)), first(new LoggingTask("first", log));
    manager->add(a.get());
    manager->add(b.get());
    // Putting a task in front moves a and b back by one place. A walk that only counted positions
    // would come to a again in the same pass; the log shows each of them once, and the new task
    // first in the pass after.
    a->onUpdate = [&] {
        if (!first->isRegistered())
            manager->addAtFront(first.get());
    };
    manager->run(4);
    manager->run(5);
    EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.4", "b.start", "b.4", "first.start", "first.5", "a.5",
                                             "b.5"}));
}

TEST(TaskManager, DestructionStopsEveryTaskOnceInListOrder)
{
    std::vector<std::string> log;
    // Declared outside the block, so the tasks outlive the manager and can still be examined.
    Ref<LoggingTask> a(new LoggingTask("a", log)), b(new LoggingTask("b", log));
    {
        Ref<TaskManager> manager(new TaskManager());
        manager->add(a.get());
        manager->add(b.get());
    }
    // stop() is called although no pass ever ran and the tasks were never started.
    EXPECT_EQ(log, (std::vector<std::string>{"a.stop", "b.stop"}));
    EXPECT_FALSE(a->isRegistered());
}
