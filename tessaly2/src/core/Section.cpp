/*
 * Builds a section's table of resources from a description node and answers lookups over it. The
 * constructor makes a resource from each child element, swaps it for an equal one if its own table
 * or the manager has one, and files the result under the child's id. Whether the section is
 * complete is worked out from the table at each call, so it follows the resources' own loaded
 * state.
 */
#include "core/Section.h"

#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Section, &Object::kClassInfo);

Section::Section(const Node& entry)
    : m_name(entry.getValue("name")->toString()),
      m_autoLoad(entry.hasChild("auto") && entry.getValue("auto")->toBool())
{
    // A copy of the holders: a creator may read the node while we walk it.
    const std::vector<Ref<Abstract>> children = entry.children();
    for (const Ref<Abstract>& child : children) {
        if (!child->isNode())
            continue;
        // Anything else the factory makes from the element is no resource
        // and is dropped here, never used as one.
        Ref<Resource> made = ObjectFactory::createObjectOfKind<Resource>(*child);
        if (!made)
            continue;
        Ref<Resource> shared;
        // The manager cannot find these entries, as this section is still being built and not yet
        // added, so its own table is searched first.
        for (const auto& [id, held] : m_resources) {
            if (held->equals(*made)) {
                shared = held;
                break;
            }
        }
        if (!shared) {
            if (ResourceManager* manager = ResourceManager::instance())
                shared = manager->findMatchingResource(*made);
        }
        // Equal entries with different ids become two keys for one object; a repeated id keeps the
        // last entry.
        addResource(child->getId(), shared ? shared.get() : made.get());
    }
}

void Section::addResource(const std::string& id, Resource* resource)
{
    m_resources[id] = resource;
}

Resource* Section::findResource(const std::string& id) const
{
    auto found = m_resources.find(id);
    return found == m_resources.end() ? nullptr : found->second.get();
}

Resource* Section::firstUnloaded() const
{
    for (const auto& [id, resource] : m_resources) {
        if (!resource->isLoaded())
            return resource.get();
    }
    // An empty table also ends here, so a section without resources counts as complete.
    return nullptr;
}

std::string Section::toString() const
{
    std::string text = Object::toString() + "Auto Load: " + (m_autoLoad ? "yes" : "no") +
                       "; Has Started: " + (m_started ? "yes" : "no") + "; Name: " + m_name + ";\n\tObjects:";
    for (const auto& [id, resource] : m_resources)
        text += "\n\t\t" + resource->toString();
    return text;
}

} // namespace tessaly2
