#pragma once
// The pixel routines of 16-bit RGB 565 surfaces. Sources are 16-bit display
// copies with an alpha plane; a target's alpha plane, where it has one, is
// written only by the alpha routines. Colours are packed 565 values. The
// canvas has added its origin and clipped; each routine locks what it
// touches and draws nothing when a lock fails or a surface is not 16-bit.

#include "graphics/Raster.h"

#include <cstdint>

namespace tessaly2 {

class ChannelMask;
class MemorySurface16;
class Surface;

// Blits of the source rectangle `from` to `to` of the target.
void copyRect16(MemorySurface16& source, Rect from, Surface& target, Point to);
void copyAlpha16(MemorySurface16& source, Rect from, Surface& target, Point to);
// Groups of four pixels from the row's first: all transparent are left,
// all opaque copied, any other blended pixel by pixel with its own alpha;
// the row's last w mod 4 pixels are taken one by one.
void blitPixelAlpha16(MemorySurface16& source, Rect from, Surface& target, Point to);
void blitGlobalAlpha16(MemorySurface16& source, Rect from, Surface& target, Point to, int32_t alpha);
void blitPixelAlphaScaled16(MemorySurface16& source, Rect from, Surface& target, Point to, int32_t alpha);
void fillMasked16(const ChannelMask& mask, Rect from, Surface& target, Point to, uint16_t color, int32_t alpha);

// Nearest sampling only.
void blitRotatedOpaque16(MemorySurface16& source, Surface& target, const RotatedBlit& blit);
void blitRotatedGlobalAlpha16(MemorySurface16& source, Surface& target, const RotatedBlit& blit, int32_t alpha);
void blitRotatedPixelAlpha16(MemorySurface16& source, Surface& target, const RotatedBlit& blit, int32_t alpha);
void blitStretchedOpaque16(MemorySurface16& source, Surface& target, const StretchedBlit& blit);
void blitStretchedGlobalAlpha16(MemorySurface16& source, Surface& target, const StretchedBlit& blit, int32_t alpha);
void blitStretchedPixelAlpha16(MemorySurface16& source, Surface& target, const StretchedBlit& blit, int32_t alpha);

void plotPixel16(Surface& target, Point p, uint16_t color);
void blendPixel16(Surface& target, Point p, uint16_t color, int32_t alpha);
void drawRunOpaque16(Surface& target, int32_t x1, int32_t x2, int32_t y, uint16_t color);
void fillRectOpaque16(Surface& target, Rect area, uint16_t color);
void fillRectBlended16(Surface& target, Rect area, uint16_t color, int32_t alpha);
// Nothing on a target without an alpha plane.
void fillAlphaRect16(Surface& target, Rect area, int32_t value);
// Channels 1-3: the byte value scaled to the channel's 5 or 6 bits, the
// other channels kept; any other channel changes nothing.
void fillChannelRect16(Surface& target, Rect area, int32_t channel, int32_t value);
void setAlphaFromMask16(const ChannelMask& mask, Rect from, Surface& target, Point to);
void minAlpha16(MemorySurface16& source, Rect from, Surface& target, Point to);
void maxAlpha16(MemorySurface16& source, Rect from, Surface& target, Point to);
void drawLineOpaque16(Surface& target, Point a, Point b, uint16_t color);
void drawLineBlended16(Surface& target, Point a, Point b, uint16_t color, int32_t alpha);
void drawAlphaLine16(Surface& target, Point a, Point b, int32_t value);
// Each point's channel written as fillChannelRect16 does.
void drawChannelLine16(Surface& target, Point a, Point b, int32_t channel, int32_t value);

// One pixel's channel 1-3 set to the byte value scaled to its bits.
uint16_t writeChannel16(uint16_t pixel, int32_t channel, int32_t value);

} // namespace tessaly2
