/*
 * Implements what concrete surfaces share: deriving and packing pixel formats, holding the display
 * copy, and tracking which pixels changed. Writes reach the tracker through a WriteNote, which
 * names its rectangle, or through a bare outermost lock, which counts as the whole surface. Each
 * write gives the surface a new version, and a recording surface also keeps two independent
 * rectangle lists, restarted by presented() and baseCopied().
 */
#include "graphics/Surface.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Surface, &Object::kClassInfo);

Surface::~Surface()
{
    setDisplayCopy(this);
}

// The surface itself stands for "no copy" and is never counted, since a reference to itself would
// keep it alive for good. The new copy is stored before the old one is released, so code run by
// that release already sees the new pointer.
void Surface::setDisplayCopy(Surface* copy)
{
    if (!copy)
        copy = this;
    if (copy == m_displayCopy)
        return;
    if (copy != this)
        copy->addRef();
    Surface* old = m_displayCopy;
    m_displayCopy = copy;
    if (old != this)
        old->release();
}

void Surface::initFormat(int32_t width, int32_t height, uint32_t bytes, uint32_t alpha, uint32_t red, uint32_t green,
                         uint32_t blue)
{
    setWidth(width);
    setHeight(height);
    PixelFormat format;
    format.bytesPerPixel = bytes;
    format.alphaMask = alpha;
    format.redMask = red;
    format.greenMask = green;
    format.blueMask = blue;
    setPixelFormatShifts(format);
    setPixelFormat(&format);
}

namespace {

// For the mask 0x07E0 the first loop gives shift 5 and the second, over six bits, gives loss 2. An
// empty mask must leave early, as the first loop would never find a set bit.
void deriveShift(uint32_t mask, uint32_t& loss, uint32_t& shift)
{
    loss = 8;
    shift = 0;
    if (mask == 0)
        return;
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    // Eight minus the span from the lowest to the highest set bit.
    while (mask != 0) {
        mask >>= 1;
        --loss;
    }
}

uint32_t packChannel(uint32_t channel, uint32_t loss, uint32_t shift, uint32_t mask)
{
    // A mask wider than 8 bits leaves a "negative" loss; shift left then.
    const auto signedLoss = static_cast<int32_t>(loss);
    // The tests against 32 keep the shifts defined, as shifting a 32-bit value by its full width
    // or more is not.
    const uint32_t scaled = signedLoss >= 0 ? (signedLoss >= 32 ? 0 : channel >> signedLoss) : channel << -signedLoss;
    return shift >= 32 ? 0 : (scaled << shift) & mask;
}

} // namespace

void setPixelFormatShifts(Surface::PixelFormat& format)
{
    deriveShift(format.alphaMask, format.alphaLoss, format.alphaShift);
    deriveShift(format.redMask, format.redLoss, format.redShift);
    deriveShift(format.greenMask, format.greenLoss, format.greenShift);
    deriveShift(format.blueMask, format.blueLoss, format.blueShift);
}

uint32_t packPixel(const Surface::PixelFormat& format, uint32_t color)
{
    // With 565 masks and no alpha mask, 0xFF336699 gives 0x3000 | 0x0320 | 0x0013 = 0x3333.
    return packChannel(color >> 24, format.alphaLoss, format.alphaShift, format.alphaMask) |
           packChannel((color >> 16) & 0xFF, format.redLoss, format.redShift, format.redMask) |
           packChannel((color >> 8) & 0xFF, format.greenLoss, format.greenShift, format.greenMask) |
           packChannel(color & 0xFF, format.blueLoss, format.blueShift, format.blueMask);
}

} // namespace tessaly2

