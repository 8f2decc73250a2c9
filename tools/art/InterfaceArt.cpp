// The screens' backgrounds, the push buttons (four frames stacked: normal,
// over, pressed, disabled) and the nine pieces of the dialog frame.

#include "Art.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace korvane::art {

namespace {

constexpr double kPi = std::numbers::pi;

// A fixed sequence, so that the scattered lights come out the same on
// every build.
class Scatter {
public:
    explicit Scatter(uint32_t seed) : m_state(seed) {}
    double next()
    {
        // Unsigned arithmetic wraps modulo 2^32. The low bits of such a generator repeat quickly,
        // so only the upper 24 are used: dividing them by 2^24 gives a value from 0 up to, but not
        // including, 1.
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) / 16777216.0;
    }

private:
    uint32_t m_state;
};

// Paints the whole canvas, so it has to come first on a background. With the centre at (400, 300)
// the corners are 500 away, about 0.8 of the way from the inner circle to the outer, so the last
// colour is approached there but not reached.
void skyGradient(ArtCanvas& canvas, const Palette& palette, double cx, double cy, double light)
{
    cairo_t* cr = canvas.cr();
    cairo_pattern_t* sky = cairo_pattern_create_radial(cx, cy, 10.0, cx, cy, 620.0);
    addStop(sky, 0.0, palette["skylight"].shade(light));
    addStop(sky, 0.45, palette["sky"]);
    addStop(sky, 1.0, palette["skydark"]);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
}

// Lies over all that is already drawn, so it comes last before the image is written. The circles
// are fixed for an 800 x 600 canvas: nothing changes within 250 of the middle, and the corners,
// 500 away, get about 0.81 of `strength`, or 0.44 for a strength of 0.55.
void vignette(ArtCanvas& canvas, double strength)
{
    cairo_t* cr = canvas.cr();
    cairo_pattern_t* edge = cairo_pattern_create_radial(400.0, 300.0, 250.0, 400.0, 300.0, 560.0);
    addStop(edge, 0.0, Rgb{}, 0.0);
    addStop(edge, 1.0, Rgb{}, strength);
    cairo_set_source(cr, edge);
    cairo_paint(cr);
    cairo_pattern_destroy(edge);
}

