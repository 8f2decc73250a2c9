/*
 * Draws points, lines, rectangles, polygons, images and text onto one surface, using a shared
 * origin, clip, colour, alpha and font. A typical call shifts its coordinates by the origin,
 * limits them to m_clip, which is in surface coordinates, and then picks an opaque or a blending
 * raster routine by m_alpha and the source's own alpha. Without a surface the clip is the default
 * rectangle, so the tests against it also stand guard over m_surface. copyBase at the end restores
 * a background, copying just the parts drawn over where it can.
 */
#include "graphics/Canvas.h"

#include "graphics/ChannelMask.h"
#include "graphics/FontData.h"
#include "graphics/PolygonFiller.h"
#include "graphics/Raster.h"
#include "graphics/RasterGeometry.h"
#include "graphics/Surface.h"

#include <cmath>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Canvas, &Object::kClassInfo);

int32_t roundToInt(float value)
{
    // nearbyint in the default rounding mode takes halves to the even neighbour, so 2.5 gives 2
    // and 3.5 gives 4.
    return saturateToInt32(std::nearbyint(static_cast<double>(value)));
}

// True means that nothing is left to draw, so callers stop on it; false means that to and from
// have been trimmed together.
bool clipBlit(const Canvas& canvas, Size sourceSize, Point& to, Rect& from)
{
    const Surface* surface = canvas.getSurface();
    if (!surface)
        return true;
    return clipBlitRect(sourceSize, {surface->getWidth(), surface->getHeight()}, *canvas.getClip(), to, from);
}

// Each axis is trimmed alone. With a 100-wide source, a 640-wide target and clip, to.x = -10,
// from.x = 0 and from.w = 50, low is 0 and high is 40, so the copy becomes 40 pixels from source
// column 10 to target column 0. When it returns true, to and from keep the caller's values.
bool clipBlitRect(Size sourceSize, Size targetSize, const Rect& clip, Point& to, Rect& from)
{
    // One axis; 64-bit so that no sum of the caller's values can overflow.
    const auto clipAxis = [](int64_t& d, int64_t& s, int64_t& size, int64_t sourceSize, int64_t targetSize,
                             int64_t clipStart, int64_t clipSize) {
        if (d >= targetSize)
            return false;
        if (s + size > sourceSize)
            size = sourceSize - s;
        // A negative source start moves the target along by the same amount, so the remaining
        // pixels keep their places: s = -5, d = 10 and size 20 become s = 0, d = 15 and size 15.
        if (s < 0) {
            d -= s;
            size += s;
            s = 0;
        }
        const int64_t low = std::max(std::max(d, int64_t{0}), clipStart);
        const int64_t high = std::min(targetSize, std::min(clipStart + clipSize, d + size));
        if (low >= high)
            return false;
        s += low - d;
        if (s >= sourceSize)
            return false;
        d = low;
        size = high - low;
        return true;
    };
    int64_t x = to.x, y = to.y, u = from.x, v = from.y, w = from.w, h = from.h;
    if (!clipAxis(x, u, w, sourceSize.w, targetSize.w, clip.x, clip.w) ||
        !clipAxis(y, v, h, sourceSize.h, targetSize.h, clip.y, clip.h))
        return true;
    // Narrowing loses nothing here: the trimmed values lie within the 32-bit source and target
    // sizes.
    to = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    from = {static_cast<int32_t>(u), static_cast<int32_t>(v), static_cast<int32_t>(w), static_cast<int32_t>(h)};
    return false;
}

Canvas::Canvas(Surface* surface) : m_surface(surface)
{
    resetClip();
}

Canvas::~Canvas() = default;

void Canvas::clear()
{
    // Uses the current colour, and goes through fillRect, so origin, clip and alpha apply to it as
    // to other fills.
    if (m_surface)
        fillRect(0, 0, m_surface->getWidth(), m_surface->getHeight());
}

void Canvas::doSetPixel(Point p)
{
    p = p + getOrigin();
    if (!insideClip(p) || m_alpha == 0)
        return;
    if (m_alpha == 255)
        plotPixel(*m_surface, p, m_color);
    else
        blendPixel(*m_surface, p, m_color, m_alpha);
}

void Canvas::doSetPixelChannel(int32_t channel, int32_t value, Point p)
{
    p = p + getOrigin();
    if (insideClip(p))
        setPixelChannelByte(*m_surface, p, channel, value);
}

void Canvas::doDrawLine(Point a, Point b)
{
    a = a + getOrigin();
    b = b + getOrigin();
    // A line is drawn whole or not at all. The clip is a rectangle, so a segment with both ends
    // inside stays inside, and the raster routine is given no clip to test.
    if (!insideClip(a) || !insideClip(b) || m_alpha == 0)
        return;
    if (m_alpha == 255)
        drawLineOpaque(*m_surface, a, b, m_color);
    else
        drawLineBlended(*m_surface, a, b, m_color, m_alpha);
}

