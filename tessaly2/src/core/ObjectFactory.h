#pragma once
// Creates objects by class name from data entries: an entry's element name
// (its typeName) selects a registered creator. The creators are registered by
// explicit calls (registerEngineClasses and the game's own) and live as long
// as the library; the factory object only keeps what createObjects made, and
// a teardown that releases it leaves the creators in place for the next game.

#include "core/Node.h"
#include "core/Ref.h"
#include "core/Service.h"

#include <new>
#include <string>
#include <unordered_map>

namespace tessaly2 {

// Returns a new object with the count 0 (not yet referenced), or null.
using ObjectCreator = Object* (*)(Abstract& entry);

class ObjectFactory : public Object, public Service<ObjectFactory> {
    TESSALY2_CLASS_INFO
public:
    // Makes the process-wide factory, replacing any earlier one. Made and
    // destroyed on the host thread.
    static ObjectFactory* create();
    using Service::destroy;

    // creators[name] = creator; a second registration replaces the first.
    // Any thread; the table outlives every factory object.
    static void registerCreator(const std::string& name, ObjectCreator creator);
    static bool hasCreator(const std::string& name);

    // The object that the creator of the entry's typeName builds from it, with
    // the count 0; null for an unknown name, a constant handler or a failed
    // allocation. Any thread (the resource loader creates resources).
    static Object* createObject(Abstract& entry);
    // As createObject, but an object that is not a T is destroyed and null is
    // returned, so that an element of the wrong kind in a data file is
    // skipped instead of cast.
    template <typename T>
    static T* createObjectOfKind(Abstract& entry);

    // Creates an object from every child of the node's id map and keeps each
    // one that results under the child's id. Constants go to the registry.
    void createObjects(const Node& node);
    // objects[id] = object, the new one referenced before the old is released.
    void registerObject(const std::string& id, Object* object);
    // For tests: what registerObject keeps under the id, or null.
    Object* findObject(const std::string& id) const;

private:
    ObjectFactory() = default;

    std::unordered_map<std::string, Ref<Object>> m_objects;
};

template <typename T>
T* ObjectFactory::createObjectOfKind(Abstract& entry)
{
    Object* made = createObject(entry);
    if (made && !made->isKindOf(T::kClassInfo)) {
        // Count 0: the holder's release destroys it.
        Ref<Object> discard = made;
        return nullptr;
    }
    return static_cast<T*>(made);
}

// The creator of a class built from a data node: a non-node entry builds it
// from DUMMY_NODE, so every key keeps its default.
template <typename T>
Object* createFromNode(Abstract& entry)
{
    return new (std::nothrow) T(asNode(&entry));
}

// Registers the engine's creatable names (the value elements of the property
// files and, as they land, the engine's classes); idempotent. Makes the
// factory object when there is none. Call before creating a game.
void registerEngineClasses();

} // namespace tessaly2
