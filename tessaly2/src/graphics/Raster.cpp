#include "graphics/Raster.h"

#include "graphics/Pixel.h"
#include "graphics/RasterGeometry.h"
#include "graphics/Surface.h"

#include <cstring>

namespace tessaly2 {

namespace {

bool is32(const Surface& surface)
{
    return surface.bytesPerPixel() == 4;
}

uint32_t channelWrite(uint32_t pixel, const ChannelBits& bits, int32_t value)
{
    return (pixel & bits.keep) | (static_cast<uint32_t>(value & 0xFF) << bits.shift);
}

// Runs `pixel(d, s)` over a w x h block of two 32-bit surfaces.
template <typename PixelOp>
void blitBlock(Surface& source, int32_t sx, int32_t sy, Surface& target, int32_t x, int32_t y, int32_t w, int32_t h,
               PixelOp&& pixel)
{
    if (w <= 0 || h <= 0 || !is32(source) || !is32(target))
        return;
    SurfaceLock targetLock(target);
    SurfaceLock sourceLock(source);
    if (!targetLock || !sourceLock)
        return;
    for (int32_t j = 0; j < h; ++j) {
        const uint32_t* from = source.row32(sy + j) + sx;
        uint32_t* to = target.row32(y + j) + x;
        for (int32_t i = 0; i < w; ++i)
            to[i] = pixel(to[i], from[i]);
    }
}

uint32_t alphaWrite(uint32_t d, uint32_t s, int32_t a)
{
    if (a == 0)
        return d;
    if (a == 255)
        return keepAlpha32(d, s);
    return blend32(d, s, a);
}

// Bilinear sampling of red, green and blue: weights from the fixed-point
// fraction, neighbours clamped to the sample area.
struct Bilinear {
    uint32_t p[4]; // (u, v), (u + 1, v), (u, v + 1), (u + 1, v + 1)
    float w[4];
};

Bilinear bilinearAt(const Surface& source, const SampleArea& area, const Sample& sample, bool unsignedV)
{
    const float fu = static_cast<float>(static_cast<int32_t>(sample.fixedU)) * (1.0f / 1048576.0f);
    const float fv = unsignedV ? static_cast<float>(sample.fixedV) * (1.0f / 1048576.0f)
                               : static_cast<float>(static_cast<int32_t>(sample.fixedV)) * (1.0f / 1048576.0f);
    const float a = fu - std::trunc(fu);
    const float b = fv - std::trunc(fv);
    const int32_t u1 = std::min(sample.u + 1, area.x1 - 1);
    const int32_t v1 = std::min(sample.v + 1, area.y1 - 1);
    const uint32_t* row0 = source.row32(sample.v);
    const uint32_t* row1 = source.row32(v1);
    return {{row0[sample.u], row0[u1], row1[sample.u], row1[u1]},
            {(1.0f - a) * (1.0f - b), a * (1.0f - b), (1.0f - a) * b, a * b}};
}

uint32_t bilinearColour(const Bilinear& q)
{
    uint32_t result = 0;
    for (int32_t shift = 16; shift >= 0; shift -= 8) {
        const float c = float((q.p[0] >> shift) & 0xFF) * q.w[0] + float((q.p[1] >> shift) & 0xFF) * q.w[1] +
                        float((q.p[2] >> shift) & 0xFF) * q.w[2] + float((q.p[3] >> shift) & 0xFF) * q.w[3];
        result |= static_cast<uint32_t>(static_cast<int32_t>(c)) << shift;
    }
    return result;
}

// The colour weighted by the four source alphas, drawn at their combined
// weight; nearly transparent results are left out.
uint32_t bilinearAlphaWrite(uint32_t d, const Bilinear& q, int32_t alpha)
{
    int32_t k[4];
    int32_t sum = 0;
    for (int32_t i = 0; i < 4; ++i) {
        k[i] = static_cast<int32_t>(float(q.p[i] >> 24) * q.w[i]);
        sum += k[i];
    }
    const int32_t a = (sum * alpha) >> 8;
    if (a <= 5)
        return d;
    uint32_t result = d & 0xFF000000u;
    for (int32_t shift = 16; shift >= 0; shift -= 8) {
        int32_t c = 0;
        for (int32_t i = 0; i < 4; ++i)
            c += static_cast<int32_t>((q.p[i] >> shift) & 0xFF) * k[i];
        c >>= 8;
        const int32_t dc = static_cast<int32_t>((d >> shift) & 0xFF);
        const int32_t rc = a > 250 ? c : dc + (((c - dc) * a) >> 8);
        result |= static_cast<uint32_t>(rc & 0xFF) << shift;
    }
    return result;
}

enum class Sampling { Nearest, Smooth };

// Visits each target pixel of a rotated blit with its sample, the target
// pixel and whether bilinear sampling applies.
template <typename Write>
void rotatedBlit(Surface& source, Surface& target, const RotatedBlit& blit, Write&& write)
{
    if (!is32(source) || !is32(target))
        return;
    SurfaceLock targetLock(target);
    SurfaceLock sourceLock(source);
    if (!targetLock || !sourceLock)
        return;
    const SampleArea area = sampleArea(blit.sx, blit.sy, blit.sw, blit.sh, source.getWidth(), source.getHeight());
    const Rect clip = intersectRect(blit.clip, target.bounds());
    walkRotated(area, blit.sx, blit.sy, source.getWidth(), source.getHeight(), clip, blit.x, blit.y, blit.cx, blit.cy,
                blit.angle, blit.scale, [&](int32_t tx, int32_t ty, const Sample& sample) {
                    // The last column and row of the rectangle have no right
                    // or lower neighbour: sampled nearest.
                    const bool smooth = blit.smooth && sample.u != area.x1 - 1 && sample.v != area.y1 - 1;
                    uint32_t& d = target.row32(ty)[tx];
                    d = write(d, sample, area, smooth ? Sampling::Smooth : Sampling::Nearest);
                });
}

template <typename Write>
void stretchedBlit(Surface& source, Surface& target, const StretchedBlit& blit, Write&& write)
{
    if (!is32(source) || !is32(target))
        return;
    SurfaceLock targetLock(target);
    SurfaceLock sourceLock(source);
    if (!targetLock || !sourceLock)
        return;
    const SampleArea area = sampleArea(blit.sx, blit.sy, blit.sw, blit.sh, source.getWidth(), source.getHeight());
    const Rect clip = intersectRect(blit.clip, target.bounds());
    walkStretched(area, blit.sx, blit.sy, blit.sw, blit.sh, blit.x, blit.y, blit.w, blit.h, clip,
                  [&](int32_t tx, int32_t ty, const Sample& sample) {
                      const bool smooth = blit.smooth && sample.v != area.y1 - 1;
                      uint32_t& d = target.row32(ty)[tx];
                      d = write(d, sample, area, smooth ? Sampling::Smooth : Sampling::Nearest);
                  });
}

} // namespace

void plotPixel(Surface& surface, int32_t x, int32_t y, uint32_t colour)
{
    if (!is32(surface))
        return;
    SurfaceLock lock(surface);
    if (!lock)
        return;
    uint32_t& d = surface.row32(y)[x];
    d = keepAlpha32(d, colour);
}

void setPixelChannelByte(Surface& surface, int32_t x, int32_t y, int32_t channel, int32_t value)
{
    if (!is32(surface))
        return;
    SurfaceLock lock(surface);
    if (!lock)
        return;
    uint32_t& d = surface.row32(y)[x];
    d = channelWrite(d, channelBitsLenient(channel), value);
}

void blendPixel(Surface& surface, int32_t x, int32_t y, uint32_t colour, int32_t alpha)
{
    if (!is32(surface))
        return;
    SurfaceLock lock(surface);
    if (!lock)
        return;
    uint32_t& d = surface.row32(y)[x];
    d = blend32(d, colour, alpha);
}

void drawLineOpaque(Surface& surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    if (!is32(surface))
        return;
    SurfaceLock lock(surface);
    if (!lock)
        return;
    walkLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        uint32_t& d = surface.row32(y)[x];
        d = keepAlpha32(d, colour);
    });
}

