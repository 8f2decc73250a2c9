#pragma once
// A rectangle of pixels in one of two formats: 32-bit ARGB 8888, the
// working format of every image, or 16-bit RGB 565 with a separate alpha
// plane for 16-bit desktops. Pixels are reached through `row` and the
// pitch only; the pointer is valid between lock and unlock.

#include "core/Object.h"
#include "graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly2 {

class Canvas;
class ChannelView;

class Surface : public Object {
    TESSALY2_CLASS_INFO
public:
    // Thirteen words describing a format; losses and shifts are derived from
    // the masks by setPixelFormatShifts.
    struct PixelFormat {
        uint32_t bytesPerPixel = 0;
        uint32_t alphaMask = 0;
        uint32_t redMask = 0;
        uint32_t greenMask = 0;
        uint32_t blueMask = 0;
        uint32_t alphaLoss = 0;
        uint32_t redLoss = 0;
        uint32_t greenLoss = 0;
        uint32_t blueLoss = 0;
        uint32_t alphaShift = 0;
        uint32_t redShift = 0;
        uint32_t greenShift = 0;
        uint32_t blueShift = 0;
    };

    ~Surface() override;

    virtual int32_t getWidth() const { return m_width; }
    virtual void setWidth(int32_t width) { m_width = width; }
    virtual int32_t getHeight() const { return m_height; }
    virtual void setHeight(int32_t height) { m_height = height; }
    virtual int32_t getPitch() const { return m_pitch; }
    virtual void setPitch(int32_t pitch) { m_pitch = pitch; }
    // Index of pixel (x, y) in `pixels`, counted in pixels of the format.
    virtual int32_t pixelIndex(int32_t x, int32_t y) const = 0;
    virtual const PixelFormat* getPixelFormat() const { return &m_format; }
    virtual void setPixelFormat(const PixelFormat* format) { m_format = *format; }
    // Makes the pixel pointer valid; true on success.
    virtual bool lock() = 0;
    virtual bool unlock() = 0;
    void* getPixels() const { return m_pixels; }
    void setPixels(void* pixels)
    {
        if (pixels != m_pixels)
            bumpVersion();
        m_pixels = pixels;
    }
    // A new canvas for this surface (reference count 0).
    virtual Canvas* createCanvas() = 0;
    // A new view of one channel; null for 16-bit surfaces.
    virtual ChannelView* createChannelView(int32_t channel) = 0;
    virtual void freePixels() = 0;

    int32_t bytesPerPixel() const { return static_cast<int32_t>(m_format.bytesPerPixel); }
    Rect bounds() const { return {0, 0, m_width, m_height}; }

    // Row y of the pixels as the format's word; only while locked.
    template <typename Pixel>
    Pixel* row(int32_t y) const
    {
        return reinterpret_cast<Pixel*>(static_cast<uint8_t*>(m_pixels) + static_cast<ptrdiff_t>(y) * m_pitch);
    }
    uint32_t* row32(int32_t y) const { return row<uint32_t>(y); }
    uint16_t* row16(int32_t y) const { return row<uint16_t>(y); }

    // The copy in the display's format; the surface itself when there is none.
    Surface* getDisplayCopy() const { return m_displayCopy; }
    // Holds one reference on a copy that is another surface.
    void setDisplayCopy(Surface* copy);
    bool isModified() const { return m_modified; }
    void setModified(bool modified)
    {
        m_modified = modified;
        if (modified)
            bumpVersion();
    }
    bool hasPerPixelAlpha() const { return m_perPixelAlpha; }
    void setPerPixelAlpha(bool perPixelAlpha) { m_perPixelAlpha = perPixelAlpha; }
    // Nothing reads the alpha byte of a surface marked so (the display's back
    // buffer, whose presented pixels are made opaque): opaque blits onto it
    // may write the source's alpha byte instead of keeping its own.
    bool isAlphaUnused() const { return m_alphaUnused; }
    void setAlphaUnused(bool unused) { m_alphaUnused = unused; }
    int32_t getFrameCount() const { return m_frameCount; }
    void setFrameCount(int32_t frameCount) { m_frameCount = frameCount; }

