#pragma once
// DeviceRef<T> holds one reference to a display-device object: the device or
// one of its surfaces. Those are born with one reference already counted,
// which the holder adopts; share() takes a further one for a second owner.
// Move-only, so that no copy can count a reference twice.

#include <cstddef>
#include <utility>

namespace tessaly2::platform {

template <typename T>
class DeviceRef {
public:
    DeviceRef() = default;
    DeviceRef(std::nullptr_t) {}
    // Adopts the reference that `adopted` was made with.
    explicit DeviceRef(T* adopted) : m_pointer(adopted) {}
    // Takes a reference of its own on an object someone else holds.
    static DeviceRef share(T* pointer)
    {
        if (pointer)
            pointer->addRef();
        return DeviceRef(pointer);
    }

    DeviceRef(const DeviceRef&) = delete;
    DeviceRef& operator=(const DeviceRef&) = delete;
    DeviceRef(DeviceRef&& other) noexcept : m_pointer(other.detach()) {}
    DeviceRef& operator=(DeviceRef&& other) noexcept
    {
        reset(other.detach());
        return *this;
    }
    ~DeviceRef() { reset(); }

    // Drops the held reference, then holds `adopted`.
    void reset(T* adopted = nullptr)
    {
        if (T* old = std::exchange(m_pointer, adopted))
            old->release();
    }
    // Hands the reference over to the caller, who must release it.
    [[nodiscard]] T* detach() { return std::exchange(m_pointer, nullptr); }

    T* get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    T& operator*() const { return *m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

private:
    T* m_pointer = nullptr;
};

} // namespace tessaly2::platform
