/*
 * Adds an image's colours to a surface in integer arithmetic, for 32-bit and 16-bit targets. A
 * draw passes from drawSelf to drawAdditive, which turns the sprite's state into rectangles, and
 * on to blitAdditive, which clips them, chooses the pixel format and takes the locks. One of two
 * row loops then does the blending. Those loops check neither bounds nor locks, so a direct caller
 * must have settled both beforehand.
 */
#include "screens/AdditiveSprite.h"

#include "core/ObjectFactory.h"
#include "graphics/Canvas.h"
#include "graphics/MemorySurface16.h"
#include "graphics/Surface.h"

#include <algorithm>

namespace korvane {

using tessaly2::MemorySurface16;
using tessaly2::Point;
using tessaly2::Rect;
using tessaly2::Surface;

TESSALY2_DEFINE_CLASS_INFO(AdditiveSprite, &tessaly2::Sprite::kClassInfo);

namespace {

// The effective weight of a source alpha at the sprite's alpha.
inline uint32_t weightOf(uint32_t sourceAlpha, uint32_t alpha)
{
    // The shift divides by 256 and drops the fraction: 128 at 128 gives 64, while 1 at 255 gives 0
    // and so adds nothing.
    return (sourceAlpha * alpha) >> 8;
}

// Per byte lane of 0x00RRGGBB: min(255, d + s), without unpacking.
inline uint32_t addSaturated32(uint32_t d, uint32_t s)
{
    // Red and blue can be added together because the cleared byte above each one catches its
    // carry.
    uint32_t redBlue = (d & 0x00FF00FFu) + (s & 0x00FF00FFu);
    const uint32_t redBlueCarry = redBlue & 0x01000100u;
    // A carry less its own copy eight bits down is 0xFF, which fills the lane. Blue 200 + 100 =
    // 0x12C has the carry 0x100, and 0x100 - 1 = 0xFF brings the lane to 255. Without a carry the
    // term is 0.
    redBlue = (redBlue | (redBlueCarry - (redBlueCarry >> 8))) & 0x00FF00FFu;
    uint32_t green = (d & 0x0000FF00u) + (s & 0x0000FF00u);
    const uint32_t greenCarry = green & 0x00010000u;
    green = (green | (greenCarry - (greenCarry >> 8))) & 0x0000FF00u;
    return (d & 0xFF000000u) | redBlue | green;
}

// floor(channel x a / 256) in every lane for a weight up to 256: a product
// of a byte and the weight stays within its lane's 16 bits, so red and blue
// share one multiply.
inline uint32_t weighted32(uint32_t s, uint32_t a)
{
    // The masks after the shift remove the fraction bits that red pushes into the lane below. A
    // channel of 200 at weight 128 gives 25600 >> 8 = 100.
    return ((((s & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu) | ((((s & 0x0000FF00u) * a) >> 8) & 0x0000FF00u);
}

inline uint32_t addWeighted32(uint32_t d, uint32_t s, uint32_t a)
{
    return a == 0 ? d : addSaturated32(d, weighted32(s, a));
}

inline uint16_t addWeighted16(uint16_t d, uint16_t s, uint32_t a)
{
    if (a == 0)
        return d;
    // Five-bit example: target 20 and source 31 at weight 128 give 20 + 15 = 35, held at 31.
    // Without the limit the excess would run into the neighbouring channel.
    const auto channel = [&](int shift, uint32_t maximum) {
        const uint32_t sum = ((d >> shift) & maximum) + ((((s >> shift) & maximum) * a) >> 8);
        return std::min(sum, maximum) << shift;
    };
    return static_cast<uint16_t>(channel(11, 31) | channel(5, 63) | channel(0, 31));
}

// The largest result of weightOf, reached only when both alphas are 255: 255 with 254 already
// gives 253.
constexpr uint32_t kOpaqueWeight = 254;

} // namespace

tessaly2::Object* AdditiveSprite::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<AdditiveSprite>(entry);
}

void AdditiveSprite::drawSelf(tessaly2::Canvas& canvas)
{
    drawAdditive(*this, canvas);
}

void drawAdditive(tessaly2::Sprite& sprite, tessaly2::Canvas& canvas)
{
    Surface* const image = sprite.getSurface();
    Surface* const target = canvas.getSurface();
    if (sprite.getAlpha() != 0 && image && target) {
        const Rect from =
            sprite.getSourceRect() ? *sprite.getSourceRect() : Rect{0, 0, sprite.getWidth(), sprite.getHeight()};
        const tessaly2::PointF anchor = sprite.getAnchorPoint();
        // The canvas origin shifts the position into target coordinates: x 10, anchor 2.7 and
        // origin 5 give 13.
        const Point to{sprite.getX() - static_cast<int32_t>(anchor.x) + canvas.getOriginX(),
                       sprite.getY() - static_cast<int32_t>(anchor.y) + canvas.getOriginY()};
        blitAdditive(*target, *canvas.getClip(), to, *image, from, sprite.getAlpha());
    }
    // Cleared even when nothing could be drawn, for example at alpha 0 or without an image.
    sprite.setDirty(false);
}

void blitAdditive(Surface& target, const Rect& clip, Point to, Surface& image, Rect from, int32_t alpha)
{
    // A larger alpha could give weights above 256, whose products would spill out of their lanes
    // in weighted32.
    alpha = std::min(alpha, 255);
    if (alpha <= 0 ||
        tessaly2::clipBlitRect({image.getWidth(), image.getHeight()}, {target.getWidth(), target.getHeight()}, clip,
                               to, from))
        return;
    if (target.bytesPerPixel() == 2) {
        // The copy is obtained before either lock is taken; without one the target stays
        // untouched.
        MemorySurface16* const copy = tessaly2::prepareDisplayCopy16(image);
        if (!copy)
            return;
        const Surface::WriteNote note(&target, {to.x, to.y, from.w, from.h});
        tessaly2::SurfaceLock sourceLock(*copy, tessaly2::SurfaceLock::Reading);
        tessaly2::SurfaceLock targetLock(target);
        if (sourceLock && targetLock)
            blitAdditive16(*copy, from, target, to, alpha);
    } else if (target.bytesPerPixel() == 4 && image.bytesPerPixel() == 4) {
        const Surface::WriteNote note(&target, {to.x, to.y, from.w, from.h});
        tessaly2::SurfaceLock sourceLock(image, tessaly2::SurfaceLock::Reading);
        tessaly2::SurfaceLock targetLock(target);
        if (sourceLock && targetLock)
            blitAdditive32(image, from, target, to, alpha);
    }
}

void blitAdditive32(const Surface& source, Rect from, Surface& target, Point to, int32_t alpha)
{
    const auto weight = static_cast<uint32_t>(alpha);
    for (int32_t row = 0; row < from.h; ++row) {
        const uint32_t* s = source.row32(from.y + row) + from.x;
        uint32_t* d = target.row32(to.y + row) + to.x;
        int32_t x = 0;
        for (; x + 1 < from.w; x += 2) {
            uint32_t a0 = weightOf(s[x] >> 24, weight);
            uint32_t a1 = weightOf(s[x + 1] >> 24, weight);
            // Zero weights leave the target as it is, so the pair needs no write.
            if ((a0 | a1) == 0)
                continue;
            // An opaque pair adds its full colour: a weight of 256 is the
            // source itself.
            if (a0 == kOpaqueWeight && a1 == kOpaqueWeight)
                a0 = a1 = 256;
            // One weight of the pair may still be 0 here; its weighted colour is then 0 and the
            // target pixel keeps its value.
            d[x] = addSaturated32(d[x], weighted32(s[x], a0));
            d[x + 1] = addSaturated32(d[x + 1], weighted32(s[x + 1], a1));
        }
        // A lone opaque pixel keeps the weight 254, so a channel of 255 adds 253 here, not the 255
        // it would add in an opaque pair.
        if (x < from.w)
            d[x] = addWeighted32(d[x], s[x], weightOf(s[x] >> 24, weight));
    }
}

void blitAdditive16(const MemorySurface16& source, Rect from, Surface& target, Point to, int32_t alpha)
{
    const auto weight = static_cast<uint32_t>(alpha);
    for (int32_t row = 0; row < from.h; ++row) {
        const uint16_t* s = source.row16(from.y + row) + from.x;
        const uint8_t* plane = source.alphaRow(from.y + row);
        // The column offset is applied only to a plane that exists, so null keeps its meaning of
        // no alpha.
        const uint8_t* sa = plane ? plane + from.x : nullptr;
        uint16_t* d = target.row16(to.y + row) + to.x;
        const auto blendOne = [&](int32_t x) {
            d[x] = addWeighted16(d[x], s[x], weightOf(sa ? sa[x] : 255u, weight));
        };
        int32_t x = 0;
        for (; x + 3 < from.w; x += 4) {
            // Tests the raw alpha bytes, so a group with faint alphas still goes on to blendOne,
            // where a weight of 0 leaves the pixel unchanged.
            if (sa && (sa[x] | sa[x + 1] | sa[x + 2] | sa[x + 3]) == 0)
                continue;
            blendOne(x);
            blendOne(x + 1);
            blendOne(x + 2);
            blendOne(x + 3);
        }
        for (; x < from.w; ++x)
            blendOne(x);
    }
}

} // namespace korvane