void drawLineBlended(Surface& surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                     int32_t alpha)
{
    walkLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) { blendPixel(surface, x, y, colour, alpha); });
}

void drawChannelLineRaster(Surface& surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t channel,
                           int32_t value)
{
    walkLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) { setPixelChannelByte(surface, x, y, channel, value); });
}

void drawRunOpaque(Surface& surface, int32_t x1, int32_t x2, int32_t y, uint32_t colour)
{
    if (x1 >= x2 || !is32(surface))
        return;
    SurfaceLock lock(surface);
    if (!lock)
        return;
    uint32_t* row = surface.row32(y);
    const uint32_t value = keepAlpha32(row[x1], colour);
    std::fill(row + x1, row + x2, value);
}

void fillRectOpaque(Surface& surface, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    if (w <= 0 || h <= 0 || !is32(surface))
        return;
    SurfaceLock lock(surface);
    if (!lock)
        return;
    for (int32_t j = 0; j < h; ++j) {
        uint32_t* row = surface.row32(y + j) + x;
        for (int32_t i = 0; i < w; ++i)
            row[i] = keepAlpha32(row[i], colour);
    }
}

void fillRectBlended(Surface& surface, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t alpha)
{
    if (w <= 0 || h <= 0 || !is32(surface))
        return;
    SurfaceLock lock(surface);
    if (!lock)
        return;
    for (int32_t j = 0; j < h; ++j) {
        uint32_t* row = surface.row32(y + j) + x;
        for (int32_t i = 0; i < w; ++i)
            row[i] = blend32(row[i], colour, alpha);
    }
}

