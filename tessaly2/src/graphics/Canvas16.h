#pragma once
// The canvas for 16-bit RGB 565 surfaces (the back buffer of a 16-bit
// desktop). The current colour is held packed in 565; every image is
// blitted from its 16-bit display copy, made once and refreshed only after
// the image's modified flag is set; channel operations other than simple
// channel writes work on alpha planes.

#include "graphics/Canvas.h"

namespace tessaly2 {

class MemorySurface16;

class Canvas16 : public Canvas {
    TESSALY2_CLASS_INFO
public:
    explicit Canvas16(Surface* surface) : Canvas(surface) {}

    void fillPolygonChannel(int32_t channel, int32_t value, std::span<const PointF> path, bool smooth) override;
    // Makes or refreshes the source's 16-bit display copy.
    void prepareSource(Surface* source) override;
    void drawHLine(int32_t x1, int32_t x2, int32_t y) override;
    // Stores the colour packed in the surface's format; getColor answers it.
    void setColor(const Color& color) override;

protected:
    void doSetPixel(Point p) override;
    // Channel 0 writes the alpha plane; 1-3 the byte scaled to the channel's bits.
    void doSetPixelChannel(int32_t channel, int32_t value, Point p) override;
    void doDrawLine(Point a, Point b) override;
    void doDrawChannelLine(int32_t channel, int32_t value, Point a, Point b) override;
    void doDrawSmoothLine(PointF a, PointF b) override;
    void doFillRect(Rect rect) override;
    void doFillChannelRect(int32_t channel, int32_t value, Rect rect) override;
    void doDrawImage(Surface* source, Point to, Rect from) override;
    void doDrawImageRotated(Surface* source, double angle, double scale, Point to, Rect from, Point centre) override;
    // No smoothing on 16-bit canvases: the same as drawImageRotated.
    void doDrawImageRotatedSmooth(Surface* source, double angle, double scale, Point to, Rect from,
                                  Point centre) override;
    void doDrawImageStretched(Surface* source, Rect from, Rect to) override;
    // Nearest sampling: the same as drawImageStretched.
    void doDrawImageStretchedSmooth(Surface* source, Rect from, Rect to) override;
    // Pixels always; the alpha plane too when both are plain heap surfaces.
    void doCopyImage(Surface* source, Point to, Rect from) override;
    void doFillMasked(ChannelMask* mask, Point to, Rect from) override;
    // The four below work on alpha planes whatever channel is named.
    void doCopyChannel(Surface* source, int32_t channel, Point to, Rect from) override;
    void doSetChannel(ChannelMask* mask, int32_t channel, Point to, Rect from) override;
    // The source must itself be a 16-bit surface with an alpha plane.
    void doMinChannel(Surface* source, int32_t channel, Point to, Rect from) override;
    void doMaxChannel(Surface* source, int32_t channel, Point to, Rect from) override;

private:
    using AlphaOperation = void (*)(MemorySurface16& source, Rect from, Surface& target, Point to);

    // The source's 16-bit copy after prepareSource, or null.
    MemorySurface16* displayCopyOf(Surface* source);
    // minChannel and maxChannel: the source's own alpha plane with the
    // target's, clipped as a blit.
    void combineAlphaPlanes(Surface* source, Point to, Rect from, AlphaOperation operation);
    uint16_t packed() const { return static_cast<uint16_t>(colorValue()); }
};

} // namespace tessaly2
