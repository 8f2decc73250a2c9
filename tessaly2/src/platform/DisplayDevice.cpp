/*
 * Keeps a display device and its surfaces in ordinary memory and hands pictures to a host window.
 * createDisplayDevice takes the installed maker or falls back to MemoryDisplayDevice. Off-screen
 * surfaces hold the source pixels; blt copies them to another surface or shows them through the
 * primary one, which needs a window from setClipper first. A picture at its own size goes straight
 * to the window, while others are stretched into the primary's buffer, from which repaint can
 * present again. takeInjected lets a chosen call fail before it does its work.
 */
#include "platform/DisplayDevice.h"

#include "platform/Clock.h"
#include "platform/PresentedFrame.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace tessaly2::platform {

namespace {

std::mutex s_makerLock;
std::function<DisplayResult(DeviceRef<DisplayDevice>&)> s_installedMaker; // guarded by s_makerLock

bool validFormat(PixelFormat format)
{
    return format == PixelFormat::Argb8888 || format == PixelFormat::Rgb565;
}

// Row bytes with the padding, or 0 when the surface would be too large.
int32_t paddedPitch(int32_t width, int32_t height, PixelFormat format, int32_t padBytes)
{
    // The product is taken in 64 bits so that a huge width is refused, not wrapped. A 640 pixel
    // row of 4 bytes with 16 bytes of padding gives 2576.
    const int64_t pitch = int64_t{width} * bytesPerPixel(format) + padBytes;
    if (pitch > std::numeric_limits<int32_t>::max() / 2 || pitch * height > (int64_t{1} << 31))
        return 0;
    return static_cast<int32_t>(pitch);
}

// The part of `rect` inside 0, 0, width, height.
DisplayRect clipped(const DisplayRect& rect, int32_t width, int32_t height)
{
    // The edges are added in 64 bits, so x + width cannot overflow. In a width of 100, x -10 with
    // width 30 becomes x 0 with width 20.
    const int64_t left = std::max<int64_t>(rect.x, 0);
    const int64_t top = std::max<int64_t>(rect.y, 0);
    const int64_t right = std::min<int64_t>(int64_t{rect.x} + rect.width, width);
    const int64_t bottom = std::min<int64_t>(int64_t{rect.y} + rect.height, height);
    if (right <= left || bottom <= top)
        return {};
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
            static_cast<int32_t>(bottom - top)};
}

bool inside(const DisplayRect& rect, int32_t width, int32_t height)
{
    // Tests a source rectangle, which must lie wholly on its surface: stretch reads from it
    // without any bounds check of its own.
    return rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 &&
           int64_t{rect.x} + rect.width <= width && int64_t{rect.y} + rect.height <= height;
}

