// The player panels beside the board: the token seen from above with the
// dish its wedges sit in, the wedges as the flying piece ends its flight, the
// lives, the glow of the player whose turn it is; and the wedge piece's
// sparkles and the puff it vanishes in.

#include "Art.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace korvane::art {

namespace {

constexpr double kPi = std::numbers::pi;

// The panel's token: 64 x 64, its middle where the won wedges meet
// (WEDGES_POSITIONS_* in default.xml put them round (40, 86) of the panel,
// the token standing at (8, 54)).
constexpr int kTokenSize = 64;
constexpr double kTokenMiddle = 32.0;
constexpr double kTokenRadius = 29.0;
constexpr double kDishRadius = 23.0;

// The end turn of the flying piece for each category, degrees clockwise, for
// a panel on the right; the left-hand panels turn the other way.
constexpr double kSlotTurn[6] = {234.0, 270.0, -279.0, 315.0, -225.0, -333.0};
constexpr double kPanelWedgeScale = 0.4;
constexpr int kPanelWedgeSize = 32;

void circle(cairo_t* cr, double cx, double cy, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0.0, 2.0 * kPi);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn = 0.0)
{
    cairo_new_sub_path(cr);
    for (int i = 0; i < 2 * points; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -kPi / 2.0 + turn + kPi * i / points;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// Lit from the board's side: a panel on the left has the board to its right.
void panelToken(ArtOutput& out, const Rgb& color, bool child, bool right, const std::string& path)
{
    ArtCanvas canvas(kTokenSize, kTokenSize);
    cairo_t* cr = canvas.cr();
    const double c = kTokenMiddle;
    const double lightX = right ? c - 14.0 : c + 14.0;
    canvas.softShadow([&](cairo_t* s) { circle(s, c, c, kTokenRadius); }, right ? 2.0 : -2.0, 2.5, 2.5, Rgb{}, 0.6);

    // The body, a rim lit from one side.
    circle(cr, c, c, kTokenRadius);
    cairo_pattern_t* body = cairo_pattern_create_radial(lightX, c - 12.0, 2.0, c, c, kTokenRadius + 4.0);
    addStop(body, 0.0, color.shade(0.55));
    addStop(body, 0.55, color.shade(0.05));
    addStop(body, 1.0, color.shade(-0.5));
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    circle(cr, c, c, kTokenRadius - 0.6);
    setSource(cr, color.shade(0.7), 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);

    // The dish the wedges sit in, sunk below the rim, with the six
    // faint slot lines.
    circle(cr, c, c, kDishRadius);
    cairo_pattern_t* dish = cairo_pattern_create_radial(c, c + 4.0, 2.0, c, c, kDishRadius);
    addStop(dish, 0.0, color.shade(-0.25));
    addStop(dish, 1.0, color.shade(-0.6));
    cairo_set_source(cr, dish);
    cairo_fill(cr);
    cairo_pattern_destroy(dish);
    cairo_save(cr);
    circle(cr, c, c, kDishRadius);
    cairo_clip(cr);
    circle(cr, c, c + 2.0, kDishRadius);
    setSource(cr, Rgb{}, 0.45);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
    cairo_restore(cr);
    for (int i = 0; i < 6; ++i) {
        const double a = kPi / 6.0 + kPi * i / 3.0;
        cairo_move_to(cr, c + 3.0 * std::cos(a), c + 3.0 * std::sin(a));
        cairo_line_to(cr, c + (kDishRadius - 1.5) * std::cos(a), c + (kDishRadius - 1.5) * std::sin(a));
    }
    setSource(cr, color.shade(-0.75), 0.6);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    circle(cr, c, c, kDishRadius);
    setSource(cr, color.shade(0.45), 0.7);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    if (child) {
        // Pieces of the children's questions carry gold stars on the rim.
        for (int i = 0; i < 6; ++i) {
            const double a = kPi * i / 3.0;
            const double r = (kTokenRadius + kDishRadius) / 2.0;
            star(cr, c + r * std::cos(a), c + r * std::sin(a), 3.2, 1.3, 5);
        }
        setSource(cr, out.palette["gold"]);
        cairo_fill_preserve(cr);
        setSource(cr, out.palette["golddark"], 0.8);
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
    }
    out.write(canvas, path);
}

// The wedge as the flying piece ends its flight into the slot: turned by the
// slot's angle, at 40 %, so that the panel's wedge takes over unseen.
void panelWedge(ArtOutput& out, int category, bool right)
{
    ArtCanvas piece(kBigWedgeSize, kBigWedgeSize);
    paintBigWedge(piece, out.palette["category" + std::to_string(category)], false);
    ArtCanvas canvas(kPanelWedgeSize, kPanelWedgeSize);
    cairo_t* cr = canvas.cr();
    const double turn = (right ? kSlotTurn[category] : -kSlotTurn[category]) * kPi / 180.0;
    cairo_save(cr);
    cairo_translate(cr, kPanelWedgeSize / 2.0, kPanelWedgeSize / 2.0);
    cairo_rotate(cr, turn);
    cairo_scale(cr, kPanelWedgeScale, kPanelWedgeScale);
    cairo_set_source_surface(cr, piece.surface(), -kBigWedgeSize / 2.0, -kBigWedgeSize / 2.0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_restore(cr);
    out.write(canvas, std::string("images/") + (right ? "playerright" : "playerleft") + "_wedge_color" +
                          std::to_string(category) + ".png");
}

// A life: a heart for the adults' questions, a star for the children's.
void life(ArtOutput& out, bool child)
{
    ArtCanvas canvas(14, 14);
    cairo_t* cr = canvas.cr();
    const Rgb color = child ? out.palette["gold"] : out.palette["alert"];
    auto shape = [child](cairo_t* c) {
        if (child) {
            star(c, 7.0, 7.4, 6.6, 2.9, 5);
            return;
        }
        cairo_new_sub_path(c);
        cairo_move_to(c, 7.0, 12.6);
        cairo_curve_to(c, 1.0, 8.6, 0.2, 4.8, 2.4, 2.8);
        cairo_curve_to(c, 4.4, 1.0, 6.4, 2.0, 7.0, 3.8);
        cairo_curve_to(c, 7.6, 2.0, 9.6, 1.0, 11.6, 2.8);
        cairo_curve_to(c, 13.8, 4.8, 13.0, 8.6, 7.0, 12.6);
        cairo_close_path(c);
    };
    canvas.softShadow(shape, 0.5, 1.0, 1.0, Rgb{}, 0.6);
    shape(cr);
    cairo_pattern_t* fill = cairo_pattern_create_radial(5.0, 4.5, 0.5, 7.0, 7.0, 7.5);
    addStop(fill, 0.0, color.shade(0.6));
    addStop(fill, 0.5, color);
    addStop(fill, 1.0, color.shade(-0.45));
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    setSource(cr, color.shade(-0.6), 0.9);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
    out.write(canvas, std::string("images/player_") + (child ? "child" : "adult") + "_timeattack_life.png");
}

// The glow behind the panel of the player whose turn it is: a warm light
// that is strongest round the token and fades towards the edges.
void highlight(ArtOutput& out)
{
    const int w = 80;
    const int h = 148;
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    const Rgb light = out.palette["gold"].shade(0.35);
    canvas.softShadow([&](cairo_t* c) { roundedRect(c, 8.0, 8.0, w - 16.0, h - 16.0, 14.0); }, 0.0, 0.0, 5.0, light,
                      0.55);
    roundedRect(cr, 8.0, 8.0, w - 16.0, h - 16.0, 14.0);
    cairo_pattern_t* inside = cairo_pattern_create_radial(40.0, 86.0, 6.0, 40.0, 86.0, 70.0);
    addStop(inside, 0.0, light, 0.55);
    addStop(inside, 1.0, light, 0.12);
    cairo_set_source(cr, inside);
    cairo_fill(cr);
    cairo_pattern_destroy(inside);
    roundedRect(cr, 8.5, 8.5, w - 17.0, h - 17.0, 14.0);
    setSource(cr, light, 0.8);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    out.write(canvas, "images/player_highlight.png");
}

// 14 frames of 24 x 24 stacked: a four-pointed twinkle that flares up and
// dies away, turning a little. The variants differ in colour and in the
// length of their rays; they are drawn additively, so black is nothing.
void sparkle(ArtOutput& out, int variant, bool child)
{
    const int size = 24;
    const int frames = 14;
    static const char* const kChildColors[4] = {"category0", "category3", "category5", "category1"};
    const Rgb color = child ? out.palette[kChildColors[variant]].shade(0.45)
                            : (variant % 2 ? out.palette["gold"].shade(0.55) : Rgb{0.92, 0.96, 1.0});
    ArtCanvas strip(size, size * frames);
    cairo_t* cr = strip.cr();
    for (int f = 0; f < frames; ++f) {
        const double t = (f + 0.5) / frames;
        // Up quickly, down slowly.
        const double strength = t < 0.3 ? t / 0.3 : 1.0 - (t - 0.3) / 0.7 * 0.9;
        const double cx = size / 2.0;
        const double cy = size * f + size / 2.0;
        const double rays = (8.0 + variant * 0.8) * strength + 1.5;
        cairo_save(cr);
        cairo_rectangle(cr, 0.0, size * f, size, size);
        cairo_clip(cr);
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0.0, cx, cy, 5.0 * strength + 1.0);
        addStop(glow, 0.0, Rgb{1, 1, 1}, strength);
        addStop(glow, 0.5, color, 0.6 * strength);
        addStop(glow, 1.0, color, 0.0);
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        cairo_pattern_destroy(glow);
        star(cr, cx, cy, rays, 1.3, 4, 0.3 * t + variant * 0.2);
        setSource(cr, color, std::min(1.0, 0.4 + strength));
        cairo_fill(cr);
        star(cr, cx, cy, rays * 0.55, 0.8, 4, 0.3 * t + variant * 0.2 + kPi / 4.0);
        setSource(cr, Rgb{1, 1, 1}, strength * 0.8);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    out.write(strip, "images/sparkle_" + std::to_string(variant) + (child ? "_child" : "_adult") + ".png");
}

// 9 frames stacked: a puff that bursts out of the piece's point, swells and
// thins away.
void smokePuff(ArtOutput& out)
{
    const int size = 64;
    const int frames = 9;
    ArtCanvas strip(size, size * frames);
    for (int f = 0; f < frames; ++f) {
        ArtCanvas frame(size, size);
        cairo_t* cr = frame.cr();
        const double t = (f + 1.0) / frames;
        const double spread = 6.0 + 18.0 * std::sqrt(t);
        const double fade = f < 2 ? 0.9 : 0.9 * (1.0 - (t - 0.2) / 0.8);
        for (int i = 0; i < 7; ++i) {
            const double a = 2.0 * kPi * i / 7.0 + 0.4;
            const double r = (5.0 + 7.0 * t) * (0.8 + 0.25 * ((i * 3) % 4) / 3.0);
            const double px = size / 2.0 + spread * 0.6 * std::cos(a);
            const double py = size / 2.0 + spread * 0.55 * std::sin(a) - 3.0 * t;
            cairo_pattern_t* ball = cairo_pattern_create_radial(px - r * 0.3, py - r * 0.35, r * 0.1, px, py, r);
            addStop(ball, 0.0, Rgb{0.97, 0.97, 0.98}, fade);
            addStop(ball, 0.7, Rgb{0.78, 0.8, 0.85}, fade * 0.85);
            addStop(ball, 1.0, Rgb{0.6, 0.62, 0.68}, 0.0);
            cairo_set_source(cr, ball);
            circle(cr, px, py, r);
            cairo_fill(cr);
            cairo_pattern_destroy(ball);
        }
        frame.blur(0.8);
        strip.paint(frame, 0.0, static_cast<double>(size * f));
    }
    out.write(strip, "images/smokepuff.png");
}

} // namespace

void drawPanelPieces(ArtOutput& out)
{
    for (const bool child : {false, true}) {
        for (const bool right : {false, true}) {
            for (int color = 0; color < 6; ++color)
                panelToken(out, out.palette["player" + std::to_string(color)], child, right,
                           std::string("images/") + (child ? "child" : "adult") +
                               (right ? "_playerright" : "_playerleft") + "_token_color" + std::to_string(color) +
                               ".png");
        }
        life(out, child);
        for (int variant = 0; variant < 4; ++variant)
            sparkle(out, variant, child);
    }
    for (int category = 0; category < 6; ++category) {
        panelWedge(out, category, false);
        panelWedge(out, category, true);
    }
    highlight(out);
    smokePuff(out);
}

} // namespace korvane::art
