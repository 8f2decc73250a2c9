#pragma once
// The display device: our stand-in for the system's drawing surfaces. It
// hands out surfaces in exactly ARGB8888 or RGB565, each with a pitch, that
// are locked for direct pixel access and unlocked again, and a primary
// surface that stands for a window: a blit into it is handed to the window
// (HostWindow::presentFrame), which keeps the picture and fits it to its
// client area. A blit of the source's own size at 0, 0 goes to the window
// straight from the source's pixels; any other is first stretched to the
// client area in the primary surface's own memory. Results are the device's
// numbered codes below, negative on failure.

#include "platform/DeviceRef.h"
#include "tessaly2/HostWindow.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace tessaly2::platform {

using DisplayResult = int32_t;

// Numbered as the display code of the engine expects them.
constexpr DisplayResult DD_OK = 0;
constexpr DisplayResult DDERR_GENERIC = static_cast<int32_t>(0x80004005u);
constexpr DisplayResult DDERR_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr DisplayResult DDERR_INVALIDPARAMS = static_cast<int32_t>(0x80070057u);
constexpr DisplayResult DDERR_PRIMARYSURFACEALREADYEXISTS = static_cast<int32_t>(0x887600E1u);
constexpr DisplayResult DDERR_NOTLOCKED = static_cast<int32_t>(0x887600E6u);
constexpr DisplayResult DDERR_OUTOFVIDEOMEMORY = static_cast<int32_t>(0x8876017Cu);
constexpr DisplayResult DDERR_SURFACEBUSY = static_cast<int32_t>(0x887601AEu);
constexpr DisplayResult DDERR_SURFACELOST = static_cast<int32_t>(0x887601C2u);
constexpr DisplayResult DDERR_NODIRECTDRAWHW = static_cast<int32_t>(0x88760233u);
constexpr DisplayResult DDERR_HWNDALREADYSET = static_cast<int32_t>(0x8876023Bu);

// Surface capabilities.
constexpr uint32_t DDSCAPS_ALPHA = 0x2;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x4000;

// Cooperative levels.
constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
constexpr uint32_t DDSCL_NORMAL = 0x8;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;

// Blit flags.
constexpr uint32_t DDBLT_WAIT = 0x1000000;

constexpr bool displaySucceeded(DisplayResult result)
{
    return result >= 0;
}

constexpr int32_t bytesPerPixel(PixelFormat format)
{
    return format == PixelFormat::Rgb565 ? 2 : 4;
}

struct DisplayRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// What a surface describes of itself; `pixels` is set by a lock only.
struct SurfaceDescription {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0; // bytes from one row to the next, at least width x bytes per pixel
    PixelFormat format = PixelFormat::Argb8888;
    void* pixels = nullptr;
};

// A device surface, counted like the system's: made with one reference (the
// DeviceRef the maker fills adopts it), deleted by the release that drops
// the last.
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

// The device, counted like its surfaces; each surface holds a reference to
// its device. A device made on the stack is simply never released to 0.
class DisplayDevice {
public:
    DisplayDevice(const DisplayDevice&) = delete;
    DisplayDevice& operator=(const DisplayDevice&) = delete;
    virtual ~DisplayDevice() = default;

    uint32_t addRef();
    uint32_t release();

    // The desktop's bits per pixel.
    virtual DisplayResult getDisplayModeBits(int32_t& bits) = 0;
    // DDSCL_NORMAL for a window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN for the screen.
    virtual DisplayResult setCooperativeLevel(HostWindow* window, uint32_t level) = 0;
    virtual DisplayResult setDisplayMode(int32_t width, int32_t height, int32_t bits) = 0;
    // An off-screen surface in system memory; `out` holds it, or nothing on failure.
    virtual DisplayResult createOffscreenSurface(int32_t width, int32_t height, PixelFormat format,
                                                 DeviceRef<DisplaySurface>& out) = 0;
    // The primary surface (capabilities include DDSCAPS_PRIMARYSURFACE) in
    // the desktop's format; it is empty until something is blitted into it.
    virtual DisplayResult createPrimarySurface(uint32_t capabilities, DeviceRef<DisplaySurface>& out) = 0;
    // Binds a primary surface to the window it shows: blits into it are
    // handed to the window.
    virtual DisplayResult setClipper(DisplaySurface& primary, HostWindow* window) = 0;
    // Copies `source` rectangle onto `target` rectangle, stretching by
    // nearest pixel (the pixel whose centre is nearest the target pixel's).
    // Both surfaces must have the same format. Any thread; a blit and a
    // repaint of one primary surface exclude each other. `written` (when
    // writtenCount is 0 or more) are the parts of the source, in its own
    // coordinates, that changed since its last blit to this primary
    // surface; a window given the picture straight looks only inside them.
    virtual DisplayResult blt(DisplaySurface& target, const DisplayRect& targetRect, DisplaySurface& source,
                              const DisplayRect& sourceRect, uint32_t flags, const FrameArea* written = nullptr,
                              int32_t writtenCount = -1) = 0;
    // Hands the primary surface's last stretched picture to its window
    // again; nothing when it has none (a picture handed over straight stays
    // with the window, which shows it again itself). Any thread.
    virtual DisplayResult repaint(DisplaySurface& primary) = 0;
    virtual DisplayResult waitForVerticalBlank() = 0;
    virtual DisplayResult restore(DisplaySurface& surface) = 0;

protected:
    DisplayDevice() = default;

private:
    std::atomic<uint32_t> m_refs{1};
};