// Nearest-pixel stretch of one rectangle onto another; the target pixel
// (tx, ty) of the unclipped target rectangle takes the source pixel under its
// centre. `visible` is the part of the target rectangle that is written.
template <typename Pixel>
void stretch(uint8_t* target, int32_t targetPitch, const DisplayRect& targetRect, const DisplayRect& visible,
             const uint8_t* source, int32_t sourcePitch, const DisplayRect& sourceRect)
{
    // The centre of row ty is ty + 1/2, doubled here to stay in integers. Two source rows
    // stretched onto four give 0, 0, 1, 1. Counting ty from the unclipped rectangle keeps the
    // picture in place when its top is cut off.
    const auto rowOf = [&](int32_t j) {
        const int64_t ty = visible.y - targetRect.y + j;
        return sourceRect.y + static_cast<int32_t>((2 * ty + 1) * sourceRect.height / (2 * int64_t{targetRect.height}));
    };
    const auto sourceRow = [&](int32_t sy) {
        return reinterpret_cast<const Pixel*>(source + static_cast<ptrdiff_t>(sy) * sourcePitch);
    };
    const auto targetRow = [&](int32_t j) {
        return reinterpret_cast<Pixel*>(target + static_cast<ptrdiff_t>(visible.y + j) * targetPitch) + visible.x;
    };
    const size_t rowBytes = static_cast<size_t>(visible.width) * sizeof(Pixel);
    if (sourceRect.width == targetRect.width && sourceRect.height == targetRect.height) {
        // A frame of the window's size: rows that follow on without gaps
        // in both surfaces are one copy.
        const int32_t sx = sourceRect.x + visible.x - targetRect.x;
        if (static_cast<size_t>(sourcePitch) == rowBytes && sourcePitch == targetPitch) {
            std::memcpy(targetRow(0), sourceRow(rowOf(0)) + sx, rowBytes * static_cast<size_t>(visible.height));
            return;
        }
        // Padding or pixels outside the rectangle may lie between the rows here, so a row is
        // copied at a time and those bytes stay as they were.
        for (int32_t j = 0; j < visible.height; ++j)
            std::memcpy(targetRow(j), sourceRow(rowOf(j)) + sx, rowBytes);
        return;
    }
    // The source column for each target column is the same in every row, so it is worked out once.
    // Four columns shrunk to two take columns 1 and 3.
    std::vector<int32_t> columns(static_cast<size_t>(visible.width));
    for (int32_t i = 0; i < visible.width; ++i) {
        const int64_t tx = visible.x - targetRect.x + i;
        columns[static_cast<size_t>(i)] =
            sourceRect.x + static_cast<int32_t>((2 * tx + 1) * sourceRect.width / (2 * int64_t{targetRect.width}));
    }
    for (int32_t j = 0; j < visible.height; ++j) {
        const Pixel* from = sourceRow(rowOf(j));
        Pixel* to = targetRow(j);
        // With equal widths only the rows are stretched: the columns follow on from columns[0],
        // and one copy does the row.
        if (sourceRect.width == targetRect.width) {
            std::memcpy(to, from + columns[0], rowBytes);
            continue;
        }
        for (int32_t i = 0; i < visible.width; ++i)
            to[i] = from[columns[static_cast<size_t>(i)]];
    }
}

} // namespace

