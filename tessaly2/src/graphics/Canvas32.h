#pragma once
// The canvas for 32-bit ARGB surfaces. Straight blits and masked fills run
// as the row loops of Rows32.h, whose pair rules are part of the result: a
// pair whose two pixels are both fully opaque is copied exactly, while the
// last pixel of an odd-width row is always blended.

#include "graphics/Canvas.h"

namespace tessaly2 {

class Canvas32 : public Canvas {
    TESSALY2_CLASS_INFO
public:
    explicit Canvas32(Surface* surface) : Canvas(surface) {}

    // A source whose display copy is not a plain 32-bit heap surface becomes
    // its own copy again.
    void prepareSource(Surface* source) override;

protected:
    void doDrawImage(Surface* source, Point to, Rect from) override;
    void doCopyImage(Surface* source, Point to, Rect from) override;
    void doFillMasked(ChannelMask* mask, Point to, Rect from) override;
    // Channels 0-3 only; any other number draws nothing.
    void doCopyChannel(Surface* source, int32_t channel, Point to, Rect from) override;
    void doSetChannel(ChannelMask* mask, int32_t channel, Point to, Rect from) override;
    void doMinChannel(Surface* source, int32_t channel, Point to, Rect from) override;
    void doMaxChannel(Surface* source, int32_t channel, Point to, Rect from) override;
};

} // namespace tessaly2
