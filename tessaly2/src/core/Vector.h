#pragma once
// An ordered list of entries; unlike a Node it keeps every child, named or not.

#include "core/Abstract.h"
#include "core/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly2 {

class Vector : public Abstract {
    TESSALY2_CLASS_INFO
public:
    explicit Vector(const std::string& id) : Abstract(ValueKind::Vector, id, "Vector") {}

    // Appends the child (the list keeps one reference) and returns it. On
    // DUMMY_VECTOR nothing is kept: the caller still owns a fresh child.
    virtual Abstract* add(Abstract* child);
    // Appends an unnamed "Boolean" value through add.
    virtual void addBoolean(bool value);

    // The child at that position of the ordered list; null out of range.
    Abstract* get(int32_t index) const;
    int32_t count() const { return static_cast<int32_t>(m_children.size()); }
    const std::vector<Ref<Abstract>>& children() const { return m_children; }

protected:
    Vector(ValueKind kind, const std::string& id, const std::string& typeName) : Abstract(kind, id, typeName) {}

    std::vector<Ref<Abstract>> m_children;
};

extern Vector DUMMY_VECTOR;

} // namespace tessaly2
