#pragma once
// Surfaces for the renderer's tests: heap surfaces filled with a pattern,
// device surfaces with padded rows, pixel access by (x, y), and a writer that
// saves a surface as PNG so that a test or a person can look at a scene.
// Header-only, so that only tests that draw link the engine's graphics.

#include "core/Ref.h"
#include "graphics/Canvas.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/Geometry.h"
#include "graphics/MemorySurface16.h"
#include "graphics/MemorySurface32.h"
#include "platform/DisplayDevice.h"
#include "platform/PngWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

// Failure messages show points and rectangles as numbers.
namespace tessaly2 {

inline void PrintTo(Point p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

inline void PrintTo(Size s, std::ostream* os)
{
    *os << s.w << " x " << s.h;
}

inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

} // namespace tessaly2

namespace korvane::testing {

inline uint32_t pixel32(const tessaly2::Surface& surface, int32_t x, int32_t y)
{
    return surface.row32(y)[x];
}

// The smallest rectangle holding every pixel that is not 0.
inline tessaly2::Rect paintedBounds(const tessaly2::Surface& surface)
{
    int32_t left = surface.getWidth(), top = surface.getHeight(), right = -1, bottom = -1;
    for (int32_t y = 0; y < surface.getHeight(); ++y)
        for (int32_t x = 0; x < surface.getWidth(); ++x)
            if (pixel32(surface, x, y) != 0) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? tessaly2::Rect{} : tessaly2::Rect{left, top, right - left + 1, bottom - top + 1};
}

inline void setPixel32(tessaly2::Surface& surface, int32_t x, int32_t y, uint32_t value)
{
    surface.row32(y)[x] = value;
}

inline void fill32(tessaly2::Surface& surface, uint32_t value)
{
    for (int32_t y = 0; y < surface.getHeight(); ++y)
        for (int32_t x = 0; x < surface.getWidth(); ++x)
            surface.row32(y)[x] = value;
}

inline tessaly2::Ref<tessaly2::MemorySurface32> makeSurface32(int32_t width, int32_t height, uint32_t value = 0)
{
    tessaly2::Ref<tessaly2::MemorySurface32> surface(tessaly2::createSurface32(width, height));
    fill32(*surface, value);
    return surface;
}

// A deterministic generator for randomised cases (seeded per test).
class TestRandom {
public:
    explicit TestRandom(uint64_t seed) : m_state(seed * 2862933555777941757ull + 3037000493ull) {}
    uint32_t next()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(m_state >> 32);
    }
    // A value in [low, high].
    int32_t range(int32_t low, int32_t high)
    {
        return low + static_cast<int32_t>(next() % static_cast<uint32_t>(high - low + 1));
    }

private:
    uint64_t m_state;
};

inline void fillRandom32(tessaly2::Surface& surface, TestRandom& random)
{
    for (int32_t y = 0; y < surface.getHeight(); ++y)
        for (int32_t x = 0; x < surface.getWidth(); ++x)
            surface.row32(y)[x] = random.next();
}

// Device surfaces with padded rows; the device must outlive them.
struct PaddedSurfaces {
    tessaly2::platform::HeadlessDisplayDevice device{20};

    tessaly2::platform::DeviceRef<tessaly2::platform::HeadlessDisplaySurface>
    create(int32_t width, int32_t height, tessaly2::PixelFormat format)
    {
        tessaly2::platform::DeviceRef<tessaly2::platform::DisplaySurface> surface;
        device.createOffscreenSurface(width, height, format, surface);
        return tessaly2::platform::DeviceRef<tessaly2::platform::HeadlessDisplaySurface>(
            static_cast<tessaly2::platform::HeadlessDisplaySurface*>(surface.detach()));
    }
};

// Writes a 32-bit surface (any pitch) or a 16-bit one as an opaque PNG.
inline bool writeSurfacePng(tessaly2::Surface& surface, const std::string& path)
{
    tessaly2::SurfaceLock lock(surface);
    if (!lock)
        return false;
    const int32_t width = surface.getWidth();
    const int32_t height = surface.getHeight();
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t argb;
            if (surface.bytesPerPixel() == 4) {
                argb = surface.row32(y)[x];
            } else {
                const uint32_t p = surface.row16(y)[x];
                const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
                argb = ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
            }
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = argb | 0xFF000000u;
        }
    }
    return tessaly2::platform::writePng(path, pixels.data(), width, height, width * 4);
}

inline bool writeCanvasPng(tessaly2::Canvas& canvas, const std::string& path)
{
    return canvas.getSurface() && writeSurfacePng(*canvas.getSurface(), path);
}

} // namespace korvane::testing
