#include "core/ObjectFactory.h"

#include "core/ConstantRegistry.h"
#include "core/Player.h"

#include <mutex>
#include <shared_mutex>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ObjectFactory, &Object::kClassInfo);

namespace {

// The creators live as long as the library, apart from any factory object.
// Registrations happen before a game is created; creation reads the table
// from the host, game and loader threads.
struct CreatorTable {
    std::shared_mutex lock;
    std::unordered_map<std::string, ObjectCreator> creators; // guarded by lock
};

CreatorTable& creatorTable()
{
    // Never destroyed, so that no exit-time destructor order can leave a
    // late caller with a dead table.
    static CreatorTable* table = new CreatorTable();
    return *table;
}

ObjectCreator findCreator(const std::string& name)
{
    CreatorTable& table = creatorTable();
    std::shared_lock guard(table.lock);
    auto found = table.creators.find(name);
    return found == table.creators.end() ? nullptr : found->second;
}

} // namespace

ObjectFactory* ObjectFactory::create()
{
    return install(new ObjectFactory());
}

void ObjectFactory::registerCreator(const std::string& name, ObjectCreator creator)
{
    CreatorTable& table = creatorTable();
    std::unique_lock guard(table.lock);
    table.creators[name] = creator;
}

bool ObjectFactory::hasCreator(const std::string& name)
{
    return findCreator(name) != nullptr;
}

Object* ObjectFactory::createObject(Abstract& entry)
{
    ObjectCreator creator = findCreator(entry.getTypeName());
    if (!creator)
        return nullptr;
    try {
        return creator(entry);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ObjectFactory::createObjects(const Node& node)
{
    // A copy of the holders: a creator may read the node while we walk it.
    const Node::IdMap children = node.childrenById();
    for (const auto& [id, child] : children) {
        if (Object* object = createObject(*child))
            registerObject(id, object);
    }
}

void ObjectFactory::registerObject(const std::string& id, Object* object)
{
    m_objects[id] = object;
}

Object* ObjectFactory::findObject(const std::string& id) const
{
    auto found = m_objects.find(id);
    return found == m_objects.end() ? nullptr : found->second.get();
}

void registerEngineClasses()
{
    // The value elements of the property files store constants.
    ObjectFactory::registerCreator("Integer", &ConstantRegistry::storeInteger);
    ObjectFactory::registerCreator("Double", &ConstantRegistry::storeDouble);
    ObjectFactory::registerCreator("Float", &ConstantRegistry::storeFloat);
    ObjectFactory::registerCreator("Boolean", &ConstantRegistry::storeBoolean);
    ObjectFactory::registerCreator("String", &ConstantRegistry::storeString);
    ObjectFactory::registerCreator("Text", &ConstantRegistry::storeText);
    ObjectFactory::registerCreator("Node", &ConstantRegistry::storeNode);
    ObjectFactory::registerCreator("Vector", &ConstantRegistry::storeVector);
    // The records of the players list file.
    ObjectFactory::registerCreator("Player", &createFromNode<Player>);
    if (!ObjectFactory::instance())
        ObjectFactory::create();
}

} // namespace tessaly2
