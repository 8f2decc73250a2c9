// The playing pieces: tokens (a round piece with six wedge slots), their
// wedges, the wedge pieces of the question card and the flags, and the die
// with its tray.

#include "Art.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace korvane::art {

namespace {

constexpr double kPi = std::numbers::pi;

// The token: every part is drawn on a canvas of the shadow's size
// (kTokenWidth x kTokenHeight), so the game can lay them over one another
// at (0, 0).
constexpr double kTokenX = 22.0;
constexpr double kTokenTop = 22.0; // middle of the top face
constexpr double kTokenRx = 17.0;
// Smaller than kTokenRx because the round face is seen at a slant. The lowest point of the piece
// is 22 + 9 + 10.5 = 41.5, and the shadow has to reach below that to show.
constexpr double kTokenRy = 10.5;
constexpr double kTokenSide = 9.0;

// Screen angle (degrees, 90 = back) of each category's slot on the token.
// The game draws the wedges in the order 3, 4, 2, 0, 1, 5: back to front.
constexpr double kSlotAngle[6] = {210.0, 330.0, 30.0, 90.0, 150.0, 270.0};

struct EllipsePoint {
    double x;
    double y;
};

// Turns a place on the top face into canvas coordinates. The radius is a fraction of the face, 1
// being its edge, and a positive dy moves the point down. The sine is subtracted because y grows
// downwards, so onTop(1.0, 90.0) gives (22, 11.5), the back edge.
EllipsePoint onTop(double radius, double degrees, double dy = 0.0)
{
    const double a = degrees * kPi / 180.0;
    return {kTokenX + kTokenRx * radius * std::cos(a), kTokenTop + dy - kTokenRy * radius * std::sin(a)};
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    // The scale holds just while the path is built. Cairo keeps the path across the restore, so a
    // later stroke has an even width instead of one squashed with the ellipse. Both radii must be
    // other than zero, as cairo cannot use a scale of 0.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * kPi);
    cairo_restore(cr);
}

// A ring slice of the top face between the two radii (fractions of the top).
void slice(cairo_t* cr, double inner, double outer, double from, double to, double dy = 0.0)
{
    // With no current point, the first cairo_line_to acts as a move, so the slice is not joined to
    // an earlier path. Thirteen points run along the outer arc and thirteen come back along the
    // inner one.
    cairo_new_sub_path(cr);
    const int steps = 12;
    for (int i = 0; i <= steps; ++i) {
        const EllipsePoint p = onTop(outer, from + (to - from) * i / steps, dy);
        cairo_line_to(cr, p.x, p.y);
    }
    for (int i = steps; i >= 0; --i) {
        const EllipsePoint p = onTop(inner, from + (to - from) * i / steps, dy);
        cairo_line_to(cr, p.x, p.y);
    }
    cairo_close_path(cr);
}

// Centred at y = 35 with radii 19 and 11.5, so it reaches 46.5, five pixels below the piece.
// Shared by tokenShadow and paintToken, which keeps the separate shadow picture and the composed
// token alike.
void tokenShadowShape(cairo_t* cr)
{
    ellipse(cr, kTokenX, kTokenTop + kTokenSide + 4.0, kTokenRx + 2.0, kTokenRy + 1.0);
}

// The shadow gets a picture of its own since tokenBody and tokenWedge draw none; laid at the same
// origin, the parts line up.
void tokenShadow(ArtOutput& out)
{
    ArtCanvas canvas(kTokenWidth, kTokenHeight);
    canvas.softShadow(tokenShadowShape, 0.0, 0.0, 4.0, Rgb{}, 0.5);
    out.write(canvas, "images/token_shadow.png");
}

// Draws in the token's own units round kTokenX and kTokenTop, so a caller wanting another size
// scales the context first, as paintToken does. The side must come before the top face, which
// hides its straight upper edge.
void paintTokenBody(cairo_t* cr, const Palette& palette, const Rgb& color, bool child)
{
    const double bottom = kTokenTop + kTokenSide;

    // The side of the piece: a band lit from the left.
    cairo_new_path(cr);
    cairo_move_to(cr, kTokenX - kTokenRx, kTokenTop);
    cairo_line_to(cr, kTokenX - kTokenRx, bottom);
    cairo_save(cr);
    cairo_translate(cr, kTokenX, bottom);
    cairo_scale(cr, kTokenRx, kTokenRy);
    // Going from pi down to 0 passes pi / 2, which points down on the screen, so this follows the
    // front half of the bottom edge. The other direction would go round the back.
    cairo_arc_negative(cr, 0.0, 0.0, 1.0, kPi, 0.0);
    cairo_restore(cr);
    cairo_line_to(cr, kTokenX + kTokenRx, kTokenTop);
    cairo_close_path(cr);
    cairo_pattern_t* side = cairo_pattern_create_linear(kTokenX - kTokenRx, 0.0, kTokenX + kTokenRx, 0.0);
    addStop(side, 0.0, color.shade(-0.25));
    addStop(side, 0.3, color.shade(0.25));
    addStop(side, 1.0, color.shade(-0.55));
    cairo_set_source(cr, side);
    cairo_fill(cr);
    cairo_pattern_destroy(side);

    // The top face with its six empty slots and the knob in the middle.
    ellipse(cr, kTokenX, kTokenTop, kTokenRx, kTokenRy);
    cairo_pattern_t* top = cairo_pattern_create_linear(0.0, kTokenTop - kTokenRy, 0.0, kTokenTop + kTokenRy);
    addStop(top, 0.0, color.shade(0.35));
    addStop(top, 1.0, color.shade(-0.05));
    cairo_set_source(cr, top);
    cairo_fill(cr);
    cairo_pattern_destroy(top);
    // The slots are 60 degrees apart and 52 wide, which leaves ribs of 8 degrees between them. The
    // wedges are 48 wide and a little shorter, so a dark edge of slot stays visible round a wedge.
    for (const double angle : kSlotAngle) {
        slice(cr, 0.3, 0.84, angle - 26.0, angle + 26.0);
        setSource(cr, color.shade(-0.5), 0.55);
        cairo_fill(cr);
    }
    ellipse(cr, kTokenX, kTokenTop, kTokenRx, kTokenRy);
    setSource(cr, color.shade(0.6), 0.9);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // A slightly larger dark ellipse, 0.6 lower, has to come before the knob: what sticks out
    // below it looks like the knob's shaded edge.
    ellipse(cr, kTokenX, kTokenTop + 0.6, kTokenRx * 0.24, kTokenRy * 0.24);
    setSource(cr, color.shade(-0.45));
    cairo_fill(cr);
    ellipse(cr, kTokenX, kTokenTop, kTokenRx * 0.22, kTokenRy * 0.22);
    setSource(cr, child ? palette["gold"] : color.shade(0.55));
    cairo_fill(cr);
    if (child) {
        // Pieces of the children's questions carry a star on the knob.
        cairo_new_path(cr);
        // Ten corners alternate between the tips at 3.2 and the notches at 1.3, starting straight
        // up. The factor 0.75 flattens the star to suit the slanted face, so the top tip lies 2.4
        // above the middle.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 1.3 : 3.2;
            const double a = -kPi / 2.0 + kPi * i / 5.0;
            cairo_line_to(cr, kTokenX + r * std::cos(a), kTokenTop + r * 0.75 * std::sin(a));
        }
        cairo_close_path(cr);
        setSource(cr, Rgb{1, 1, 1});
        cairo_fill(cr);
    }
}

