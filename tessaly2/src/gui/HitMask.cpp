/*
 * Decides whether a screen point hits a widget by moving it into the widget's frame and then,
 * where asked, reading one pixel of a mask or of the widget's image. Both pixel tests go through
 * readPixel, which brings 16- and 32-bit surfaces to one layout; a pixel it cannot give counts as
 * a miss.
 */
#include "gui/HitMask.h"

#include "core/Node.h"
#include "core/ResourceManager.h"
#include "core/Value.h"
#include "graphics/MemorySurface16.h"
#include "graphics/RasterGeometry.h"
#include "graphics/Surface.h"
#include "scene/Sprite.h"

#include <cmath>
#include <optional>

namespace tessaly2 {

namespace {

// The pixel at (x, y) as 0xAARRGGBB, or nothing outside the surface or when
// it cannot be read. A 16-bit pixel's channels are widened by their top
// bits, its alpha taken from the plane (opaque without one).
std::optional<uint32_t> readPixel(Surface& surface, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= surface.getWidth() || y >= surface.getHeight())
        return std::nullopt;
    SurfaceLock lock(surface);
    if (!lock)
        return std::nullopt;
    if (surface.bytesPerPixel() == 4)
        return surface.row32(y)[x];
    if (surface.bytesPerPixel() != 2)
        return std::nullopt;
    const uint32_t pixel = surface.row16(y)[x];
    const uint32_t red = (pixel >> 11) & 0x1F, green = (pixel >> 5) & 0x3F, blue = pixel & 0x1F;
    const auto* plane = kindCast<MemorySurface16>(&surface);
    const uint8_t* alphaRow = plane ? plane->alphaRow(y) : nullptr;
    const uint32_t alpha = alphaRow ? alphaRow[x] : 0xFF;
    // Repeating the top bits in the low ones maps full to full: red 31 gives 248 | 7 = 255, where
    // the shift alone would stop at 248.
    return alpha << 24 | (red << 3 | red >> 2) << 16 | (green << 2 | green >> 4) << 8 | (blue << 3 | blue >> 2);
}

} // namespace

Ref<Surface> readHitMask(const Node& data)
{
    const ResourceManager* resources = ResourceManager::instance();
    if (!data.hasChild("hitmask") || !resources)
        return nullptr;
    const std::string section = data.hasChild("section") ? data.getValue("section")->toString() : std::string();
    // Only a surface is a mask: an id that names a sound is none.
    return kindCast<Surface>(resources->getResource(data.getValue("hitmask")->toString(), section).get());
}

bool isWidgetHit(const Sprite& widget, Surface* mask, int32_t threshold, int32_t x, int32_t y)
{
    const PointF anchor = widget.getAnchorPoint();
    // Cut once, after the subtraction: position 10 with anchor 2.5 gives 7, and -1 with anchor 0.5
    // gives -1, not -2.
    const int32_t left = saturateToInt32(std::trunc(static_cast<double>(widget.getAbsoluteX()) - anchor.x));
    const int32_t top = saturateToInt32(std::trunc(static_cast<double>(widget.getAbsoluteY()) - anchor.y));
    // In 64 bits, since the difference of two 32-bit values can overflow 32.
    const int64_t localX = int64_t{x} - left;
    const int64_t localY = int64_t{y} - top;
    if (localX < 0 || localY < 0 || localX >= widget.getWidth() || localY >= widget.getHeight())
        return false;
    const auto lx = static_cast<int32_t>(localX);
    const auto ly = static_cast<int32_t>(localY);
    // A mask decides alone; the threshold is then not looked at.
    if (mask)
        return isMaskHit(*mask, lx, ly);
    if (threshold < 0)
        return true;
    Surface* image = widget.getImage();
    return image && isAlphaHit(*image, lx, ly, threshold);
}

bool isMaskHit(Surface& mask, int32_t x, int32_t y)
{
    const std::optional<uint32_t> pixel = readPixel(mask, x, y);
    return pixel && (*pixel & 0xFF) > 128;
}

bool isAlphaHit(Surface& image, int32_t x, int32_t y, int32_t threshold)
{
    const std::optional<uint32_t> pixel = readPixel(image, x, y);
    // A threshold of 0 accepts every pixel that is not fully transparent; 255 accepts none.
    return pixel && static_cast<int32_t>(*pixel >> 24) > threshold;
}

} // namespace tessaly2
