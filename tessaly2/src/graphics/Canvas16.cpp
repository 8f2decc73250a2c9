#include "graphics/Canvas16.h"

#include "graphics/ChannelMask.h"
#include "graphics/MemorySurface16.h"
#include "graphics/PolygonFiller.h"
#include "graphics/Raster16.h"
#include "graphics/RasterGeometry.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Canvas16, &Canvas::classInfo);

void Canvas16::setPixel(int32_t x, int32_t y)
{
    x += getOriginX();
    y += getOriginY();
    if (!insideClip(x, y) || getAlpha() == 0)
        return;
    if (getAlpha() == 255)
        plotPixel16(*getSurface(), x, y, packed());
    else
        blendPixel16(*getSurface(), x, y, packed(), getAlpha());
}

void Canvas16::setPixelChannel(int32_t channel, int32_t value, int32_t x, int32_t y)
{
    fillChannelRect(channel, value, x, y, 1, 1);
}

void Canvas16::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    x1 += getOriginX();
    y1 += getOriginY();
    x2 += getOriginX();
    y2 += getOriginY();
    if (!insideClip(x1, y1) || !insideClip(x2, y2) || getAlpha() == 0)
        return;
    if (getAlpha() == 255)
        drawLineOpaque16(*getSurface(), x1, y1, x2, y2, packed());
    else
        drawLineBlended16(*getSurface(), x1, y1, x2, y2, packed(), getAlpha());
}

void Canvas16::drawChannelLine(int32_t channel, int32_t value, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    x1 += getOriginX();
    y1 += getOriginY();
    x2 += getOriginX();
    y2 += getOriginY();
    if (!insideClip(x1, y1) || !insideClip(x2, y2))
        return;
    if (channel == 0)
        drawAlphaLine16(*getSurface(), x1, y1, x2, y2, value);
    else
        drawChannelLine16(*getSurface(), x1, y1, x2, y2, channel, value);
}

void Canvas16::drawSmoothLine(float x1, float y1, float x2, float y2)
{
    x1 += static_cast<float>(getOriginX());
    y1 += static_cast<float>(getOriginY());
    x2 += static_cast<float>(getOriginX());
    y2 += static_cast<float>(getOriginY());
    if (!insideClip(roundToInt(x1), roundToInt(y1)) || !insideClip(roundToInt(x2), roundToInt(y2)) || getAlpha() == 0)
        return;
    Surface& target = *getSurface();
    const uint16_t colour = packed();
    walkSmoothLine(target.getWidth(), target.getHeight(), x1, y1, x2, y2,
                   [&](int32_t x, int32_t y, int32_t alpha) { blendPixel16(target, x, y, colour, alpha); });
}

void Canvas16::fillRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    const Rect area = intersectRect({x + getOriginX(), y + getOriginY(), w, h}, *getClip());
    if (area.isEmpty() || getAlpha() == 0)
        return;
    if (getAlpha() == 255)
        fillRectOpaque16(*getSurface(), area.x, area.y, area.w, area.h, packed());
    else
        fillRectBlended16(*getSurface(), area.x, area.y, area.w, area.h, packed(), getAlpha());
}

void Canvas16::fillChannelRect(int32_t channel, int32_t value, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const Rect area = intersectRect({x + getOriginX(), y + getOriginY(), w, h}, *getClip());
    if (area.isEmpty())
        return;
    if (channel == 0)
        fillAlphaRect16(*getSurface(), area.x, area.y, area.w, area.h, value);
    else
        fillChannelRect16(*getSurface(), area.x, area.y, area.w, area.h, channel, value);
}

void Canvas16::fillPolygonChannel(int32_t channel, int32_t value, std::span<const PointF> path, bool smooth)
{
    Surface* surface = getSurface();
    if (!surface || !isChannel(channel) || surface->bytesPerPixel() != 2)
        return;
    PolygonFiller filler(*this);
    filler.build(path, smooth);
    // Written straight into the surface, without origin or clip, as on
    // 32-bit canvases: channel 0 into the alpha plane.
    {
        SurfaceLock lock(*surface);
        if (!lock)
            return;
        const auto* heap = kindCast<MemorySurface16>(surface);
        for (int32_t y = 0; y < filler.getHeight(); ++y) {
            uint16_t* row = surface->row16(y);
            uint8_t* alpha = heap ? heap->alphaRow(y) : nullptr;
            for (int32_t x = 0; x < filler.getWidth(); ++x) {
                const int32_t c = filler.coverageAt(x, y);
                if (c <= 0)
                    continue;
                const int32_t v = c >= 255 ? value : value * c / 255;
                if (channel != 0)
                    row[x] = writeChannel16(row[x], channel, v);
                else if (alpha)
                    alpha[x] = static_cast<uint8_t>(v);
            }
        }
    }
    surface->setModified(true);
}