// Writes the bare piece, with neither wedges nor shadow, on the canvas size that the shadow and
// wedge pictures share.
void tokenBody(ArtOutput& out, const Rgb& color, bool child, const std::string& path)
{
    ArtCanvas canvas(kTokenWidth, kTokenHeight);
    paintTokenBody(canvas.cr(), out.palette, color, child);
    out.write(canvas, path);
}

// The category indexes kSlotAngle directly, so it must be from 0 to 5. Only the wedge is painted,
// in token units, which lets tokenWedge put it on an empty canvas and paintToken put it over a
// body.
void paintTokenWedge(cairo_t* cr, const Palette& palette, int category)
{
    const Rgb color = palette["category" + std::to_string(category)];
    const double angle = kSlotAngle[category];
    // Raised a little out of its slot: the body first, then the lit top.
    for (double dy = 0.0; dy >= -2.0; dy -= 0.5) {
        // Five copies, at offsets 0.5, 0, -0.5, -1 and -1.5, pile up into the dark side. The lit
        // face then goes on top at -2, so the loop has to run upwards and come first.
        slice(cr, 0.32, 0.82, angle - 24.0, angle + 24.0, dy + 0.5);
        setSource(cr, color.shade(-0.4));
        cairo_fill(cr);
    }
    slice(cr, 0.32, 0.82, angle - 24.0, angle + 24.0, -2.0);
    const EllipsePoint inner = onTop(0.3, angle, -2.0);
    const EllipsePoint outer = onTop(0.85, angle, -2.0);
    cairo_pattern_t* top = cairo_pattern_create_linear(inner.x, inner.y - 3.0, outer.x, outer.y + 3.0);
    addStop(top, 0.0, color.shade(0.45));
    addStop(top, 1.0, color.shade(0.0));
    fillAndStroke(cr, top, 0.6, color.shade(0.65), 0.8);
}

void tokenWedge(ArtOutput& out, int category)
{
    ArtCanvas canvas(kTokenWidth, kTokenHeight);
    paintTokenWedge(canvas.cr(), out.palette, category);
    out.write(canvas, "images/token_wedge_color" + std::to_string(category) + ".png");
}

