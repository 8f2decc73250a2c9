#pragma once
// Ref<T> holds one counted reference to an Object kind.

#include <cstddef>
#include <utility>

namespace tessaly2 {

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* pointer) : m_pointer(pointer)
    {
        if (m_pointer)
            m_pointer->addRef();
    }
    Ref(const Ref& other) : Ref(other.m_pointer) {}
    Ref(Ref&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
    template <typename U>
    Ref(const Ref<U>& other) : Ref(other.get())
    {
    }
    virtual ~Ref()
    {
        if (m_pointer)
            m_pointer->release();
    }

    // The new pointee gains its reference before the old one loses its own,
    // so assigning a holder its own pointee is harmless.
    Ref& operator=(T* pointer)
    {
        if (pointer)
            pointer->addRef();
        T* old = std::exchange(m_pointer, pointer);
        if (old)
            old->release();
        return *this;
    }
    Ref& operator=(const Ref& other) { return *this = other.m_pointer; }
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            T* old = std::exchange(m_pointer, std::exchange(other.m_pointer, nullptr));
            if (old)
                old->release();
        }
        return *this;
    }
    Ref& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }

    T* get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    T& operator*() const { return *m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }
    bool operator==(const Ref& other) const { return m_pointer == other.m_pointer; }
    bool operator==(const T* other) const { return m_pointer == other; }

private:
    T* m_pointer = nullptr;
};

} // namespace tessaly2
