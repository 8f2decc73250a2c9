#pragma once
// The 32-bit pixel routines behind the canvas: plotting, lines, runs,
// rectangles and blits of ARGB surfaces. The canvas has added its origin
// and clipped; the routines trust their coordinates except where they clip
// themselves (the transformed blits). Each locks the surfaces it touches and
// draws nothing when a lock fails or a surface is not 32-bit. Colours are
// 0x00RRGGBB; the target's alpha byte is kept unless stated.

#include "graphics/Geometry.h"

#include <cstdint>

namespace tessaly2 {

class Surface;

void plotPixel(Surface& surface, Point p, uint32_t color);
// Channel 0 alpha, 1 red, 2 green, any other blue.
void setPixelChannelByte(Surface& surface, Point p, int32_t channel, int32_t value);
void blendPixel(Surface& surface, Point p, uint32_t color, int32_t alpha);
void drawLineOpaque(Surface& surface, Point a, Point b, uint32_t color);
void drawLineBlended(Surface& surface, Point a, Point b, uint32_t color, int32_t alpha);
void drawChannelLineRaster(Surface& surface, Point a, Point b, int32_t channel, int32_t value);
// x1 <= x < x2 of row y, all with the alpha byte of the run's first pixel.
void drawRunOpaque(Surface& surface, int32_t x1, int32_t x2, int32_t y, uint32_t color);
void fillRectOpaque(Surface& surface, Rect area, uint32_t color);
void fillRectBlended(Surface& surface, Rect area, uint32_t color, int32_t alpha);
void fillChannelRectRaster(Surface& surface, Rect area, int32_t channel, int32_t value);

// Straight blits of the source rectangle `from` to `to` of the target.
// Opaque copies all 32 bits; the alpha forms copy colour at weight 255,
// skip at 0 and blend otherwise.
void blitOpaque(Surface& source, Rect from, Surface& target, Point to);
void blitPixelAlpha(Surface& source, Rect from, Surface& target, Point to);
void blitGlobalAlpha(Surface& source, Rect from, Surface& target, Point to, int32_t alpha);
void blitPixelAlphaScaled(Surface& source, Rect from, Surface& target, Point to, int32_t alpha);
void copyRect(Surface& source, Rect from, Surface& target, Point to);

// Rotated and scaled blits; `centre` is relative to the source rectangle,
// the angle in radians. They clip to `clip` themselves.
struct RotatedBlit {
    Rect from;
    Point to;
    Point centre;
    bool smooth;
    double angle;
    double scale;
    Rect clip;
};
void blitRotatedOpaque(Surface& source, Surface& target, const RotatedBlit& blit);
void blitRotatedGlobalAlpha(Surface& source, Surface& target, const RotatedBlit& blit, int32_t alpha);
void blitRotatedPixelAlpha(Surface& source, Surface& target, const RotatedBlit& blit, int32_t alpha);

// The source rectangle stretched onto the target rectangle; clipped here.
struct StretchedBlit {
    Rect from;
    Rect to;
    Rect clip;
    bool smooth;
};
void blitStretchedOpaque(Surface& source, Surface& target, const StretchedBlit& blit);
void blitStretchedGlobalAlpha(Surface& source, Surface& target, const StretchedBlit& blit, int32_t alpha);
void blitStretchedPixelAlpha(Surface& source, Surface& target, const StretchedBlit& blit, int32_t alpha);

// Anti-aliased line; each pixel blended with its coverage alone.
void drawSmoothLineRaster(Surface& surface, PointF a, PointF b, uint32_t color);

} // namespace tessaly2
