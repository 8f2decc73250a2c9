#include "core/Vector.h"

#include "core/Value.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Vector, &Abstract::kClassInfo);

Abstract* Vector::add(Abstract* child)
{
    if (child && this != &DUMMY_VECTOR)
        m_children.emplace_back(child);
    return child;
}

void Vector::addBoolean(bool value)
{
    Ref<Abstract> entry = Value::typed(std::string(), "Boolean", std::string(value ? "true" : "false"));
    // Through the virtual add, so that a node files it by id.
    add(entry.get());
}

Abstract* Vector::get(int32_t index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

} // namespace tessaly2
