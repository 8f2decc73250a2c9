#pragma once
// Surfaces that map a display-device surface (the back buffer and the
// primary surface) for the time between lock and unlock. Their pitch comes
// from the device and may exceed width x bytes per pixel.

#include "graphics/MemorySurface16.h"
#include "graphics/MemorySurface32.h"
#include "platform/DisplayDevice.h"

namespace tessaly2 {

class DirectDrawSurface32 : public MemorySurface32 {
    TESSALY2_CLASS_INFO
public:
    ~DirectDrawSurface32() override;

    bool lock() override;
    bool unlock() override;
    void freePixels() override { setPixels(nullptr); }

    platform::DisplaySurface* getDeviceSurface() const { return m_device.get(); }

private:
    friend DirectDrawSurface32* wrapDirectDrawSurface32(platform::DisplaySurface* surface);
    DirectDrawSurface32() = default;

    platform::DeviceRef<platform::DisplaySurface> m_device;
    platform::SurfaceDescription m_description;
    int32_t m_lockDepth = 0; // the pointer stays valid until the outermost unlock
};

class DirectDrawSurface16 : public MemorySurface16 {
    TESSALY2_CLASS_INFO
public:
    ~DirectDrawSurface16() override;

    bool lock() override;
    bool unlock() override;
    void freePixels() override { setPixels(nullptr); }

    platform::DisplaySurface* getDeviceSurface() const { return m_device.get(); }

private:
    friend DirectDrawSurface16* wrapDirectDrawSurface16(platform::DisplaySurface* surface);
    DirectDrawSurface16() = default;

    platform::DeviceRef<platform::DisplaySurface> m_device;
    platform::SurfaceDescription m_description;
    int32_t m_lockDepth = 0; // the pointer stays valid until the outermost unlock
};

// A new wrapper holding one reference on the device surface; null when its
// description cannot be read or its format is not the wrapper's (a 16-bit
// wrapper over 32-bit memory would write past its rows).
DirectDrawSurface32* wrapDirectDrawSurface32(platform::DisplaySurface* surface);
DirectDrawSurface16* wrapDirectDrawSurface16(platform::DisplaySurface* surface);

} // namespace tessaly2
