#include "platform/DisplayDevice.h"

#include "platform/MemoryWindow.h"

#include <cstring>
#include <limits>
#include <new>

namespace tessaly2::platform {

uint32_t DisplaySurface::addRef()
{
    return m_refs.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t DisplaySurface::release()
{
    const uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

HeadlessDisplayDevice::HeadlessDisplayDevice(int32_t padBytes)
    : m_padBytes(padBytes < 0 ? 0 : (padBytes + 3) / 4 * 4)
{
}

DisplayResult HeadlessDisplayDevice::createOffscreenSurface(int32_t width, int32_t height, PixelFormat format,
                                                            DisplaySurface*& out)
{
    out = nullptr;
    if (const DisplayResult injected = takeInjected(DisplayCall::CreateSurface); injected != DD_OK)
        return injected;
    if (width <= 0 || height <= 0 || (format != PixelFormat::Argb8888 && format != PixelFormat::Rgb565))
        return DDERR_INVALIDPARAMS;
    const int64_t pitch = int64_t{width} * bytesPerPixel(format) + m_padBytes;
    if (pitch > std::numeric_limits<int32_t>::max() / 2 || pitch * height > (int64_t{1} << 31))
        return DDERR_OUTOFMEMORY;
    try {
        out = new HeadlessDisplaySurface(this, width, height, static_cast<int32_t>(pitch), format);
    } catch (const std::bad_alloc&) {
        return DDERR_OUTOFMEMORY;
    }
    return DD_OK;
}

void HeadlessDisplayDevice::injectResult(DisplayCall call, DisplayResult result, int32_t times)
{
    if (displaySucceeded(result) || call == DisplayCall::Count)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_injected[static_cast<int32_t>(call)] = {result, times};
}

DisplayResult HeadlessDisplayDevice::takeInjected(DisplayCall call)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Injection& injection = m_injected[static_cast<int32_t>(call)];
    if (injection.remaining <= 0)
        return DD_OK;
    --injection.remaining;
    return injection.result;
}

std::vector<uint32_t> HeadlessDisplayDevice::capture(DisplaySurface& surface)
{
    std::vector<uint32_t> frame;
    SurfaceDescription description;
    if (!displaySucceeded(surface.lock(description)))
        return frame;
    convertFrame(description.pixels, description.width, description.height, description.pitch, description.format,
                 frame);
    surface.unlock();
    return frame;
}

HeadlessDisplaySurface::HeadlessDisplaySurface(HeadlessDisplayDevice* device, int32_t width, int32_t height,
                                               int32_t pitch, PixelFormat format)
    : m_device(device)
{
    m_description.width = width;
    m_description.height = height;
    m_description.pitch = pitch;
    m_description.format = format;
    m_bytes.assign(static_cast<size_t>(pitch) * static_cast<size_t>(height), GUARD_BYTE);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel(format));
    for (int32_t y = 0; y < height; ++y)
        std::memset(m_bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch), 0, rowBytes);
}

DisplayResult HeadlessDisplaySurface::getDescription(SurfaceDescription& out)
{
    if (const DisplayResult injected = m_device->takeInjected(DisplayCall::GetDescription); injected != DD_OK)
        return injected;
    out = m_description;
    out.pixels = nullptr;
    return DD_OK;
}

DisplayResult HeadlessDisplaySurface::lock(SurfaceDescription& out)
{
    if (const DisplayResult injected = m_device->takeInjected(DisplayCall::Lock); injected != DD_OK)
        return injected;
    out = m_description;
    out.pixels = m_bytes.data();
    m_lockDepth.fetch_add(1);
    return DD_OK;
}

DisplayResult HeadlessDisplaySurface::unlock()
{
    if (const DisplayResult injected = m_device->takeInjected(DisplayCall::Unlock); injected != DD_OK)
        return injected;
    int32_t depth = m_lockDepth.load();
    do {
        if (depth <= 0)
            return DDERR_NOTLOCKED;
    } while (!m_lockDepth.compare_exchange_weak(depth, depth - 1));
    return DD_OK;
}

bool HeadlessDisplaySurface::paddingIntact() const
{
    const size_t rowBytes =
        static_cast<size_t>(m_description.width) * static_cast<size_t>(bytesPerPixel(m_description.format));
    for (int32_t y = 0; y < m_description.height; ++y) {
        const uint8_t* row = m_bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(m_description.pitch);
        for (size_t i = rowBytes; i < static_cast<size_t>(m_description.pitch); ++i) {
            if (row[i] != GUARD_BYTE)
                return false;
        }
    }
    return true;
}

} // namespace tessaly2::platform
