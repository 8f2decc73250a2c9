/*
 * Presents device display surfaces as 32-bit or 16-bit memory surfaces, so that drawing code can
 * use them through the same interface. The wrap functions check the device's description, then
 * record size, masks and pitch, and hold on to the device surface. Pixels become reachable through
 * lock, which may be nested; a depth counter makes the last successful unlock withdraw the pointer
 * again.
 */
#include "graphics/DirectDrawSurface.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(DirectDrawSurface32, &MemorySurface32::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(DirectDrawSurface16, &MemorySurface16::kClassInfo);

namespace {

bool readDescription(platform::DisplaySurface* surface, PixelFormat wanted, platform::SurfaceDescription& out)
{
    if (!surface || !platform::displaySucceeded(surface->getDescription(out)))
        return false;
    // The pitch must hold a full row: a 32-bit surface 640 pixels wide needs at least 2560 bytes.
    return out.format == wanted && out.width >= 0 && out.height >= 0 &&
           out.pitch >= out.width * platform::bytesPerPixel(wanted) && isValidSurfaceSize(out.width, out.height);
}

// Takes the device surface's pixel pointer; a failed first lock leaves no
// pointer behind.
bool lockDevice(Surface& wrapper, platform::DisplaySurface* device, platform::SurfaceDescription& description,
                int32_t& depth)
{
    platform::SurfaceDescription locked;
    if (!device || !platform::displaySucceeded(device->lock(locked))) {
        // When a nested lock fails, the outer one still holds, so its pixel pointer must stay in
        // place.
        if (depth == 0)
            wrapper.setPixels(nullptr);
        return false;
    }
    // noteLocked receives the depth before this lock is counted, which is 0 for the outermost one.
    wrapper.noteLocked(depth);
    ++depth;
    description.pixels = locked.pixels;
    wrapper.setPixels(locked.pixels);
    return true;
}

bool unlockDevice(Surface& wrapper, platform::DisplaySurface* device, int32_t& depth)
{
    // A failed device unlock leaves depth and pointer untouched, so the surface still counts as
    // locked.
    if (!device || depth == 0 || !platform::displaySucceeded(device->unlock()))
        return false;
    if (--depth == 0)
        wrapper.setPixels(nullptr);
    return true;
}

} // namespace

DirectDrawSurface32::~DirectDrawSurface32()
{
    // The pixels belong to the device, so the pointer is cleared before the base class destructor
    // runs.
    setPixels(nullptr);
}

bool DirectDrawSurface32::lock()
{
    return lockDevice(*this, m_device.get(), m_description, m_lockDepth);
}

bool DirectDrawSurface32::unlock()
{
    return unlockDevice(*this, m_device.get(), m_lockDepth);
}

DirectDrawSurface16::~DirectDrawSurface16()
{
    setPixels(nullptr);
    setAlphaPlane(nullptr);
}

bool DirectDrawSurface16::lock()
{
    return lockDevice(*this, m_device.get(), m_description, m_lockDepth);
}

bool DirectDrawSurface16::unlock()
{
    return unlockDevice(*this, m_device.get(), m_lockDepth);
}

DirectDrawSurface32* wrapDirectDrawSurface32(platform::DisplaySurface* surface)
{
    platform::SurfaceDescription description;
    if (!readDescription(surface, PixelFormat::Argb8888, description))
        return nullptr;
    auto* wrapper = new DirectDrawSurface32();
    wrapper->initFormat(description.width, description.height, 4, 0xFF000000u, 0x00FF0000u, 0x0000FF00u,
                        0x000000FFu);
    wrapper->setPitch(description.pitch);
    wrapper->m_device = platform::DeviceRef<platform::DisplaySurface>::share(surface);
    wrapper->m_description = description;
    return wrapper;
}

DirectDrawSurface16* wrapDirectDrawSurface16(platform::DisplaySurface* surface)
{
    platform::SurfaceDescription description;
    if (!readDescription(surface, PixelFormat::Rgb565, description))
        return nullptr;
    auto* wrapper = new DirectDrawSurface16();
    // The zero alpha mask reflects that 565 pixels spend all 16 bits on colour: five red, six
    // green, five blue.
    wrapper->initFormat(description.width, description.height, 2, 0, 0xF800u, 0x07E0u, 0x001Fu);
    wrapper->setPitch(description.pitch);
    wrapper->m_device = platform::DeviceRef<platform::DisplaySurface>::share(surface);
    wrapper->m_description = description;
    return wrapper;
}

} // namespace tessaly2
