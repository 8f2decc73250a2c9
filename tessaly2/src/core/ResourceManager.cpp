/*
 * Loads the resources of named sections on a background thread and hands out their payloads.
 * Description files or callers add sections; a section waits by name in the request queue or the
 * auto-load queue, and the loader takes small batches from the first unfinished one, requests
 * first. Sections, queues and progress counts are guarded by the state lock, whose wait is
 * limited, so each caller handles failing to get it. A separate wake lock guards only the loader's
 * sleep and stop signals, and loads themselves run without the state lock.
 */
#include "core/ResourceManager.h"

#include "core/ConstantRegistry.h"
#include "core/DataFile.h"
#include "core/Resource.h"
#include "core/Section.h"

#include <algorithm>
#include <system_error>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ResourceManager, &Object::kClassInfo);

std::atomic<uint32_t> ResourceManager::s_lockTimeoutMs{10000};

namespace {
// Follows the game's name, so that two games in one process keep apart.
const char* const kStateMutexSuffix = "4BD625E8-Z16F-4836-9F62-60D151CCE3EC";
} // namespace

// With no manager installed there is no mutex to take and the lock counts as held, so resources
// can still load and unload on their own.
ResourceManager::StateLock::StateLock()
{
    if (const ResourceManager* manager = instance()) {
        m_mutex = manager->m_stateMutex;
        m_held = m_mutex->lock(s_lockTimeoutMs.load());
    } else {
        m_held = true;
    }
}

// Locks through the given manager, not instance(): create starts the loader thread before the
// manager is installed.
ResourceManager::StateLock::StateLock(const ResourceManager& manager) : m_mutex(manager.m_stateMutex)
{
    m_held = m_mutex->lock(s_lockTimeoutMs.load());
}

ResourceManager::StateLock::~StateLock()
{
    // After a wait that ran out the mutex belongs to someone else and must not be unlocked.
    if (m_held && m_mutex)
        m_mutex->unlock();
}

ResourceManager::ResourceManager()
    : m_stateMutex(platform::NamedMutex::open(ConstantRegistry::getGameName() + kStateMutexSuffix))
{
}

ResourceManager::~ResourceManager()
{
    stopLoader();
}

// The earlier manager is gone before the new thread starts, so a thread that cannot be started
// leaves no manager at all. The local reference then frees the new one.
ResourceManager* ResourceManager::create()
{
    destroy();
    const Ref<ResourceManager> manager = new ResourceManager();
    try {
        manager->m_loaderThread = std::thread(&ResourceManager::loaderMain, manager.get());
    } catch (const std::system_error&) {
        return nullptr;
    }
    return install(manager.get());
}

void ResourceManager::destroy()
{
    ResourceManager* manager = instance();
    if (!manager)
        return;
    // The loader may still be finishing a resource, which publishes under the
    // state lock of the global manager: the pointer stays until it has ended.
    manager->stopLoader();
    Service::destroy();
}

void ResourceManager::stopLoader()
{
    {
        // The flag changes under the wake lock so that it cannot slip in between the loader's
        // check and its sleep; the signal would then be missed and the join below would never
        // return.
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_running.store(false);
    }
    m_wakeSignal.notify_all();
    if (m_loaderThread.joinable()) {
        // A thread cannot join itself, so a stop that runs on the loader thread detaches it.
        if (m_loaderThread.get_id() == std::this_thread::get_id())
            m_loaderThread.detach();
        else
            m_loaderThread.join();
    }
}

void ResourceManager::addDescriptionFile(const std::string& name)
{
    StateLock lock(*this);
    if (lock)
        m_descriptionFiles.push_back(name);
}

// Files are read in the order they were added, so a later one wins: its section replaces an
// earlier one of the same name, and its "oggtowav" overrides the earlier setting.
void ResourceManager::loadDescriptions()
{
    std::vector<std::string> names;
    {
        StateLock lock(*this);
        if (!lock)
            return;
        // Works on a copy so that the lock is not held while files are read and parsed.
        names = m_descriptionFiles;
    }
    for (const std::string& name : names) {
        Ref<DataFile> file = new DataFile(name);
        file->load();
        const Node& defaults = asNode(file->getChild("ResourceDefaults"));
        if (defaults.hasChild("oggtowav"))
            m_oggToWav.store(defaults.getValue("oggtowav")->toBool());
        Abstract* list = file->getChild("Sections");
        if (!list || !list->isVector())
            continue;
        // A copy of the holders: building a section runs creators.
        const std::vector<Ref<Abstract>> entries = static_cast<Vector*>(list)->children();
        for (const Ref<Abstract>& entry : entries) {
            if (!entry->isNode())
                continue;
            Ref<Section> section = new Section(static_cast<Node&>(*entry));
            addSection(section.get());
        }
    }
}

