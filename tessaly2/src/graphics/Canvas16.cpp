/*
 * Draws on surfaces with two bytes per pixel by filling in the hooks that the public calls of
 * Canvas forward to. A typical hook adds the origin, cuts or tests against the clip, then lets the
 * global alpha choose between an opaque and a blending raster routine. Image sources first pass
 * through displayCopyOf, which yields the 16-bit copy that the blitters read. Alpha has no place
 * in the pixels and lives in a separate plane, so channel 0 takes its own path. The drawing colour
 * is packed once in setColor, and later calls use that value as it is.
 */
#include "graphics/Canvas16.h"

#include "graphics/ChannelMask.h"
#include "graphics/MemorySurface16.h"
#include "graphics/PolygonFiller.h"
#include "graphics/Raster16.h"
#include "graphics/RasterGeometry.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Canvas16, &Canvas::kClassInfo);

void Canvas16::doSetPixel(Point p)
{
    // The origin goes on before the test because the clip is in surface coordinates.
    p = p + getOrigin();
    if (!insideClip(p) || getAlpha() == 0)
        return;
    if (getAlpha() == 255)
        plotPixel16(*getSurface(), p, packed());
    else
        blendPixel16(*getSurface(), p, packed(), getAlpha());
}

void Canvas16::doSetPixelChannel(int32_t channel, int32_t value, Point p)
{
    // The point is passed on without the origin, since the rectangle fill adds it; adding it here
    // as well would shift the pixel twice.
    fillChannelRect(channel, value, Rect{p, {1, 1}});
}

void Canvas16::doDrawLine(Point a, Point b)
{
    a = a + getOrigin();
    b = b + getOrigin();
    // A clip rectangle is convex, so two ends inside it keep the whole line inside. The line
    // routines are given no clip and depend on this test.
    if (!insideClip(a) || !insideClip(b) || getAlpha() == 0)
        return;
    if (getAlpha() == 255)
        drawLineOpaque16(*getSurface(), a, b, packed());
    else
        drawLineBlended16(*getSurface(), a, b, packed(), getAlpha());
}

void Canvas16::doDrawChannelLine(int32_t channel, int32_t value, Point a, Point b)
{
    a = a + getOrigin();
    b = b + getOrigin();
    if (!insideClip(a) || !insideClip(b))
        return;
    // The global alpha plays no part here; the value is written as given, for channel 0 into the
    // alpha plane.
    if (channel == 0)
        drawAlphaLine16(*getSurface(), a, b, value);
    else
        drawChannelLine16(*getSurface(), a, b, channel, value);
}

void Canvas16::doDrawSmoothLine(PointF a, PointF b)
{
    const PointF origin{static_cast<float>(getOriginX()), static_cast<float>(getOriginY())};
    a = {a.x + origin.x, a.y + origin.y};
    b = {b.x + origin.x, b.y + origin.y};
    // The ends are tested at their rounded positions, but the line is walked with the unrounded
    // ones, so that the coverage follows the exact slope.
    if (!insideClip(roundToPoint(a)) || !insideClip(roundToPoint(b)) || getAlpha() == 0)
        return;
    Surface& target = *getSurface();
    const uint16_t color = packed();
    walkSmoothLine({target.getWidth(), target.getHeight()}, a, b,
                   [&](int32_t x, int32_t y, int32_t alpha) { blendPixel16(target, {x, y}, color, alpha); });
}

void Canvas16::doFillRect(Rect rect)
{
    // The fill routines receive no clip, so the area must be cut first. With origin (5, 0) and
    // clip {0, 0, 30, 30}, a rectangle {10, 0, 20, 5} moves to x 15 and is cut to {15, 0, 15, 5}.
    const Rect area = rect.translated(getOrigin()).intersected(*getClip());
    if (area.isEmpty() || getAlpha() == 0)
        return;
    if (getAlpha() == 255)
        fillRectOpaque16(*getSurface(), area, packed());
    else
        fillRectBlended16(*getSurface(), area, packed(), getAlpha());
}

