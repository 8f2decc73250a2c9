/*
 * Holds at most one dlopen handle: opening closes the previous library first, and a failed open
 * leaves none, so symbol() gives null and error() tells why.
 */
#pragma once
// A shared library loaded at run time.

#include <string>

namespace tessaly2::platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool open(const std::string& path);
    void close();
    void* symbol(const char* name) const;
    const std::string& error() const { return m_error; }

private:
    void* m_handle = nullptr;
    std::string m_error;
};

} // namespace tessaly2::platform