void Canvas::doDrawChannelLine(int32_t channel, int32_t value, Point a, Point b)
{
    a = a + getOrigin();
    b = b + getOrigin();
    if (insideClip(a) && insideClip(b))
        drawChannelLineRaster(*m_surface, a, b, channel, value);
}

void Canvas::doDrawSmoothLine(PointF a, PointF b)
{
    const PointF origin{static_cast<float>(getOriginX()), static_cast<float>(getOriginY())};
    a = {a.x + origin.x, a.y + origin.y};
    b = {b.x + origin.x, b.y + origin.y};
    // Rounded ends serve for the clip test alone; the raster routine gets the fractional ones.
    if (!insideClip(roundToPoint(a)) || !insideClip(roundToPoint(b)) || m_alpha == 0)
        return;
    drawSmoothLineRaster(*m_surface, a, b, m_color);
}

void Canvas::doDrawRect(Rect rect)
{
    // The side columns start one row down and are two rows shorter, so they leave the corners to
    // the top and bottom rows; blending a corner twice would make it stronger. At y = 0 and h = 10
    // the rows are 0 and 9 and the sides cover 1 to 8.
    const auto [x, y, w, h] = rect;
    fillRect(x, y, w, 1);
    fillRect(x, y + h - 1, w, 1);
    fillRect(x, y + 1, 1, h - 2);
    fillRect(x + w - 1, y + 1, 1, h - 2);
}

void Canvas::doFillRect(Rect rect)
{
    const Rect area = rect.translated(getOrigin()).intersected(m_clip);
    if (area.isEmpty() || m_alpha == 0)
        return;
    if (m_alpha == 255)
        fillRectOpaque(*m_surface, area, m_color);
    else
        fillRectBlended(*m_surface, area, m_color, m_alpha);
}

void Canvas::doFillChannelRect(int32_t channel, int32_t value, Rect rect)
{
    const Rect area = rect.translated(getOrigin()).intersected(m_clip);
    if (!area.isEmpty())
        fillChannelRectRaster(*m_surface, area, channel, value);
}

void Canvas::doFillChannel(int32_t channel, int32_t value, Point at)
{
    // The rectangle has the surface's full size wherever it starts; the clip cuts off what hangs
    // over.
    if (m_surface)
        fillChannelRect(channel, value, Rect{at, {m_surface->getWidth(), m_surface->getHeight()}});
}

void Canvas::drawPath(std::span<const PointF> path, bool smooth)
{
    // Writing the test as i + 1 < size() keeps an empty path from wrapping the unsigned size. The
    // path stays open: no segment joins the last point to the first.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const PointF a = path[i];
        const PointF b = path[i + 1];
        const bool vertical = a.x == b.x && a.y != b.y;
        const bool horizontal = a.x != b.x && a.y == b.y;
        // Exactly horizontal or vertical segments use the plain line even when smooth is asked
        // for.
        if (!smooth || vertical || horizontal)
            drawLine(a, b);
        else
            drawSmoothLine(a, b);
    }
}

void Canvas::fillPolygon(std::span<const PointF> path, bool smooth)
{
    if (!m_surface)
        return;
    PolygonFiller filler(*this);
    if (smooth)
        filler.fillSmooth(path);
    else
        filler.fill(path);
}

void Canvas::fillPolygonChannel(int32_t channel, int32_t value, std::span<const PointF> path, bool smooth)
{
    if (!m_surface)
        return;
    PolygonFiller filler(*this);
    // Has to precede the fill, which would otherwise run without the channel and value.
    filler.setChannelMode(channel, value);
    if (smooth)
        filler.fillSmooth(path);
    else
        filler.fill(path);
}

void Canvas::doDrawImage(Surface* source, Point to, Rect from)
{
    if (!source)
        return;
    to = to + getOrigin();
    // Clipping trims to and from in place, so the blits below receive rectangles already inside
    // both surfaces.
    if (clipBlit(*this, {source->getWidth(), source->getHeight()}, to, from) || m_alpha == 0)
        return;
    if (m_alpha == 255) {
        if (source->hasPerPixelAlpha())
            blitPixelAlpha(*source, from, *m_surface, to);
        else
            blitOpaque(*source, from, *m_surface, to);
    } else if (source->hasPerPixelAlpha()) {
        // Both alphas count here: the source's own for each pixel and the canvas's for the whole
        // image.
        blitPixelAlphaScaled(*source, from, *m_surface, to, m_alpha);
    } else {
        blitGlobalAlpha(*source, from, *m_surface, to, m_alpha);
    }
}

