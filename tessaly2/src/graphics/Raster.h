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

void plotPixel(Surface& surface, int32_t x, int32_t y, uint32_t colour);
// Channel 0 alpha, 1 red, 2 green, any other blue.
void setPixelChannelByte(Surface& surface, int32_t x, int32_t y, int32_t channel, int32_t value);
void blendPixel(Surface& surface, int32_t x, int32_t y, uint32_t colour, int32_t alpha);
void drawLineOpaque(Surface& surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
void drawLineBlended(Surface& surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                     int32_t alpha);
void drawChannelLineRaster(Surface& surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t channel,
                           int32_t value);
// x1 <= x < x2 of row y, all with the alpha byte of the run's first pixel.
void drawRunOpaque(Surface& surface, int32_t x1, int32_t x2, int32_t y, uint32_t colour);
void fillRectOpaque(Surface& surface, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
void fillRectBlended(Surface& surface, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t alpha);
void fillChannelRectRaster(Surface& surface, int32_t x, int32_t y, int32_t w, int32_t h, int32_t channel,
                           int32_t value);

// Straight blits of a w x h block from (sx, sy) of the source to (x, y).
// Opaque copies all 32 bits; the alpha forms copy colour at weight 255,
// skip at 0 and blend otherwise.
void blitOpaque(Surface& source, int32_t sx, int32_t sy, Surface& target, int32_t x, int32_t y, int32_t w, int32_t h);
void blitPixelAlpha(Surface& source, int32_t sx, int32_t sy, Surface& target, int32_t x, int32_t y, int32_t w,
                    int32_t h);
void blitGlobalAlpha(Surface& source, int32_t sx, int32_t sy, Surface& target, int32_t x, int32_t y, int32_t w,
                     int32_t h, int32_t alpha);
void blitPixelAlphaScaled(Surface& source, int32_t sx, int32_t sy, Surface& target, int32_t x, int32_t y, int32_t w,
                          int32_t h, int32_t alpha);
void copyRect(Surface& source, int32_t sx, int32_t sy, Surface& target, int32_t x, int32_t y, int32_t w, int32_t h);

// Rotated and scaled blits; (cx, cy) is the centre relative to the source
// rectangle, the angle in radians. They clip to `clip` themselves.
struct RotatedBlit {
    int32_t sx, sy, sw, sh;
    int32_t x, y;
    int32_t cx, cy;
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
    int32_t sx, sy, sw, sh;
    int32_t x, y, w, h;
    Rect clip;
    bool smooth;
};
void blitStretchedOpaque(Surface& source, Surface& target, const StretchedBlit& blit);
void blitStretchedGlobalAlpha(Surface& source, Surface& target, const StretchedBlit& blit, int32_t alpha);
void blitStretchedPixelAlpha(Surface& source, Surface& target, const StretchedBlit& blit, int32_t alpha);

// Anti-aliased line; each pixel blended with its coverage alone.
void drawSmoothLineRaster(Surface& surface, float x1, float y1, float x2, float y2, uint32_t colour);

} // namespace tessaly2
