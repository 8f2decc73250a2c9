#pragma once
// The software drawing context on one surface: a current colour, a global
// alpha, a clip rectangle in surface coordinates, an origin added to every
// drawing coordinate, and an optional bitmap font.
//
// Alpha 0 draws nothing, 255 draws opaquely (the target keeps its alpha
// byte), anything between blends. Channel operations ignore the alpha and
// write one byte per pixel: channel 0 alpha, 1 red, 2 green, 3 blue.
// Game thread only.

#include "core/Color.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "graphics/ChannelMask.h"
#include "graphics/Geometry.h"
#include "graphics/Surface.h"

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessaly2 {

class FontData;

// Rounds to the nearest integer, ties to even.
int32_t roundToInt(float value);
inline Point roundToPoint(PointF p)
{
    return {roundToInt(p.x), roundToInt(p.y)};
}

class Canvas : public Object {
    TESSALY2_CLASS_INFO
public:
    explicit Canvas(Surface* surface);
    ~Canvas() override;

    virtual void clear();

    // Every form of a drawing call forwards to one protected virtual taking
    // points and rectangles (the do... hooks below). A pixel format
    // overrides the hook, so that every overload of the public name stays
    // visible on the subclass.

    void setPixel(Point p) { const Surface::WriteNote note(getSurface(), placed(p, 1, 1)); doSetPixel(p); }
    void setPixel(int32_t x, int32_t y) { const Surface::WriteNote note(getSurface(), placed({x, y}, 1, 1)); doSetPixel({x, y}); }
    void setPixelChannel(int32_t channel, int32_t value, Point p) { doSetPixelChannel(channel, value, p); }
    void setPixelChannel(int32_t channel, int32_t value, int32_t x, int32_t y)
    {
        doSetPixelChannel(channel, value, {x, y});
    }
    // Drawn only when both ends lie inside the clip; never shortened. Float
    // ends round to the nearest integer, ties to even; their forms are
    // templates so that braced integer ends such as {1, 2} pick Point.
    void drawLine(Point a, Point b) { doDrawLine(a, b); }
    template <std::same_as<PointF> F>
    void drawLine(F a, F b)
    {
        doDrawLine(roundToPoint(a), roundToPoint(b));
    }
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { doDrawLine({x1, y1}, {x2, y2}); }
    void drawChannelLine(int32_t channel, int32_t value, Point a, Point b) { doDrawChannelLine(channel, value, a, b); }
    template <std::same_as<PointF> F>
    void drawChannelLine(int32_t channel, int32_t value, F a, F b)
    {
        doDrawChannelLine(channel, value, roundToPoint(a), roundToPoint(b));
    }
    void drawChannelLine(int32_t channel, int32_t value, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        doDrawChannelLine(channel, value, {x1, y1}, {x2, y2});
    }
    // Anti-aliased; any alpha above 0 draws with the coverage alone.
    void drawSmoothLine(PointF a, PointF b) { doDrawSmoothLine(a, b); }
    void drawSmoothLine(float x1, float y1, float x2, float y2) { doDrawSmoothLine({x1, y1}, {x2, y2}); }
    void drawRect(Rect rect) { doDrawRect(rect); }
    void drawRect(int32_t x, int32_t y, int32_t w, int32_t h) { doDrawRect({x, y, w, h}); }
    void fillRect(Rect rect) { const Surface::WriteNote note(getSurface(), placed(rect)); doFillRect(rect); }
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h) { const Surface::WriteNote note(getSurface(), placed({x, y, w, h})); doFillRect({x, y, w, h}); }
    void fillChannelRect(int32_t channel, int32_t value, Rect rect) { doFillChannelRect(channel, value, rect); }
    void fillChannelRect(int32_t channel, int32_t value, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        doFillChannelRect(channel, value, {x, y, w, h});
    }
    // A rectangle of the surface's size from `at`.
    void fillChannel(int32_t channel, int32_t value, Point at) { doFillChannel(channel, value, at); }
    void fillChannel(int32_t channel, int32_t value, int32_t x, int32_t y) { doFillChannel(channel, value, {x, y}); }
    // A polyline; with smooth, slanted segments are anti-aliased.
    virtual void drawPath(std::span<const PointF> path, bool smooth);
    // Even-odd scan-line fill of the closed polygon, anti-aliased with smooth.
    virtual void fillPolygon(std::span<const PointF> path, bool smooth);
    virtual void fillPolygonChannel(int32_t channel, int32_t value, std::span<const PointF> path, bool smooth);

    // Blits put the source rectangle `from` at `to`; without one, the whole
    // source. A null source draws nothing.
    void drawImage(Surface* source, Point to, Rect from) { const Surface::WriteNote note(getSurface(), placed(to, from)); doDrawImage(source, to, from); }
    void drawImage(Surface* source, Point to) { const Surface::WriteNote note(getSurface(), placed(to, wholeOf(source))); doDrawImage(source, to, wholeOf(source)); }
    void drawImage(Surface* source, int32_t x, int32_t y, Rect from) { const Surface::WriteNote note(getSurface(), placed({x, y}, from)); doDrawImage(source, {x, y}, from); }
    void drawImage(Surface* source, int32_t x, int32_t y) { const Surface::WriteNote note(getSurface(), placed({x, y}, wholeOf(source))); doDrawImage(source, {x, y}, wholeOf(source)); }
    void drawImage(Surface* source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
    {
        const Surface::WriteNote note(getSurface(), placed({x, y}, {sx, sy, sw, sh}));
        doDrawImage(source, {x, y}, {sx, sy, sw, sh});
    }
    // `centre`, relative to the source rectangle, lands on to + centre and
    // the image turns about it by `angle` radians.
    void drawImageRotated(Surface* source, double angle, double scale, Point to, Rect from, Point centre)
    {
        const Surface::WriteNote note(getSurface(), turned(angle, scale, to, from, centre));
        doDrawImageRotated(source, angle, scale, to, from, centre);
    }
    void drawImageRotated(Surface* source, double angle, double scale, int32_t x, int32_t y, int32_t sx, int32_t sy,
                          int32_t sw, int32_t sh, int32_t cx, int32_t cy)
    {
        const Surface::WriteNote note(getSurface(), turned(angle, scale, {x, y}, {sx, sy, sw, sh}, {cx, cy}));
        doDrawImageRotated(source, angle, scale, {x, y}, {sx, sy, sw, sh}, {cx, cy});
    }
    void drawImageRotatedSmooth(Surface* source, double angle, double scale, Point to, Rect from, Point centre)
    {
        const Surface::WriteNote note(getSurface(), turned(angle, scale, to, from, centre));
        doDrawImageRotatedSmooth(source, angle, scale, to, from, centre);
    }
    void drawImageRotatedSmooth(Surface* source, double angle, double scale, int32_t x, int32_t y, int32_t sx,
                                int32_t sy, int32_t sw, int32_t sh, int32_t cx, int32_t cy)
    {
        const Surface::WriteNote note(getSurface(), turned(angle, scale, {x, y}, {sx, sy, sw, sh}, {cx, cy}));
        doDrawImageRotatedSmooth(source, angle, scale, {x, y}, {sx, sy, sw, sh}, {cx, cy});
    }
    // The source rectangle `from` scaled onto the target rectangle `to`.
    void drawImageStretched(Surface* source, Rect from, Rect to) { const Surface::WriteNote note(getSurface(), placed(to)); doDrawImageStretched(source, from, to); }
    void drawImageStretched(Surface* source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t x, int32_t y,
                            int32_t w, int32_t h)
    {
        const Surface::WriteNote note(getSurface(), placed({x, y, w, h}));
        doDrawImageStretched(source, {sx, sy, sw, sh}, {x, y, w, h});
    }
    void drawImageStretchedSmooth(Surface* source, Rect from, Rect to) { const Surface::WriteNote note(getSurface(), placed(to)); doDrawImageStretchedSmooth(source, from, to); }
    void drawImageStretchedSmooth(Surface* source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t x,
                                  int32_t y, int32_t w, int32_t h)
    {
        const Surface::WriteNote note(getSurface(), placed({x, y, w, h}));
        doDrawImageStretchedSmooth(source, {sx, sy, sw, sh}, {x, y, w, h});
    }
    // All four channels copied unchanged, whatever the alpha.
    void copyImage(Surface* source, Point to, Rect from) { const Surface::WriteNote note(getSurface(), placed(to, from)); doCopyImage(source, to, from); }
    void copyImage(Surface* source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
    {
        const Surface::WriteNote note(getSurface(), placed({x, y}, {sx, sy, sw, sh}));
        doCopyImage(source, {x, y}, {sx, sy, sw, sh});
    }
    // The current colour through the mask's bytes as coverage.
    void fillMasked(ChannelMask* mask, Point to, Rect from) { const Surface::WriteNote note(getSurface(), placed(to, from)); doFillMasked(mask, to, from); }
    void fillMasked(ChannelMask* mask, Point to) { const Surface::WriteNote note(getSurface(), placed(to, wholeOf(mask))); doFillMasked(mask, to, wholeOf(mask)); }
    void fillMasked(ChannelMask* mask, int32_t x, int32_t y, Rect from) { const Surface::WriteNote note(getSurface(), placed({x, y}, from)); doFillMasked(mask, {x, y}, from); }
    void fillMasked(ChannelMask* mask, int32_t x, int32_t y) { const Surface::WriteNote note(getSurface(), placed({x, y}, wholeOf(mask))); doFillMasked(mask, {x, y}, wholeOf(mask)); }
    void fillMasked(ChannelMask* mask, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh)
    {
        const Surface::WriteNote note(getSurface(), placed({x, y}, {sx, sy, sw, sh}));
        doFillMasked(mask, {x, y}, {sx, sy, sw, sh});
    }
    // One channel of the source (copy, min, max) or the mask's bytes (set)
    // into the target's channel.
    void copyChannel(Surface* source, int32_t channel, Point to, Rect from)
    {
        doCopyChannel(source, channel, to, from);
    }
    void copyChannel(Surface* source, int32_t channel, int32_t x, int32_t y, Rect from)
    {
        doCopyChannel(source, channel, {x, y}, from);
    }
    void copyChannel(Surface* source, int32_t channel, int32_t x, int32_t y)
    {
        doCopyChannel(source, channel, {x, y}, wholeOf(source));
    }
    void copyChannel(Surface* source, int32_t channel, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                     int32_t sh)
    {
        doCopyChannel(source, channel, {x, y}, {sx, sy, sw, sh});
    }
    void setChannel(ChannelMask* mask, int32_t channel, Point to, Rect from) { doSetChannel(mask, channel, to, from); }
    void setChannel(ChannelMask* mask, int32_t channel, int32_t x, int32_t y, Rect from)
    {
        doSetChannel(mask, channel, {x, y}, from);
    }
    void setChannel(ChannelMask* mask, int32_t channel, int32_t x, int32_t y)
    {
        doSetChannel(mask, channel, {x, y}, wholeOf(mask));
    }
    void setChannel(ChannelMask* mask, int32_t channel, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh)
    {
        doSetChannel(mask, channel, {x, y}, {sx, sy, sw, sh});
    }
    void minChannel(Surface* source, int32_t channel, Point to, Rect from) { doMinChannel(source, channel, to, from); }
    void minChannel(Surface* source, int32_t channel, int32_t x, int32_t y, Rect from)
    {
        doMinChannel(source, channel, {x, y}, from);
    }
    void minChannel(Surface* source, int32_t channel, int32_t x, int32_t y)
    {
        doMinChannel(source, channel, {x, y}, wholeOf(source));
    }
    void minChannel(Surface* source, int32_t channel, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh)
    {
        doMinChannel(source, channel, {x, y}, {sx, sy, sw, sh});
    }
    void maxChannel(Surface* source, int32_t channel, Point to, Rect from) { doMaxChannel(source, channel, to, from); }
    void maxChannel(Surface* source, int32_t channel, int32_t x, int32_t y, Rect from)
    {
        doMaxChannel(source, channel, {x, y}, from);
    }
    void maxChannel(Surface* source, int32_t channel, int32_t x, int32_t y)
    {
        doMaxChannel(source, channel, {x, y}, wholeOf(source));
    }
    void maxChannel(Surface* source, int32_t channel, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh)
    {
        doMaxChannel(source, channel, {x, y}, {sx, sy, sw, sh});
    }
    // Through the attached font; nothing without one.
    void drawText(const std::wstring& text, Point at) { doDrawText(text, at); }
    void drawText(const std::wstring& text, int32_t x, int32_t y) { doDrawText(text, {x, y}); }
    // Copies `base` whole to the top left, all four channels, as the first
    // drawing of a frame. On a recording surface (the display's back
    // buffer) whose last such copy was of the same base, unchanged since
    // and at the same place, only the rectangles written since are copied
    // again: everywhere else the surface still holds the base.
    void copyBase(Surface* base);
    // Makes a source ready to be blitted here (its display copy); code that
    // blits a surface through a canvas calls it first.
    virtual void prepareSource(Surface* source) = 0;
    // Opaque run x1 <= x < x2; only at alpha 255 and with both ends inside the clip.
    virtual void drawHLine(int32_t x1, int32_t x2, int32_t y);

    // The names the game's screens use for the channel fills.
    void writeRect(int32_t channel, int32_t value, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        fillChannelRect(channel, value, x, y, w, h);
    }
    void writeAll(int32_t channel, int32_t value, int32_t x, int32_t y) { fillChannel(channel, value, x, y); }

    virtual void setColor(const Color& color);
    virtual Color getColor() const;
    // Clamped to 0-255.
    virtual void setAlpha(int32_t alpha);
    virtual int32_t getAlpha() const;

    // The origin is added to every drawing coordinate; the clip is in
    // surface coordinates and never reaches past the surface.
    Point getOrigin() const { return m_origin; }
    void setOrigin(Point origin) { m_origin = origin; }
    void setOrigin(int32_t x, int32_t y) { m_origin = {x, y}; }
    void moveOrigin(Point by) { m_origin = m_origin + by; }
    void moveOrigin(int32_t dx, int32_t dy) { m_origin = m_origin.translated(dx, dy); }
    int32_t getOriginX() const { return m_origin.x; }
    int32_t getOriginY() const { return m_origin.y; }
    void setOriginX(int32_t x) { m_origin.x = x; }
    void setOriginY(int32_t y) { m_origin.y = y; }
    void moveOriginX(int32_t dx) { m_origin.x += dx; }
    void moveOriginY(int32_t dy) { m_origin.y += dy; }
    void resetClip();
    void setClip(Rect rect);
    void setClip(int32_t x, int32_t y, int32_t w, int32_t h) { setClip(Rect{x, y, w, h}); }
    void intersectClip(Rect rect) { m_clip = m_clip.intersected(rect); }
    void intersectClip(int32_t x, int32_t y, int32_t w, int32_t h) { intersectClip(Rect{x, y, w, h}); }
    const Rect* getClip() const { return &m_clip; }

    virtual void setFont(FontData* font);
    virtual FontData* getFont() const;
    virtual Surface* getSurface() const;

protected:
    // The forms the pixel formats implement; coordinates are the caller's,
    // before the origin is added. The base draws 32-bit surfaces, except
    // the four channel blits that each format must give; its fillMasked
    // only clips.
    virtual void doSetPixel(Point p);
    virtual void doSetPixelChannel(int32_t channel, int32_t value, Point p);
    virtual void doDrawLine(Point a, Point b);
    virtual void doDrawChannelLine(int32_t channel, int32_t value, Point a, Point b);
    virtual void doDrawSmoothLine(PointF a, PointF b);
    virtual void doDrawRect(Rect rect);
    virtual void doFillRect(Rect rect);
    virtual void doFillChannelRect(int32_t channel, int32_t value, Rect rect);
    virtual void doFillChannel(int32_t channel, int32_t value, Point at);
    virtual void doDrawImage(Surface* source, Point to, Rect from);
    virtual void doDrawImageRotated(Surface* source, double angle, double scale, Point to, Rect from, Point centre);
    virtual void doDrawImageRotatedSmooth(Surface* source, double angle, double scale, Point to, Rect from,
                                          Point centre);
    virtual void doDrawImageStretched(Surface* source, Rect from, Rect to);
    virtual void doDrawImageStretchedSmooth(Surface* source, Rect from, Rect to);
    virtual void doCopyImage(Surface* source, Point to, Rect from);
    virtual void doFillMasked(ChannelMask* mask, Point to, Rect from);
    virtual void doCopyChannel(Surface* source, int32_t channel, Point to, Rect from) = 0;
    virtual void doSetChannel(ChannelMask* mask, int32_t channel, Point to, Rect from) = 0;
    virtual void doMinChannel(Surface* source, int32_t channel, Point to, Rect from) = 0;
    virtual void doMaxChannel(Surface* source, int32_t channel, Point to, Rect from) = 0;
    virtual void doDrawText(const std::wstring& text, Point at);

    bool insideClip(Point p) const { return m_clip.contains(p); }
    // The current colour's raw value (0x00RRGGBB, or packed on 16-bit canvases).
    uint32_t colorValue() const { return m_color; }
    void setColorValue(uint32_t value) { m_color = value; }

private:
    // What a drawing call may write, in surface coordinates, for its note
    // (Surface::WriteNote): the rectangle placed at the origin, or the
    // whole surface when its size is not a plain one.
    Rect placed(Rect rect) const;
    Rect placed(Point to, int32_t w, int32_t h) const { return placed(Rect{to.x, to.y, w, h}); }
    Rect placed(Point to, Rect from) const { return placed(Rect{to.x, to.y, from.w, from.h}); }
    // The square around the turning point that the turned rectangle cannot leave.
    Rect turned(double angle, double scale, Point to, Rect from, Point centre) const;

    template <typename Source>
    static Rect wholeOf(const Source* source)
    {
        return source ? Rect{0, 0, source->getWidth(), source->getHeight()} : Rect{};
    }

    uint32_t m_color = 0;
    int32_t m_alpha = 255;
    Rect m_clip;
    Point m_origin;
    Ref<FontData> m_font;
    Ref<Surface> m_surface;
    std::vector<Rect> m_baseRects; // copyBase's, kept for their memory
};

// Clips a blit of the rectangle `from` of a source of the given size to
// `to`, axis by axis: the source span to the source, the destination span
// to the clip and to a target of the given size, a cut at either start
// moving the other start by as much. True when nothing remains.
bool clipBlitRect(Size sourceSize, Size targetSize, const Rect& clip, Point& to, Rect& from);
// The same against the canvas's surface and clip.
bool clipBlit(const Canvas& canvas, Size sourceSize, Point& to, Rect& from);

} // namespace tessaly2
