#pragma once
// A named group of resources of the resource description, requested and
// loaded together. Once a section belongs to the resource manager, its
// resources and its started flag are touched only under the manager's state
// lock.

#include "core/Node.h"
#include "core/Ref.h"
#include "core/Resource.h"

#include <map>
#include <string>

namespace tessaly2 {

class Section : public Object {
    TESSALY2_CLASS_INFO
public:
    // Sorted by id: the fixed order in which the loader visits them.
    using ResourceTable = std::map<std::string, Ref<Resource>>;

    // Reads "name" and "auto", then creates a resource from every child node
    // by its element name. An entry that equals a resource already held (by
    // any section of the manager, or earlier in this one) shares that object,
    // so a file that several sections name loads once. An element that makes
    // no Resource adds nothing. Host thread, while the loader is not touching
    // the new section.
    explicit Section(const Node& entry);

    // resources[id] = resource: one reference taken, the old one released.
    void addResource(const std::string& id, Resource* resource);
    // Null when the id is not there.
    Resource* findResource(const std::string& id) const;

    // The first resource (in table order) not yet loaded, or null.
    Resource* firstUnloaded() const;
    bool isComplete() const { return firstUnloaded() == nullptr; }

    std::string toString() const override;

    const std::string& getName() const { return m_name; }
    bool isAutoLoad() const { return m_autoLoad; }
    bool isStarted() const { return m_started; }
    void setStarted() { m_started = true; }
    const ResourceTable& resources() const { return m_resources; }

private:
    ResourceTable m_resources;
    std::string m_name;
    bool m_autoLoad = false;
    bool m_started = false;
};

} // namespace tessaly2