// Makes the process's device into `out`; a test may install a maker of its
// own, null restoring the usual one.
DisplayResult createDisplayDevice(DeviceRef<DisplayDevice>& out);
void setDisplayDeviceMaker(std::function<DisplayResult(DeviceRef<DisplayDevice>& out)> maker);

// The device calls whose result a test can force.
enum class DisplayCall : int32_t {
    CreateSurface,
    GetDescription,
    Lock,
    Unlock,
    GetDisplayMode,
    SetCooperativeLevel,
    SetDisplayMode,
    CreatePrimary,
    SetClipper,
    Blt,
    WaitForVerticalBlank,
    Restore,
    Count
};

class MemoryDisplaySurface;

// The device over system memory that the game runs on: the desktop is the
// host's window, which takes 32-bit frames, so the desktop reports 32 bits.
// Any call can be made to fail with an injected result, and every call is
// counted. Thread-safe.
class MemoryDisplayDevice : public DisplayDevice {
public:
    // Rows are padded by `padBytes` rounded up to a multiple of 4.
    explicit MemoryDisplayDevice(int32_t padBytes = 0);

    DisplayResult getDisplayModeBits(int32_t& bits) override;
    DisplayResult setCooperativeLevel(HostWindow* window, uint32_t level) override;
    DisplayResult setDisplayMode(int32_t width, int32_t height, int32_t bits) override;
    DisplayResult createOffscreenSurface(int32_t width, int32_t height, PixelFormat format,
                                         DeviceRef<DisplaySurface>& out) override;
    DisplayResult createPrimarySurface(uint32_t capabilities, DeviceRef<DisplaySurface>& out) override;
    DisplayResult setClipper(DisplaySurface& primary, HostWindow* window) override;
    DisplayResult blt(DisplaySurface& target, const DisplayRect& targetRect, DisplaySurface& source,
                      const DisplayRect& sourceRect, uint32_t flags, const FrameArea* written = nullptr,
                      int32_t writtenCount = -1) override;
    DisplayResult repaint(DisplaySurface& primary) override;
    // Sleeps to the next 60 Hz boundary of the clock.
    DisplayResult waitForVerticalBlank() override;
    DisplayResult restore(DisplaySurface& surface) override;

    // The next `times` calls of that kind fail with `result` (ignored when it
    // is not a failure code).
    void injectResult(DisplayCall call, DisplayResult result, int32_t times = 1);
    // DD_OK, or the next injected result of that kind (then consumed); counts the call.
    DisplayResult takeInjected(DisplayCall call);
    int32_t callCount(DisplayCall call);
    // The depth getDisplayModeBits reports (32 unless set).
    void setDesktopBits(int32_t bits) { m_desktopBits.store(bits); }
    uint32_t cooperativeLevel() const { return m_level.load(); }

    int32_t padBytes() const { return m_padBytes; }

private:
    struct Injection {
        DisplayResult result;
        int32_t remaining;
    };

    int32_t m_padBytes;
    std::atomic<int32_t> m_desktopBits{32};
    std::atomic<int32_t> m_modeBits{0}; // set by a display mode, 0 when the desktop's is in force
    std::atomic<uint32_t> m_level{0};
    std::mutex m_lock;
    Injection m_injected[static_cast<int32_t>(DisplayCall::Count)] = {}; // guarded by m_lock
    int32_t m_calls[static_cast<int32_t>(DisplayCall::Count)] = {};      // guarded by m_lock
};

// The same device for tests and the headless host: its surfaces pad every
// row by default, so that code which steps rows by width instead of pitch
// draws visibly wrong, and the vertical-blank wait returns at once.
class HeadlessDisplayDevice : public MemoryDisplayDevice {
public:
    explicit HeadlessDisplayDevice(int32_t padBytes = 20) : MemoryDisplayDevice(padBytes) {}

    DisplayResult waitForVerticalBlank() override;

    // The surface's pixels as opaque 0xAARRGGBB rows of its width.
    static std::vector<uint32_t> capture(DisplaySurface& surface);
};

// Fills the padding of every row with a guard pattern that `paddingIntact`
// checks.
class MemoryDisplaySurface : public DisplaySurface {
public:
    static constexpr uint8_t kGuardByte = 0xA5;

    DisplayResult getDescription(SurfaceDescription& out) override;
    DisplayResult lock(SurfaceDescription& out) override;
    DisplayResult unlock() override;

    // True when no byte between a row's end and the next row was written.
    bool paddingIntact() const;
    int32_t lockDepth() const { return m_lockDepth.load(); }
    // Pixel memory for inspection; not for drawing (lock for that).
    const uint8_t* bytes() const { return m_bytes.data(); }
    bool isPrimary() const { return m_primary; }

private:
    friend class MemoryDisplayDevice;
    MemoryDisplaySurface(MemoryDisplayDevice* device, int32_t width, int32_t height, int32_t padBytes,
                         PixelFormat format, bool primary);
    // Sizes the memory for width x height, cleared; guarded by m_pixelsLock.
    void allocate(int32_t width, int32_t height);

    const DeviceRef<MemoryDisplayDevice> m_device;
    const bool m_primary;
    const int32_t m_padBytes;
    // Guards the description and memory of a primary surface, which blits
    // resize and repaints read on another thread.
    mutable std::mutex m_pixelsLock;
    SurfaceDescription m_description;
    std::vector<uint8_t> m_bytes;
    HostWindow* m_window = nullptr; // the clipper's window; not owned
    std::vector<FrameArea> m_written; // a blit's parts written, moved to the frame's coordinates
    bool m_hasPicture = false;
    std::atomic<int32_t> m_lockDepth{0};
};

using HeadlessDisplaySurface = MemoryDisplaySurface;

} // namespace tessaly2::platform