namespace tessaly2 {

namespace {

// Enough for a frame's moving parts; past it, rectangles are merged.
constexpr size_t kMaxDamageRects = 48;

Rect unionOf(const Rect& a, const Rect& b)
{
    const int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return {left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top};
}

int64_t areaOf(const Rect& r)
{
    return int64_t{r.w} * r.h;
}

// Drops a rectangle that a single kept one already contains. When the list is full, the kept
// rectangle whose area grows least absorbs the new one, so the list may cover unwritten pixels but
// never misses written ones.
void addRect(std::vector<Rect>& rects, const Rect& rect)
{
    for (const Rect& r : rects) {
        if (r.intersected(rect) == rect)
            return;
    }
    if (rects.size() < kMaxDamageRects) {
        rects.push_back(rect);
        return;
    }
    size_t best = 0;
    int64_t growth = INT64_MAX;
    for (size_t i = 0; i < rects.size(); ++i) {
        const int64_t g = areaOf(unionOf(rects[i], rect)) - areaOf(rects[i]);
        if (g < growth) {
            growth = g;
            best = i;
        }
    }
    rects[best] = unionOf(rects[best], rect);
}

std::atomic<uint64_t> s_versions{0};

} // namespace

uint64_t Surface::nextVersion()
{
    // Relaxed order is enough because only uniqueness matters. The first version is 1, so the 0 of
    // a default BaseCopy is never handed out.
    return s_versions.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Surface::bumpVersion()
{
    m_version = nextVersion();
}

// Both lists start as "everything written", because earlier writes were not recorded; they become
// useful after the next presented() or baseCopied().
void Surface::setRecording(bool recording)
{
    m_recording = recording;
    m_allSincePresent = true;
    m_allSinceBase = true;
    m_sincePresent.clear();
    m_sinceBase.clear();
    m_base = {};
}

void Surface::noteWrite(const Rect& rect)
{
    bumpVersion();
    if (!m_recording)
        return;
    const Rect inside = rect.intersected(bounds());
    if (inside.isEmpty())
        return;
    // While the flag is set it already covers every rectangle, so the list stays empty.
    if (!m_allSincePresent)
        addRect(m_sincePresent, inside);
    if (!m_allSinceBase)
        addRect(m_sinceBase, inside);
}

void Surface::noteWriteAll()
{
    bumpVersion();
    m_allSincePresent = true;
    m_allSinceBase = true;
    m_sincePresent.clear();
    m_sinceBase.clear();
}

void Surface::noteLocked(int32_t depthBefore)
{
    // A nested lock was accounted for by the outermost one, and an open note has already named its
    // rectangle.
    if (depthBefore == 0 && !m_noteOpen)
        noteWriteAll();
}

// True with an empty list means nothing was written, unlike false, which means the extent is
// unknown.
bool Surface::writtenSincePresent(std::vector<Rect>& rects) const
{
    rects.clear();
    if (!m_recording || m_allSincePresent)
        return false;
    rects = m_sincePresent;
    return true;
}

void Surface::presented()
{
    m_allSincePresent = !m_recording;
    m_sincePresent.clear();
}

bool Surface::writtenSinceBase(const BaseCopy& base, std::vector<Rect>& rects) const
{
    rects.clear();
    // The base's version is part of the comparison, so a base repainted since the copy also gives
    // false.
    if (!m_recording || m_allSinceBase || !(m_base == base))
        return false;
    rects = m_sinceBase;
    return true;
}

void Surface::baseCopied(const BaseCopy& base)
{
    m_base = base;
    m_allSinceBase = !m_recording;
    m_sinceBase.clear();
}

bool SurfaceLock::lockForReading(Surface& surface)
{
    // Read before locking, because the lock itself may change the version through noteLocked().
    const uint64_t version = surface.getVersion();
    const bool wasRecording = surface.isRecording();
    const bool locked = surface.lock();
    // Reading leaves the pixels as they were; a recording surface still
    // counts the lock as a write (it cannot tell), which is only slower.
    if (!wasRecording)
        surface.restoreVersion(version);
    return locked;
}

Surface::WriteNote::WriteNote(Surface* surface, const Rect& rect) : m_surface(surface)
{
    if (!m_surface)
        return;
    m_surface->noteWrite(rect);
    // Only the outermost note closes the span; if a nested one did, later locks in the outer span
    // would count as whole-surface writes.
    m_outer = !m_surface->m_noteOpen;
    m_surface->m_noteOpen = true;
}

Surface::WriteNote::~WriteNote()
{
    if (m_surface && m_outer)
        m_surface->m_noteOpen = false;
}

} // namespace tessaly2