namespace {

// The single-precision 0.0001, widened: scales this close to 0 draw nothing.
constexpr double kVanishingScale = static_cast<double>(0.0001f);

} // namespace

// The clip travels inside the blit instead of going through clipBlit, since trimming the source
// rectangle along its axes would not match a turned picture. The scale test is symmetric around
// zero, so negative scales go on to the blit.
void Canvas::doDrawImageRotated(Surface* source, double angle, double scale, Point to, Rect from, Point centre)
{
    if (!source || m_clip.isEmpty() || (scale >= -kVanishingScale && scale <= kVanishingScale))
        return;
    const RotatedBlit blit{from, to + getOrigin(), centre, false, angle, scale, m_clip};
    if (m_alpha == 0)
        return;
    if (m_alpha == 255 && !source->hasPerPixelAlpha())
        blitRotatedOpaque(*source, *m_surface, blit);
    else if (source->hasPerPixelAlpha())
        blitRotatedPixelAlpha(*source, *m_surface, blit, m_alpha);
    else
        blitRotatedGlobalAlpha(*source, *m_surface, blit, m_alpha);
}

void Canvas::doDrawImageRotatedSmooth(Surface* source, double angle, double scale, Point to, Rect from, Point centre)
{
    if (!source || m_clip.isEmpty() || (scale >= -kVanishingScale && scale <= kVanishingScale))
        return;
    // The true flag is what sets this apart from doDrawImageRotated; the choice of routine is the
    // same.
    const RotatedBlit blit{from, to + getOrigin(), centre, true, angle, scale, m_clip};
    if (m_alpha == 0)
        return;
    if (m_alpha == 255 && !source->hasPerPixelAlpha())
        blitRotatedOpaque(*source, *m_surface, blit);
    else if (source->hasPerPixelAlpha())
        blitRotatedPixelAlpha(*source, *m_surface, blit, m_alpha);
    else
        blitRotatedGlobalAlpha(*source, *m_surface, blit, m_alpha);
}

void Canvas::doDrawImageStretched(Surface* source, Rect from, Rect to)
{
    if (!source || m_clip.isEmpty())
        return;
    to = to.translated(getOrigin());
    // The sums are 64-bit because position plus size may pass the 32-bit range. A target ending
    // left of or above the surface stops here; for the rest the blit carries m_clip.
    if (int64_t{to.x} + to.w < 0 || int64_t{to.y} + to.h < 0 || to.isEmpty() || m_alpha == 0)
        return;
    const StretchedBlit blit{from, to, m_clip, false};
    if (m_alpha == 255 && !source->hasPerPixelAlpha())
        blitStretchedOpaque(*source, *m_surface, blit);
    else if (source->hasPerPixelAlpha())
        blitStretchedPixelAlpha(*source, *m_surface, blit, m_alpha);
    else
        blitStretchedGlobalAlpha(*source, *m_surface, blit, m_alpha);
}

void Canvas::doDrawImageStretchedSmooth(Surface* source, Rect from, Rect to)
{
    if (!source || m_clip.isEmpty())
        return;
    to = to.translated(getOrigin());
    const StretchedBlit blit{from, to, m_clip, true};
    if (m_alpha == 0)
        return;
    if (m_alpha == 255 && !source->hasPerPixelAlpha())
        blitStretchedOpaque(*source, *m_surface, blit);
    else if (source->hasPerPixelAlpha())
        blitStretchedPixelAlpha(*source, *m_surface, blit, m_alpha);
    else
        blitStretchedGlobalAlpha(*source, *m_surface, blit, m_alpha);
}

void Canvas::doCopyImage(Surface* source, Point to, Rect from)
{
    if (!source)
        return;
    to = to + getOrigin();
    // A plain copy: neither m_alpha nor the source's per-pixel alpha is consulted, so it works
    // even at alpha 0.
    if (!clipBlit(*this, {source->getWidth(), source->getHeight()}, to, from))
        copyRect(*source, from, *m_surface, to);
}

void Canvas::doFillMasked(ChannelMask* mask, Point to, Rect from)
{
    if (!mask)
        return;
    to = to + getOrigin();
    clipBlit(*this, {mask->getWidth(), mask->getHeight()}, to, from);
}

void Canvas::doDrawText(const std::wstring& text, Point at)
{
    if (m_font)
        m_font->drawText(*this, text, at.x, at.y);
}

void Canvas::drawHLine(int32_t x1, int32_t x2, int32_t y)
{
    x1 += getOriginX();
    x2 += getOriginX();
    y += getOriginY();
    if (insideClip({x1, y}) && insideClip({x2, y}) && m_alpha == 255)
        drawRunOpaque(*m_surface, x1, x2, y, m_color);
}

void Canvas::setColor(const Color& color)
{
    m_color = color.rgb();
}

Color Canvas::getColor() const
{
    return Color(m_color);
}

