#include "graphics/Canvas.h"

#include "graphics/ChannelMask.h"
#include "graphics/FontData.h"
#include "graphics/PolygonFiller.h"
#include "graphics/Raster.h"
#include "graphics/RasterGeometry.h"
#include "graphics/Surface.h"

#include <cmath>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Canvas, &Object::classInfo);

int32_t roundToInt(float value)
{
    return saturateToInt32(std::nearbyint(static_cast<double>(value)));
}

bool clipBlit(const Canvas& canvas, int32_t sourceWidth, int32_t sourceHeight, int32_t& dx, int32_t& dy, int32_t& sx,
              int32_t& sy, int32_t& sw, int32_t& sh)
{
    const Surface* surface = canvas.getSurface();
    if (!surface)
        return true;
    const Rect& clip = *canvas.getClip();
    // One axis; 64-bit so that no sum of the caller's values can overflow.
    const auto clipAxis = [](int64_t& d, int64_t& s, int64_t& size, int64_t sourceSize, int64_t targetSize,
                             int64_t clipStart, int64_t clipSize) {
        if (d >= targetSize)
            return false;
        if (s + size > sourceSize)
            size = sourceSize - s;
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
    int64_t x = dx, y = dy, u = sx, v = sy, w = sw, h = sh;
    if (!clipAxis(x, u, w, sourceWidth, surface->getWidth(), clip.x, clip.w) ||
        !clipAxis(y, v, h, sourceHeight, surface->getHeight(), clip.y, clip.h))
        return true;
    dx = static_cast<int32_t>(x);
    dy = static_cast<int32_t>(y);
    sx = static_cast<int32_t>(u);
    sy = static_cast<int32_t>(v);
    sw = static_cast<int32_t>(w);
    sh = static_cast<int32_t>(h);
    return false;
}

Canvas::Canvas(Surface* surface) : m_surface(surface)
{
    resetClip();
}

Canvas::~Canvas() = default;

void Canvas::clear()
{
    if (m_surface)
        fillRect(0, 0, m_surface->getWidth(), m_surface->getHeight());
}

void Canvas::setPixel(int32_t x, int32_t y)
{
    x += getOriginX();
    y += getOriginY();
    if (!insideClip(x, y) || m_alpha == 0)
        return;
    if (m_alpha == 255)
        plotPixel(*m_surface, x, y, m_colour);
    else
        blendPixel(*m_surface, x, y, m_colour, m_alpha);
}

void Canvas::setPixelChannel(int32_t channel, int32_t value, int32_t x, int32_t y)
{
    x += getOriginX();
    y += getOriginY();
    if (insideClip(x, y))
        setPixelChannelByte(*m_surface, x, y, channel, value);
}

void Canvas::drawLine(PointF a, PointF b)
{
    drawLine(roundToInt(a.x), roundToInt(a.y), roundToInt(b.x), roundToInt(b.y));
}

void Canvas::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    x1 += getOriginX();
    y1 += getOriginY();
    x2 += getOriginX();
    y2 += getOriginY();
    if (!insideClip(x1, y1) || !insideClip(x2, y2) || m_alpha == 0)
        return;
    if (m_alpha == 255)
        drawLineOpaque(*m_surface, x1, y1, x2, y2, m_colour);
    else
        drawLineBlended(*m_surface, x1, y1, x2, y2, m_colour, m_alpha);
}

void Canvas::drawChannelLine(int32_t channel, int32_t value, PointF a, PointF b)
{
    drawChannelLine(channel, value, roundToInt(a.x), roundToInt(a.y), roundToInt(b.x), roundToInt(b.y));
}

void Canvas::drawChannelLine(int32_t channel, int32_t value, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    x1 += getOriginX();
    y1 += getOriginY();
    x2 += getOriginX();
    y2 += getOriginY();
    if (insideClip(x1, y1) && insideClip(x2, y2))
        drawChannelLineRaster(*m_surface, x1, y1, x2, y2, channel, value);
}

void Canvas::drawSmoothLine(PointF a, PointF b)
{
    drawSmoothLine(a.x, a.y, b.x, b.y);
}

