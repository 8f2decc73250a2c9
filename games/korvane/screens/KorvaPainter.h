#pragma once
// The game's dialog frame: nine images painted onto a transparent
// background, the corners and tiled edges keeping their own alpha, and the
// centre one picture cropped to the middle of the frame, inset by 10 pixels
// on every side. Created by the element name "KorvaPainter" with the keys
// of the engine's dialog painter, which also answers the size adjustment.
// Game thread only.

#include "graphics/Geometry.h"
#include "scene/DialogPainter.h"

namespace korvane {

class KorvaPainter : public tessaly2::DialogPainter {
    TESSALY2_CLASS_INFO
public:
    explicit KorvaPainter(const tessaly2::Node& data) : DialogPainter(data) {}

    // The factory's creator for "KorvaPainter".
    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // The centre's inset on each side.
    static constexpr int32_t kCentreInset = 10;

protected:
    // Clears the surface to transparent black, then centre, edges, corners.
    void paintFrame(tessaly2::Canvas& canvas) override;
    // Whole copies of the image from the area's top-left corner, rows from
    // the top; the last ones may reach past the area. Nothing for an empty
    // area or an image without pixels.
    void tileImage(tessaly2::Canvas& canvas, tessaly2::Surface* image, tessaly2::Rect area);

private:
    // Blended by its alpha, then the target's alpha raised to at least the
    // piece's, so that the frame is as opaque as its pieces.
    void drawPiece(tessaly2::Canvas& canvas, tessaly2::Surface& image, tessaly2::Point at);
};

} // namespace korvane