    // Damage. The content version changes with every write that is noted
    // here or that goes through a lock. A recording surface (the display's
    // back buffer) also keeps the rectangles written since its last base
    // copy and since its last present: a drawing call notes the rectangle
    // it may write (a WriteNote for its span) before it locks, and a lock
    // taken outside every note counts as a write of the whole surface, so
    // that a writer which notes nothing is never missed.
    uint64_t getVersion() const { return m_version; }
    // Versions come from one count for all surfaces, so that no two
    // surfaces, nor two at one address in turn, ever share one.
    void bumpVersion();
    void restoreVersion(uint64_t version) { m_version = version; }
    void setRecording(bool recording);
    bool isRecording() const { return m_recording; }
    // Any part outside the surface is left out.
    void noteWrite(const Rect& rect);
    void noteWriteAll();
    // Called by lock implementations: a first lock outside a note writes everything.
    void noteLocked(int32_t depthBefore);
    // What was written since the last present: false when it is not known
    // (the whole surface, or no present yet); then `rects` is left empty.
    bool writtenSincePresent(std::vector<Rect>& rects) const;
    void presented();
    // The base copy's bookkeeping (Canvas::copyBase).
    struct BaseCopy {
        const Surface* base = nullptr;
        uint64_t version = 0;
        Point at;
        int32_t width = 0;
        int32_t height = 0;
        bool operator==(const BaseCopy&) const = default;
    };
    // The last base copy and the rectangles written since; false when the
    // whole surface may differ from it.
    bool writtenSinceBase(const BaseCopy& base, std::vector<Rect>& rects) const;
    void baseCopied(const BaseCopy& base);

    // Marks a span in which the rectangle noted is all that a drawing call
    // writes on `surface`; the locks inside it are covered.
    class WriteNote {
    public:
        WriteNote(Surface* surface, const Rect& rect);
        ~WriteNote();
        WriteNote(const WriteNote&) = delete;
        WriteNote& operator=(const WriteNote&) = delete;

    private:
        Surface* m_surface;
        bool m_outer = false;
    };

protected:
    Surface() = default;

    static uint64_t nextVersion();

    // Width, height and format for a new surface, with shifts derived.
    void initFormat(int32_t width, int32_t height, uint32_t bytes, uint32_t alpha, uint32_t red, uint32_t green,
                    uint32_t blue);

private:
    Surface* m_displayCopy = this;
    int32_t m_width = 0;
    int32_t m_height = 0;
    PixelFormat m_format;
    int32_t m_pitch = 0;
    bool m_modified = false;
    bool m_perPixelAlpha = true;
    bool m_alphaUnused = false;
    int32_t m_frameCount = 1;
    void* m_pixels = nullptr;
    uint64_t m_version = nextVersion();
    // Recording state; see setRecording.
    bool m_recording = false;
    bool m_noteOpen = false;
    bool m_allSincePresent = true;
    bool m_allSinceBase = true;
    std::vector<Rect> m_sincePresent;
    std::vector<Rect> m_sinceBase;
    BaseCopy m_base;
};

// Surfaces are bounded well below what 32-bit pixel indices can address.
inline bool isValidSurfaceSize(int32_t width, int32_t height)
{
    return width >= 0 && height >= 0 && int64_t{width} * height <= (int64_t{1} << 28);
}

// Fills the loss and shift words of a format from its four masks.
void setPixelFormatShifts(Surface::PixelFormat& format);
// Packs 0xAARRGGBB into a pixel value of the format: the upper bits of
// each channel, no rounding.
uint32_t packPixel(const Surface::PixelFormat& format, uint32_t color);

// Locks a surface for the scope; false when the lock failed or there is no
// pixel memory, and then nothing may be drawn.
class SurfaceLock {
public:
    explicit SurfaceLock(Surface& surface) : m_surface(surface), m_locked(surface.lock())
    {
        m_usable = m_locked && surface.getPixels() != nullptr;
    }
    // A lock for reading only: the surface's content version stays.
    enum ForReading { Reading };
    SurfaceLock(Surface& surface, ForReading) : m_surface(surface), m_locked(lockForReading(surface))
    {
        m_usable = m_locked && surface.getPixels() != nullptr;
    }
    ~SurfaceLock()
    {
        if (m_locked)
            m_surface.unlock();
    }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;
    explicit operator bool() const { return m_usable; }

private:
    static bool lockForReading(Surface& surface);

    Surface& m_surface;
    bool m_locked;
    bool m_usable = false;
};

} // namespace tessaly2
