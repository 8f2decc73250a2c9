#pragma once
// The one form of the process-wide services. A class T derives from
// Service<T>; its own static create builds the object and hands it to
// install; everyone reaches it through instance(); destroy() lets it go.
// The published pointer holds exactly one reference. Each service's header
// says on which thread it is made and released; instance() may be read on
// any thread.

#include "core/Ref.h"

#include <atomic>
#include <mutex>

namespace tessaly2 {

template <typename T>
class Service {
public:
    // Null before create and after destroy.
    static T* instance() { return s_instance.load(std::memory_order_acquire); }

    // A reference of the caller's own, for a thread that uses the service
    // while another may release it.
    static Ref<T> hold()
    {
        std::lock_guard<std::mutex> guard(s_lock);
        return Ref<T>(s_instance.load(std::memory_order_acquire));
    }

    // Clears the pointer, then drops its reference; nothing when there is none.
    static void destroy() { replace(nullptr); }

protected:
    // Publishes `made` with one reference of the pointer's own, then
    // releases the service it replaces. Returns `made`.
    static T* install(T* made)
    {
        if (made)
            made->addRef();
        replace(made);
        return made;
    }

    // A destructor's guard: forgets the pointer when it still names `self`,
    // so that a service released by someone else never leaves it dangling.
    static void withdraw(T* self)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        T* expected = self;
        s_instance.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    }

private:
    static void replace(T* made)
    {
        T* old = nullptr;
        {
            std::lock_guard<std::mutex> guard(s_lock);
            old = s_instance.exchange(made, std::memory_order_acq_rel);
        }
        // Outside the lock: the old service's destructor may reach instance().
        if (old)
            old->release();
    }

    static inline std::atomic<T*> s_instance{nullptr};
    // Orders hold against the exchanges, so a held service is never one
    // whose last reference is already going.
    static inline std::mutex s_lock;
};

} // namespace tessaly2
