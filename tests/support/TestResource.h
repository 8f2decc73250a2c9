#pragma once
// A resource kind for tests, "TestResource": its payload is a Value holding
// the file name. Every load is recorded, and a gate lets a test hold the
// loader inside a load or let a given number of loads through.
//   <TestResource id="A" file="a.dat" delay="50" fail="true"/>
// "delay" sleeps that many milliseconds inside the load; "fail" sets the
// error flag and leaves no payload; "throw" throws std::bad_alloc from it;
// "alongside" lets it load beside other such loads.

#include "core/ObjectFactory.h"
#include "core/Resource.h"
#include "core/Value.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace korvane::testing {

class LoadRecorder {
public:
    void reset()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_started.clear();
        m_counts.clear();
        m_besideAtStart.clear();
        m_inside = 0;
        m_entered = 0;
        m_finished = 0;
        m_gated = false;
        m_permits = 0;
        m_changed.notify_all();
    }

    // From now on a load waits inside until allow or open lets it through.
    void hold()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_gated = true;
        m_permits = 0;
    }
    void allow(int count)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_permits += count;
        m_changed.notify_all();
    }
    void open()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_gated = false;
        m_changed.notify_all();
    }

    bool waitEntered(int count) { return waitFor([&] { return m_entered >= count; }); }
    bool waitFinished(int count) { return waitFor([&] { return m_finished >= count; }); }

    // File names in the order their loads began.
    std::vector<std::string> started()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_started;
    }
    int loadsOf(const std::string& fileName)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_counts.find(fileName);
        return found == m_counts.end() ? 0 : found->second;
    }
    int finished()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_finished;
    }
    // How many other loads were under way when the last load of that file
    // began.
    int besideAtStart(const std::string& fileName)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto found = m_besideAtStart.find(fileName);
        return found == m_besideAtStart.end() ? -1 : found->second;
    }

    // Called by TestResource::load on the loader thread.
    void enter(const std::string& fileName)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_started.push_back(fileName);
        ++m_counts[fileName];
        m_besideAtStart[fileName] = m_inside++;
        ++m_entered;
        m_changed.notify_all();
        m_changed.wait(guard, [&] { return !m_gated || m_permits > 0; });
        if (m_gated)
            --m_permits;
    }
    void leave()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        --m_inside;
        ++m_finished;
        m_changed.notify_all();
    }

private:
    template <typename Predicate>
    bool waitFor(Predicate predicate)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(10), predicate);
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_started;
    std::map<std::string, int> m_counts;
    std::map<std::string, int> m_besideAtStart;
    int m_inside = 0; // loads entered and not yet left
    int m_entered = 0;
    int m_finished = 0;
    bool m_gated = false;
    int m_permits = 0;
};

inline LoadRecorder& loadRecorder()
{
    static LoadRecorder recorder;
    return recorder;
}

class TestResource : public tessaly2::Resource {
    TESSALY2_CLASS_INFO
public:
    explicit TestResource(const tessaly2::Node& entry)
        : Resource(entry), m_delayMs(entry.getValue("delay")->toInt()), m_fails(entry.getValue("fail")->toBool()),
          m_throws(entry.getValue("throw")->toBool()), m_alongside(entry.getValue("alongside")->toBool())
    {
    }

    bool loadsAlongsideOthers() const override { return m_alongside; }

    void load() override
    {
        loadRecorder().enter(getFileName());
        if (m_delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
        if (m_throws) {
            loadRecorder().leave();
            throw std::bad_alloc();
        }
        tessaly2::Ref<tessaly2::Object> made;
        if (!m_fails)
            made = new tessaly2::Value("payload", getFileName());
        finishLoad(m_fails, [&] { m_payload = made; });
        loadRecorder().leave();
    }
    tessaly2::Object* getData() override { return m_payload.get(); }

protected:
    void releasePayload() override { m_payload = nullptr; }

private:
    tessaly2::Ref<tessaly2::Object> m_payload; // guarded by the state lock
    int32_t m_delayMs;
    bool m_fails;
    bool m_throws;
    bool m_alongside;
};

inline const tessaly2::ClassInfo* const kTestResourceBases[] = {&tessaly2::Resource::kClassInfo, nullptr};
inline const tessaly2::ClassInfo TestResource::kClassInfo{kTestResourceBases};

inline void registerTestResource()
{
    tessaly2::ObjectFactory::registerCreator("TestResource", &tessaly2::createFromNode<TestResource>);
}

} // namespace korvane::testing