MemorySurface16* Canvas16::displayCopyOf(Surface* source)
{
    prepareSource(source);
    return kindCast<MemorySurface16>(source->getDisplayCopy());
}

void Canvas16::drawImage(Surface* source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    if (!source)
        return;
    x += getOriginX();
    y += getOriginY();
    if (clipBlit(*this, source->getWidth(), source->getHeight(), x, y, sx, sy, sw, sh))
        return;
    MemorySurface16* copy = displayCopyOf(source);
    const int32_t alpha = getAlpha();
    if (!copy || alpha == 0)
        return;
    Surface& target = *getSurface();
    if (alpha == 255) {
        if (source->hasPerPixelAlpha())
            blitPixelAlpha16(*copy, sx, sy, sw, sh, target, x, y);
        else
            copyRect16(*copy, sx, sy, sw, sh, target, x, y);
    } else if (source->hasPerPixelAlpha()) {
        blitPixelAlphaScaled16(*copy, sx, sy, sw, sh, target, x, y, alpha);
    } else {
        blitGlobalAlpha16(*copy, sx, sy, sw, sh, target, x, y, alpha);
    }
}

void Canvas16::drawImageRotated(Surface* source, double angle, double scale, int32_t x, int32_t y, int32_t sx,
                                int32_t sy, int32_t sw, int32_t sh, int32_t cx, int32_t cy)
{
    if (!source)
        return;
    MemorySurface16* copy = displayCopyOf(source);
    const int32_t alpha = getAlpha();
    if (!copy || alpha == 0 || getClip()->isEmpty())
        return;
    const RotatedBlit blit{sx, sy, sw, sh, x + getOriginX(), y + getOriginY(), cx, cy, false, angle, scale, *getClip()};
    if (alpha == 255 && !source->hasPerPixelAlpha())
        blitRotatedOpaque16(*copy, *getSurface(), blit);
    else if (source->hasPerPixelAlpha())
        blitRotatedPixelAlpha16(*copy, *getSurface(), blit, alpha);
    else
        blitRotatedGlobalAlpha16(*copy, *getSurface(), blit, alpha);
}

void Canvas16::drawImageRotatedSmooth(Surface* source, double angle, double scale, int32_t x, int32_t y, int32_t sx,
                                      int32_t sy, int32_t sw, int32_t sh, int32_t cx, int32_t cy)
{
    drawImageRotated(source, angle, scale, x, y, sx, sy, sw, sh, cx, cy);
}

void Canvas16::drawImageStretched(Surface* source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t x,
                                  int32_t y, int32_t w, int32_t h)
{
    if (!source)
        return;
    x += getOriginX();
    y += getOriginY();
    if (int64_t{x} + w < 0 || int64_t{y} + h < 0 || w <= 0 || h <= 0)
        return;
    MemorySurface16* copy = displayCopyOf(source);
    const int32_t alpha = getAlpha();
    if (!copy || alpha == 0 || getClip()->isEmpty())
        return;
    const StretchedBlit blit{sx, sy, sw, sh, x, y, w, h, *getClip(), false};
    if (alpha == 255 && !source->hasPerPixelAlpha())
        blitStretchedOpaque16(*copy, *getSurface(), blit);
    else if (source->hasPerPixelAlpha())
        blitStretchedPixelAlpha16(*copy, *getSurface(), blit, alpha);
    else
        blitStretchedGlobalAlpha16(*copy, *getSurface(), blit, alpha);
}

void Canvas16::drawImageStretchedSmooth(Surface* source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t x,
                                        int32_t y, int32_t w, int32_t h)
{
    // Smooth stretched sprites must not vanish on 16-bit desktops.
    drawImageStretched(source, sx, sy, sw, sh, x, y, w, h);
}

