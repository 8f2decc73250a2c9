/*
 * Checks a listener list that may be changed while it is dispatching. Listeners count their calls
 * and can run an action from inside the dispatch, which lets a test change the list from the
 * dispatching thread or hold the walk open while another thread tries. A change made from inside
 * takes effect after the walk, while one from another thread waits until the walk is over.
 */
#include "core/MessageListenerList.h"
#include "core/Ref.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace tessaly2;

namespace {

class RecordingListener : public MessageListener {
public:
    // The order vector has no lock, so it is passed only where one thread dispatches; the counters
    // are atomic because other tests read them across threads.
    explicit RecordingListener(int id, std::vector<int>* order = nullptr) : m_id(id), m_order(order) {}
    void onMessage(uint32_t message, uintptr_t, intptr_t) override
    {
        calls.fetch_add(1);
        last.store(message);
        if (m_order)
            m_order->push_back(m_id);
        if (action)
            action();
    }
    std::atomic<int> calls{0};
    std::atomic<uint32_t> last{0};
    std::function<void()> action;

private:
    int m_id;
    std::vector<int>* m_order;
};

} // namespace

TEST(MessageListenerList, EveryListenerGetsEveryMessageInRegistrationOrder)
{
    std::vector<int> order;
    Ref<MessageListenerList> list(new MessageListenerList());
    RecordingListener first(1, &order), second(2, &order);
    list->add(&first);
    list->add(&second);
    list->add(&first); // already there: not added again
    list->dispatch(0x200, 0, 0);
    list->dispatch(0x201, 0, 0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(second.last.load(), 0x201u);
}

TEST(MessageListenerList, RemovingAnAbsentListenerChangesNothing)
{
    Ref<MessageListenerList> list(new MessageListenerList());
    RecordingListener kept(1), stranger(2);
    list->add(&kept);
    list->remove(&stranger);
    list->dispatch(1, 0, 0);
    EXPECT_EQ(kept.calls.load(), 1);
    // The busy state must not outlast the dispatch.
    EXPECT_FALSE(list->isBusy());
}

TEST(MessageListenerList, ChangesFromInsideAListenerTakeEffectAfterTheWalk)
{
    Ref<MessageListenerList> list(new MessageListenerList());
    RecordingListener first(1), second(2), newcomer(3);
    list->add(&first);
    list->add(&second);
    // On the dispatching thread: no deadlock, and the walk is not disturbed.
    first.action = [&] {
        list->remove(&second);
        list->add(&newcomer);
    };
    list->dispatch(1, 0, 0);
    // The walk keeps to the list it started with: second is still called once although already
    // removed, and newcomer has to wait for message 2.
    EXPECT_EQ(second.calls.load(), 1);
    EXPECT_EQ(newcomer.calls.load(), 0);
    first.action = nullptr;
    list->dispatch(2, 0, 0);
    EXPECT_EQ(second.calls.load(), 1);
    EXPECT_EQ(newcomer.calls.load(), 1);
}

TEST(MessageListenerList, RemovalFromAnotherThreadWaitsForTheRunningDispatch)
{
    Ref<MessageListenerList> list(new MessageListenerList());
    RecordingListener slow(1), victim(2);
    std::atomic<bool> inside{false}, release{false};
    // Holds the walk inside the first listener, so the victim, next in order, has not been called
    // yet when the removal begins.
    slow.action = [&] {
        inside.store(true);
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    list->add(&slow);
    list->add(&victim);

    std::thread host([&] { list->dispatch(7, 0, 0); });
    while (!inside.load())
        std::this_thread::yield();
    std::atomic<bool> removed{false};
    std::thread game([&] {
        list->remove(&victim);
        removed.store(true);
    });
    // The removal must not finish while the walk that still reaches the victim runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(removed.load());
    release.store(true);
    game.join();
    host.join();
    // The walk under way may still reach the victim, so the count is taken after both joins and
    // only later calls would be wrong.
    const int callsWhenRemoved = victim.calls.load();
    slow.action = nullptr;
    list->dispatch(8, 0, 0);
    EXPECT_EQ(victim.calls.load(), callsWhenRemoved); // never called after remove() returned
}

TEST(MessageListenerList, ListenerAddedDuringAForeignDispatchMissesOnlyThatMessage)
{
    Ref<MessageListenerList> list(new MessageListenerList());
    RecordingListener slow(1), late(2);
    std::atomic<bool> inside{false};
    bool addWaited = false;
    // The dispatch says it is inside, then ends only once the add from the
    // other thread has found it running and waits (or after a long bound,
    // so that a broken add fails rather than hangs).
    slow.action = [&] {
        inside.store(true);
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Waiting for the count of pending changes, not for a fixed time, proves that the add
        // arrived while this dispatch was running.
        while (list->getWaitingChanges() == 0 && std::chrono::steady_clock::now() < bound)
            std::this_thread::yield();
        addWaited = list->getWaitingChanges() == 1;
    };
    list->add(&slow);
    std::thread host([&] { list->dispatch(1, 0, 0); });
    while (!inside.load())
        std::this_thread::yield();
    std::thread game([&] { list->add(&late); });
    host.join();
    game.join();
    EXPECT_TRUE(addWaited) << "the add did not wait for the running dispatch";
    EXPECT_EQ(list->getWaitingChanges(), 0);
    // The add finished only after the walk, so message 1 is missed and message 2 is the first one
    // heard.
    EXPECT_EQ(late.calls.load(), 0);
    slow.action = nullptr;
    list->dispatch(2, 0, 0);
    EXPECT_EQ(late.calls.load(), 1);
}
