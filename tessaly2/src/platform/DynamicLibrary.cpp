#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace tessaly2::platform {

DynamicLibrary::~DynamicLibrary()
{
    close();
}

bool DynamicLibrary::open(const std::string& path)
{
    close();
    // Kept mapped after close: what the library holds for its lifetime stays
    // reachable, and its code stays valid for anything still running at exit.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!m_handle) {
        const char* why = dlerror();
        m_error = why ? why : "cannot load " + path;
        return false;
    }
    m_error.clear();
    return true;
}

void DynamicLibrary::close()
{
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}

void* DynamicLibrary::symbol(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

} // namespace tessaly2::platform