void Canvas16::copyImage(Surface* source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    if (!source)
        return;
    x += getOriginX();
    y += getOriginY();
    if (clipBlit(*this, source->getWidth(), source->getHeight(), x, y, sx, sy, sw, sh))
        return;
    MemorySurface16* copy = displayCopyOf(source);
    if (!copy)
        return;
    Surface& target = *getSurface();
    copyRect16(*copy, sx, sy, sw, sh, target, x, y);
    if (copy->getClass() == &MemorySurface16::classInfo && target.getClass() == &MemorySurface16::classInfo)
        copyAlpha16(*copy, sx, sy, sw, sh, target, x, y);
}

void Canvas16::fillMasked(ChannelMask* mask, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    if (!mask)
        return;
    x += getOriginX();
    y += getOriginY();
    if (clipBlit(*this, mask->getWidth(), mask->getHeight(), x, y, sx, sy, sw, sh) || getAlpha() == 0)
        return;
    fillMasked16(*mask, sx, sy, sw, sh, *getSurface(), x, y, packed(), getAlpha());
}

void Canvas16::copyChannel(Surface* source, int32_t, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                           int32_t sh)
{
    if (!source)
        return;
    x += getOriginX();
    y += getOriginY();
    if (clipBlit(*this, source->getWidth(), source->getHeight(), x, y, sx, sy, sw, sh))
        return;
    if (MemorySurface16* copy = displayCopyOf(source))
        copyAlpha16(*copy, sx, sy, sw, sh, *getSurface(), x, y);
}

void Canvas16::setChannel(ChannelMask* mask, int32_t, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                          int32_t sh)
{
    if (!mask)
        return;
    x += getOriginX();
    y += getOriginY();
    // Clipped against the mask as well, so that no byte past it is read.
    if (!clipBlit(*this, mask->getWidth(), mask->getHeight(), x, y, sx, sy, sw, sh))
        setAlphaFromMask16(*mask, sx, sy, sw, sh, *getSurface(), x, y);
}

void Canvas16::minChannel(Surface* source, int32_t, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                          int32_t sh)
{
    combineAlphaPlanes(source, x, y, sx, sy, sw, sh, minAlpha16);
}

void Canvas16::maxChannel(Surface* source, int32_t, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                          int32_t sh)
{
    combineAlphaPlanes(source, x, y, sx, sy, sw, sh, maxAlpha16);
}

void Canvas16::combineAlphaPlanes(Surface* source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                  AlphaOperation operation)
{
    auto* heap = kindCast<MemorySurface16>(source);
    if (!heap)
        return;
    x += getOriginX();
    y += getOriginY();
    if (!clipBlit(*this, source->getWidth(), source->getHeight(), x, y, sx, sy, sw, sh))
        operation(*heap, sx, sy, sw, sh, *getSurface(), x, y);
}

void Canvas16::prepareSource(Surface* source)
{
    if (!source)
        return;
    if (source->bytesPerPixel() != 4) {
        // A 16-bit source is its own copy: nothing to convert.
        source->setModified(false);
        return;
    }
    auto* copy = kindCast<MemorySurface16>(source->getDisplayCopy());
    SurfaceLock lock(*source);
    if (!lock)
        return;
    if (!copy) {
        MemorySurface16* fresh = convertSurfaceTo16(*source);
        if (!fresh)
            return;
        fresh->setPerPixelAlpha(source->hasPerPixelAlpha());
        source->setDisplayCopy(fresh);
        source->setModified(false);
    } else if (source->isModified()) {
        reconvertSurfaceTo16(*source, *copy);
        source->setModified(false);
    }
}

void Canvas16::drawHLine(int32_t x1, int32_t x2, int32_t y)
{
    x1 += getOriginX();
    x2 += getOriginX();
    y += getOriginY();
    if (insideClip(x1, y) && insideClip(x2, y) && getAlpha() == 255)
        drawRunOpaque16(*getSurface(), x1, x2, y, packed());
}

void Canvas16::setColor(const Color& colour)
{
    const Surface* surface = getSurface();
    setColourValue(surface ? packPixel(*surface->getPixelFormat(), colour.rgb()) : 0);
}

} // namespace tessaly2
