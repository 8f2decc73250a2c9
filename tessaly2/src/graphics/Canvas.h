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
#include "graphics/Geometry.h"

#include <cstdint>
#include <span>
#include <string>

namespace tessaly2 {

class ChannelMask;
class FontData;
class Surface;

class Canvas : public Object {
    TESSALY2_CLASS_INFO
public:
    explicit Canvas(Surface* surface);
    ~Canvas() override;

    virtual void clear();
    virtual void setPixel(int32_t x, int32_t y);
    virtual void setPixelChannel(int32_t channel, int32_t value, int32_t x, int32_t y);
    // Rounds to the nearest integer, ties to even.
    virtual void drawLine(PointF a, PointF b);
    // Drawn only when both ends lie inside the clip; never shortened.
    virtual void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual void drawChannelLine(int32_t channel, int32_t value, PointF a, PointF b);
    virtual void drawChannelLine(int32_t channel, int32_t value, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual void drawSmoothLine(PointF a, PointF b);
    // Anti-aliased; any alpha above 0 draws with the coverage alone.
    virtual void drawSmoothLine(float x1, float y1, float x2, float y2);
    virtual void drawRect(const Rect& rect);
    virtual void drawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void fillRect(const Rect& rect);
    virtual void fillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void fillChannelRect(int32_t channel, int32_t value, int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void fillChannelRect(int32_t channel, int32_t value, const Rect& rect);
    virtual void fillChannel(int32_t channel, int32_t value, int32_t x, int32_t y);
    // A polyline; with smooth, slanted segments are anti-aliased.
    virtual void drawPath(std::span<const PointF> path, bool smooth);
    // Even-odd scan-line fill of the closed polygon, anti-aliased with smooth.
    virtual void fillPolygon(std::span<const PointF> path, bool smooth);
    virtual void fillPolygonChannel(int32_t channel, int32_t value, std::span<const PointF> path, bool smooth);
    virtual void drawImage(Surface* source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
    virtual void drawImage(Surface* source, int32_t x, int32_t y, const Rect& sourceRect);
    virtual void drawImage(Surface* source, int32_t x, int32_t y);
    // (cx, cy), relative to the source rectangle, lands on (x + cx, y + cy)
    // and the image turns about it by `angle` radians.
    virtual void drawImageRotated(Surface* source, double angle, double scale, int32_t x, int32_t y, int32_t sx,
                                  int32_t sy, int32_t sw, int32_t sh, int32_t cx, int32_t cy);
    virtual void drawImageRotatedSmooth(Surface* source, double angle, double scale, int32_t x, int32_t y, int32_t sx,
                                        int32_t sy, int32_t sw, int32_t sh, int32_t cx, int32_t cy);
    virtual void drawImageStretched(Surface* source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t x,
                                    int32_t y, int32_t w, int32_t h);
    virtual void drawImageStretchedSmooth(Surface* source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t x,
                                          int32_t y, int32_t w, int32_t h);
    // All four channels copied unchanged, whatever the alpha.
    virtual void copyImage(Surface* source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
    // The current colour through the mask's bytes as coverage; the base only
    // clips, the subclasses draw.
    virtual void fillMasked(ChannelMask* mask, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
    virtual void fillMasked(ChannelMask* mask, int32_t x, int32_t y, const Rect& sourceRect);
    virtual void fillMasked(ChannelMask* mask, int32_t x, int32_t y);
    virtual void copyChannel(Surface* source, int32_t channel, int32_t x, int32_t y, int32_t sx, int32_t sy,
                             int32_t sw, int32_t sh) = 0;
    virtual void copyChannel(Surface* source, int32_t channel, int32_t x, int32_t y, const Rect& sourceRect);
    virtual void copyChannel(Surface* source, int32_t channel, int32_t x, int32_t y);
    virtual void setChannel(ChannelMask* mask, int32_t channel, int32_t x, int32_t y, int32_t sx, int32_t sy,
                            int32_t sw, int32_t sh) = 0;
    virtual void setChannel(ChannelMask* mask, int32_t channel, int32_t x, int32_t y, const Rect& sourceRect);
    virtual void setChannel(ChannelMask* mask, int32_t channel, int32_t x, int32_t y);
    virtual void minChannel(Surface* source, int32_t channel, int32_t x, int32_t y, int32_t sx, int32_t sy,
                            int32_t sw, int32_t sh) = 0;
    virtual void minChannel(Surface* source, int32_t channel, int32_t x, int32_t y, const Rect& sourceRect);
    virtual void minChannel(Surface* source, int32_t channel, int32_t x, int32_t y);
    virtual void maxChannel(Surface* source, int32_t channel, int32_t x, int32_t y, int32_t sx, int32_t sy,
                            int32_t sw, int32_t sh) = 0;
    virtual void maxChannel(Surface* source, int32_t channel, int32_t x, int32_t y, const Rect& sourceRect);
    virtual void maxChannel(Surface* source, int32_t channel, int32_t x, int32_t y);
    // Through the attached font; nothing without one.
    virtual void drawText(const std::wstring& text, int32_t x, int32_t y);
    // Makes a source ready to be blitted here (its display copy); code that
    // blits a surface through a canvas calls it first.
    virtual void prepareSource(Surface* source) = 0;
    // Opaque run x1 <= x < x2; only at alpha 255 and with both ends inside the clip.
    virtual void drawHLine(int32_t x1, int32_t x2, int32_t y);
    virtual void setColor(const Color& colour);
    virtual Color getColor() const;
    // Clamped to 0-255.
    virtual void setAlpha(int32_t alpha);
    virtual int32_t getAlpha() const;
    virtual void setOriginX(int32_t x);
    virtual int32_t getOriginX() const;
    virtual void setOriginY(int32_t y);
    virtual int32_t getOriginY() const;
    virtual void setOrigin(int32_t x, int32_t y);
    virtual void moveOriginX(int32_t dx);
    virtual void moveOriginY(int32_t dy);
    virtual void moveOrigin(int32_t dx, int32_t dy);
    virtual void resetClip();
    virtual void setClip(const Rect& rect);
    virtual void setClip(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void intersectClip(const Rect& rect);
    virtual void intersectClip(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual const Rect* getClip() const;
    virtual void setFont(FontData* font);
    virtual FontData* getFont() const;
    virtual Surface* getSurface() const;

    // The names the game's screens use for the channel fills.
    void writeRect(int32_t channel, int32_t value, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        fillChannelRect(channel, value, x, y, w, h);
    }
    void writeAll(int32_t channel, int32_t value, int32_t x, int32_t y) { fillChannel(channel, value, x, y); }

protected:
    bool insideClip(int32_t x, int32_t y) const { return m_clip.contains(x, y); }
    // The current colour's raw value (0x00RRGGBB, or packed on 16-bit canvases).
    uint32_t colourValue() const { return m_colour; }
    void setColourValue(uint32_t value) { m_colour = value; }

private:
    uint32_t m_colour = 0;
    int32_t m_alpha = 255;
    Rect m_clip;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    Ref<FontData> m_font;
    Ref<Surface> m_surface;
};

// Clips a blit of the source rectangle (sx, sy, sw, sh) of a W x H source
// to (dx, dy) against the canvas's surface and clip; true when nothing
// remains. A negative source start moves the destination by as much.
bool clipBlit(const Canvas& canvas, int32_t sourceWidth, int32_t sourceHeight, int32_t& dx, int32_t& dy, int32_t& sx,
              int32_t& sy, int32_t& sw, int32_t& sh);

// Rounds to the nearest integer, ties to even.
int32_t roundToInt(float value);

} // namespace tessaly2
