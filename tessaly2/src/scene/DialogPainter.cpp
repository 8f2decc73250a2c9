/*
 * Paints a dialog's frame from nine images, for the corners, the edges and the centre, and works
 * out the sizes that suit them. adjustWidth and adjustHeight turn an asked size into the border
 * plus whole tiles; paintFrame then covers the canvas's surface in layers, centre, edges, corners,
 * each image laid by tileImage, while fillCentreColor stands in for a missing centre image. Both
 * fillers obey the same flags from the definition, which decide whether alpha is written apart
 * from the colour and whether the higher alpha is kept.
 */
#include "scene/DialogPainter.h"

#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/Value.h"
#include "graphics/Canvas.h"
#include "graphics/MemorySurface16.h"
#include "graphics/Surface.h"

#include <algorithm>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(DialogPainter, &Painter::kClassInfo);

namespace {

// The border plus whole tiles covering what the border leaves of the asked
// span. Taken in 64 bits: an asked span near the 32-bit limit may round up
// past it, and the result then stops at the limit.
int32_t fitSpan(int32_t asked, int32_t border, int32_t tile)
{
    // Asked 100 with a border of 20 and tiles of 32 leaves a rest of 80, which rounds up to 3
    // tiles and gives 116. Asked 10 leaves no rest and gives the bare border of 20.
    const int64_t rest = int64_t{asked} - border;
    const int64_t tiles = tile > 0 && rest > 0 ? (rest + tile - 1) / tile : 0;
    const int64_t fitted = std::min<int64_t>(border + tiles * tile, INT32_MAX);
    // Matters when there is no tile to repeat: the fitted span is then the border alone, and an
    // asked span beyond it must not shrink.
    return std::max(static_cast<int32_t>(fitted), asked);
}

} // namespace

DialogPainter::DialogPainter(const Node& data) : Painter(data)
{
    // Each key is tested before it is read, so an absent one leaves the member's default in place.
    if (data.hasChild("adjustalpha"))
        m_adjustAlpha = data.getValue("adjustalpha")->toBool();
    if (data.hasChild("initalpha"))
        m_initAlpha = data.getValue("initalpha")->toBool();
    if (data.hasChild("usemaxalpha"))
        m_useMaxAlpha = data.getValue("usemaxalpha")->toBool();
    // The number is read as signed, so a colour whose top alpha bit is set can arrive negative;
    // the cast keeps its bits, and -1 becomes 0xFFFFFFFF.
    if (data.hasChild("centercolor"))
        m_centreColor = static_cast<uint32_t>(data.getValue("centercolor")->toInt());
}

Object* DialogPainter::create(Abstract& entry)
{
    return createFromNode<DialogPainter>(entry);
}

int32_t DialogPainter::adjustWidth(int32_t width)
{
    // The wider corner counts on each side, since one width must hold the top and the bottom row.
    // Left corners of 12 and 16 with right ones of 10 and 8 make a border of 26.
    int32_t border = std::max(getImageWidth(kTopLeft), getImageWidth(kBottomLeft)) +
                     std::max(getImageWidth(kTopRight), getImageWidth(kBottomRight));
    // A frame without corner widths is bounded by its side edges instead.
    if (border == 0)
        border = getImageWidth(kLeft) + getImageWidth(kRight);
    // The width grows in steps of the wider horizontal edge image, or of the centre image when
    // neither edge has a width.
    int32_t tile = std::max(getImageWidth(kTop), getImageWidth(kBottom));
    if (tile == 0)
        tile = getImageWidth(kCentre);
    return fitSpan(width, border, tile);
}

int32_t DialogPainter::adjustHeight(int32_t height)
{
    // The same reckoning as in adjustWidth, with the taller corner of the top row and of the
    // bottom row.
    int32_t border = std::max(getImageHeight(kTopLeft), getImageHeight(kTopRight)) +
                     std::max(getImageHeight(kBottomLeft), getImageHeight(kBottomRight));
    if (border == 0)
        border = getImageHeight(kTop) + getImageHeight(kBottom);
    int32_t tile = std::max(getImageHeight(kLeft), getImageHeight(kRight));
    if (tile == 0)
        tile = getImageHeight(kCentre);
    return fitSpan(height, border, tile);
}

void DialogPainter::paintFrame(Canvas& canvas)
{
    const Surface* target = canvas.getSurface();
    if (!target)
        return;
    const int32_t width = target->getWidth();
    const int32_t height = target->getHeight();
    const auto w = [this](size_t index) { return getImageWidth(index); };
    const auto h = [this](size_t index) { return getImageHeight(index); };

    // Clears the alpha held from an earlier painting. With m_useMaxAlpha it would otherwise win
    // over any lower alpha painted now, and a repaint could not make the frame more transparent.
    if (m_adjustAlpha && m_initAlpha)
        canvas.fillChannelRect(0, 0, target->bounds());

    // Bounded by the edge images, not the corners: a 200 by 100 surface with side edges of 8, a
    // top of 10 and a bottom of 12 leaves 184 by 78 at (8, 10).
    const Rect centre{w(kLeft), h(kTop), width - w(kLeft) - w(kRight), height - h(kTop) - h(kBottom)};
    if (Surface* image = getImage(kCentre))
        tileImage(canvas, image, centre);
    else
        fillCentreColor(canvas, centre);

    // Follows the centre, whose last tiles may run over into the edges and are painted over here.
    tileEdges(canvas, width, height);

    // Last, so that they cover the ends of edge tiles that reach past their edge.
    tileImage(canvas, getImage(kTopLeft), {0, 0, w(kTopLeft), h(kTopLeft)});
    tileImage(canvas, getImage(kTopRight), {width - w(kTopRight), 0, w(kTopRight), h(kTopRight)});
    tileImage(canvas, getImage(kBottomLeft), {0, height - h(kBottomLeft), w(kBottomLeft), h(kBottomLeft)});
    tileImage(canvas, getImage(kBottomRight),
              {width - w(kBottomRight), height - h(kBottomRight), w(kBottomRight), h(kBottomRight)});
}