uint32_t DisplaySurface::addRef()
{
    // Relaxed order is enough, since whoever adds a reference already has the object through an
    // existing one.
    return m_refs.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t DisplaySurface::release()
{
    // The release half publishes this owner's writes, and the acquire half lets the last owner see
    // the others' writes before it deletes.
    const uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

uint32_t DisplayDevice::addRef()
{
    return m_refs.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t DisplayDevice::release()
{
    // A MemoryDisplaySurface holds a reference too, so the count reaches zero only after the
    // device's surfaces have let go.
    const uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

DisplayResult createDisplayDevice(DeviceRef<DisplayDevice>& out)
{
    // Emptied first, so that a failure does not leave the caller with an earlier device.
    out.reset();
    std::function<DisplayResult(DeviceRef<DisplayDevice>&)> maker;
    {
        // The maker is copied under the lock and called outside it, so it may take its time or
        // install another maker without a deadlock.
        std::lock_guard<std::mutex> guard(s_makerLock);
        maker = s_installedMaker;
    }
    if (maker)
        return maker(out);
    out.reset(new (std::nothrow) MemoryDisplayDevice());
    return out ? DD_OK : DDERR_OUTOFMEMORY;
}

void setDisplayDeviceMaker(std::function<DisplayResult(DeviceRef<DisplayDevice>& out)> maker)
{
    std::lock_guard<std::mutex> guard(s_makerLock);
    s_installedMaker = std::move(maker);
}

// Padding is rounded up to a multiple of 4, so 5 becomes 8, and a negative value counts as 0. Rows
// of 32-bit pixels thus keep their alignment.
MemoryDisplayDevice::MemoryDisplayDevice(int32_t padBytes)
    : m_padBytes(padBytes < 0 ? 0 : (padBytes + 3) / 4 * 4)
{
}

DisplayResult MemoryDisplayDevice::getDisplayModeBits(int32_t& bits)
{
    if (const DisplayResult injected = takeInjected(DisplayCall::GetDisplayMode); injected != DD_OK)
        return injected;
    bits = m_desktopBits.load();
    return DD_OK;
}

DisplayResult MemoryDisplayDevice::setCooperativeLevel(HostWindow*, uint32_t level)
{
    if (const DisplayResult injected = takeInjected(DisplayCall::SetCooperativeLevel); injected != DD_OK)
        return injected;
    m_level.store(level);
    // Back at the normal level the desktop's own mode returns.
    if (level & DDSCL_NORMAL)
        m_modeBits.store(0);
    return DD_OK;
}

DisplayResult MemoryDisplayDevice::setDisplayMode(int32_t width, int32_t height, int32_t bits)
{
    if (const DisplayResult injected = takeInjected(DisplayCall::SetDisplayMode); injected != DD_OK)
        return injected;
    if (width <= 0 || height <= 0 || (bits != 16 && bits != 32))
        return DDERR_INVALIDPARAMS;
    // Only the depth is kept; the size is checked and then dropped. Primary surfaces made from now
    // on take their format from this depth.
    m_modeBits.store(bits);
    return DD_OK;
}

DisplayResult MemoryDisplayDevice::createOffscreenSurface(int32_t width, int32_t height, PixelFormat format,
                                                          DeviceRef<DisplaySurface>& out)
{
    out.reset();
    if (const DisplayResult injected = takeInjected(DisplayCall::CreateSurface); injected != DD_OK)
        return injected;
    if (width <= 0 || height <= 0 || !validFormat(format))
        return DDERR_INVALIDPARAMS;
    // The size must be checked before the surface is made, because allocate works out the pitch in
    // 32 bits without a check.
    if (paddedPitch(width, height, format, m_padBytes) == 0)
        return DDERR_OUTOFMEMORY;
    try {
        out.reset(new MemoryDisplaySurface(this, width, height, m_padBytes, format, false));
    } catch (const std::bad_alloc&) {
        return DDERR_OUTOFMEMORY;
    }
    return DD_OK;
}

DisplayResult MemoryDisplayDevice::createPrimarySurface(uint32_t capabilities, DeviceRef<DisplaySurface>& out)
{
    out.reset();
    if (const DisplayResult injected = takeInjected(DisplayCall::CreatePrimary); injected != DD_OK)
        return injected;
    if (!(capabilities & DDSCAPS_PRIMARYSURFACE))
        return DDERR_INVALIDPARAMS;
    // Zero means that no mode has been set, and the desktop's depth counts. A desktop of 32 with a
    // mode of 16 gives Rgb565.
    const int32_t modeBits = m_modeBits.load();
    const int32_t bits = modeBits ? modeBits : m_desktopBits.load();
    const PixelFormat format = bits == 16 ? PixelFormat::Rgb565 : PixelFormat::Argb8888;
    try {
        // The primary surface starts empty. The first blt that needs its buffer sizes it to the
        // window's client area.
        out.reset(new MemoryDisplaySurface(this, 0, 0, m_padBytes, format, true));
    } catch (const std::bad_alloc&) {
        return DDERR_OUTOFMEMORY;
    }
    return DD_OK;
}

DisplayResult MemoryDisplayDevice::setClipper(DisplaySurface& primary, HostWindow* window)
{
    if (const DisplayResult injected = takeInjected(DisplayCall::SetClipper); injected != DD_OK)
        return injected;
    auto& surface = static_cast<MemoryDisplaySurface&>(primary);
    if (!surface.isPrimary() || !window)
        return DDERR_INVALIDPARAMS;
    // blt and repaint read the window under this same lock, and blt refuses a primary surface that
    // has none.
    std::lock_guard<std::mutex> guard(surface.m_pixelsLock);
    surface.m_window = window;
    return DD_OK;
}

DisplayResult MemoryDisplayDevice::blt(DisplaySurface& targetSurface, const DisplayRect& targetRect,
                                       DisplaySurface& sourceSurface, const DisplayRect& sourceRect, uint32_t,
                                       const FrameArea* written, int32_t writtenCount)
{
    if (const DisplayResult injected = takeInjected(DisplayCall::Blt); injected != DD_OK)
        return injected;
    auto& target = static_cast<MemoryDisplaySurface&>(targetSurface);
    auto& source = static_cast<MemoryDisplaySurface&>(sourceSurface);
    // The target rectangle may reach past its surface, as it is clipped later, but its size must
    // be positive because stretch divides by it. Source and target must differ, since rows are
    // copied with memcpy.
    if (&target == &source || source.isPrimary() || targetRect.width <= 0 || targetRect.height <= 0)
        return DDERR_INVALIDPARAMS;
    // An off-screen surface never changes its size or memory.
    const SurfaceDescription& from = source.m_description;
    if (!inside(sourceRect, from.width, from.height))
        return DDERR_INVALIDPARAMS;

    std::lock_guard<std::mutex> guard(target.m_pixelsLock);
    // Pixels are copied as they are, with no conversion, so both surfaces must share one format.
    if (target.m_description.format != from.format)
        return DDERR_INVALIDPARAMS;
    if (target.isPrimary()) {
        if (!target.m_window)
            return DDERR_INVALIDPARAMS;
        if (targetRect.x == 0 && targetRect.y == 0 && targetRect.width == sourceRect.width &&
            targetRect.height == sourceRect.height) {
            // A picture at its own size: the window keeps it and fits it to
            // its client area, so it goes there straight, with no copy here.
            target.m_hasPicture = false;
            // The source's own pitch goes along with this address, so a part of a wider surface
            // needs no copy. At x 2, y 1 with a pitch of 2576 and 4-byte pixels, the offset is
            // 2584.
            const uint8_t* first = source.bytes() + static_cast<ptrdiff_t>(sourceRect.y) * from.pitch +
                                   static_cast<ptrdiff_t>(sourceRect.x) * bytesPerPixel(from.format);
            // A null list means that the whole picture may have changed. A list with a count of 0
            // is different: it is passed on as an empty list.
            if (written && writtenCount >= 0) {
                target.m_written.clear();
                for (int32_t i = 0; i < writtenCount; ++i) {
                    // The areas come in source surface coordinates and leave relative to the
                    // picture. With sourceRect at x 100, an area at x 90 of width 30 becomes x 0
                    // with width 20; areas wholly outside are left out.
                    const DisplayRect part = clipped({written[i].x - sourceRect.x, written[i].y - sourceRect.y,
                                                      written[i].width, written[i].height},
                                                     sourceRect.width, sourceRect.height);
                    if (part.width > 0)
                        target.m_written.push_back({part.x, part.y, part.width, part.height});
                }
                target.m_window->presentFrame(first, sourceRect.width, sourceRect.height, from.pitch, from.format,
                                              target.m_written.data(),
                                              static_cast<int32_t>(target.m_written.size()));
            } else {
                target.m_window->presentFrame(first, sourceRect.width, sourceRect.height, from.pitch, from.format);
            }
            return DD_OK;
        }
        // Otherwise the primary surface is the window's client area, whatever its size now.
        int32_t width = 0, height = 0;
        target.m_window->getClientSize(width, height);
        // A window without a client area has nothing to show, which counts as success.
        if (width <= 0 || height <= 0)
            return DD_OK;
        // A new size brings a cleared buffer. At an unchanged size, pixels outside the target
        // rectangle keep what earlier calls drew.
        if (width != target.m_description.width || height != target.m_description.height) {
            if (paddedPitch(width, height, from.format, target.m_padBytes) == 0)
                return DDERR_OUTOFMEMORY;
            try {
                target.allocate(width, height);
            } catch (const std::bad_alloc&) {
                return DDERR_OUTOFMEMORY;
            }
        }
    }
    const SurfaceDescription& to = target.m_description;
    // Clipping limits only what is written. stretch still gets the full target rectangle, so the
    // scale does not change at the edges.
    const DisplayRect visible = clipped(targetRect, to.width, to.height);
    if (visible.width > 0) {
        if (from.format == PixelFormat::Argb8888)
            stretch<uint32_t>(target.m_bytes.data(), to.pitch, targetRect, visible, source.bytes(), from.pitch,
                              sourceRect);
        else
            stretch<uint16_t>(target.m_bytes.data(), to.pitch, targetRect, visible, source.bytes(), from.pitch,
                              sourceRect);
    }
    if (target.isPrimary()) {
        target.m_hasPicture = true;
        // The whole buffer is presented, not just the rectangle drawn, because it stands for the
        // entire client area.
        target.m_window->presentFrame(target.m_bytes.data(), to.width, to.height, to.pitch, to.format);
    }
    return DD_OK;
}

DisplayResult MemoryDisplayDevice::repaint(DisplaySurface& primary)
{
    auto& surface = static_cast<MemoryDisplaySurface&>(primary);
    std::lock_guard<std::mutex> guard(surface.m_pixelsLock);
    if (!surface.isPrimary())
        return DDERR_INVALIDPARAMS;
    // With no window or no stored picture nothing is sent, and the call still succeeds.
    if (surface.m_window && surface.m_hasPicture) {
        const SurfaceDescription& d = surface.m_description;
        surface.m_window->presentFrame(surface.m_bytes.data(), d.width, d.height, d.pitch, d.format);
    }
    return DD_OK;
}

DisplayResult MemoryDisplayDevice::waitForVerticalBlank()
{
    if (const DisplayResult injected = takeInjected(DisplayCall::WaitForVerticalBlank); injected != DD_OK)
        return injected;
    const uint64_t now = timeGetTime();
    // Finds the next tick of a 60 Hz grid, in 64 bits so that now * 60 cannot overflow. At 100 ms,
    // 6 ticks have passed and the 7th falls at 116, so the sleep is 16 ms. Rounding down can make
    // next equal to now, and then there is no sleep.
    const uint64_t next = (now * 60 / 1000 + 1) * 1000 / 60;
    if (next > now)
        sleepMs(static_cast<uint32_t>(next - now));
    return DD_OK;
}

DisplayResult HeadlessDisplayDevice::waitForVerticalBlank()
{
    // Does not sleep, so a headless run is not held to 60 frames a second; the call is still
    // counted.
    return takeInjected(DisplayCall::WaitForVerticalBlank);
}

DisplayResult MemoryDisplayDevice::restore(DisplaySurface&)
{
    // The pixels lie in ordinary memory and need no restoring, so only the count and an injected
    // result matter.
    return takeInjected(DisplayCall::Restore);
}

void MemoryDisplayDevice::injectResult(DisplayCall call, DisplayResult result, int32_t times)
{
    // Only failures can be injected, because takeInjected's callers read DD_OK as leave to go on.
    // Count names no call and must not be used as an index.
    if (displaySucceeded(result) || call == DisplayCall::Count)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // Replaces what was set for this call before. With times at 2 the next two calls fail and the
    // third works; 0 or less cancels the injection.
    m_injected[static_cast<int32_t>(call)] = {result, times};
}

DisplayResult MemoryDisplayDevice::takeInjected(DisplayCall call)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Counted before the injection is looked at, so calls that are made to fail are included in
    // callCount.
    ++m_calls[static_cast<int32_t>(call)];
    Injection& injection = m_injected[static_cast<int32_t>(call)];
    if (injection.remaining <= 0)
        return DD_OK;
    --injection.remaining;
    return injection.result;
}

int32_t MemoryDisplayDevice::callCount(DisplayCall call)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return call == DisplayCall::Count ? 0 : m_calls[static_cast<int32_t>(call)];
}

std::vector<uint32_t> HeadlessDisplayDevice::capture(DisplaySurface& surface)
{
    // Stays empty when the lock fails. Otherwise the conversion has to finish before unlock, as it
    // reads the locked pixels.
    std::vector<uint32_t> frame;
    SurfaceDescription description;
    if (!displaySucceeded(surface.lock(description)))
        return frame;
    convertFrame(description.pixels, description.width, description.height, description.pitch, description.format,
                 frame);
    surface.unlock();
    return frame;
}

MemoryDisplaySurface::MemoryDisplaySurface(MemoryDisplayDevice* device, int32_t width, int32_t height,
                                           int32_t padBytes, PixelFormat format, bool primary)
    : m_device(DeviceRef<MemoryDisplayDevice>::share(device)), m_primary(primary), m_padBytes(padBytes)
{
    m_description.format = format;
    allocate(width, height);
}

void MemoryDisplaySurface::allocate(int32_t width, int32_t height)
{
    // A width of 0 gets no padding either, so an empty primary surface has a pitch of 0. Three
    // Rgb565 pixels with 8 bytes of padding give 14.
    const int32_t pitch = width > 0 ? width * bytesPerPixel(m_description.format) + m_padBytes : 0;
    // The whole buffer is filled with the guard byte and then the pixels are cleared, which leaves
    // the guard in the padding alone for paddingIntact to check.
    std::vector<uint8_t> bytes(static_cast<size_t>(pitch) * static_cast<size_t>(height), kGuardByte);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel(m_description.format));
    for (int32_t y = 0; y < height; ++y)
        std::memset(bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch), 0, rowBytes);
    // Swapped in only after the allocation has succeeded: if it throws, the surface keeps its old
    // buffer and a description that matches it.
    m_bytes.swap(bytes);
    m_description.width = width;
    m_description.height = height;
    m_description.pitch = pitch;
}