void Canvas16::doFillChannelRect(int32_t channel, int32_t value, Rect rect)
{
    const Rect area = rect.translated(getOrigin()).intersected(*getClip());
    if (area.isEmpty())
        return;
    if (channel == 0)
        fillAlphaRect16(*getSurface(), area, value);
    else
        fillChannelRect16(*getSurface(), area, channel, value);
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
        // The inner block ends the lock's life before the surface is marked as modified, and the
        // row pointers are used only within it. A failed lock leaves without marking anything.
        SurfaceLock lock(*surface);
        if (!lock)
            return;
        // Only a MemorySurface16 offers an alpha plane here. For another surface the pointer stays
        // null and channel 0 writes nothing.
        const auto* heap = kindCast<MemorySurface16>(surface);
        for (int32_t y = 0; y < filler.getHeight(); ++y) {
            uint16_t* row = surface->row16(y);
            uint8_t* alpha = heap ? heap->alphaRow(y) : nullptr;
            for (int32_t x = 0; x < filler.getWidth(); ++x) {
                const int32_t c = filler.coverageAt(x, y);
                if (c <= 0)
                    continue;
                // Coverage scales the value itself and the result replaces the old channel, with
                // no mixing: value 200 at coverage 128 stores 200 * 128 / 255 = 100, whatever was
                // there before.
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

// The source must not be null. Preparing comes first because it readies the display copy that is
// then fetched; the result is null when that copy is not a MemorySurface16, and callers then draw
// nothing.
MemorySurface16* Canvas16::displayCopyOf(Surface* source)
{
    prepareSource(source);
    return kindCast<MemorySurface16>(source->getDisplayCopy());
}

void Canvas16::doDrawImage(Surface* source, Point to, Rect from)
{
    if (!source)
        return;
    to = to + getOrigin();
    // clipBlit changes both to and from. With a clip starting at x 0, a 10 wide source placed at x
    // -3 ends up at x 0, reading from column 3 with width 7. Doing this first spares a fully
    // clipped source the preparation.
    if (clipBlit(*this, {source->getWidth(), source->getHeight()}, to, from))
        return;
    MemorySurface16* copy = displayCopyOf(source);
    const int32_t alpha = getAlpha();
    if (!copy || alpha == 0)
        return;
    Surface& target = *getSurface();
    // Whether pixels carry their own alpha is asked of the source, not of its copy. Full alpha
    // without per-pixel alpha is the one case that can be a plain copy.
    if (alpha == 255) {
        if (source->hasPerPixelAlpha())
            blitPixelAlpha16(*copy, from, target, to);
        else
            copyRect16(*copy, from, target, to);
    } else if (source->hasPerPixelAlpha()) {
        blitPixelAlphaScaled16(*copy, from, target, to, alpha);
    } else {
        blitGlobalAlpha16(*copy, from, target, to, alpha);
    }
}

void Canvas16::doDrawImageRotated(Surface* source, double angle, double scale, Point to, Rect from, Point centre)
{
    if (!source)
        return;
    MemorySurface16* copy = displayCopyOf(source);
    const int32_t alpha = getAlpha();
    if (!copy || alpha == 0 || getClip()->isEmpty())
        return;
    // A turned rectangle cannot be cut along the axes beforehand, so the clip travels with the
    // blit and from stays whole.
    const RotatedBlit blit{from, to + getOrigin(), centre, false, angle, scale, *getClip()};
    if (alpha == 255 && !source->hasPerPixelAlpha())
        blitRotatedOpaque16(*copy, *getSurface(), blit);
    else if (source->hasPerPixelAlpha())
        blitRotatedPixelAlpha16(*copy, *getSurface(), blit, alpha);
    else
        blitRotatedGlobalAlpha16(*copy, *getSurface(), blit, alpha);
}

void Canvas16::doDrawImageRotatedSmooth(Surface* source, double angle, double scale, Point to, Rect from,
                                        Point centre)
{
    // Smooth turning gives the same result as the plain form on this format.
    doDrawImageRotated(source, angle, scale, to, from, centre);
}

void Canvas16::doDrawImageStretched(Surface* source, Rect from, Rect to)
{
    if (!source)
        return;
    to = to.translated(getOrigin());
    // The sums are made in 64 bits because x plus width can exceed the 32-bit range. A target at x
    // -20 with width 10 ends at -10 and is dropped before the source is prepared.
    if (int64_t{to.x} + to.w < 0 || int64_t{to.y} + to.h < 0 || to.isEmpty())
        return;
    MemorySurface16* copy = displayCopyOf(source);
    const int32_t alpha = getAlpha();
    if (!copy || alpha == 0 || getClip()->isEmpty())
        return;
    // Source and target stay uncut, since the scale comes from their sizes; trimming one of them
    // would distort the image. The clip only limits what is written.
    const StretchedBlit blit{from, to, *getClip(), false};
    if (alpha == 255 && !source->hasPerPixelAlpha())
        blitStretchedOpaque16(*copy, *getSurface(), blit);
    else if (source->hasPerPixelAlpha())
        blitStretchedPixelAlpha16(*copy, *getSurface(), blit, alpha);
    else
        blitStretchedGlobalAlpha16(*copy, *getSurface(), blit, alpha);
}

void Canvas16::doDrawImageStretchedSmooth(Surface* source, Rect from, Rect to)
{
    // Smooth stretched sprites must not vanish on 16-bit desktops.
    doDrawImageStretched(source, from, to);
}

void Canvas16::doCopyImage(Surface* source, Point to, Rect from)
{
    if (!source)
        return;
    to = to + getOrigin();
    if (clipBlit(*this, {source->getWidth(), source->getHeight()}, to, from))
        return;
    MemorySurface16* copy = displayCopyOf(source);
    if (!copy)
        return;
    Surface& target = *getSurface();
    copyRect16(*copy, from, target, to);
    // The classes are compared exactly, so a surface of a derived class on either side gets the
    // colours but not the alpha plane.
    if (copy->getClass() == &MemorySurface16::kClassInfo && target.getClass() == &MemorySurface16::kClassInfo)
        copyAlpha16(*copy, from, target, to);
}

void Canvas16::doFillMasked(ChannelMask* mask, Point to, Rect from)
{
    if (!mask)
        return;
    to = to + getOrigin();
    if (clipBlit(*this, {mask->getWidth(), mask->getHeight()}, to, from) || getAlpha() == 0)
        return;
    // The mask is read directly and needs no display copy; the global alpha is handed on together
    // with the colour.
    fillMasked16(*mask, from, *getSurface(), to, packed(), getAlpha());
}

// The channel number is not used: what gets copied is the alpha plane of the source's display
// copy, and the global alpha has no effect.
void Canvas16::doCopyChannel(Surface* source, int32_t, Point to, Rect from)
{
    if (!source)
        return;
    to = to + getOrigin();
    if (clipBlit(*this, {source->getWidth(), source->getHeight()}, to, from))
        return;
    if (MemorySurface16* copy = displayCopyOf(source))
        copyAlpha16(*copy, from, *getSurface(), to);
}

void Canvas16::doSetChannel(ChannelMask* mask, int32_t, Point to, Rect from)
{
    if (!mask)
        return;
    to = to + getOrigin();
    // Clipped against the mask as well, so that no byte past it is read.
    if (!clipBlit(*this, {mask->getWidth(), mask->getHeight()}, to, from))
        setAlphaFromMask16(*mask, from, *getSurface(), to);
}

void Canvas16::doMinChannel(Surface* source, int32_t, Point to, Rect from)
{
    combineAlphaPlanes(source, to, from, minAlpha16);
}

void Canvas16::doMaxChannel(Surface* source, int32_t, Point to, Rect from)
{
    combineAlphaPlanes(source, to, from, maxAlpha16);
}

void Canvas16::combineAlphaPlanes(Surface* source, Point to, Rect from, AlphaOperation operation)
{
    // Unlike the copying calls, this reads the source itself rather than its display copy, so a
    // source of another kind changes nothing.
    auto* heap = kindCast<MemorySurface16>(source);
    if (!heap)
        return;
    to = to + getOrigin();
    if (!clipBlit(*this, {source->getWidth(), source->getHeight()}, to, from))
        operation(*heap, from, *getSurface(), to);
}

void Canvas16::prepareSource(Surface* source)
{
    if (source)
        prepareDisplayCopy16(*source);
}

void Canvas16::drawHLine(int32_t x1, int32_t x2, int32_t y)
{
    x1 += getOriginX();
    x2 += getOriginX();
    y += getOriginY();
    // The end x2 must lie inside the clip too, although it is not drawn. A run that fails a test
    // is dropped whole, never shortened.
    if (insideClip({x1, y}) && insideClip({x2, y}) && getAlpha() == 255)
        drawRunOpaque16(*getSurface(), x1, x2, y, packed());
}

void Canvas16::setColor(const Color& color)
{
    const Surface* surface = getSurface();
    // The packed value depends on the surface's pixel format, so the conversion needs a surface;
    // without one the colour becomes 0.
    setColorValue(surface ? packPixel(*surface->getPixelFormat(), color.rgb()) : 0);
}

} // namespace tessaly2