void Canvas::drawSmoothLine(float x1, float y1, float x2, float y2)
{
    x1 += static_cast<float>(getOriginX());
    y1 += static_cast<float>(getOriginY());
    x2 += static_cast<float>(getOriginX());
    y2 += static_cast<float>(getOriginY());
    if (!insideClip(roundToInt(x1), roundToInt(y1)) || !insideClip(roundToInt(x2), roundToInt(y2)) || m_alpha == 0)
        return;
    drawSmoothLineRaster(*m_surface, x1, y1, x2, y2, m_colour);
}

void Canvas::drawRect(const Rect& rect)
{
    drawRect(rect.x, rect.y, rect.w, rect.h);
}

void Canvas::drawRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    fillRect(x, y, w, 1);
    fillRect(x, y + h - 1, w, 1);
    fillRect(x, y + 1, 1, h - 2);
    fillRect(x + w - 1, y + 1, 1, h - 2);
}

void Canvas::fillRect(const Rect& rect)
{
    fillRect(rect.x, rect.y, rect.w, rect.h);
}

void Canvas::fillRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    const Rect area = intersectRect({x + getOriginX(), y + getOriginY(), w, h}, m_clip);
    if (area.isEmpty() || m_alpha == 0)
        return;
    if (m_alpha == 255)
        fillRectOpaque(*m_surface, area.x, area.y, area.w, area.h, m_colour);
    else
        fillRectBlended(*m_surface, area.x, area.y, area.w, area.h, m_colour, m_alpha);
}

void Canvas::fillChannelRect(int32_t channel, int32_t value, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const Rect area = intersectRect({x + getOriginX(), y + getOriginY(), w, h}, m_clip);
    if (!area.isEmpty())
        fillChannelRectRaster(*m_surface, area.x, area.y, area.w, area.h, channel, value);
}

void Canvas::fillChannelRect(int32_t channel, int32_t value, const Rect& rect)
{
    fillChannelRect(channel, value, rect.x, rect.y, rect.w, rect.h);
}

void Canvas::fillChannel(int32_t channel, int32_t value, int32_t x, int32_t y)
{
    if (m_surface)
        fillChannelRect(channel, value, x, y, m_surface->getWidth(), m_surface->getHeight());
}

void Canvas::drawPath(std::span<const PointF> path, bool smooth)
{
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const PointF a = path[i];
        const PointF b = path[i + 1];
        const bool vertical = a.x == b.x && a.y != b.y;
        const bool horizontal = a.x != b.x && a.y == b.y;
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
    filler.setChannelMode(channel, value);
    if (smooth)
        filler.fillSmooth(path);
    else
        filler.fill(path);
}

void Canvas::drawImage(Surface* source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    if (!source)
        return;
    x += getOriginX();
    y += getOriginY();
    if (clipBlit(*this, source->getWidth(), source->getHeight(), x, y, sx, sy, sw, sh) || m_alpha == 0)
        return;
    if (m_alpha == 255) {
        if (source->hasPerPixelAlpha())
            blitPixelAlpha(*source, sx, sy, *m_surface, x, y, sw, sh);
        else
            blitOpaque(*source, sx, sy, *m_surface, x, y, sw, sh);
    } else if (source->hasPerPixelAlpha()) {
        blitPixelAlphaScaled(*source, sx, sy, *m_surface, x, y, sw, sh, m_alpha);
    } else {
        blitGlobalAlpha(*source, sx, sy, *m_surface, x, y, sw, sh, m_alpha);
    }
}

void Canvas::drawImage(Surface* source, int32_t x, int32_t y, const Rect& sourceRect)
{
    drawImage(source, x, y, sourceRect.x, sourceRect.y, sourceRect.w, sourceRect.h);
}

void Canvas::drawImage(Surface* source, int32_t x, int32_t y)
{
    if (source)
        drawImage(source, x, y, 0, 0, source->getWidth(), source->getHeight());
}

namespace {

// The single-precision 0.0001, widened: scales this close to 0 draw nothing.
constexpr double VANISHING_SCALE = static_cast<double>(0.0001f);

} // namespace

