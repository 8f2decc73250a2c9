/*
 * Paints an eight-frame twinkle as one vertical strip and writes it as a single PNG. The frame
 * loop turns the frame number into a ray length through half a sine wave, and passes each frame's
 * top edge to the painter, which lays down a soft round core first and the pointed rays over it.
 */
#include "Art.h"

#include <cairo.h>

#include <cmath>

namespace korvane::art {

namespace {

constexpr int kStarSize = 24;
constexpr int kStarFrames = 8;

// A four-pointed glint centred in a frame from `top` down: a soft core and
// two crossed rays, the rays `reach` of the half size long.
void starFrame(ArtCanvas& canvas, const Palette& palette, double top, double reach)
{
    cairo_t* cr = canvas.cr();
    const double c = kStarSize / 2.0;
    const double cy = top + c;
    cairo_pattern_t* core = cairo_pattern_create_radial(c, cy, 0.0, c, cy, c * 0.55);
    addStop(core, 0.0, Rgb{1, 1, 1}, 1.0);
    addStop(core, 0.4, palette["gold"], 0.55);
    addStop(core, 1.0, palette["gold"], 0.0);
    cairo_set_source(cr, core);
    cairo_arc(cr, c, cy, c * 0.55, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(core);

    const double length = c * reach;
    const double waist = 1.6;
    // The path is not part of what cairo_save keeps, so both outlines outlast the restore and are
    // filled together after the loop; only the shift and the rotation are undone.
    for (int ray = 0; ray < 2; ++ray) {
        cairo_save(cr);
        cairo_translate(cr, c, cy);
        cairo_rotate(cr, ray * M_PI / 2.0);
        cairo_move_to(cr, -length, 0.0);
        cairo_curve_to(cr, -waist, -waist, -waist, -waist, 0.0, -length);
        cairo_curve_to(cr, waist, -waist, waist, -waist, length, 0.0);
        cairo_curve_to(cr, waist, waist, waist, waist, 0.0, length);
        cairo_curve_to(cr, -waist, waist, -waist, waist, -length, 0.0);
        cairo_close_path(cr);
        cairo_restore(cr);
    }
    cairo_pattern_t* light = cairo_pattern_create_radial(c, cy, 0.0, c, cy, length);
    addStop(light, 0.0, Rgb{1, 1, 1}, 1.0);
    addStop(light, 0.5, palette["gold"].mix(Rgb{1, 1, 1}, 0.5), 0.85);
    addStop(light, 1.0, palette["gold"], 0.0);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
}

} // namespace

void drawEffects(ArtOutput& out)
{
    // One twinkle: the rays grow to full length and shrink again.
    ArtCanvas star(kStarSize, kStarSize * kStarFrames);
    for (int frame = 0; frame < kStarFrames; ++frame) {
        // Sampling at half steps makes the strip symmetrical: frames 0 and 7 give a reach of about
        // 0.56, frames 3 and 4 about 0.99, so the rays end just inside the 12 pixel half size.
        const double phase = std::sin(M_PI * (frame + 0.5) / kStarFrames);
        starFrame(star, out.palette, frame * kStarSize, 0.45 + 0.55 * phase);
    }
    out.write(star, "images/particle_star.png");
}

} // namespace korvane::art