void fillChannelRectRaster(Surface& surface, int32_t x, int32_t y, int32_t w, int32_t h, int32_t channel,
                           int32_t value)
{
    if (w <= 0 || h <= 0 || !is32(surface))
        return;
    SurfaceLock lock(surface);
    if (!lock)
        return;
    const ChannelBits bits = channelBitsLenient(channel);
    for (int32_t j = 0; j < h; ++j) {
        uint32_t* row = surface.row32(y + j) + x;
        for (int32_t i = 0; i < w; ++i)
            row[i] = channelWrite(row[i], bits, value);
    }
}

void blitOpaque(Surface& source, int32_t sx, int32_t sy, Surface& target, int32_t x, int32_t y, int32_t w, int32_t h)
{
    blitBlock(source, sx, sy, target, x, y, w, h, [](uint32_t, uint32_t s) { return s; });
}

void blitPixelAlpha(Surface& source, int32_t sx, int32_t sy, Surface& target, int32_t x, int32_t y, int32_t w,
                    int32_t h)
{
    blitBlock(source, sx, sy, target, x, y, w, h,
              [](uint32_t d, uint32_t s) { return alphaWrite(d, s, static_cast<int32_t>(s >> 24)); });
}

void blitGlobalAlpha(Surface& source, int32_t sx, int32_t sy, Surface& target, int32_t x, int32_t y, int32_t w,
                     int32_t h, int32_t alpha)
{
    blitBlock(source, sx, sy, target, x, y, w, h, [alpha](uint32_t d, uint32_t s) { return alphaWrite(d, s, alpha); });
}

void blitPixelAlphaScaled(Surface& source, int32_t sx, int32_t sy, Surface& target, int32_t x, int32_t y, int32_t w,
                          int32_t h, int32_t alpha)
{
    blitBlock(source, sx, sy, target, x, y, w, h, [alpha](uint32_t d, uint32_t s) {
        return alphaWrite(d, s, (static_cast<int32_t>(s >> 24) * alpha) >> 8);
    });
}

