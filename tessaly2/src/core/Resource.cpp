/*
 * Holds what the media kinds share: the file name and storage mode read from a description entry,
 * and the loaded state that a load sets and unload clears. Unload makes its changes under the
 * state lock, so a reader holding that lock never sees flags and payload disagree.
 */
#include "core/Resource.h"

#include "core/Files.h"


namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Resource, &Object::kClassInfo);

namespace {

// The "archive" names, compared exactly: any other text is the default mode.
StorageMode readStorageMode(const Node& entry)
{
    static const char* const names[] = {"file", "zip", "encryptfile", "encryptzip"};
    const int32_t choice = entry.getChoice("archive", names);
    // The order of the names must follow the StorageMode values from kStorageFile on:
    // "encryptfile" is index 2, so it gives kStorageFile + 2.
    return choice < 0 ? kStorageDefault : kStorageFile + choice;
}

} // namespace

Resource::Resource(const Node& entry)
    : m_fileName(normalizeResourceName(entry.getValue("file")->toString())), m_storageMode(readStorageMode(entry))
{
}

Resource::Resource(const std::string& fileName)
    : m_fileName(fileName.empty() ? std::string() : normalizeResourceName(fileName))
{
}

bool Resource::unload()
{
    ResourceManager::StateLock lock;
    if (!lock)
        return false;
    // Waking first is fine: the loader's next pass waits for the state lock held here, so it sees
    // the cleared flags.
    if (ResourceManager* manager = ResourceManager::instance())
        manager->wakeLoader();
    m_loaded.store(false);
    m_error.store(false);
    m_loadedBytes.store(0);
    releasePayload();
    return true;
}

bool Resource::equals(const Resource& other) const
{
    return getClass() == other.getClass() && m_fileName == other.m_fileName;
}

void Resource::markLoaded()
{
    m_loadedBytes.store(m_size);
    m_loaded.store(true);
}

std::string Resource::toString() const
{
    return Object::toString() + "Has Error: " + (hasError() ? "true" : "false") +
           "; Is Loaded: " + (isLoaded() ? "true" : "false") + "; File Name: " + m_fileName + ";\n\t\t\t";
}

} // namespace tessaly2
