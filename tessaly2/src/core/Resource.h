#pragma once
// The base of every loadable media kind (images, sounds, streams, fonts, data
// files, question texts). A kind is created by name from its entry of the
// resource description, loaded on the resource loader thread and handed out
// through ResourceManager::getResource.
//
// The flags and the kind's payload are shared between the loader thread and
// the game thread: they change only under the resource manager's state lock.

#include "core/MediaArchive.h"
#include "core/Node.h"
#include "core/ResourceManager.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tessaly2 {

class Resource : public Object {
    TESSALY2_CLASS_INFO
public:
    // Reads "file" (normalised) and "archive" (the storage mode).
    explicit Resource(const Node& entry);
    // A resource of that file in the default storage mode.
    explicit Resource(const std::string& fileName);

    // Loads the kind's object. Runs on the loader thread (or one of its
    // helpers, see below) without the state lock; it ends with finishLoad in
    // every case, failed or not.
    virtual void load() = 0;
    // Whether load may run on one of the loader's helper threads beside other
    // such loads: it touches only its own resource, the archive (which locks
    // each read) and decoders that keep no state between calls. Off unless
    // a kind says so.
    virtual bool loadsAlongsideOthers() const { return false; }
    // The kind's payload (no reference added), or null. Called with the state
    // lock held.
    virtual Object* getData() = 0;
    // Wakes the loader, clears the loaded and error flags and the loaded
    // bytes and releases the payload (releasePayload), all under the state
    // lock. False, with nothing changed, when the lock wait ran out. Game
    // thread.
    virtual bool unload();
    // Same file name (exact) and same class: a sound and a music stream of
    // one file are different resources. Kinds with keys of their own compare
    // those too.
    virtual bool equals(const Resource& other) const;
    // loadedBytes = size, loaded set. The caller holds the state lock
    // (finishLoad does).
    virtual void markLoaded();

    std::string toString() const override;

    const std::string& getFileName() const { return m_fileName; }
    StorageMode getStorageMode() const { return m_storageMode; }
    int32_t getSize() const { return m_size; }
    // Readable on any thread; a reader that also wants the payload takes the
    // state lock, under which both are published together.
    bool isLoaded() const { return m_loaded.load(); }
    bool hasError() const { return m_error.load(); }
    int32_t getLoadedBytes() const { return m_loadedBytes.load(); }

protected:
    // Ends a load: under the state lock, `publish` stores the kind's payload,
    // the error flag is set when `failed`, and the resource is marked loaded,
    // so that a lookup never sees the mark without the payload. False when
    // the lock wait ran out: nothing is published and the loader loads the
    // resource again.
    template <typename Publish>
    bool finishLoad(bool failed, Publish&& publish);
    // Drops the kind's payload; called by unload under the state lock.
    virtual void releasePayload() {}

    void setError(bool error) { m_error.store(error); }

private:
    friend class ResourceManager; // marks a load that threw as failed

    std::string m_fileName;
    StorageMode m_storageMode = kStorageDefault;
    // Written under the state lock.
    std::atomic<bool> m_loaded{false};
    std::atomic<bool> m_error{false};
    int32_t m_size = 1; // each resource weighs 1 in the progress count
    std::atomic<int32_t> m_loadedBytes{0};
};

template <typename Publish>
bool Resource::finishLoad(bool failed, Publish&& publish)
{
    ResourceManager::StateLock lock;
    if (!lock)
        return false;
    publish();
    if (failed)
        setError(true);
    markLoaded();
    return true;
}

} // namespace tessaly2