DisplayResult MemoryDisplaySurface::getDescription(SurfaceDescription& out)
{
    if (const DisplayResult injected = m_device->takeInjected(DisplayCall::GetDescription); injected != DD_OK)
        return injected;
    std::lock_guard<std::mutex> guard(m_pixelsLock);
    out = m_description;
    // The memory can be reached only through lock, so a plain description carries no address.
    out.pixels = nullptr;
    return DD_OK;
}

DisplayResult MemoryDisplaySurface::lock(SurfaceDescription& out)
{
    if (const DisplayResult injected = m_device->takeInjected(DisplayCall::Lock); injected != DD_OK)
        return injected;
    std::lock_guard<std::mutex> guard(m_pixelsLock);
    out = m_description;
    out.pixels = m_bytes.data();
    // The mutex is held only while the description is copied. What marks the surface as locked
    // afterwards is this depth, so locks may nest, and each needs its own unlock.
    m_lockDepth.fetch_add(1);
    return DD_OK;
}

DisplayResult MemoryDisplaySurface::unlock()
{
    if (const DisplayResult injected = m_device->takeInjected(DisplayCall::Unlock); injected != DD_OK)
        return injected;
    int32_t depth = m_lockDepth.load();
    // When another thread changes the depth in between, the exchange fails and reloads it, and the
    // test runs again. Two threads unlocking a depth of 1 thus get one DD_OK and one
    // DDERR_NOTLOCKED, and the depth does not fall below 0.
    do {
        if (depth <= 0)
            return DDERR_NOTLOCKED;
    } while (!m_lockDepth.compare_exchange_weak(depth, depth - 1));
    return DD_OK;
}

bool MemoryDisplaySurface::paddingIntact() const
{
    std::lock_guard<std::mutex> guard(m_pixelsLock);
    const size_t rowBytes =
        static_cast<size_t>(m_description.width) * static_cast<size_t>(bytesPerPixel(m_description.format));
    // Looks at the bytes from the end of a row's pixels up to the pitch, where a writer that
    // mistakes the pitch for the width leaves traces. Without padding there is nothing to look at
    // and the answer is true.
    for (int32_t y = 0; y < m_description.height; ++y) {
        const uint8_t* row = m_bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(m_description.pitch);
        for (size_t i = rowBytes; i < static_cast<size_t>(m_description.pitch); ++i) {
            if (row[i] != kGuardByte)
                return false;
        }
    }
    return true;
}

} // namespace tessaly2::platform
