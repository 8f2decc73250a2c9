/*
 * Counts references to an object, deletes it when the last one goes, and answers class tests by
 * recursing through the static base records. The root's record has an empty base list, which ends
 * the recursion.
 */
#include "core/Object.h"

#include <cstdio>

namespace tessaly2 {

namespace {
const ClassInfo* const kNoBases[] = {nullptr};
}

const ClassInfo Object::kClassInfo{kNoBases};

bool ClassInfo::isKindOf(const ClassInfo* wanted) const
{
    if (this == wanted)
        return true;
    for (const ClassInfo* const* base = bases; *base; ++base) {
        if ((*base)->isKindOf(wanted))
            return true;
    }
    return false;
}

void Object::addRef()
{
    // Relaxed is enough here: taking a reference publishes no data, and release does the ordering.
    m_refCount.fetch_add(1, std::memory_order_relaxed);
}

void Object::release()
{
    // acq_rel so that every write made through other references happens
    // before the destructor runs.
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        destroy();
}

void Object::destroy()
{
    if (Object* self = getSelf())
        delete self;
}

const ClassInfo* Object::getClass() const
{
    return &kClassInfo;
}

std::string Object::toString() const
{
    // A 64-bit address has at most 20 digits: 9 + 20 + 2 characters and the terminator make 32,
    // within 48.
    char text[48];
    std::snprintf(text, sizeof text, "Address: %ju; ",
                  static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(this)));
    return text;
}

} // namespace tessaly2
