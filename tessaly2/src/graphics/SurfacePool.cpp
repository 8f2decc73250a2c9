#include "graphics/SurfacePool.h"

#include <algorithm>
#include <cstring>

namespace tessaly2 {

namespace {

bool isFree(const Ref<MemorySurface32>& surface) { return surface->refCount() == 1; }

// Back to what a new surface is, so that no caller sees its last use.
void reset(MemorySurface32& surface, bool cleared)
{
    surface.setDisplayCopy(&surface);
    surface.setPerPixelAlpha(true);
    surface.setFrameCount(1);
    surface.setModified(false);
    if (!cleared)
        return;
    const size_t rowBytes = static_cast<size_t>(surface.getWidth()) * 4;
    for (int32_t y = 0; y < surface.getHeight(); ++y)
        std::memset(surface.row32(y), 0, rowBytes);
}

} // namespace

Ref<MemorySurface32> SurfacePool::take(int32_t width, int32_t height, bool cleared)
{
    for (const Ref<MemorySurface32>& kept : m_kept) {
        if (isFree(kept) && kept->getWidth() == width && kept->getHeight() == height) {
            reset(*kept, cleared);
            return kept;
        }
    }
    Ref<MemorySurface32> made(createSurface32(width, height));
    if (!made)
        return nullptr;
    if (m_kept.size() >= m_capacity) {
        // A free one of another size makes room; with none free the new one
        // is the caller's alone.
        const auto spare = std::find_if(m_kept.begin(), m_kept.end(), isFree);
        if (spare == m_kept.end())
            return made;
        m_kept.erase(spare);
    }
    m_kept.push_back(made);
    return made;
}

bool SurfacePool::prepareOne(int32_t width, int32_t height)
{
    if (m_kept.size() >= m_capacity)
        return false;
    Ref<MemorySurface32> made(createSurface32(width, height));
    if (!made)
        return false;
    // calloc may hand out pages that nobody has touched yet: touched here,
    // they cost nothing in the frame that takes the surface.
    reset(*made, true);
    m_kept.push_back(made);
    return true;
}

} // namespace tessaly2
