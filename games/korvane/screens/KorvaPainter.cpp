/*
 * Builds a dialog frame on the canvas from nine images: it clears the target, crops the centre
 * picture, tiles the edge images between the corners and sets the corners on top. Edges and
 * corners share one drawing routine that blends a piece and then lifts the target's alpha, while
 * the centre goes through a separate copy. The order carries the result, since later pieces hide
 * the overhang of earlier ones.
 */
#include "screens/KorvaPainter.h"

#include "core/ObjectFactory.h"
#include "graphics/Canvas.h"
#include "graphics/Surface.h"

namespace korvane {

using tessaly2::Canvas;
using tessaly2::Point;
using tessaly2::Rect;
using tessaly2::Surface;

TESSALY2_DEFINE_CLASS_INFO(KorvaPainter, &tessaly2::DialogPainter::kClassInfo);

tessaly2::Object* KorvaPainter::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<KorvaPainter>(entry);
}

void KorvaPainter::paintFrame(Canvas& canvas)
{
    const Surface* target = canvas.getSurface();
    if (!target)
        return;
    const int32_t width = target->getWidth();
    const int32_t height = target->getHeight();
    const auto w = [this](size_t index) { return getImageWidth(index); };
    const auto h = [this](size_t index) { return getImageHeight(index); };

    // The pieces can only raise the target's alpha later on, so values left over from an earlier
    // painting would survive without this clearing.
    for (int32_t channel = 0; channel < 4; ++channel)
        canvas.fillChannelRect(channel, 0, target->bounds());

    // A frame no wider or higher than both insets has no centre; a negative
    // size would reach outside the image.
    const int32_t centreW = width - 2 * kCentreInset;
    const int32_t centreH = height - 2 * kCentreInset;
    Surface* const centre = getImage(kCentre);
    if (centre && centreW > 0 && centreH > 0) {
        // The source rectangle is taken from the middle of the picture: a frame 220 wide leaves a
        // centre of 200, and a picture 400 wide is then read from x = 100.
        canvas.copyImage(centre, {kCentreInset, kCentreInset},
                         {(centre->getWidth() - centreW) / 2, (centre->getHeight() - centreH) / 2, centreW, centreH});
    }

    // Each band runs between its two corners. With a frame 200 wide and corners of 30 and 40 the
    // top band is 130 wide from x = 30; tiles of 50 start at 30, 80 and 130 and end at 180, and
    // the right corner, from 160 on, covers the rest.
    tileImage(canvas, getImage(kTop), {w(kTopLeft), 0, width - w(kTopLeft) - w(kTopRight), h(kTop)});
    tileImage(canvas, getImage(kBottom),
              {w(kBottomLeft), height - h(kBottom), width - w(kBottomLeft) - w(kBottomRight), h(kBottom)});
    tileImage(canvas, getImage(kLeft), {0, h(kTopLeft), w(kLeft), height - h(kTopLeft) - h(kBottomLeft)});
    tileImage(canvas, getImage(kRight),
              {width - w(kRight), h(kTopRight), w(kRight), height - h(kTopRight) - h(kBottomRight)});

    // Last, over the ends of edge tiles that reach past their band.
    const auto corner = [&](size_t index, Point at) {
        if (Surface* image = getImage(index))
            drawPiece(canvas, *image, at);
    };
    corner(kTopLeft, {0, 0});
    corner(kTopRight, {width - w(kTopRight), 0});
    corner(kBottomLeft, {0, height - h(kBottomLeft)});
    corner(kBottomRight, {width - w(kBottomRight), height - h(kBottomRight)});
}

void KorvaPainter::tileImage(Canvas& canvas, Surface* image, Rect area)
{
    // An image without pixels would never advance the tiling.
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0 || area.isEmpty())
        return;
    for (int32_t y = area.y; y < area.bottom(); y += image->getHeight()) {
        for (int32_t x = area.x; x < area.right(); x += image->getWidth())
            drawPiece(canvas, *image, {x, y});
    }
}

void KorvaPainter::drawPiece(Canvas& canvas, Surface& image, Point at)
{
    // The image is a shared resource: its flag is only borrowed.
    const bool ownAlpha = image.hasPerPixelAlpha();
    image.setPerPixelAlpha(true);
    canvas.drawImage(&image, at);
    // Channel 0 is the alpha. The maximum keeps the higher value where pieces overlap: 200 on the
    // target under a piece of 120 stays 200.
    canvas.maxChannel(&image, 0, at, image.bounds());
    image.setPerPixelAlpha(ownAlpha);
}

} // namespace korvane
