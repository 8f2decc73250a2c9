#pragma once
// The engine's frame painter: corners drawn once, edges tiled along the
// sides, and a centre tiled from its image or filled with one colour. It
// tells the dialog the sizes at which the edges are whole tiles. Created by
// the element name "DialogPainter"; the game derives its own painters from
// it. Game thread only.

#include "graphics/Geometry.h"
#include "scene/Painter.h"

#include <cstdint>

namespace tessaly2 {

class Abstract;

class DialogPainter : public Painter {
    TESSALY2_CLASS_INFO
public:
    DialogPainter() = default;
    // The base's keys, then "adjustalpha" (true), "initalpha" (false),
    // "usemaxalpha" (false) and "centercolor" (0xAARRGGBB, 0).
    explicit DialogPainter(const Node& data);
    static Object* create(Abstract& entry);

    // The corners' widths (else the side edges') plus as many top or bottom
    // tiles (else centre tiles) as cover the rest; never less than asked.
    int32_t adjustWidth(int32_t width) override;
    // The same down the sides.
    int32_t adjustHeight(int32_t height) override;

    // The frame images set the target's alpha instead of blending onto it.
    bool getAdjustAlpha() const { return m_adjustAlpha; }
    // With adjustAlpha: the whole target's alpha starts at 0.
    bool getInitAlpha() const { return m_initAlpha; }
    // With adjustAlpha: the target keeps the larger of its alpha and the image's.
    bool getUseMaxAlpha() const { return m_useMaxAlpha; }
    // The centre when it has no image.
    uint32_t getCentreColor() const { return m_centreColor; }

protected:
    void paintFrame(Canvas& canvas) override;
    // The four edges of a width x height frame tiled between its corners,
    // each through tileImage.
    void tileEdges(Canvas& canvas, int32_t width, int32_t height);
    // Whole copies of the image from the area's top-left corner, rows from
    // the top; the last ones may reach past the area. The image's alpha
    // goes by the three flags above.
    virtual void tileImage(Canvas& canvas, Surface* image, Rect area);
    // The centre colour written pixel by pixel, clipped by the canvas.
    void fillCentreColor(Canvas& canvas, Rect area);

private:
    bool m_adjustAlpha = true;
    bool m_initAlpha = false;
    bool m_useMaxAlpha = false;
    uint32_t m_centreColor = 0;
};

} // namespace tessaly2
