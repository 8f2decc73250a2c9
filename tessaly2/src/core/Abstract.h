#pragma once
// The base of every entry of the value model: the data read from XML is a
// tree of named values, ordered lists and keyed nodes.

#include "core/Object.h"

#include <cstdint>
#include <string>

namespace tessaly2 {

// Type tests in the value model use the kind, not the class records, so a
// Node (built on Vector) is not mistaken for a list.
enum class ValueKind : int32_t {
    Abstract = 0,
    Value = 1,
    Node = 2,
    Vector = 3,
};

class Abstract : public Object {
    TESSALY2_CLASS_INFO
public:
    Abstract(const std::string& id, const std::string& typeName) : Abstract(ValueKind::Abstract, id, typeName) {}

    ValueKind getKind() const { return m_kind; }
    // The element name it was written as ("Integer", "Vector", "Sprite" ...);
    // empty for an untyped value (an XML attribute).
    const std::string& getTypeName() const { return m_typeName; }
    // The entry's name within its parent; empty when it has none.
    const std::string& getId() const { return m_id; }

    bool isValue() const { return m_kind == ValueKind::Value; }
    bool isNode() const { return m_kind == ValueKind::Node; }
    bool isVector() const { return m_kind == ValueKind::Vector; }

protected:
    Abstract(ValueKind kind, const std::string& id, const std::string& typeName)
        : m_kind(kind), m_typeName(typeName), m_id(id)
    {
    }

private:
    ValueKind m_kind;
    std::string m_typeName;
    std::string m_id;
};

// The shared fallback for a missing entry of no particular kind. Built
// before any other static object of the library and never destroyed by a
// release: it holds a permanent reference of its own.
extern Abstract DUMMY_ABSTRACT;

} // namespace tessaly2