// A wedge piece seen from above and in front: a sixth of a round cake.
void wedgePath(cairo_t* cr, double cx, double cy, double radius, double squash, double dy)
{
    // The point of the cake is the first corner, and closing the path draws the second straight
    // side back to it. A positive dy lowers the whole shape, which is how the callers get their
    // thickness.
    cairo_new_sub_path(cr);
    cairo_line_to(cr, cx, cy + dy);
    for (int i = 0; i <= 16; ++i) {
        // Runs from 60 to 120 degrees in steps of 3.75, a sixth of a circle centred on straight
        // up. The squash is applied to the height alone, so the width stays equal to the radius.
        const double a = (60.0 + 60.0 * i / 16.0) * kPi / 180.0;
        cairo_line_to(cr, cx + radius * std::cos(a), cy + dy - radius * squash * std::sin(a));
    }
    cairo_close_path(cr);
}

} // namespace

// Composes a whole token on one canvas with the same painters that make the game's separate
// layers. The wedges are category numbers; their order and any repeats make no difference, and
// numbers outside 0 to 5 are passed over.
void paintToken(ArtCanvas& canvas, double scale, const Palette& palette, const Rgb& color, bool child,
                const std::vector<int>& wedges)
{
    cairo_t* cr = canvas.cr();
    // The scale is undone before the shadow is asked for, because the shadow's shape brings its
    // own scale.
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    paintTokenBody(cr, palette, color, child);
    // The order in which the game lays the won wedges over one another.
    for (const int category : {3, 4, 2, 0, 1, 5}) {
        // The drawing order comes from the fixed list, not from the vector: a front wedge must
        // cover the one behind it, whichever was won first.
        if (std::find(wedges.begin(), wedges.end(), category) != wedges.end())
            paintTokenWedge(cr, palette, category);
    }
    cairo_restore(cr);
    canvas.softShadow(
        [scale](cairo_t* s) {
            // The shape is built in token units, so it needs the same scale as the body. The blur
            // is multiplied by the scale as well; at scale 1 the settings equal those of
            // tokenShadow.
            cairo_scale(s, scale, scale);
            tokenShadowShape(s);
        },
        0.0, 0.0, 4.0 * scale, Rgb{}, 0.5);
}

// The point of the cake lies at the bottom middle; the thickness shows below
// the top face.
void paintBigWedge(ArtCanvas& canvas, const Rgb& color, bool shadow)
{
    // These numbers are tied together: the arc's top is at 54 - 50 * 0.78 = 15, the lower point at
    // 54 + 10 = 64, and the sides at 36 - 25 = 11 and 36 + 25 = 61. Changing one moves the piece
    // within its picture.
    const double cx = 36.0;
    const double cy = 54.0;
    const double radius = 50.0;
    const double squash = 0.78;
    const double thickness = 10.0;
    cairo_t* cr = canvas.cr();
    // Ten copies from the lowest up, each covering most of the one before, so that a thin band of
    // each remains as the side. The shade goes from -0.55 at the bottom to -0.37 just under the
    // face.
    for (double dy = thickness; dy > 0.0; dy -= 1.0) {
        wedgePath(cr, cx, cy, radius, squash, dy);
        setSource(cr, color.shade(-0.35 - 0.2 * dy / thickness));
        cairo_fill(cr);
    }
    wedgePath(cr, cx, cy, radius, squash, 0.0);
    cairo_pattern_t* top = cairo_pattern_create_linear(0.0, cy - radius * squash, 0.0, cy);
    addStop(top, 0.0, color.shade(0.5));
    addStop(top, 0.6, color.shade(0.1));
    addStop(top, 1.0, color.shade(-0.1));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    fillAndStroke(cr, top, 1.2, color.shade(0.7), 0.9);
    // A gloss across the top face.
    cairo_save(cr);
    // The gloss ellipse is a little wider than the cake at that height, so without the clip it
    // would spill over the slanting sides. The restore drops the clip again before the shadow.
    wedgePath(cr, cx, cy, radius, squash, 0.0);
    cairo_clip(cr);
    ellipse(cr, cx, cy - radius * squash * 0.75, radius * 0.45, radius * squash * 0.22);
    setSource(cr, Rgb{1, 1, 1}, 0.3);
    cairo_fill(cr);
    cairo_restore(cr);
    // bigWedge asks for the shadow. panelWedge does not: it turns the picture by the slot's angle,
    // and a shadow painted in would turn with it.
    if (shadow)
        canvas.softShadow([&](cairo_t* s) { wedgePath(s, cx, cy, radius, squash, thickness); }, 1.0, 3.0, 3.0, Rgb{}, 0.5);
}

