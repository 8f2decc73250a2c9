#pragma once
// The root of every heap object of the engine and the game: an intrusive
// reference count and a class record of our own for kind-of tests.

#include <atomic>
#include <cstdint>
#include <string>

namespace tessaly2 {

// One static record per class that declares one. `bases` points at a
// null-terminated array of the direct bases' records, in declaration order.
struct ClassInfo {
    const ClassInfo* const* bases;

    // Depth-first over the bases; allocation-free, used in per-frame code.
    bool isKindOf(const ClassInfo* wanted) const;
};

class Object {
public:
    Object() = default;
    Object(const Object&) : m_refCount(0) {}
    Object& operator=(const Object&) { return *this; }

    void addRef();
    // Destroys the object when the count reaches exactly 0; a release from 0
    // goes to -1 and destroys nothing.
    void release();
    Object* getSelf() { return this; }
    void destroy();

    virtual const ClassInfo* getClass() const;
    virtual ~Object() = default;
    // A debugging text; no behaviour depends on it.
    virtual std::string toString() const;

    int32_t refCount() const { return m_refCount.load(std::memory_order_relaxed); }

    static const ClassInfo kClassInfo;

    // True when the object's class is `wanted` or derives from it.
    bool isKindOf(const ClassInfo& wanted) const { return getClass()->isKindOf(&wanted); }

private:
    // Atomic because resources are counted on the loader thread too.
    std::atomic<int32_t> m_refCount{0};
};

// Dynamic kind-of cast over the class records: null when the object is not one.
template <typename T>
T* kindCast(Object* object)
{
    return object && object->isKindOf(T::kClassInfo) ? static_cast<T*>(object) : nullptr;
}

template <typename T>
const T* kindCast(const Object* object)
{
    return object && object->isKindOf(T::kClassInfo) ? static_cast<const T*>(object) : nullptr;
}

} // namespace tessaly2

// Declares a class's own record; the class answers getClass with it.
#define TESSALY2_CLASS_INFO                                                                                            \
public:                                                                                                                \
    static const ::tessaly2::ClassInfo kClassInfo;                                                                      \
    const ::tessaly2::ClassInfo* getClass() const override { return &kClassInfo; }

// Defines a class's record with the records of its direct bases, e.g.
// TESSALY2_DEFINE_CLASS_INFO(Button, &Sprite::kClassInfo, &InputListener::kClassInfo);
#define TESSALY2_DEFINE_CLASS_INFO(Class, ...)                                                                         \
    namespace {                                                                                                        \
    const ::tessaly2::ClassInfo* const Class##_bases_[] = {__VA_ARGS__ __VA_OPT__(, ) nullptr};                        \
    }                                                                                                                  \
    const ::tessaly2::ClassInfo Class::kClassInfo{Class##_bases_}
