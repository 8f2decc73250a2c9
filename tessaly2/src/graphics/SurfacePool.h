#pragma once
// Large 32-bit surfaces kept for reuse. A surface of the screen's size (a
// darkened dialog's veil, a dialog's buffered picture, a transition's
// pictures) costs an allocation, clearing and the first touch of every page
// when it is made, and the unmapping when it goes: within a frame that opens
// a dialog that is several milliseconds. The pool keeps up to `capacity`
// surfaces; one is free again once nothing but the pool holds it. Game
// thread only.

#include "core/Ref.h"
#include "graphics/MemorySurface32.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly2 {

class SurfacePool {
public:
    explicit SurfacePool(size_t capacity) : m_capacity(capacity) {}

    // A surface that nobody else holds, as createSurface32 makes it: cleared,
    // per-pixel alpha, one frame, unmodified. Not `cleared`, a reused one
    // keeps the pixels of its last use. Null when memory runs out.
    Ref<MemorySurface32> take(int32_t width, int32_t height, bool cleared = true);
    // Makes one more surface of the size ready, its pages touched, while
    // there is room: false when there was none (or memory ran out).
    bool prepareOne(int32_t width, int32_t height);
    // Lets every kept surface go; those still held elsewhere live on there.
    void clear() { m_kept.clear(); }
    size_t size() const { return m_kept.size(); }

private:
    std::vector<Ref<MemorySurface32>> m_kept;
    size_t m_capacity;
};

} // namespace tessaly2