namespace {

void bigWedge(ArtOutput& out, int category)
{
    ArtCanvas canvas(kBigWedgeSize, kBigWedgeSize);
    paintBigWedge(canvas, out.palette["category" + std::to_string(category)], true);
    out.write(canvas, "images/wedge_color" + std::to_string(category) + ".png");
}

// The top face of the small wedge, shared by smallWedge and the shadows in wedgeExtras so that
// both have the same outline. It spans 4 to 28 across and about 7 to 26 down.
void smallWedgePath(cairo_t* cr)
{
    wedgePath(cr, 16.0, 26.0, 24.0, 0.8, 0.0);
}

void smallWedge(ArtOutput& out, int category)
{
    const Rgb color = out.palette["category" + std::to_string(category)];
    ArtCanvas canvas(32, 32);
    cairo_t* cr = canvas.cr();
    // One darker copy 3 pixels lower is enough for the thickness at this size, in place of the
    // stack of layers that paintBigWedge uses. The top face must follow, leaving just the lower
    // edge showing.
    wedgePath(cr, 16.0, 26.0, 24.0, 0.8, 3.0);
    setSource(cr, color.shade(-0.45));
    cairo_fill(cr);
    smallWedgePath(cr);
    cairo_pattern_t* top = cairo_pattern_create_linear(0.0, 6.0, 0.0, 26.0);
    addStop(top, 0.0, color.shade(0.45));
    addStop(top, 1.0, color.shade(-0.05));
    fillAndStroke(cr, top, 1.0, color.shade(0.7), 0.9);
    out.write(canvas, "images/wedge_category_" + std::to_string(category) + ".png");
}

void wedgeExtras(ArtOutput& out)
{
    ArtCanvas glow(64, 64);
    // The light reaches zero at radius 32, the middle of each edge. Cairo continues the last stop
    // beyond that, so the corners stay transparent although the whole canvas is painted.
    cairo_pattern_t* light = cairo_pattern_create_radial(32.0, 32.0, 0.0, 32.0, 32.0, 32.0);
    addStop(light, 0.0, Rgb{1, 1, 1}, 1.0);
    addStop(light, 0.35, Rgb{1.0, 0.95, 0.75}, 0.6);
    addStop(light, 1.0, Rgb{1.0, 0.9, 0.6}, 0.0);
    cairo_set_source(glow.cr(), light);
    cairo_paint(glow.cr());
    cairo_pattern_destroy(light);
    out.write(glow, "images/wedge_highlight.png");

    for (const bool right : {false, true}) {
        ArtCanvas shadow(40, 40);
        // Moving the shape by 4 centres the 32 pixel picture of the small wedge in the 40 pixel
        // one, which gives the blur room on each side. The two pictures differ just in the side
        // the shadow falls to.
        shadow.softShadow([](cairo_t* cr) { cairo_translate(cr, 4.0, 4.0); smallWedgePath(cr); },
                          right ? 3.0 : -3.0, 3.0, 3.0, Rgb{}, 0.55);
        out.write(shadow, right ? "images/wedge_shadow_right.png" : "images/wedge_shadow_left.png");
    }
}

// One die face, `size` wide, turned by `angle`, with `value` pips.
void dieFace(ArtCanvas& canvas, double cx, double cy, double size, double angle, int value, const Rgb& ink)
{
    cairo_t* cr = canvas.cr();
    const double half = size / 2.0;
    // The outline carries its own move and turn, because the shadow is drawn before cr itself is
    // moved and turned. Its offset of (2, 4) is given apart from the angle.
    auto body = [&](cairo_t* c) {
        cairo_save(c);
        cairo_translate(c, cx, cy);
        cairo_rotate(c, angle);
        roundedRect(c, -half, -half, size, size, size * 0.2);
        cairo_restore(c);
    };
    canvas.softShadow(body, 2.0, 4.0, 4.0, Rgb{}, 0.5);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    roundedRect(cr, -half, -half, size, size, size * 0.2);
    // The gradient is set up in the turned frame, so the bright corner goes round with the die.
    // The same holds for the light edge of the pips below.
    cairo_pattern_t* face = cairo_pattern_create_linear(-half, -half, half, half);
    addStop(face, 0.0, Rgb{1.0, 1.0, 1.0});
    addStop(face, 0.6, Rgb{0.93, 0.93, 0.9});
    addStop(face, 1.0, Rgb{0.72, 0.73, 0.76});
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    roundedRect(cr, -half + 1.0, -half + 1.0, size - 2.0, size - 2.0, size * 0.19);
    setSource(cr, Rgb{1, 1, 1}, 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    roundedRect(cr, -half, -half, size, size, size * 0.2);
    setSource(cr, Rgb{0.45, 0.47, 0.52}, 0.9);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    // One row for each value, so the value is the index and must be from 0 to 6; the empty row 0
    // is there to make that work. Each row holds a grid of three by three cells, read from the top
    // left.
    static const int layouts[7][9] = {
        {0},
        {0, 0, 0, 0, 1, 0, 0, 0, 0},
        {1, 0, 0, 0, 0, 0, 0, 0, 1},
        {1, 0, 0, 0, 1, 0, 0, 0, 1},
        {1, 0, 1, 0, 0, 0, 1, 0, 1},
        {1, 0, 1, 0, 1, 0, 1, 0, 1},
        {1, 0, 1, 1, 0, 1, 1, 0, 1},
    };
    const double step = size * 0.27;
    const double pip = size * 0.085;
    for (int i = 0; i < 9; ++i) {
        if (!layouts[value][i])
            continue;
        // Column and row become -1, 0 or 1 steps from the middle. Cell 5, for instance, has column
        // 2 and row 1, which puts its pip one step to the right at middle height.
        const double px = (i % 3 - 1) * step;
        const double py = (i / 3 - 1) * step;
        cairo_new_path(cr);
        // A white disc 0.6 lower goes first, so that a thin light crescent remains below the dark
        // pip and makes it look sunken. Each fill clears the path, so the next arc starts afresh.
        cairo_arc(cr, px, py + 0.6, pip, 0.0, 2.0 * kPi);
        setSource(cr, Rgb{1, 1, 1}, 0.9);
        cairo_fill(cr);
        cairo_arc(cr, px, py, pip, 0.0, 2.0 * kPi);
        cairo_pattern_t* hole = cairo_pattern_create_radial(px - pip * 0.3, py - pip * 0.3, 0.0, px, py, pip);
        addStop(hole, 0.0, ink.shade(0.35));
        addStop(hole, 1.0, ink.shade(-0.3));
        cairo_set_source(cr, hole);
        cairo_fill(cr);
        cairo_pattern_destroy(hole);
    }
    cairo_restore(cr);
}

void die(ArtOutput& out)
{
    const Rgb ink = out.palette["ink"];
    for (int value = 1; value <= 6; ++value) {
        ArtCanvas canvas(64, 64);
        // The face covers 8 to 54 across and 7 to 53 down, a little up and left of the middle,
        // which leaves more room on the sides where the shadow falls.
        dieFace(canvas, 31.0, 30.0, 46.0, 0.0, value, ink);
        out.write(canvas, "images/die_end_" + std::to_string(value) + ".png");
    }
    // The rolling die: 12 frames stacked vertically, a quarter turn every
    // three frames with the face changing, a little blurred by the speed.
    const int frames = 12;
    ArtCanvas strip(64, 64 * frames);
    // Each value comes twice and no two neighbours are the same, not even the last and the first,
    // so the face changes at every step of the loop.
    const int order[frames] = {3, 5, 2, 6, 1, 4, 2, 5, 3, 6, 4, 1};
    for (int i = 0; i < frames; ++i) {
        // Drawn and blurred on a canvas of its own, so that the blur cannot smear one frame into
        // the next one in the strip.
        ArtCanvas frame(64, 64);
        // Two bounces in twelve frames: 0 at frames 0 and 6, 1 at frames 3 and 9. At the peak the
        // die stands 4 higher and is 4 larger, as if nearer. The angle gains 30 degrees a frame, a
        // full turn in twelve, so the strip repeats without a jump.
        const double bounce = std::abs(std::sin(kPi * i / 6.0));
        dieFace(frame, 32.0, 34.0 - 4.0 * bounce, 40.0 + 4.0 * bounce, kPi / 2.0 * i / 3.0, order[i], ink);
        frame.blur(1.2);
        strip.paint(frame, 0.0, 64.0 * i);
    }
    out.write(strip, "images/die_roll.png");

    // The die waiting for the click: 24 frames stacked, rocking on its edge
    // and back while it bobs, the face of five up.
    const int idleFrames = 24;
    ArtCanvas idle(64, 64 * idleFrames);
    for (int i = 0; i < idleFrames; ++i) {
        ArtCanvas frame(64, 64);
        // One full wave over the strip; frame 24 would equal frame 0, so the loop closes. At frame
        // 6 the die leans by 0.2 radians and is lifted 2.5, at frame 12 it is upright at the full
        // 5, and at frame 18 it leans the other way.
        const double phase = 2.0 * kPi * i / idleFrames;
        const double lift = 2.5 * (1.0 - std::cos(phase));
        dieFace(frame, 32.0, 32.0 - lift, 44.0, 0.2 * std::sin(phase), 5, ink);
        idle.paint(frame, 0.0, 64.0 * i);
    }
    out.write(idle, "images/die_roll_loop.png");
}

// The order of the frames in the picture comes from the table in dieTray; trayFrame merely
// compares these values.
enum class TrayLook { Normal, Over, Pressed, Disabled };

// One frame of the tray the die rolls in: felt inside a gold rim, like the
// board's.
void trayFrame(ArtCanvas& canvas, const Palette& palette, double top, double w, double h, TrayLook look)
{
    cairo_t* cr = canvas.cr();
    const double margin = 4.0;
    const double x = margin;
    // The tray starts 3 below the frame's top, or 4 when pressed. With h = 118 it is 109 high, so
    // at least 5 rows remain below it for the shadow.
    const double y = top + margin - 1.0 + (look == TrayLook::Pressed ? 1.0 : 0.0);
    const double tw = w - 2.0 * margin;
    const double th = h - 2.0 * margin - 1.0;
    const double radius = 14.0;
    const double greyed = look == TrayLook::Disabled ? 0.6 : 0.0;
    // Disabled mixes the rim and felt colours with 0.6 of a bluish grey, and the other looks use
    // 0. A new colour in those parts should go through here too, or it would stand out on the
    // disabled tray.
    auto tint = [greyed](const Rgb& color) { return color.mix(Rgb{0.55, 0.57, 0.62}, greyed); };
    auto shape = [&](cairo_t* c) { roundedRect(c, x, y, tw, th, radius); };

    // Shadows and glows stay inside the frame: the next starts right below.
    cairo_save(cr);
    // For the third frame, as an example, the clip covers rows 236 up to 354. The rim and felt lie
    // inside the frame by their own size and are drawn after the clip is lifted.
    cairo_rectangle(cr, 0.0, top, w, h);
    cairo_clip(cr);
    // A pressed tray has no shadow, which together with its lower position makes it look pushed
    // in. The hovered one keeps the shadow and gets a gold glow over it.
    if (look != TrayLook::Pressed)
        canvas.shadowOver(shape, 0.0, 2.0, 2.5, Rgb{}, 0.55);
    if (look == TrayLook::Over)
        canvas.shadowOver(shape, 0.0, 0.0, 3.5, palette["gold"].shade(0.4), 0.9);
    cairo_restore(cr);

    // The rim.
    shape(cr);
    cairo_pattern_t* rim = cairo_pattern_create_linear(0.0, y, 0.0, y + th);
    addStop(rim, 0.0, tint(palette["rim"].shade(look == TrayLook::Over ? 0.45 : 0.3)));
    addStop(rim, 0.5, tint(palette["rim"]));
    addStop(rim, 1.0, tint(palette["rimdark"]));
    cairo_set_source(cr, rim);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);

    // The felt, sunk a little below the rim.
    const double inset = 5.0;
    auto felt = [&](cairo_t* c) { roundedRect(c, x + inset, y + inset, tw - 2 * inset, th - 2 * inset, radius - 4.0); };
    felt(cr);
    cairo_pattern_t* cloth = cairo_pattern_create_radial(w / 2.0, y + th * 0.35, 4.0, w / 2.0, y + th * 0.5, tw * 0.7);
    const double darker = look == TrayLook::Pressed ? -0.25 : 0.0;
    addStop(cloth, 0.0, tint(palette["felt"].shade(0.15 + darker)));
    addStop(cloth, 1.0, tint(palette["feltdark"].shade(darker)));
    cairo_set_source(cr, cloth);
    cairo_fill(cr);
    cairo_pattern_destroy(cloth);
    cairo_save(cr);
    // The same outline is stroked 2.5 lower with a width of 5 while clipped to the felt. At the
    // top that leaves a dark band 5 deep, at the sides half of it, and at the bottom it falls
    // outside, so the rim seems to cast a shadow.
    felt(cr);
    cairo_clip(cr);
    roundedRect(cr, x + inset, y + inset + 2.5, tw - 2 * inset, th - 2 * inset, radius - 4.0);
    setSource(cr, Rgb{}, 0.4);
    cairo_set_line_width(cr, 5.0);
    cairo_stroke(cr);
    cairo_restore(cr);

    shape(cr);
    setSource(cr, tint(palette["rimdark"].shade(-0.3)), 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void dieTray(ArtOutput& out)
{
    const int w = 150;
    const int h = 118;
    ArtCanvas canvas(w, 4 * h);
    // The position in this table decides which frame a look fills, and each frame is 118 rows
    // high: Over starts at row 118 and Disabled at 354.
    const TrayLook looks[4] = {TrayLook::Normal, TrayLook::Over, TrayLook::Pressed, TrayLook::Disabled};
    for (int frame = 0; frame < 4; ++frame)
        trayFrame(canvas, out.palette, frame * h, w, h, looks[frame]);
    out.write(canvas, "images/die_tray.png");
}

// The flags on the squares a roll reaches: a banner of the square's kind
// (six categories, "h" the hub, "r" a roll square) and the connector that
// joins it to the square's point, one for each of the six placements.
// The banner's picture has a margin of kFlagTop above and kFlagBottom below
// the banner, where its shadow falls (UIFLAG_TOP_OFFSET and
// UIFLAG_BOTTOM_OFFSET say so to the game).
constexpr int kFlagWidth = 48;
constexpr int kFlagTop = 6;
// With the margins, the banner's picture is 6 + 28 + 10 = 44 high.
constexpr int kFlagBanner = 28;
constexpr int kFlagBottom = 10;
// The index is the kind used by flagColor and flagSymbol as well, with 6 for the hub and 7 for the
// roll square, so the three have to stay in step. The code goes into the file names.
constexpr const char* kFlagCodes[8] = {"0", "1", "2", "3", "4", "5", "h", "r"};
// Placements clockwise from the lower right, by their image suffix.
constexpr const char* kFlagSuffixes[6] = {"br", "bc", "bl", "tl", "tc", "tr"};

Rgb flagColor(const Palette& palette, int kind)
{
    if (kind < 6)
        return palette["category" + std::to_string(kind)];
    return kind == 6 ? palette["gold"] : palette["roll"].shade(-0.12);
}

// The symbol of a banner, white (ink on the pale roll banner), centred on (cx, cy).
void flagSymbol(cairo_t* cr, int kind, double cx, double cy, const Rgb& ink)
{
    // Sets the colour, line width, cap and join without restoring them, and clears the current
    // path. A caller that goes on drawing has to set its own again.
    setSource(cr, ink);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_new_path(cr);
    switch (kind) {
    case 0: // a globe
        cairo_arc(cr, cx, cy, 7.5, 0.0, 2.0 * kPi);
        cairo_stroke(cr);
        ellipse(cr, cx, cy, 3.2, 7.5);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - 7.5, cy);
        cairo_line_to(cr, cx + 7.5, cy);
        cairo_stroke(cr);
        break;
    case 1: // an hourglass
        cairo_move_to(cr, cx - 5.5, cy - 7.5);
        cairo_line_to(cr, cx + 5.5, cy - 7.5);
        // The sides cross in the middle: from the top right to the bottom left, along the base,
        // and the closing line returns from the bottom right to the top left.
        cairo_line_to(cr, cx - 5.5, cy + 7.5);
        cairo_line_to(cr, cx + 5.5, cy + 7.5);
        cairo_close_path(cr);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - 3.0, cy + 6.5);
        cairo_line_to(cr, cx + 3.0, cy + 6.5);
        cairo_line_to(cr, cx, cy + 2.5);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case 2: // an atom
        for (int i = 0; i < 3; ++i) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            // Three orbits 60 degrees apart cover all directions, as an ellipse looks the same
            // after half a turn. The path outlives the restore, so the stroke can follow it.
            cairo_rotate(cr, kPi * i / 3.0);
            ellipse(cr, 0.0, 0.0, 8.0, 3.0);
            cairo_restore(cr);
            cairo_stroke(cr);
        }
        cairo_arc(cr, cx, cy, 1.8, 0.0, 2.0 * kPi);
        cairo_fill(cr);
        break;
    case 3: // a note
        ellipse(cr, cx - 2.5, cy + 5.0, 3.4, 2.5);
        cairo_fill(cr);
        cairo_move_to(cr, cx + 0.6, cy + 5.0);
        cairo_line_to(cr, cx + 0.6, cy - 7.5);
        cairo_curve_to(cr, cx + 2.5, cy - 4.0, cx + 6.5, cy - 4.5, cx + 5.5, cy - 0.5);
        cairo_stroke(cr);
        break;
    case 4: // a ball
        cairo_arc(cr, cx, cy, 7.5, 0.0, 2.0 * kPi);
        cairo_stroke(cr);
        // The seams are arcs of circles centred 10 to either side. With radius 7 they come within
        // 3 of the middle, and the 0.75 radians end them about 6.8 from it, just inside the ball's
        // outline of 7.5.
        cairo_arc(cr, cx - 10.0, cy, 7.0, -0.75, 0.75);
        cairo_stroke(cr);
        cairo_arc_negative(cr, cx + 10.0, cy, 7.0, kPi + 0.75, kPi - 0.75);
        cairo_stroke(cr);
        break;
    case 5: // a leaf
        cairo_move_to(cr, cx - 7.0, cy + 6.0);
        cairo_curve_to(cr, cx - 7.0, cy - 4.0, cx + 1.0, cy - 8.0, cx + 7.5, cy - 7.5);
        cairo_curve_to(cr, cx + 7.5, cy + 1.0, cx + 2.0, cy + 7.0, cx - 7.0, cy + 6.0);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case 6: // the hub's star
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 3.6 : 8.5;
            const double a = -kPi / 2.0 + kPi * i / 5.0;
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    default: { // roll again: a die face of five
        roundedRect(cr, cx - 7.5, cy - 7.5, 15.0, 15.0, 3.0);
        cairo_stroke(cr);
        const double pips[5][2] = {{-3.6, -3.6}, {3.6, -3.6}, {0.0, 0.0}, {-3.6, 3.6}, {3.6, 3.6}};
        for (const auto& pip : pips) {
            // Starts each pip apart from the last; otherwise cairo would join the arcs with lines
            // and the single fill below would colour the areas between them.
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + pip[0], cy + pip[1], 1.4, 0.0, 2.0 * kPi);
        }
        cairo_fill(cr);
        break;
    }
    }
}