bool ResourceManager::addSection(Section* section)
{
    if (!section)
        return false;
    StateLock lock(*this);
    if (!lock)
        return false;
    const std::string name = section->getName();
    m_sections[name] = section;
    if (section->isAutoLoad() && !section->isComplete()) {
        // runPass ends without loading when the section it finds is not started, so queuing a name
        // goes with marking its section.
        section->setStarted();
        bool queued = false;
        for (const std::string& waiting : m_autoLoadQueue)
            queued = queued || waiting == name;
        if (!queued)
            m_autoLoadQueue.push_back(name);
        wakeLoader();
    }
    return true;
}

void ResourceManager::setEnabled(bool enabled)
{
    m_enabled.store(enabled);
    wakeLoader();
}

// True also when the name is already waiting, and its sizes are then not added a second time.
// False for an unknown or complete section, or when the lock wait ran out.
bool ResourceManager::requestSection(const std::string& name)
{
    StateLock lock(*this);
    if (!lock)
        return false;
    Section* section = findSectionLocked(name);
    if (!section || section->isComplete())
        return false;
    for (const std::string& waiting : m_requestQueue) {
        if (waiting == name)
            return true;
    }
    section->setStarted();
    m_requestQueue.push_back(name);
    for (const auto& [id, resource] : section->resources())
        m_totalSize += resource->getSize();
    wakeLoader();
    return true;
}

// Only requests are forgotten: the auto-load queue stays, and a batch already being loaded runs to
// its end. With the total at 0, getProgress reports 1.0.
void ResourceManager::clearLoadQueue()
{
    StateLock lock(*this);
    if (!lock)
        return;
    m_requestQueue.clear();
    m_totalSize = 0;
    m_loadedSize = 0;
}

// Adds what finished sections left in m_loadedSize to the loaded bytes of those still queued. With
// requested sections of 3 and 1 resources, each of size 1, the first finished and the second
// untouched, this gives 3 / 4 = 0.75.
double ResourceManager::getProgress() const
{
    StateLock lock(*this);
    if (!lock)
        return 0.0;
    if (m_totalSize <= 0)
        return 1.0;
    int64_t loaded = m_loadedSize;
    for (const std::string& name : m_requestQueue) {
        if (const Section* section = findSectionLocked(name)) {
            for (const auto& [id, resource] : section->resources())
                loaded += resource->getLoadedBytes();
        }
    }
    return static_cast<double>(loaded) / m_totalSize;
}

// More than a query: it wakes the loader, and the search drops finished requests from the queue
// and books their sizes. A lock wait that runs out counts as still loading.
bool ResourceManager::isLoading()
{
    wakeLoader();
    StateLock lock(*this);
    if (!lock)
        return true;
    return m_enabled.load() && nextPendingSection(m_requestQueue, true) != nullptr;
}

// Not the opposite of isLoading: while the manager is disabled both return false.
bool ResourceManager::isLoadingFinished()
{
    StateLock lock(*this);
    return lock && m_enabled.load() && nextPendingSection(m_requestQueue, true) == nullptr;
}

Ref<Object> ResourceManager::getResource(const std::string& id, const std::string& sectionName) const
{
    StateLock lock(*this);
    if (!lock)
        return nullptr;
    const Section* section = findSectionLocked(sectionName);
    Resource* resource = section ? section->findResource(id) : nullptr;
    // The returned Ref takes its reference before the lock is released, so an unload right after
    // cannot free the payload under the caller.
    return resource ? resource->getData() : nullptr;
}

Ref<Section> ResourceManager::findSection(const std::string& name) const
{
    StateLock lock(*this);
    if (!lock)
        return nullptr;
    return findSectionLocked(name);
}

Ref<Resource> ResourceManager::findMatchingResource(const Resource& candidate) const
{
    StateLock lock(*this);
    if (!lock)
        return nullptr;
    for (const auto& [name, section] : m_sections) {
        for (const auto& [id, resource] : section->resources()) {
            if (resource->equals(candidate))
                return resource;
        }
    }
    return nullptr;
}

void ResourceManager::wakeLoader()
{
    {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        // The flag keeps a wake that arrives while the loader is busy; a signal alone would be
        // lost then.
        m_wakePending = true;
    }
    m_wakeSignal.notify_one();
}

// The caller holds the state lock; the bare pointer is good only that long unless a Ref is taken,
// since addSection may replace the section.
Section* ResourceManager::findSectionLocked(const std::string& name) const
{
    auto found = m_sections.find(name);
    return found == m_sections.end() ? nullptr : found->second.get();
}

