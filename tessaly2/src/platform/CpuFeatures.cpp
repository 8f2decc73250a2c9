#include "platform/CpuFeatures.h"

#include <atomic>

namespace tessaly2::platform {

namespace {

bool processorHasAvx2()
{
    __builtin_cpu_init();
    // The answer includes the operating system's saving of the wide registers.
    return __builtin_cpu_supports("avx2");
}

std::atomic<bool> s_allowed{true};

} // namespace

bool useAvx2()
{
    static const bool has = processorHasAvx2();
    return has && s_allowed.load(std::memory_order_relaxed);
}

void allowAvx2(bool allow)
{
    s_allowed.store(allow, std::memory_order_relaxed);
}

} // namespace tessaly2::platform
