#pragma once
// The display device: our stand-in for the system's drawing surfaces. It
// hands out surfaces in exactly ARGB8888 or RGB565, each with a pitch, that
// are locked for direct pixel access and unlocked again. Results are the
// device's numbered codes below, negative on failure.
//
// The device is deliberately small and grows by adding operations: the
// display (its presentation, cooperative level, vertical blank, the window
// side) builds on the same classes.

#include "tessaly2/HostWindow.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tessaly2::platform {

using DisplayResult = int32_t;

// Numbered as the display code of the engine expects them.
constexpr DisplayResult DD_OK = 0;
constexpr DisplayResult DDERR_GENERIC = static_cast<int32_t>(0x80004005u);
constexpr DisplayResult DDERR_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr DisplayResult DDERR_INVALIDPARAMS = static_cast<int32_t>(0x80070057u);
constexpr DisplayResult DDERR_NOTLOCKED = static_cast<int32_t>(0x887600E6u);
constexpr DisplayResult DDERR_SURFACEBUSY = static_cast<int32_t>(0x887601AEu);
constexpr DisplayResult DDERR_SURFACELOST = static_cast<int32_t>(0x887601C2u);

constexpr bool displaySucceeded(DisplayResult result)
{
    return result >= 0;
}

constexpr int32_t bytesPerPixel(PixelFormat format)
{
    return format == PixelFormat::Rgb565 ? 2 : 4;
}

// What a surface describes of itself; `pixels` is set by a lock only.
struct SurfaceDescription {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0; // bytes from one row to the next, at least width x bytes per pixel
    PixelFormat format = PixelFormat::Argb8888;
    void* pixels = nullptr;
};

// A device surface, counted like the system's: made with one reference,
// deleted by the release that drops the last.
class DisplaySurface {
public:
    DisplaySurface(const DisplaySurface&) = delete;
    DisplaySurface& operator=(const DisplaySurface&) = delete;

    uint32_t addRef();
    uint32_t release();
    uint32_t refCount() const { return m_refs.load(std::memory_order_relaxed); }

    // Size, pitch and format; `pixels` stays null.
    virtual DisplayResult getDescription(SurfaceDescription& out) = 0;
    // Locks the whole surface, waiting while it is busy; fills the
    // description with the pixel pointer, valid until unlock.
    virtual DisplayResult lock(SurfaceDescription& out) = 0;
    virtual DisplayResult unlock() = 0;

protected:
    DisplaySurface() = default;
    virtual ~DisplaySurface() = default;

private:
    std::atomic<uint32_t> m_refs{1};
};

class DisplayDevice {
public:
    virtual ~DisplayDevice() = default;

    // An off-screen surface in system memory; `out` gets one reference.
    virtual DisplayResult createOffscreenSurface(int32_t width, int32_t height, PixelFormat format,
                                                 DisplaySurface*& out) = 0;
};

// The device calls whose result a test can force.
enum class DisplayCall : int32_t {
    CreateSurface,
    GetDescription,
    Lock,
    Unlock,
    Count
};

class HeadlessDisplaySurface;

// A device without a screen. Its surfaces pad every row, so that code which
// steps rows by width instead of pitch draws visibly wrong, and fill the
// padding with a guard pattern that `paddingIntact` checks. Any call can be
// made to fail with an injected result. Thread-safe.
class HeadlessDisplayDevice : public DisplayDevice {
public:
    // Rows are padded by `padBytes` rounded up to a multiple of 4.
    explicit HeadlessDisplayDevice(int32_t padBytes = 20);

    DisplayResult createOffscreenSurface(int32_t width, int32_t height, PixelFormat format,
                                         DisplaySurface*& out) override;

    // The next `times` calls of that kind fail with `result` (ignored when it
    // is not a failure code).
    void injectResult(DisplayCall call, DisplayResult result, int32_t times = 1);
    // DD_OK, or the next injected result of that kind (then consumed).
    DisplayResult takeInjected(DisplayCall call);

    int32_t padBytes() const { return m_padBytes; }

    // The surface's pixels as opaque 0xAARRGGBB rows of its width.
    static std::vector<uint32_t> capture(DisplaySurface& surface);

private:
    struct Injection {
        DisplayResult result;
        int32_t remaining;
    };

    int32_t m_padBytes;
    std::mutex m_lock;
    Injection m_injected[static_cast<int32_t>(DisplayCall::Count)] = {}; // guarded by m_lock
};

class HeadlessDisplaySurface : public DisplaySurface {
public:
    static constexpr uint8_t GUARD_BYTE = 0xA5;

    DisplayResult getDescription(SurfaceDescription& out) override;
    DisplayResult lock(SurfaceDescription& out) override;
    DisplayResult unlock() override;

    // True when no byte between a row's end and the next row was written.
    bool paddingIntact() const;
    int32_t lockDepth() const { return m_lockDepth.load(); }
    // Pixel memory for inspection; not for drawing (lock for that).
    const uint8_t* bytes() const { return m_bytes.data(); }

private:
    friend class HeadlessDisplayDevice;
    HeadlessDisplaySurface(HeadlessDisplayDevice* device, int32_t width, int32_t height, int32_t pitch,
                           PixelFormat format);

    HeadlessDisplayDevice* m_device; // outlives its surfaces
    SurfaceDescription m_description;
    std::vector<uint8_t> m_bytes;
    std::atomic<int32_t> m_lockDepth{0};
};

} // namespace tessaly2::platform
