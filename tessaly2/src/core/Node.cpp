/*
 * Keeps a node's children in two views that share ownership: a map by id and the ordered list
 * inherited from Vector. Adding first removes the earlier child of that id from both views, so the
 * two stay in step. Lookups read the map only, and the cast helpers turn a null or wrong kind into
 * a shared dummy, so calls can be chained without null checks.
 */
#include "core/Node.h"

#include "core/TextConvert.h"

#include <algorithm>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Node, &Abstract::kClassInfo);

Abstract* Node::add(Abstract* child)
{
    if (!child || this == &DUMMY_NODE)
        return child;
    // Re-adding the child already stored under its id would otherwise free it
    // in removeChild and store a dangling pointer.
    Ref<Abstract> keep = child;
    removeChild(child->getId());
    m_byId[child->getId()] = child;
    if (!(child->isValue() && child->getTypeName().empty()))
        Vector::add(child);
    return child;
}

void Node::setBoolean(const std::string& id, bool value, bool omitTypeName)
{
    const std::string text = value ? "true" : "false";
    // The holder owns the new value during add; on DUMMY_NODE, which keeps nothing, its release
    // destroys the value.
    Ref<Abstract> entry = omitTypeName ? new Value(id, text, true) : Value::typed(id, "Boolean", text);
    add(entry.get());
}

void Node::removeChild(const std::string& id)
{
    auto found = m_byId.find(id);
    if (found != m_byId.end()) {
        Abstract* child = found->second.get();
        // Matches by pointer, not id, so exactly the mapped child leaves the list; an untyped
        // value is not found there.
        auto inList = std::find_if(m_children.begin(), m_children.end(),
                                   [child](const Ref<Abstract>& entry) { return entry.get() == child; });
        // Keep the child alive until both views have let go of it.
        Ref<Abstract> keep = std::move(found->second);
        if (inList != m_children.end())
            m_children.erase(inList);
        m_byId.erase(found);
        return;
    }
    // Reached when the map lacks the id: drops only the first list entry that carries it.
    auto inList = std::find_if(m_children.begin(), m_children.end(),
                               [&id](const Ref<Abstract>& entry) { return entry->getId() == id; });
    if (inList != m_children.end())
        m_children.erase(inList);
}

Abstract* Node::getChild(const std::string& id) const
{
    auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second.get();
}

Value* Node::getValue(const std::string& id) const
{
    return &asValue(getChild(id));
}

int32_t Node::getChoice(const std::string& id, std::span<const char* const> names) const
{
    if (!hasChild(id))
        return -1;
    const std::string text = getValue(id)->toString();
    // Null names are skipped but still count: with {"a", null, "b"} the text "b" gives 2.
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] && text == names[i])
            return static_cast<int32_t>(i);
    }
    return -1;
}

void Node::clear()
{
    // Moved out first so that destructors running during the release see a
    // consistent, empty node.
    IdMap byId = std::move(m_byId);
    std::vector<Ref<Abstract>> children = std::move(m_children);
    // A moved-from container has an unspecified content, so both are cleared explicitly before the
    // locals release the children on return.
    m_byId.clear();
    m_children.clear();
}

Node& asNode(Abstract* entry)
{
    return entry && entry->isNode() ? static_cast<Node&>(*entry) : DUMMY_NODE;
}

Value& asValue(Abstract* entry)
{
    return entry && entry->isValue() ? static_cast<Value&>(*entry) : DUMMY_VALUE;
}

} // namespace tessaly2