void flagBanner(ArtOutput& out, int kind, bool highlight)
{
    const Rgb color = flagColor(out.palette, kind);
    const Rgb rim = highlight ? Rgb{1, 1, 1} : out.palette["gold"];
    ArtCanvas canvas(kFlagWidth, kFlagTop + kFlagBanner + kFlagBottom);
    cairo_t* cr = canvas.cr();
    const double x = 2.0;
    const double y = kFlagTop;
    const double w = kFlagWidth - 4.0;
    const double h = kFlagBanner;
    // One outline serves the shadow, the glow, the fill and the gloss clip, so they stay aligned.
    // It leaves 2 pixels free on the left and right.
    auto body = [&](cairo_t* c) { roundedRect(c, x, y, w, h, 7.0); };
    canvas.softShadow(body, 1.0, 4.0, 3.0, Rgb{}, 0.5);
    if (highlight)
        canvas.softShadow(body, 0.0, 0.0, 2.5, Rgb{1.0, 0.95, 0.7}, 1.0);

    body(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0.0, y, 0.0, y + h);
    // Raises all three shades alike: 0.35, 0 and -0.3 become 0.6, 0.25 and -0.05 on the
    // highlighted banner.
    const double lift = highlight ? 0.25 : 0.0;
    addStop(fill, 0.0, color.shade(0.35 + lift));
    addStop(fill, 0.55, color.shade(0.0 + lift));
    addStop(fill, 1.0, color.shade(-0.3 + lift));
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    // A gloss over the upper half.
    cairo_save(cr);
    body(cr);
    cairo_clip(cr);
    // The ellipse is wider than the banner and starts above it, so the clip shapes its upper part.
    // Its lower edge is at 2 + 28 * 0.38, about 12.6 down, just short of the middle.
    ellipse(cr, x + w / 2.0, y + 2.0, w * 0.55, h * 0.38);
    setSource(cr, Rgb{1, 1, 1}, highlight ? 0.35 : 0.22);
    cairo_fill(cr);
    cairo_restore(cr);
    // Moved in by half the line width, so that the outer edge of the rim meets the edge of the
    // banner instead of sticking out.
    roundedRect(cr, x + 0.75, y + 0.75, w - 1.5, h - 1.5, 6.5);
    setSource(cr, rim, 0.95);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    const Rgb ink = kind == 7 ? out.palette["ink"] : Rgb{1, 1, 1};
    flagSymbol(cr, kind, kFlagWidth / 2.0, y + h / 2.0, ink);
    const std::string name = std::string("images/flag_category_") + kFlagCodes[kind];
    out.write(canvas, name + (highlight ? "_highlight.png" : ".png"));
}