void Canvas::drawImageRotated(Surface* source, double angle, double scale, int32_t x, int32_t y, int32_t sx,
                              int32_t sy, int32_t sw, int32_t sh, int32_t cx, int32_t cy)
{
    if (!source || m_clip.isEmpty() || (scale >= -VANISHING_SCALE && scale <= VANISHING_SCALE))
        return;
    const RotatedBlit blit{sx, sy, sw, sh, x + getOriginX(), y + getOriginY(), cx, cy, false, angle, scale, m_clip};
    if (m_alpha == 0)
        return;
    if (m_alpha == 255 && !source->hasPerPixelAlpha())
        blitRotatedOpaque(*source, *m_surface, blit);
    else if (source->hasPerPixelAlpha())
        blitRotatedPixelAlpha(*source, *m_surface, blit, m_alpha);
    else
        blitRotatedGlobalAlpha(*source, *m_surface, blit, m_alpha);
}

void Canvas::drawImageRotatedSmooth(Surface* source, double angle, double scale, int32_t x, int32_t y, int32_t sx,
                                    int32_t sy, int32_t sw, int32_t sh, int32_t cx, int32_t cy)
{
    if (!source || m_clip.isEmpty() || (scale >= -VANISHING_SCALE && scale <= VANISHING_SCALE))
        return;
    const RotatedBlit blit{sx, sy, sw, sh, x + getOriginX(), y + getOriginY(), cx, cy, true, angle, scale, m_clip};
    if (m_alpha == 0)
        return;
    if (m_alpha == 255 && !source->hasPerPixelAlpha())
        blitRotatedOpaque(*source, *m_surface, blit);
    else if (source->hasPerPixelAlpha())
        blitRotatedPixelAlpha(*source, *m_surface, blit, m_alpha);
    else
        blitRotatedGlobalAlpha(*source, *m_surface, blit, m_alpha);
}

void Canvas::drawImageStretched(Surface* source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t x, int32_t y,
                                int32_t w, int32_t h)
{
    if (!source || m_clip.isEmpty())
        return;
    x += getOriginX();
    y += getOriginY();
    if (int64_t{x} + w < 0 || int64_t{y} + h < 0 || w <= 0 || h <= 0 || m_alpha == 0)
        return;
    const StretchedBlit blit{sx, sy, sw, sh, x, y, w, h, m_clip, false};
    if (m_alpha == 255 && !source->hasPerPixelAlpha())
        blitStretchedOpaque(*source, *m_surface, blit);
    else if (source->hasPerPixelAlpha())
        blitStretchedPixelAlpha(*source, *m_surface, blit, m_alpha);
    else
        blitStretchedGlobalAlpha(*source, *m_surface, blit, m_alpha);
}

void Canvas::drawImageStretchedSmooth(Surface* source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t x,
                                      int32_t y, int32_t w, int32_t h)
{
    if (!source || m_clip.isEmpty())
        return;
    const StretchedBlit blit{sx, sy, sw, sh, x + getOriginX(), y + getOriginY(), w, h, m_clip, true};
    if (m_alpha == 0)
        return;
    if (m_alpha == 255 && !source->hasPerPixelAlpha())
        blitStretchedOpaque(*source, *m_surface, blit);
    else if (source->hasPerPixelAlpha())
        blitStretchedPixelAlpha(*source, *m_surface, blit, m_alpha);
    else
        blitStretchedGlobalAlpha(*source, *m_surface, blit, m_alpha);
}

void Canvas::copyImage(Surface* source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    if (!source)
        return;
    x += getOriginX();
    y += getOriginY();
    if (!clipBlit(*this, source->getWidth(), source->getHeight(), x, y, sx, sy, sw, sh))
        copyRect(*source, sx, sy, *m_surface, x, y, sw, sh);
}

void Canvas::fillMasked(ChannelMask* mask, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    if (!mask)
        return;
    x += getOriginX();
    y += getOriginY();
    clipBlit(*this, mask->getWidth(), mask->getHeight(), x, y, sx, sy, sw, sh);
}

void Canvas::fillMasked(ChannelMask* mask, int32_t x, int32_t y, const Rect& sourceRect)
{
    fillMasked(mask, x, y, sourceRect.x, sourceRect.y, sourceRect.w, sourceRect.h);
}

void Canvas::fillMasked(ChannelMask* mask, int32_t x, int32_t y)
{
    if (mask)
        fillMasked(mask, x, y, 0, 0, mask->getWidth(), mask->getHeight());
}