// Each edge runs between the two corners at its own ends, so corners of different sizes move only
// the edges they touch. At width 200, top corners of 20 and 30 leave the top edge 150 wide from x
// 20.
void DialogPainter::tileEdges(Canvas& canvas, int32_t width, int32_t height)
{
    const auto w = [this](size_t index) { return getImageWidth(index); };
    const auto h = [this](size_t index) { return getImageHeight(index); };
    tileImage(canvas, getImage(kTop), {w(kTopLeft), 0, width - w(kTopLeft) - w(kTopRight), h(kTop)});
    tileImage(canvas, getImage(kBottom),
              {w(kBottomLeft), height - h(kBottom), width - w(kBottomLeft) - w(kBottomRight), h(kBottom)});
    tileImage(canvas, getImage(kLeft), {0, h(kTopLeft), w(kLeft), height - h(kTopLeft) - h(kBottomLeft)});
    tileImage(canvas, getImage(kRight),
              {width - w(kRight), h(kTopRight), w(kRight), height - h(kTopRight) - h(kBottomRight)});
}

void DialogPainter::tileImage(Canvas& canvas, Surface* image, Rect area)
{
    // An image without pixels would never advance the tiling.
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0 || area.isEmpty())
        return;
    const Rect whole = image->bounds();
    // The image is a shared resource: its flag is only borrowed. With
    // adjustAlpha the colour goes on opaquely and the alpha is written
    // apart; without, the image blends by its own alpha.
    const bool ownAlpha = image->hasPerPixelAlpha();
    image->setPerPixelAlpha(!m_adjustAlpha);
    // Such an image has no alpha of its own to copy tile by tile, so the area is made opaque once,
    // before the loop.
    if (m_adjustAlpha && !ownAlpha)
        canvas.fillChannelRect(0, 255, area);
    // Tiles are laid whole and not cut at the area: 50 pixels filled by a 16 pixel image start
    // tiles at 0, 16, 32 and 48, and the last ends 14 past the area. The painting order in
    // paintFrame relies on this being covered later.
    for (int32_t y = area.y; y < area.bottom(); y += whole.h) {
        for (int32_t x = area.x; x < area.right(); x += whole.w) {
            const Point at{x, y};
            canvas.drawImage(image, at);
            if (m_adjustAlpha && ownAlpha) {
                if (m_useMaxAlpha)
                    canvas.maxChannel(image, 0, at, whole);
                else
                    canvas.copyChannel(image, 0, at, whole);
            }
        }
    }
    // The early return stands above the flag's change, so a call that borrowed the flag comes
    // through here to give it back.
    image->setPerPixelAlpha(ownAlpha);
}

void DialogPainter::fillCentreColor(Canvas& canvas, Rect area)
{
    Surface* surface = canvas.getSurface();
    if (!surface)
        return;
    // Written past the canvas's calls, so clipped here as they would be: a
    // moved origin must not carry the rows beyond the surface.
    const Rect clipped = area.translated(canvas.getOrigin()).intersected(*canvas.getClip());
    if (clipped.isEmpty())
        return;
    // The colour's RGB in every mode; only the alpha differs.
    const uint32_t colorAlpha = m_centreColor >> 24;
    // With the colour 0x80102030 over a held alpha of 0xFF, the pixel ends as 0x80102030 under
    // adjustAlpha alone, and as 0xFF102030 with the maximum or without adjustAlpha.
    const auto alphaOver = [this, colorAlpha](uint32_t held) {
        if (!m_adjustAlpha)
            return held;
        return m_useMaxAlpha ? std::max(held, colorAlpha) : colorAlpha;
    };
    {
        // The inner block ends the lock before the surface is marked modified; a failed lock
        // leaves both pixels and mark as they were.
        SurfaceLock lock(*surface);
        if (!lock)
            return;
        if (surface->bytesPerPixel() == 4) {
            const uint32_t rgb = m_centreColor & 0x00FFFFFFu;
            for (int32_t y = clipped.y; y < clipped.bottom(); ++y) {
                uint32_t* row = surface->row32(y);
                for (int32_t x = clipped.x; x < clipped.right(); ++x)
                    row[x] = alphaOver(row[x] >> 24) << 24 | rgb;
            }
        } else if (surface->bytesPerPixel() == 2) {
            // Packed once for the whole area, since the colour is the same for each pixel.
            const auto packed = static_cast<uint16_t>(packPixel(*surface->getPixelFormat(), m_centreColor));
            // A 16-bit pixel's alpha is kept in a separate plane that only this kind of surface
            // offers; others take the colour alone.
            const auto* withPlane = kindCast<MemorySurface16>(surface);
            for (int32_t y = clipped.y; y < clipped.bottom(); ++y) {
                uint16_t* row = surface->row16(y);
                uint8_t* alpha = withPlane ? withPlane->alphaRow(y) : nullptr;
                for (int32_t x = clipped.x; x < clipped.right(); ++x) {
                    row[x] = packed;
                    if (alpha)
                        alpha[x] = static_cast<uint8_t>(alphaOver(alpha[x]));
                }
            }
        }
    }
    // Needed because the rows were written directly, without a canvas call.
    surface->setModified(true);
}

} // namespace tessaly2
