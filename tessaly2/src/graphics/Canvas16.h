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

    using Canvas::copyChannel;
    using Canvas::drawImage;
    using Canvas::drawLine;
    using Canvas::drawChannelLine;
    using Canvas::drawSmoothLine;
    using Canvas::fillChannelRect;
    using Canvas::fillMasked;
    using Canvas::fillRect;
    using Canvas::maxChannel;
    using Canvas::minChannel;
    using Canvas::setChannel;

    void setPixel(int32_t x, int32_t y) override;
    // Channel 0 writes the alpha plane; 1-3 the byte scaled to the channel's bits.
    void setPixelChannel(int32_t channel, int32_t value, int32_t x, int32_t y) override;
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void drawChannelLine(int32_t channel, int32_t value, int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void drawSmoothLine(float x1, float y1, float x2, float y2) override;
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void fillChannelRect(int32_t channel, int32_t value, int32_t x, int32_t y, int32_t w, int32_t h) override;
    void fillPolygonChannel(int32_t channel, int32_t value, std::span<const PointF> path, bool smooth) override;
    void drawImage(Surface* source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh) override;
    void drawImageRotated(Surface* source, double angle, double scale, int32_t x, int32_t y, int32_t sx, int32_t sy,
                          int32_t sw, int32_t sh, int32_t cx, int32_t cy) override;
    // No smoothing on 16-bit canvases: the same as drawImageRotated.
    void drawImageRotatedSmooth(Surface* source, double angle, double scale, int32_t x, int32_t y, int32_t sx,
                                int32_t sy, int32_t sw, int32_t sh, int32_t cx, int32_t cy) override;
    void drawImageStretched(Surface* source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t x, int32_t y,
                            int32_t w, int32_t h) override;
    // Nearest sampling: the same as drawImageStretched.
    void drawImageStretchedSmooth(Surface* source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t x,
                                  int32_t y, int32_t w, int32_t h) override;
    // Pixels always; the alpha plane too when both are plain heap surfaces.
    void copyImage(Surface* source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh) override;
    void fillMasked(ChannelMask* mask, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh) override;
    // The four below work on alpha planes whatever channel is named.
    void copyChannel(Surface* source, int32_t channel, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                     int32_t sh) override;
    void setChannel(ChannelMask* mask, int32_t channel, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh) override;
    // The source must itself be a 16-bit surface with an alpha plane.
    void minChannel(Surface* source, int32_t channel, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh) override;
    void maxChannel(Surface* source, int32_t channel, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh) override;
    // Makes or refreshes the source's 16-bit display copy.
    void prepareSource(Surface* source) override;
    void drawHLine(int32_t x1, int32_t x2, int32_t y) override;
    // Stores the colour packed in the surface's format; getColor answers it.
    void setColor(const Color& colour) override;

private:
    using AlphaOperation = void (*)(MemorySurface16& source, int32_t sx, int32_t sy, int32_t w, int32_t h,
                                    Surface& target, int32_t x, int32_t y);

    // The source's 16-bit copy after prepareSource, or null.
    MemorySurface16* displayCopyOf(Surface* source);
    // minChannel and maxChannel: the source's own alpha plane with the
    // target's, clipped as a blit.
    void combineAlphaPlanes(Surface* source, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                            AlphaOperation operation);
    uint16_t packed() const { return static_cast<uint16_t>(colourValue()); }
};

} // namespace tessaly2