void Canvas::copyChannel(Surface* source, int32_t channel, int32_t x, int32_t y, const Rect& sourceRect)
{
    copyChannel(source, channel, x, y, sourceRect.x, sourceRect.y, sourceRect.w, sourceRect.h);
}

void Canvas::copyChannel(Surface* source, int32_t channel, int32_t x, int32_t y)
{
    if (source)
        copyChannel(source, channel, x, y, 0, 0, source->getWidth(), source->getHeight());
}

void Canvas::setChannel(ChannelMask* mask, int32_t channel, int32_t x, int32_t y, const Rect& sourceRect)
{
    setChannel(mask, channel, x, y, sourceRect.x, sourceRect.y, sourceRect.w, sourceRect.h);
}

void Canvas::setChannel(ChannelMask* mask, int32_t channel, int32_t x, int32_t y)
{
    if (mask)
        setChannel(mask, channel, x, y, 0, 0, mask->getWidth(), mask->getHeight());
}

void Canvas::minChannel(Surface* source, int32_t channel, int32_t x, int32_t y, const Rect& sourceRect)
{
    minChannel(source, channel, x, y, sourceRect.x, sourceRect.y, sourceRect.w, sourceRect.h);
}

void Canvas::minChannel(Surface* source, int32_t channel, int32_t x, int32_t y)
{
    if (source)
        minChannel(source, channel, x, y, 0, 0, source->getWidth(), source->getHeight());
}

void Canvas::maxChannel(Surface* source, int32_t channel, int32_t x, int32_t y, const Rect& sourceRect)
{
    maxChannel(source, channel, x, y, sourceRect.x, sourceRect.y, sourceRect.w, sourceRect.h);
}

void Canvas::maxChannel(Surface* source, int32_t channel, int32_t x, int32_t y)
{
    if (source)
        maxChannel(source, channel, x, y, 0, 0, source->getWidth(), source->getHeight());
}

void Canvas::drawText(const std::wstring& text, int32_t x, int32_t y)
{
    if (m_font)
        m_font->drawText(*this, text, x, y);
}

void Canvas::drawHLine(int32_t x1, int32_t x2, int32_t y)
{
    x1 += getOriginX();
    x2 += getOriginX();
    y += getOriginY();
    if (insideClip(x1, y) && insideClip(x2, y) && m_alpha == 255)
        drawRunOpaque(*m_surface, x1, x2, y, m_colour);
}

void Canvas::setColor(const Color& colour)
{
    m_colour = colour.rgb();
}

Color Canvas::getColor() const
{
    return Color(m_colour);
}

void Canvas::setAlpha(int32_t alpha)
{
    m_alpha = std::clamp(alpha, 0, 255);
}

int32_t Canvas::getAlpha() const
{
    return m_alpha;
}

void Canvas::setOriginX(int32_t x)
{
    m_originX = x;
}

int32_t Canvas::getOriginX() const
{
    return m_originX;
}

void Canvas::setOriginY(int32_t y)
{
    m_originY = y;
}

int32_t Canvas::getOriginY() const
{
    return m_originY;
}

void Canvas::setOrigin(int32_t x, int32_t y)
{
    setOriginX(x);
    setOriginY(y);
}

void Canvas::moveOriginX(int32_t dx)
{
    setOriginX(getOriginX() + dx);
}

void Canvas::moveOriginY(int32_t dy)
{
    setOriginY(getOriginY() + dy);
}

void Canvas::moveOrigin(int32_t dx, int32_t dy)
{
    moveOriginX(dx);
    moveOriginY(dy);
}

void Canvas::resetClip()
{
    m_clip = m_surface ? m_surface->bounds() : Rect{};
}

void Canvas::setClip(const Rect& rect)
{
    resetClip();
    intersectClip(rect);
}

void Canvas::setClip(int32_t x, int32_t y, int32_t w, int32_t h)
{
    resetClip();
    intersectClip(x, y, w, h);
}

void Canvas::intersectClip(const Rect& rect)
{
    m_clip = intersectRect(m_clip, rect);
}

void Canvas::intersectClip(int32_t x, int32_t y, int32_t w, int32_t h)
{
    m_clip = intersectRect(m_clip, {x, y, w, h});
}

const Rect* Canvas::getClip() const
{
    return &m_clip;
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

} // namespace tessaly2
