#pragma once
// A sprite that lights up what lies under it: each of its pixels adds its
// colour, weighted by its own alpha and the sprite's, to the pixel beneath,
// saturating at full brightness; the target's alpha byte stays. Glows,
// highlights and sparkles are made of it. Drawn at its natural size only:
// rotation, scale and a stretched display are not applied. Created by name
// as "AdditiveSprite" with the sprite's keys. Game thread only.

#include "graphics/Geometry.h"
#include "scene/Sprite.h"

#include <cstdint>

namespace tessaly2 {
class MemorySurface16;
class Surface;
} // namespace tessaly2

namespace korvane {

class AdditiveSprite : public tessaly2::Sprite {
    TESSALY2_CLASS_INFO
public:
    explicit AdditiveSprite(const tessaly2::Node& data) : Sprite(data) {}
    AdditiveSprite(tessaly2::Point position, tessaly2::Surface* image) : Sprite(position, image) {}

    // The factory's creator for "AdditiveSprite".
    static tessaly2::Object* create(tessaly2::Abstract& entry);

protected:
    // The current frame at (x, y) less the anchor offset truncated towards
    // zero, under the canvas's clip (which the draw pass has already set to
    // the sprite's clip rectangle, when it has one).
    void drawSelf(tessaly2::Canvas& canvas) override;
};

// The sprite's current frame drawn additively at (x, y) less the anchor
// offset truncated towards zero; clears its dirty mark. Every additive kind
// draws through it.
void drawAdditive(tessaly2::Sprite& sprite, tessaly2::Canvas& canvas);

// Every pixel: a = floor(source alpha x alpha / 256) (an opaque pixel at
// alpha 255 gives 254); a = 0 leaves the target alone; otherwise each colour
// channel becomes min(maximum, target + floor(source x a / 256)).
//
// The rectangle `from` of the image onto the target at `to`, clipped by
// clipBlitRect; a 16-bit target blends from the image's 16-bit copy, made
// on first use. Nothing for other formats or an alpha of 0 or less.
void blitAdditive(tessaly2::Surface& target, const tessaly2::Rect& clip, tessaly2::Point to,
                  tessaly2::Surface& image, tessaly2::Rect from, int32_t alpha);
// The two loops, on a rectangle already clipped, between lock and unlock.
// ARGB 8888: pixels in pairs, a last odd one alone; a pair whose two pixels
// both have a = 254 adds their full colour (target + source, saturating).
void blitAdditive32(const tessaly2::Surface& source, tessaly2::Rect from, tessaly2::Surface& target,
                    tessaly2::Point to, int32_t alpha);
// RGB 565 with the source's alpha plane (none counts as opaque): the 5- and
// 6-bit channels directly, in groups of four pixels (skipped when their four
// alpha bytes are 0), then the last one to three alone.
void blitAdditive16(const tessaly2::MemorySurface16& source, tessaly2::Rect from, tessaly2::Surface& target,
                    tessaly2::Point to, int32_t alpha);

} // namespace korvane