void Canvas::setAlpha(int32_t alpha)
{
    // The drawing methods compare with exactly 0 and 255 for their shortcuts, so 300 has to become
    // 255 and -5 has to become 0.
    m_alpha = std::clamp(alpha, 0, 255);
}

int32_t Canvas::getAlpha() const
{
    return m_alpha;
}

void Canvas::resetClip()
{
    m_clip = m_surface ? m_surface->bounds() : Rect{};
}

void Canvas::setClip(Rect rect)
{
    // Starting again from the full surface lets the new clip be larger than the old one, while the
    // intersection still keeps it within the surface.
    resetClip();
    intersectClip(rect);
}

void Canvas::setFont(FontData* font)
{
    m_font = font;
}

FontData* Canvas::getFont() const
{
    return m_font.get();
}

Surface* Canvas::getSurface() const
{
    return m_surface.get();
}

Rect Canvas::placed(Rect rect) const
{
    // A rectangle without a positive size gives no usable extent, so the answer widens to the
    // whole surface.
    if (rect.w <= 0 || rect.h <= 0)
        return m_surface ? m_surface->bounds() : Rect{};
    return rect.translated(m_origin);
}

// Gives a square around the turning point that holds the picture at any angle, which is why the
// angle goes unused. Its half-width is the distance to the farthest corner times the scale, plus a
// margin of 3. A 40 x 30 picture turned about (20, 15) at scale 2 has a distance of 25, so reach
// is 53 and the square is 107 wide.
Rect Canvas::turned(double, double scale, Point to, Rect from, Point centre) const
{
    const double dx = std::max(std::abs(static_cast<double>(centre.x)), std::abs(static_cast<double>(from.w) - centre.x));
    const double dy = std::max(std::abs(static_cast<double>(centre.y)), std::abs(static_cast<double>(from.h) - centre.y));
    const double reach = std::abs(scale) * std::sqrt(dx * dx + dy * dy) + 3.0;
    // Written as a negated comparison so that a NaN reach also ends in the whole surface.
    if (!(reach < 1.0e6) || from.w <= 0 || from.h <= 0)
        return m_surface ? m_surface->bounds() : Rect{};
    const int32_t r = static_cast<int32_t>(std::ceil(reach));
    const int64_t px = int64_t{m_origin.x} + to.x + centre.x;
    const int64_t py = int64_t{m_origin.y} + to.y + centre.y;
    // With the centre within 2^30 and r at most a million, the 32-bit arithmetic below cannot
    // overflow.
    if (px < -(int64_t{1} << 30) || px > (int64_t{1} << 30) || py < -(int64_t{1} << 30) || py > (int64_t{1} << 30))
        return m_surface ? m_surface->bounds() : Rect{};
    return {static_cast<int32_t>(px) - r, static_cast<int32_t>(py) - r, 2 * r + 1, 2 * r + 1};
}

namespace {

int64_t writtenArea(const std::vector<Rect>& rects)
{
    int64_t area = 0;
    // Overlapping rectangles count more than once, which can only tip copyBase towards the whole
    // copy.
    for (const Rect& rect : rects)
        area += int64_t{rect.w} * rect.h;
    return area;
}

} // namespace

void Canvas::copyBase(Surface* base)
{
    Surface* target = getSurface();
    if (!base || !target)
        return;
    // Partial copying needs a zero origin and a full clip, because each rectangle then names the
    // same pixels in base and target. A recorded copy also has to mean that the whole target was
    // covered.
    const bool servable = target->isRecording() && m_origin.x == 0 && m_origin.y == 0 && m_clip == target->bounds() &&
                          base->getDisplayCopy() == base && base->bytesPerPixel() == 4 &&
                          target->bytesPerPixel() == 4 && base->getWidth() == target->getWidth() &&
                          base->getHeight() == target->getHeight();
    // The version is taken before any pixel is copied, for comparison afterwards.
    const Surface::BaseCopy copy{base, base->getVersion(), m_origin, base->getWidth(), base->getHeight()};
    // Past half the surface, one copy of it whole costs less than the parts.
    if (servable && target->writtenSinceBase(copy, m_baseRects) &&
        writtenArea(m_baseRects) <= int64_t{target->getWidth()} * target->getHeight() / 2) {
        // On an 800 x 600 target the limit is 240000 pixels, so written parts totalling 30000 are
        // restored one by one; an empty list copies nothing.
        for (const Rect& rect : m_baseRects)
            copyImage(base, rect.location(), rect);
    } else {
        copyImage(base, {0, 0}, wholeOf(base));
    }
    // If the base changed during the copy, the target may hold a mixture, so the copy is not
    // recorded as a starting point for the next call.
    if (servable && base->getVersion() == copy.version)
        target->baseCopied(copy);
}

} // namespace tessaly2