void lights(ArtCanvas& canvas, const Palette& palette, uint32_t seed, int count, double alpha)
{
    ArtCanvas layer(canvas.width(), canvas.height());
    cairo_t* cr = layer.cr();
    Scatter scatter(seed);
    for (int i = 0; i < count; ++i) {
        // Each light takes four numbers in a fixed order: x, y, radius and brightness. One more
        // call, or a different order, would move the lights that follow.
        const double x = scatter.next() * canvas.width();
        const double y = scatter.next() * canvas.height();
        const double r = 6.0 + scatter.next() * 34.0;
        const Rgb color = palette["category" + std::to_string(i % 6)].shade(0.3);
        cairo_pattern_t* dot = cairo_pattern_create_radial(x, y, 0.0, x, y, r);
        // The middle varies from 0.4 to 1.0 of `alpha`, while the stop at 0.7 is fixed at half of
        // it. With an alpha of 0.35 that is 0.14 to 0.35 against 0.175, so some lights come out as
        // discs with a brighter rim.
        addStop(dot, 0.0, color, alpha * (0.4 + 0.6 * scatter.next()));
        addStop(dot, 0.7, color, alpha * 0.5);
        addStop(dot, 1.0, color, 0.0);
        cairo_set_source(cr, dot);
        cairo_arc(cr, x, y, r, 0.0, 2.0 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(dot);
    }
    layer.blur(2.0);
    cairo_t* target = canvas.cr();
    cairo_save(target);
    // Adding lets the lights brighten the background without covering it; the restore puts the
    // former operator back for the caller's next drawing.
    cairo_set_operator(target, CAIRO_OPERATOR_ADD);
    cairo_set_source_surface(target, layer.surface(), 0.0, 0.0);
    cairo_paint(target);
    cairo_restore(target);
}

// Six arcs in the category colours around a point: the game's emblem.
void emblem(cairo_t* cr, const Palette& palette, double cx, double cy, double radius, double width, double alpha)
{
    // Each arc fills a 60 degree slot less 3 degrees at either end; the first runs from -87 to
    // -33, starting just right of the top. At radius 140 the gap is about 14.7 pixels, which the
    // round caps of a 16 pixel line close and those of a 4 pixel line leave open.
    for (int i = 0; i < 6; ++i) {
        const double from = (-90.0 + 60.0 * i + 3.0) * kPi / 180.0;
        const double to = (-90.0 + 60.0 * (i + 1) - 3.0) * kPi / 180.0;
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, radius, from, to);
        setSource(cr, palette["category" + std::to_string(i)], alpha);
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// Builds the picture from back to front: sky, beams, lights, emblem, name, floor light and edge
// shading. Each step paints over the earlier ones, so the order decides what covers what. Without
// the font only the name is left out.
void titleBackground(ArtOutput& out)
{
    const Palette& palette = out.palette;
    ArtCanvas canvas(800, 600);
    cairo_t* cr = canvas.cr();
    skyGradient(canvas, palette, 400.0, 210.0, 0.15);

    // Soft beams from above the title.
    for (int i = 0; i < 9; ++i) {
        // The angle is measured from straight down and goes from -70 to 70 degrees. A beam is 0.1
        // radians wide, under 6 degrees, so neighbours 17.5 degrees apart don't overlap. The
        // triangles are 900 long but the light is gone at 700, so their far edges don't show.
        const double a = (-70.0 + 17.5 * i) * kPi / 180.0;
        cairo_new_path(cr);
        cairo_move_to(cr, 400.0, -60.0);
        cairo_line_to(cr, 400.0 + 900.0 * std::sin(a - 0.05), -60.0 + 900.0 * std::cos(a - 0.05));
        cairo_line_to(cr, 400.0 + 900.0 * std::sin(a + 0.05), -60.0 + 900.0 * std::cos(a + 0.05));
        cairo_close_path(cr);
        cairo_pattern_t* beam = cairo_pattern_create_radial(400.0, -60.0, 0.0, 400.0, -60.0, 700.0);
        addStop(beam, 0.0, Rgb{1, 1, 1}, 0.10);
        addStop(beam, 1.0, Rgb{1, 1, 1}, 0.0);
        cairo_set_source(cr, beam);
        cairo_fill(cr);
        cairo_pattern_destroy(beam);
    }
    lights(canvas, palette, 7u, 46, 0.35);

    // The emblem behind the name, with a glow.
    ArtCanvas ring(800, 600);
    emblem(ring.cr(), palette, 400.0, 200.0, 140.0, 16.0, 0.9);
    ArtCanvas ringGlow(800, 600);
    ringGlow.paint(ring, 0.0, 0.0);
    ringGlow.blur(10.0);
    canvas.paint(ringGlow, 0.0, 0.0, 0.9);
    canvas.paint(ring, 0.0, 0.0);
    emblem(cr, palette, 400.0, 200.0, 140.0, 4.0, 0.35);

    // The name, in gold with a dark edge and a shadow.
    cairo_font_face_t* face = out.face("DejaVuSans-Bold.ttf");
    if (face) {
        cairo_set_font_face(cr, face);
        cairo_set_font_size(cr, 82.0);
        cairo_text_extents_t extents;
        const char* name = "Korvane";
        cairo_text_extents(cr, name, &extents);
        // Centres the inked box of the letters, not their advance width. If the ink were 60 high
        // with a y_bearing of -60, the baseline would come to 200 - 30 + 60 = 230 and the ink
        // would span 170 to 230.
        const double x = 400.0 - extents.width / 2.0 - extents.x_bearing;
        const double y = 200.0 - extents.height / 2.0 - extents.y_bearing;
        auto text = [&](cairo_t* c) { textPath(c, face, 82.0, x, y, name); };
        canvas.softShadow(text, 0.0, 6.0, 8.0, Rgb{}, 0.75);
        text(cr);
        // Runs from the top of the ink down to the baseline, where these letters end. The stops at
        // 0.5 and 0.52 lie so close that they make a sharp break across the middle, as on polished
        // metal.
        cairo_pattern_t* gold = cairo_pattern_create_linear(0.0, y + extents.y_bearing, 0.0, y);
        addStop(gold, 0.0, palette["gold"].shade(0.6));
        addStop(gold, 0.5, palette["gold"]);
        addStop(gold, 0.52, palette["gold"].shade(-0.12));
        addStop(gold, 1.0, palette["golddark"]);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        fillAndStroke(cr, gold, 2.0, palette["golddark"].shade(-0.5));
    }

    // A floor of light at the bottom, where the start button and the
    // loading bar go.
    cairo_pattern_t* floor = cairo_pattern_create_radial(400.0, 640.0, 10.0, 400.0, 640.0, 360.0);
    addStop(floor, 0.0, palette["skylight"], 0.55);
    addStop(floor, 1.0, palette["skylight"], 0.0);
    cairo_set_source(cr, floor);
    cairo_paint(cr);
    cairo_pattern_destroy(floor);
    vignette(canvas, 0.55);
    out.write(canvas, "images/background_title.png");
}

void gameBackground(ArtOutput& out)
{
    const Palette& palette = out.palette;
    ArtCanvas canvas(800, 600);
    cairo_t* cr = canvas.cr();
    skyGradient(canvas, palette, 400.0, 300.0, -0.1);
    // A fine diagonal weave, barely there.
    cairo_set_line_width(cr, 1.0);
    // Starts 600 to the left, the height of the canvas, because each line moves right by as much
    // as it falls: the one from -600 ends in the lower left corner. A later start would leave a
    // bare triangle there.
    for (int i = -600; i < 800; i += 12) {
        cairo_move_to(cr, i, 0.0);
        cairo_line_to(cr, i + 600.0, 600.0);
    }
    setSource(cr, Rgb{1, 1, 1}, 0.025);
    cairo_stroke(cr);
    lights(canvas, palette, 23u, 20, 0.18);
    // The light on the table under the board.
    cairo_pattern_t* spot = cairo_pattern_create_radial(400.0, 330.0, 20.0, 400.0, 330.0, 330.0);
    addStop(spot, 0.0, palette["skylight"], 0.35);
    addStop(spot, 1.0, palette["skylight"], 0.0);
    cairo_set_source(cr, spot);
    cairo_paint(cr);
    cairo_pattern_destroy(spot);
    vignette(canvas, 0.7);
    out.write(canvas, "images/background_game.png");
}

} // namespace

// Paints one frame of a button strip, beginning at `top`. The text buttons in LevelEndArt.cpp use
// it too, so it stays outside the unnamed namespace. The layers go shadow, face, gloss or inner
// shade, then rim.
void drawButtonFrame(ArtCanvas& canvas, const Palette& palette, double top, double w, double h, ButtonLook look)
{
    cairo_t* cr = canvas.cr();
    const double margin = 3.0;
    const double x = margin;
    // In a frame 44 high the face is 37 high and runs from 2 to 39, or from 3 to 40 when pressed,
    // so that the button seems to sink. The larger gap below leaves room for the shadow.
    const double y = top + margin - 1.0 + (look == ButtonLook::Pressed ? 1.0 : 0.0);
    const double bw = w - 2.0 * margin;
    const double bh = h - 2.0 * margin - 1.0;
    const double radius = bh / 2.0;
    Rgb base = palette["button"];
    if (look == ButtonLook::Over)
        base = palette["buttonhover"];
    else if (look == ButtonLook::Pressed)
        base = palette["buttonpressed"];
    else if (look == ButtonLook::Disabled)
        base = palette["buttondisabled"];

    auto shape = [&](cairo_t* c) { roundedRect(c, x, y, bw, bh, radius); };
    // Shadows stay inside the frame: the next frame starts right below.
    cairo_save(cr);
    cairo_rectangle(cr, 0.0, top, w, h);
    cairo_clip(cr);
    if (look != ButtonLook::Pressed)
        canvas.shadowOver(shape, 0.0, 1.5, 2.0, Rgb{}, 0.5);
    if (look == ButtonLook::Over)
        canvas.shadowOver(shape, 0.0, 0.0, 3.0, palette["buttonhover"].shade(0.5), 0.9);
    cairo_restore(cr);

    shape(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0.0, y, 0.0, y + bh);
    if (look == ButtonLook::Pressed) {
        addStop(fill, 0.0, base.shade(-0.25));
        addStop(fill, 1.0, base.shade(0.05));
    } else {
        addStop(fill, 0.0, base.shade(0.3));
        addStop(fill, 0.5, base);
        addStop(fill, 1.0, base.shade(-0.25));
    }
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);

    if (look != ButtonLook::Pressed) {
        // The gloss over the upper half.
        roundedRect(cr, x + 3.0, y + 2.0, bw - 6.0, bh * 0.46, radius * 0.8);
        cairo_pattern_t* gloss = cairo_pattern_create_linear(0.0, y + 2.0, 0.0, y + 2.0 + bh * 0.46);
        addStop(gloss, 0.0, Rgb{1, 1, 1}, look == ButtonLook::Disabled ? 0.25 : 0.45);
        addStop(gloss, 1.0, Rgb{1, 1, 1}, 0.05);
        cairo_set_source(cr, gloss);
        cairo_fill(cr);
        cairo_pattern_destroy(gloss);
    } else {
        // The inner shade: a 4 pixel stroke of the outline moved down by 2 and clipped to the
        // face. At the top it covers the first 4 pixels, at the bottom it falls outside, so the
        // upper edge seems to cast it. The clip must end before the rim is drawn, or the rim would
        // lose its outer half.
        cairo_save(cr);
        shape(cr);
        cairo_clip(cr);
        roundedRect(cr, x, y + 2.0, bw, bh, radius);
        setSource(cr, Rgb{}, 0.35);
        cairo_set_line_width(cr, 4.0);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    shape(cr);
    setSource(cr, palette["buttondark"].shade(look == ButtonLook::Disabled ? 0.3 : -0.2), 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

namespace {

void button(ArtOutput& out, const std::string& name, int w, int h)
{
    ArtCanvas canvas(w, 4 * h);
    for (int frame = 0; frame < 4; ++frame)
        drawButtonFrame(canvas, out.palette, frame * h, w, h, kButtonLooks[frame]);
    out.write(canvas, "images/" + name + ".png");
}

// Copies a rectangle of `from` into a canvas of its own.
void cut(ArtOutput& out, const ArtCanvas& from, int x, int y, int w, int h, const std::string& path)
{
    ArtCanvas piece(w, h);
    // The negative offset brings (x, y) of the source to the piece's corner, and the piece's own
    // size cuts off the rest: with x = 40, column 40 becomes column 0.
    piece.paint(from, -x, -y);
    out.write(piece, path);
}

void panel(ArtOutput& out)
{
    const Palette& palette = out.palette;
    const int corner = 32;
    const int tile = 8;
    // This makes 72: corners in 0 to 31 and 40 to 71, the edge tile in 32 to 39. The curves of the
    // outlines end within 20 of the border, so the tiles hold only straight stretches of the
    // frame.
    const int size = 2 * corner + tile;
    // One whole frame, cut into corners and edge tiles so that they join.
    ArtCanvas frame(size, size);
    cairo_t* cr = frame.cr();
    const double outer = 2.5;
    const double band = 10.0;
    auto ring = [&](cairo_t* c, double inset, double radius) {
        roundedRect(c, inset, inset, size - 2.0 * inset, size - 2.0 * inset, radius);
    };
    frame.softShadow(
        [&](cairo_t* c) {
            // The even-odd rule turns the two nested outlines into a band with a hole. Both run
            // the same way round, so the winding rule would fill the middle too.
            cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
            ring(c, outer, 16.0);
            ring(c, outer + band, 7.0);
        },
        0.0, 0.6, 1.6, Rgb{}, 0.6);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    ring(cr, outer, 16.0);
    ring(cr, outer + band, 7.0);
    cairo_pattern_t* blue = cairo_pattern_create_linear(0.0, 0.0, size, size);
    addStop(blue, 0.0, palette["panelframe"].shade(0.25));
    addStop(blue, 1.0, palette["panelframedark"]);
    cairo_set_source(cr, blue);
    cairo_fill(cr);
    cairo_pattern_destroy(blue);
    // Three lines within the band. The dark one covers insets 2.5 to 3.5 and the light one 3.5 to
    // 4.5, so they touch without overlapping; their radii shrink by as much as their insets grow,
    // which keeps them parallel. The gold one follows near the inner edge.
    ring(cr, outer + 0.5, 15.5);
    setSource(cr, palette["panelframedark"].shade(-0.4));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    ring(cr, outer + 1.5, 14.5);
    setSource(cr, Rgb{1, 1, 1}, 0.3);
    cairo_stroke(cr);
    ring(cr, outer + band - 2.0, 8.5);
    cairo_pattern_t* gold = cairo_pattern_create_linear(0.0, 0.0, 0.0, size);
    addStop(gold, 0.0, palette["gold"].shade(0.4));
    addStop(gold, 1.0, palette["golddark"]);
    cairo_set_source(cr, gold);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_pattern_destroy(gold);
    // Paper inside the ring, so that the corners and edges join the middle
    // with nothing of the screen showing between them: the colour of the
    // middle's own rim.
    ring(cr, outer + band, 7.0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    setSource(cr, palette["panel"].mix(palette["panelshade"], 0.75));
    cairo_fill(cr);
    // A soft shade falling from the frame onto the paper.
    cairo_save(cr);
    ring(cr, outer + band, 7.0);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    ArtCanvas shade(size, size);
    cairo_set_fill_rule(shade.cr(), CAIRO_FILL_RULE_EVEN_ODD);
    // The rectangle reaches 20 past the canvas on each side and the ring is a hole in it, so
    // everything around the paper is filled; the blur then lets it run inwards.
    cairo_rectangle(shade.cr(), -20.0, -20.0, size + 40.0, size + 40.0);
    ring(shade.cr(), outer + band + 1.0, 7.0);
    setSource(shade.cr(), palette["panelframedark"], 0.3);
    cairo_fill(shade.cr());
    shade.blur(4.0);
    // Moved down by 1, the hole in the shade starts 2 below the paper's top edge, at 14.5 against
    // 12.5, and ends level with the bottom one, at 59.5. The shade is therefore deeper at the top,
    // as under a light from above.
    cairo_set_source_surface(cr, shade.surface(), 0.0, 1.0);
    cairo_paint(cr);
    cairo_restore(cr);
    ring(cr, outer + band, 7.0);
    setSource(cr, palette["panelframedark"], 0.8);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    const int far = corner + tile;
    cut(out, frame, 0, 0, corner, corner, "images/panel_tl.png");
    cut(out, frame, corner, 0, tile, corner, "images/panel_t.png");
    cut(out, frame, far, 0, corner, corner, "images/panel_tr.png");
    cut(out, frame, 0, corner, corner, tile, "images/panel_l.png");
    cut(out, frame, far, corner, corner, tile, "images/panel_r.png");
    cut(out, frame, 0, far, corner, corner, "images/panel_bl.png");
    cut(out, frame, corner, far, tile, corner, "images/panel_b.png");
    cut(out, frame, far, far, corner, corner, "images/panel_br.png");

    // The paper: cropped to the dialog's middle, so it is lit from its own
    // middle and large enough for the largest dialog (500 x 400).
    ArtCanvas paper(500, 400);
    cairo_t* p = paper.cr();
    // The inner circle sits 50 above the outer one's centre, which puts the brightest spot above
    // the middle. The corners are about 320 from (250, 200), still within the outer radius.
    cairo_pattern_t* light = cairo_pattern_create_radial(250.0, 150.0, 20.0, 250.0, 200.0, 360.0);
    addStop(light, 0.0, palette["panel"].shade(0.5));
    addStop(light, 0.6, palette["panel"]);
    addStop(light, 1.0, palette["panelshade"]);
    cairo_set_source(p, light);
    cairo_paint(p);
    cairo_pattern_destroy(light);
    cairo_set_line_width(p, 1.0);
    for (int i = -400; i < 500; i += 6) {
        cairo_move_to(p, i, 0.0);
        cairo_line_to(p, i + 400.0, 400.0);
    }
    setSource(p, palette["panelshade"].shade(-0.3), 0.05);
    cairo_stroke(p);
    out.write(paper, "images/panel_c.png");
}

// The radio switch of the dialogs: eight frames of a round socket, the four
// looks of a push button and then the same four with the chosen dot in it.
void radioSwitch(ArtOutput& out)
{
    const Palette& palette = out.palette;
    const int size = 28;
    ArtCanvas canvas(size, 8 * size);
    cairo_t* cr = canvas.cr();
    const double centre = size / 2.0;
    const double radius = 10.5;
    for (int frame = 0; frame < 8; ++frame) {
        // Frame 5, for example, is the second look with the dot in it, and its centre is at 5 * 28
        // + 14 = 154.
        const ButtonLook look = kButtonLooks[frame % 4];
        const bool checked = frame >= 4;
        const double cy = frame * size + centre + (look == ButtonLook::Pressed ? 0.5 : 0.0);
        auto socket = [&](cairo_t* c) { cairo_arc(c, centre, cy, radius, 0.0, 2.0 * 3.14159265358979); };
        if (look == ButtonLook::Over) {
            canvas.shadowOver(socket, 0.0, 0.0, 2.5, palette["buttonhover"], 0.9);
        } else if (look != ButtonLook::Pressed) {
            canvas.shadowOver(socket, 0.0, 1.0, 1.5, Rgb{}, 0.4);
        }
        // The socket: paper sunk into the panel, darker at its top.
        socket(cr);
        cairo_pattern_t* well = cairo_pattern_create_linear(0.0, cy - radius, 0.0, cy + radius);
        const Rgb paper = look == ButtonLook::Disabled ? palette["panelshade"] : palette["panel"];
        addStop(well, 0.0, paper.shade(look == ButtonLook::Pressed ? -0.3 : -0.15));
        addStop(well, 1.0, paper.shade(0.4));
        cairo_set_source(cr, well);
        cairo_fill(cr);
        cairo_pattern_destroy(well);
        socket(cr);
        const Rgb rim = look == ButtonLook::Disabled ? palette["buttondisabled"] : palette["buttondark"];
        setSource(cr, rim, 0.95);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
        if (!checked)
            continue;
        // The dot, lit from above like the buttons.
        const double dot = 6.0;
        cairo_arc(cr, centre, cy, dot, 0.0, 2.0 * 3.14159265358979);
        const Rgb base = look == ButtonLook::Disabled ? palette["buttondisabled"]
                         : look == ButtonLook::Over   ? palette["buttonhover"]
                                                      : palette["button"];
        // The bright spot is moved up and to the left, but its circle stays inside the dot's, so
        // the gradient still covers the whole dot.
        cairo_pattern_t* fill = cairo_pattern_create_radial(centre - 2.0, cy - 2.5, 0.5, centre, cy, dot);
        addStop(fill, 0.0, base.shade(0.6));
        addStop(fill, 1.0, base.shade(-0.2));
        cairo_set_source(cr, fill);
        cairo_fill(cr);
        cairo_pattern_destroy(fill);
    }
    out.write(canvas, "images/switch_radio.png");
}

} // namespace

// Writes sixteen images: two backgrounds, four button strips, nine panel pieces and the switch.
// The pieces share only `out`, with no canvas passed between them.
void drawInterface(ArtOutput& out)
{
    titleBackground(out);
    gameBackground(out);
    button(out, "button_wide", 200, 44);
    button(out, "button_medium", 140, 40);
    button(out, "button_small", 96, 32);
    button(out, "button_round", 44, 44);
    panel(out);
    radioSwitch(out);
}

} // namespace korvane::art
