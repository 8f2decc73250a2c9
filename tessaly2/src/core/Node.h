#pragma once
// A keyed entry: children by id, plus the typed ones in the order they came.
// Adding a child replaces any earlier child of the same id, the empty id
// included, so lists of unnamed entries belong in a Vector.

#include "core/Value.h"
#include "core/Vector.h"

#include <span>
#include <string>
#include <unordered_map>

namespace tessaly2 {

class Node : public Vector {
    TESSALY2_CLASS_INFO
public:
    using IdMap = std::unordered_map<std::string, Ref<Abstract>>;

    Node(const std::string& id, const std::string& typeName) : Vector(ValueKind::Node, id, typeName) {}

    // Stores the child under its id, releasing an earlier one; untyped
    // values live in the id map only. On DUMMY_NODE nothing is kept.
    Abstract* add(Abstract* child) override;
    void setBoolean(const std::string& id, bool value, bool omitTypeName = false);
    void removeChild(const std::string& id);

    bool hasChild(const std::string& id) const { return m_byId.find(id) != m_byId.end(); }
    // No reference is taken; null when absent.
    Abstract* getChild(const std::string& id) const;
    // The child when it is a value, else DUMMY_VALUE; never null.
    Value* getValue(const std::string& id) const;
    // The index of the first name equal to the child's text (case-sensitive);
    // -1 when the id is absent or no name matches.
    int32_t getChoice(const std::string& id, std::span<const char* const> names) const;

    const IdMap& childrenById() const { return m_byId; }
    void clear();

private:
    IdMap m_byId;
};

// A fallback node with no children; nothing can be added to it.
extern Node DUMMY_NODE;

// The entry as a node, or DUMMY_NODE when it is null or of another kind.
Node& asNode(Abstract* entry);
// The entry as a value, or DUMMY_VALUE when it is null or of another kind.
Value& asValue(Abstract* entry);

} // namespace tessaly2