// Returns the first unfinished section and erases every finished or unknown name on the way, also
// behind that section. With A finished, B pending and C unknown, it returns B and leaves only B
// queued. The caller holds the state lock.
Section* ResourceManager::nextPendingSection(std::deque<std::string>& queue, bool countCompleted)
{
    Section* first = nullptr;
    for (auto name = queue.begin(); name != queue.end();) {
        Section* section = findSectionLocked(*name);
        if (section && !section->isComplete()) {
            if (!first)
                first = section;
            ++name;
            continue;
        }
        if (section && countCompleted) {
            // Keeps the progress from falling when the section leaves the queue. Auto-loaded
            // sections never entered m_totalSize, so their caller passes false.
            for (const auto& [id, resource] : section->resources())
                m_loadedSize += resource->getSize();
        }
        name = queue.erase(name);
    }
    return first;
}

void ResourceManager::loaderMain()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(m_wakeLock);
            m_wakeSignal.wait(guard, [this] { return m_wakePending || !m_running.load(); });
            if (!m_running.load())
                return;
            // Cleared before the queues are looked at: a request made from
            // now on sets it again, so the loader cannot sleep past it.
            m_wakePending = false;
        }
        // One resource per pass, yielding between them, so that a request
        // made meanwhile overtakes the auto-load queue at the next resource.
        while (m_running.load() && m_enabled.load() && runPass())
            std::this_thread::yield();
    }
}

// True asks loaderMain for another pass; false sends it back to sleep until the next wake.
bool ResourceManager::runPass()
{
    std::vector<Ref<Resource>> batch;
    {
        StateLock lock(*this);
        if (!lock)
            return true; // nothing learnt: look again
        Section* section = m_requestQueue.empty() ? nullptr : nextPendingSection(m_requestQueue, true);
        if (!section && !m_autoLoadQueue.empty())
            section = nextPendingSection(m_autoLoadQueue, false);
        if (!section || !section->isStarted())
            return false;
        // The batch holds its own references, so the resources outlive a section that is replaced
        // while they load.
        batch = nextBatch(*section);
    }
    // Without the lock, so that lookups and requests go on during a long load.
    loadBatch(batch);
    return true;
}

// Collects unloaded resources that may load side by side; one that may not gets a batch to itself.
// If A and B allow it and C does not, in that order, the first batch is A and B, the next C alone.
std::vector<Ref<Resource>> ResourceManager::nextBatch(const Section& section) const
{
    std::vector<Ref<Resource>> batch;
    const size_t limit = getLoadHelperCount() > 0 ? kMaxBatch : 1;
    for (const auto& [id, resource] : section.resources()) {
        if (resource->isLoaded())
            continue;
        // A resource that two ids of the section share loads once.
        if (std::find(batch.begin(), batch.end(), resource) != batch.end())
            continue;
        if (!batch.empty() && !resource->loadsAlongsideOthers())
            break;
        batch.push_back(resource);
        if (!resource->loadsAlongsideOthers() || batch.size() == limit)
            break;
    }
    return batch;
}

void ResourceManager::loadBatch(const std::vector<Ref<Resource>>& batch)
{
    if (batch.size() <= 1) {
        if (!batch.empty())
            loadOne(*batch.front());
        return;
    }
    // Each thread takes the next resource not yet taken, so that one large
    // image does not hold back the small ones behind it.
    std::atomic<size_t> next{0};
    const auto work = [&] {
        // The atomic step gives each index to one thread. A stop ends the taking, not a load
        // already running.
        for (size_t taken = next++; taken < batch.size() && m_running.load(); taken = next++)
            loadOne(*batch[taken]);
    };
    std::vector<std::thread> helpers;
    // This thread works too, so a batch of 3 needs at most 2 helpers.
    const size_t wanted = std::min<size_t>(getLoadHelperCount(), batch.size() - 1);
    for (size_t i = 0; i < wanted; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer helpers, or this thread alone
        }
    }
    work();
    // The helpers use the batch and the counter by reference, so they must end before this
    // function returns.
    for (std::thread& helper : helpers)
        helper.join();
}

void ResourceManager::loadOne(Resource& resource)
{
    try {
        resource.load();
    } catch (...) {
        // A kind that ran out of memory must not end the process from this
        // thread; its resource counts as failed, so its section completes.
        StateLock lock(*this);
        // A resource that was marked loaded before the throw keeps its published state.
        if (lock && !resource.isLoaded()) {
            resource.setError(true);
            resource.markLoaded();
        }
    }
}

unsigned ResourceManager::getLoadHelperCount()
{
    // Asked once: the count reads the system's files each time.
    static const unsigned count = [] {
        const unsigned cores = std::thread::hardware_concurrency();
        // Leaves two cores free and caps at three helpers: 3 cores give 1, 8 give 3. The test also
        // covers a count of 0, which means unknown, and keeps the unsigned subtraction from
        // wrapping.
        return cores <= 2 ? 0 : std::min(cores - 2, 3u);
    }();
    return count;
}

} // namespace tessaly2