// The connector: a rod from the square's point, which the placement puts at
// a corner (or the middle of an edge) of the picture, to the banner.
void flagConnector(ArtOutput& out, int kind, int placement)
{
    const bool straight = placement == 1 || placement == 4;
    const int w = straight ? 8 : 22;
    const int h = straight ? 28 : 24;
    // The tests follow the order of kFlagSuffixes: 0 to 2 hang below the square, 2 and 3 go to the
    // left, 1 and 4 are straight. Reordering the suffixes would need these changed too.
    const bool below = placement <= 2;
    const bool left = placement == 2 || placement == 3;
    // The square's end, then the banner's.
    const double inset = 3.0;
    // The square's end is kept 3 in from the border so that the pin of radius 2.6 is not cut off.
    // For placement 0 the rod runs from (3, 3) to (21, 24), for placement 3 from (19, 21) to (1,
    // 0).
    const double x0 = straight ? w / 2.0 : left ? w - inset : inset;
    const double y0 = below ? inset : h - inset;
    const double x1 = straight ? w / 2.0 : left ? 1.0 : w - 1.0;
    const double y1 = below ? h : 0.0;
    const Rgb color = flagColor(out.palette, kind);
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setSource(cr, out.palette["ink"], 0.75);
    cairo_set_line_width(cr, 3.6);
    cairo_stroke(cr);
    // The path is built again because the stroke cleared it. The narrower coloured line over the
    // dark one leaves an outline 1 wide on both sides.
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setSource(cr, color.shade(0.3));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // The pin that holds it in the square.
    cairo_arc(cr, x0, y0, 2.6, 0.0, 2.0 * kPi);
    setSource(cr, out.palette["ink"], 0.85);
    cairo_fill(cr);
    cairo_arc(cr, x0 - 0.4, y0 - 0.4, 1.5, 0.0, 2.0 * kPi);
    setSource(cr, Rgb{1, 1, 1}, 0.95);
    cairo_fill(cr);
    out.write(canvas, std::string("images/flag_connector_") + kFlagCodes[kind] + "_" + kFlagSuffixes[placement] +
                          ".png");
}

