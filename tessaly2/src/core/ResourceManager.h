#pragma once
// Owns every section of the resource description files, loads requested and
// auto-load sections on a loader thread of its own, one resource at a time
// or a batch of kinds that may load alongside others, and answers lookups by
// resource id and section name.
//
// Threads: the host thread creates it, reads the descriptions and makes the
// first requests; the game thread looks resources up, requests sections and
// polls; the loader thread loads. Every operation below may run on any of
// them and takes the state lock (recursive, in-process only) for at most
// 10 000 ms; when that wait runs out the operation fails as its comment says
// and touches nothing.

#include "core/Object.h"
#include "core/Ref.h"
#include "core/Service.h"
#include "platform/NamedMutex.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaly2 {

class Resource;
class Section;

class ResourceManager : public Object, public Service<ResourceManager> {
    TESSALY2_CLASS_INFO
public:
    // Holds the state lock of the process-wide manager for a scope. Without
    // a manager there is nothing to share and the lock counts as held. Code
    // that keeps a payload past getResource (a question deck that reads the
    // store) holds one around the lookup and the use.
    class StateLock {
    public:
        StateLock();
        explicit StateLock(const ResourceManager& manager);
        ~StateLock();
        StateLock(const StateLock&) = delete;
        StateLock& operator=(const StateLock&) = delete;

        // False when the wait ran out.
        explicit operator bool() const { return m_held; }

    private:
        std::shared_ptr<platform::NamedMutex> m_mutex;
        bool m_held = false;
    };

    // Makes the process-wide manager (destroying an earlier one first) and
    // starts its loader thread, which waits until the manager is enabled.
    // Null when the thread cannot be started. Host thread.
    static ResourceManager* create();
    // Stops the loader between two resources and joins it (a load under way
    // finishes first), then drops the global reference, which releases every
    // section and resource. Host thread, with no other thread using the
    // manager any more.
    static void destroy();

    void addDescriptionFile(const std::string& name);
    // Reads every description file: "ResourceDefaults" sets the Ogg-to-WAV
    // flag, each node of the "Sections" list becomes a section, in document
    // order. A missing file adds nothing.
    void loadDescriptions();
    // sections[name] = section. An auto-load section with an unloaded
    // resource is queued for loading and marked started. False when the lock
    // wait ran out (nothing added).
    bool addSection(Section* section);
    // The loader does nothing until enabled.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled.load(); }

    // Queues the section for loading and counts its resources in the
    // progress. False, with nothing queued, for an unknown name, a section
    // whose resources are all loaded (an empty one too), or when the lock
    // wait ran out; true when queued or already queued.
    bool requestSection(const std::string& name);
    // Empties the request queue and sets both progress counters to 0.
    void clearLoadQueue();
    // The loaded share of everything requested since the last clear, 0.0 to
    // 1.0; 1.0 when nothing is requested, 0.0 when the lock wait ran out.
    double getProgress() const;
    // True while a requested section is still not loaded. Drops completed
    // sections from the request queue. True when the lock wait ran out, so
    // that a caller waiting for a section waits on.
    bool isLoading();
    // What the title screen waits for: the manager has been enabled and no
    // requested section has a resource left to load. Drops completed
    // sections from the request queue, counting them as loaded. False when
    // the lock wait ran out. Does not wake the loader.
    bool isLoadingFinished();

    // The payload of that resource of that section, or null for a missing
    // section or resource, or when the lock wait ran out. The reference keeps
    // the payload alive even if the resource is unloaded meanwhile.
    Ref<Object> getResource(const std::string& id, const std::string& sectionName) const;
    // The section of that name, or null.
    Ref<Section> findSection(const std::string& name) const;
    // The first resource of any section (both in table order) that equals
    // the candidate, or null.
    Ref<Resource> findMatchingResource(const Resource& candidate) const;

    // Ends the loader thread between two resources (a load under way
    // finishes first) and joins it; nothing loads afterwards, and requests
    // are only queued. Teardown calls it before it lets go of what the
    // loader reads through. Host thread.
    void stopLoader();

    // Tells the loader to look at its queues again; a wake is never lost,
    // even one that comes while the loader is busy. Takes no state lock.
    void wakeLoader();

    // Threads that load beside the loader's own when a batch allows: none
    // on one or two cores, where the game thread needs the other, else up
    // to three.
    static unsigned getLoadHelperCount();
    static constexpr size_t kMaxBatch = 16;

    // Whether Ogg Vorbis sounds are converted to cached WAV files.
    bool isOggToWav() const { return m_oggToWav.load(); }

    ~ResourceManager() override;

    // Only for tests: the state lock wait of every operation (10 000 ms).
    static void setLockTimeoutForTesting(uint32_t milliseconds) { s_lockTimeoutMs.store(milliseconds); }

private:
    ResourceManager();

    // Walks the queue, removing every completed section (adding its sizes to
    // loadedSize when counting), and returns the first one left, or null.
    // The caller holds the state lock.
    Section* nextPendingSection(std::deque<std::string>& queue, bool countCompleted);
    Section* findSectionLocked(const std::string& name) const;
    void loaderMain();
    // Loads the next resource: requested sections before auto-load ones, the
    // oldest incomplete section of a queue first. When it may load beside
    // others, the unloaded ones after it in its section that may too (up to
    // kMaxBatch) load with it, on the helper threads as well. False when
    // nothing is pending.
    bool runPass();
    // Those resources, from the first unloaded one. The caller holds the
    // state lock.
    std::vector<Ref<Resource>> nextBatch(const Section& section) const;
    // Each resource of the batch once, on this thread and up to
    // getLoadHelperCount() others; none begins once the loader is stopping.
    void loadBatch(const std::vector<Ref<Resource>>& batch);
    void loadOne(Resource& resource);

    // Opened by name when the manager is made; the manager's fields below are
    // guarded by it.
    std::shared_ptr<platform::NamedMutex> m_stateMutex;
    std::map<std::string, Ref<Section>> m_sections;
    std::vector<std::string> m_descriptionFiles;
    std::deque<std::string> m_requestQueue;
    std::deque<std::string> m_autoLoadQueue;
    int32_t m_totalSize = 0;
    int32_t m_loadedSize = 0;

    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_oggToWav{true};

    // The loader's wake-up: a flag under its own lock, so that a wake that
    // comes while the loader is busy is still seen when it next waits. A
    // leaf lock: nothing else is taken while it is held.
    std::mutex m_wakeLock;
    std::condition_variable m_wakeSignal;
    bool m_wakePending = false; // guarded by m_wakeLock
    // Cleared once, by stopLoader, under m_wakeLock so that the waiting
    // loader cannot miss it; read by the loader between resources.
    std::atomic<bool> m_running{true};
    std::thread m_loaderThread;

    static std::atomic<uint32_t> s_lockTimeoutMs;
};

} // namespace tessaly2