void copyRect(Surface& source, int32_t sx, int32_t sy, Surface& target, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0 || !is32(source) || !is32(target))
        return;
    SurfaceLock targetLock(target);
    SurfaceLock sourceLock(source);
    if (!targetLock || !sourceLock)
        return;
    for (int32_t j = 0; j < h; ++j)
        std::memmove(target.row32(y + j) + x, source.row32(sy + j) + sx, static_cast<size_t>(w) * 4);
}

void blitRotatedOpaque(Surface& source, Surface& target, const RotatedBlit& blit)
{
    rotatedBlit(source, target, blit, [&](uint32_t d, const Sample& s, const SampleArea& area, Sampling sampling) {
        const uint32_t colour = sampling == Sampling::Smooth ? bilinearColour(bilinearAt(source, area, s, false))
                                                             : source.row32(s.v)[s.u];
        return keepAlpha32(d, colour);
    });
}

void blitRotatedGlobalAlpha(Surface& source, Surface& target, const RotatedBlit& blit, int32_t alpha)
{
    rotatedBlit(source, target, blit, [&](uint32_t d, const Sample& s, const SampleArea& area, Sampling sampling) {
        const uint32_t colour = sampling == Sampling::Smooth ? bilinearColour(bilinearAt(source, area, s, false))
                                                             : source.row32(s.v)[s.u];
        return blend32(d, colour, alpha);
    });
}

void blitRotatedPixelAlpha(Surface& source, Surface& target, const RotatedBlit& blit, int32_t alpha)
{
    rotatedBlit(source, target, blit, [&](uint32_t d, const Sample& s, const SampleArea& area, Sampling sampling) {
        if (sampling == Sampling::Smooth)
            return bilinearAlphaWrite(d, bilinearAt(source, area, s, false), alpha);
        const uint32_t p = source.row32(s.v)[s.u];
        return alphaWrite(d, p, (static_cast<int32_t>(p >> 24) * alpha) >> 8);
    });
}

void blitStretchedOpaque(Surface& source, Surface& target, const StretchedBlit& blit)
{
    stretchedBlit(source, target, blit, [&](uint32_t d, const Sample& s, const SampleArea& area, Sampling sampling) {
        const uint32_t colour = sampling == Sampling::Smooth ? bilinearColour(bilinearAt(source, area, s, true))
                                                             : source.row32(s.v)[s.u];
        return keepAlpha32(d, colour);
    });
}

void blitStretchedGlobalAlpha(Surface& source, Surface& target, const StretchedBlit& blit, int32_t alpha)
{
    stretchedBlit(source, target, blit, [&](uint32_t d, const Sample& s, const SampleArea& area, Sampling sampling) {
        const uint32_t colour = sampling == Sampling::Smooth ? bilinearColour(bilinearAt(source, area, s, true))
                                                             : source.row32(s.v)[s.u];
        return blend32(d, colour, alpha);
    });
}

void blitStretchedPixelAlpha(Surface& source, Surface& target, const StretchedBlit& blit, int32_t alpha)
{
    stretchedBlit(source, target, blit, [&](uint32_t d, const Sample& s, const SampleArea& area, Sampling sampling) {
        if (sampling == Sampling::Smooth)
            return bilinearAlphaWrite(d, bilinearAt(source, area, s, true), alpha);
        const uint32_t p = source.row32(s.v)[s.u];
        return blend32(d, p, (static_cast<int32_t>(p >> 24) * alpha) >> 8);
    });
}

void drawSmoothLineRaster(Surface& surface, float x1, float y1, float x2, float y2, uint32_t colour)
{
    walkSmoothLine(surface.getWidth(), surface.getHeight(), x1, y1, x2, y2,
                   [&](int32_t x, int32_t y, int32_t alpha) { blendPixel(surface, x, y, colour, alpha); });
}

} // namespace tessaly2
