/*
 * Keeps one table per value type, so the same id can stand in several tables without a clash. The
 * store handlers find the registry through instance() and write into it, and the getters read back
 * with find(). Numbers, flags and strings come back as copies, nodes and vectors as pointers to
 * shared objects. The game's name takes a separate path through a locked cache, because the folder
 * code needs it from several threads.
 */
#include "core/ConstantRegistry.h"

#include <mutex>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ConstantRegistry, &Object::kClassInfo);

namespace {

// Works for tables whose default-made value is the documented fallback: 0, false or an empty
// string. The node and vector tables can't use it, since a default-made Ref is not the shared
// dummy their getters promise.
template <typename Map>
typename Map::mapped_type lookup(const Map& table, const std::string& key)
{
    auto found = table.find(key);
    return found == table.end() ? typename Map::mapped_type() : found->second;
}

// The game's name forms folder names below the data folder.
bool isSafeFolderName(const std::string& name)
{
    // Two dots are refused anywhere in the name, so "a..b" fails just as ".." does.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

struct GameNameCache {
    std::mutex lock;
    std::string name; // guarded by lock
};

GameNameCache& gameNameCache()
{
    // Allocated once and never deleted, so the lock and the name stay usable while other static
    // objects are destroyed at exit.
    static GameNameCache* cache = new GameNameCache();
    return *cache;
}

} // namespace

ConstantRegistry* ConstantRegistry::create()
{
    return install(new ConstantRegistry());
}

Object* ConstantRegistry::storeInteger(Abstract& entry)
{
    // Without a registry the value is dropped silently. With one, a later entry of the same id
    // overwrites the earlier; the other handlers follow the same pattern.
    if (ConstantRegistry* registry = instance())
        registry->m_integers[entry.getId()] = asValue(&entry).toInt();
    return nullptr;
}

Object* ConstantRegistry::storeDouble(Abstract& entry)
{
    if (ConstantRegistry* registry = instance())
        registry->m_doubles[entry.getId()] = asValue(&entry).toDouble();
    return nullptr;
}

Object* ConstantRegistry::storeFloat(Abstract& entry)
{
    if (ConstantRegistry* registry = instance())
        registry->m_floats[entry.getId()] = asValue(&entry).toFloat();
    return nullptr;
}

Object* ConstantRegistry::storeBoolean(Abstract& entry)
{
    if (ConstantRegistry* registry = instance())
        registry->m_booleans[entry.getId()] = asValue(&entry).toBool();
    return nullptr;
}

Object* ConstantRegistry::storeString(Abstract& entry)
{
    if (ConstantRegistry* registry = instance())
        registry->m_strings[entry.getId()] = asValue(&entry).toString();
    return nullptr;
}

Object* ConstantRegistry::storeText(Abstract& entry)
{
    if (ConstantRegistry* registry = instance())
        registry->m_texts[entry.getId()] = asValue(&entry).getText();
    return nullptr;
}

Object* ConstantRegistry::storeNode(Abstract& entry)
{
    if (ConstantRegistry* registry = instance())
        registry->m_nodes[entry.getId()] = &asNode(&entry);
    return nullptr;
}

Object* ConstantRegistry::storeVector(Abstract& entry)
{
    if (ConstantRegistry* registry = instance()) {
        // The kind is checked before the cast, because a static_cast of another kind of entry
        // would be undefined behaviour.
        Vector* vector = entry.isVector() ? static_cast<Vector*>(&entry) : &DUMMY_VECTOR;
        registry->m_vectors[entry.getId()] = vector;
    }
    return nullptr;
}

int32_t ConstantRegistry::getInteger(const std::string& key) const
{
    return lookup(m_integers, key);
}

double ConstantRegistry::getDouble(const std::string& key) const
{
    return lookup(m_doubles, key);
}

float ConstantRegistry::getFloat(const std::string& key) const
{
    return lookup(m_floats, key);
}

bool ConstantRegistry::getBoolean(const std::string& key) const
{
    return lookup(m_booleans, key);
}

std::string ConstantRegistry::getString(const std::string& key) const
{
    return lookup(m_strings, key);
}

std::wstring ConstantRegistry::getText(const std::string& key) const
{
    return lookup(m_texts, key);
}

Node* ConstantRegistry::getNode(const std::string& key) const
{
    auto found = m_nodes.find(key);
    // The table's Ref keeps the node alive, so the caller gets a borrowed pointer that is good
    // only while the registry holds that entry.
    return found == m_nodes.end() ? &DUMMY_NODE : found->second.get();
}

Vector* ConstantRegistry::getVector(const std::string& key) const
{
    auto found = m_vectors.find(key);
    return found == m_vectors.end() ? &DUMMY_VECTOR : found->second.get();
}

std::string ConstantRegistry::getGameName()
{
    GameNameCache& cache = gameNameCache();
    std::lock_guard guard(cache.lock);
    // Empty means not found yet, so each call asks the registry again until a usable name turns
    // up; after that the registry is no longer consulted. Files.cpp calls this with its folder
    // lock held, so nothing under this lock may call back into the folder functions.
    if (cache.name.empty()) {
        if (const ConstantRegistry* registry = instance()) {
            std::string name = registry->getString("GAME_NAME");
            if (isSafeFolderName(name))
                cache.name = std::move(name);
        }
    }
    return cache.name;
}

void ConstantRegistry::resetGameNameForTesting()
{
    GameNameCache& cache = gameNameCache();
    std::lock_guard guard(cache.lock);
    cache.name.clear();
}

} // namespace tessaly2