void flags(ArtOutput& out)
{
    // Eight kinds with two banners and six connectors each make 64 pictures.
    for (int kind = 0; kind < 8; ++kind) {
        flagBanner(out, kind, false);
        flagBanner(out, kind, true);
        for (int placement = 0; placement < 6; ++placement)
            flagConnector(out, kind, placement);
    }
}

} // namespace

// Makes flagSymbol, which is local to its file, available to other drawing code, so a square can
// carry the same symbol as its flag. It changes the line settings of cr in the same way.
void paintSquareSymbol(cairo_t* cr, int kind, double cx, double cy, const Rgb& ink)
{
    flagSymbol(cr, kind, cx, cy, ink);
}

void drawPieces(ArtOutput& out)
{
    tokenShadow(out);
    for (int color = 0; color < 6; ++color) {
        // A colour name the palette lacks does not stop the run: the lookup gives black and the
        // name is added to the palette's missing list.
        const Rgb rgb = out.palette["player" + std::to_string(color)];
        tokenBody(out, rgb, false, "images/adult_token_color" + std::to_string(color) + ".png");
        tokenBody(out, rgb, true, "images/child_token_color" + std::to_string(color) + ".png");
    }
    tokenBody(out, out.palette["playernone"], false, "images/token_color_none.png");
    for (int category = 0; category < 6; ++category) {
        tokenWedge(out, category);
        bigWedge(out, category);
        smallWedge(out, category);
    }
    wedgeExtras(out);
    flags(out);
    die(out);
    dieTray(out);
}

} // namespace korvane::art
