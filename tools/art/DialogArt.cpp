// The pieces of the dialogs that stop the game: the pause screen, the
// on/off switches of the menu, and the hint bubble with its check box and
// its frame, once without an arrow and once with the arrow in each corner.

#include "Art.h"

#include <cmath>

namespace korvane::art {

namespace {

constexpr double kPi = 3.14159265358979;

// The pause screen: a veil over the whole board, darker towards the edges,
// with a disc bearing the pause bars above the middle, where the dialog's
// two texts go beneath it.
void pauseScreen(ArtOutput& out)
{
    const Palette& palette = out.palette;
    ArtCanvas canvas(800, 600);
    cairo_t* cr = canvas.cr();
    cairo_pattern_t* veil = cairo_pattern_create_radial(400.0, 280.0, 40.0, 400.0, 300.0, 520.0);
    addStop(veil, 0.0, palette["skydark"], 0.55);
    addStop(veil, 1.0, palette["skydark"].shade(-0.6), 0.8);
    cairo_set_source(cr, veil);
    cairo_paint(cr);
    cairo_pattern_destroy(veil);

    const double cx = 400.0;
    const double cy = 250.0;
    const double radius = 58.0;
    auto disc = [&](cairo_t* c) { cairo_arc(c, cx, cy, radius, 0.0, 2.0 * kPi); };
    canvas.softShadow(disc, 0.0, 3.0, 8.0, Rgb{}, 0.6);
    disc(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0.0, cy - radius, 0.0, cy + radius);
    addStop(fill, 0.0, palette["button"].shade(0.25));
    addStop(fill, 1.0, palette["buttondark"]);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    disc(cr);
    setSource(cr, palette["gold"]);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
    // The gloss on the upper half.
    cairo_save(cr);
    disc(cr);
    cairo_clip(cr);
    cairo_arc(cr, cx, cy - radius * 0.55, radius * 0.85, 0.0, 2.0 * kPi);
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0.0, cy - radius, 0.0, cy);
    addStop(gloss, 0.0, Rgb{1, 1, 1}, 0.35);
    addStop(gloss, 1.0, Rgb{1, 1, 1}, 0.0);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
    cairo_restore(cr);
    roundedRect(cr, cx - 22.0, cy - 26.0, 15.0, 52.0, 4.0);
    roundedRect(cr, cx + 7.0, cy - 26.0, 15.0, 52.0, 4.0);
    setSource(cr, Rgb{1, 1, 1});
    cairo_fill(cr);
    out.write(canvas, "images/pause_screen.png");
}

// An on/off switch of the menu, in the four looks of a button: a pill with
// its knob to the right and lit while on, to the left and grey while off.
void toggle(ArtOutput& out, bool on)
{
    const Palette& palette = out.palette;
    const int w = 60;
    const int h = 30;
    ArtCanvas canvas(w, 4 * h);
    cairo_t* cr = canvas.cr();
    for (int frame = 0; frame < 4; ++frame) {
        const ButtonLook look = kButtonLooks[frame];
        const double top = frame * h + (look == ButtonLook::Pressed ? 1.0 : 0.0);
        const double x = 3.0;
        const double y = top + 3.0;
        const double pw = w - 6.0;
        const double ph = h - 7.0;
        auto pill = [&](cairo_t* c) { roundedRect(c, x, y, pw, ph, ph / 2.0); };
        Rgb base = on ? palette["category5"] : palette["buttondisabled"];
        if (look == ButtonLook::Over)
            base = base.shade(0.2);
        else if (look == ButtonLook::Pressed)
            base = base.shade(-0.2);
        else if (look == ButtonLook::Disabled)
            base = palette["panelshade"];
        cairo_save(cr);
        cairo_rectangle(cr, 0.0, frame * h, w, h);
        cairo_clip(cr);
        ArtCanvas shadow(canvas.width(), canvas.height());
        shadow.softShadow(pill, 0.0, 1.0, 1.5, Rgb{}, 0.45);
        canvas.paint(shadow, 0.0, 0.0);
        cairo_restore(cr);
        pill(cr);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0.0, y, 0.0, y + ph);
        addStop(fill, 0.0, base.shade(-0.25));
        addStop(fill, 1.0, base.shade(0.15));
        cairo_set_source(cr, fill);
        cairo_fill(cr);
        cairo_pattern_destroy(fill);
        pill(cr);
        setSource(cr, palette["ink"], 0.6);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        // The knob, a small white button.
        const double r = ph / 2.0 - 2.0;
        const double kx = on ? x + pw - ph / 2.0 : x + ph / 2.0;
        const double ky = y + ph / 2.0;
        cairo_arc(cr, kx, ky, r, 0.0, 2.0 * kPi);
        cairo_pattern_t* knob = cairo_pattern_create_radial(kx - 2.0, ky - 3.0, 1.0, kx, ky, r);
        addStop(knob, 0.0, Rgb{1, 1, 1});
        addStop(knob, 1.0, palette["panelshade"]);
        cairo_set_source(cr, knob);
        cairo_fill(cr);
        cairo_pattern_destroy(knob);
        cairo_arc(cr, kx, ky, r, 0.0, 2.0 * kPi);
        setSource(cr, palette["ink"], 0.5);
        cairo_stroke(cr);
    }
    out.write(canvas, on ? "images/toggle_on.png" : "images/toggle_off.png");
}

// The check box of the hint bubble: the four looks of a button empty, then
// the same four ticked.
void checkBox(ArtOutput& out)
{
    const Palette& palette = out.palette;
    const int size = 24;
    ArtCanvas canvas(size, 8 * size);
    cairo_t* cr = canvas.cr();
    for (int frame = 0; frame < 8; ++frame) {
        const ButtonLook look = kButtonLooks[frame % 4];
        const bool checked = frame >= 4;
        const double top = frame * size + (look == ButtonLook::Pressed ? 0.5 : 0.0);
        auto box = [&](cairo_t* c) { roundedRect(c, 3.5, top + 3.5, size - 7.0, size - 7.0, 3.0); };
        if (look == ButtonLook::Over) {
            ArtCanvas glow(canvas.width(), canvas.height());
            glow.softShadow(box, 0.0, 0.0, 2.0, palette["buttonhover"], 0.9);
            canvas.paint(glow, 0.0, 0.0);
        }
        box(cr);
        const Rgb paper = look == ButtonLook::Disabled ? palette["panelshade"] : Rgb{1, 1, 1};
        cairo_pattern_t* well = cairo_pattern_create_linear(0.0, top + 3.0, 0.0, top + size - 3.0);
        addStop(well, 0.0, paper.shade(look == ButtonLook::Pressed ? -0.25 : -0.1));
        addStop(well, 1.0, paper);
        cairo_set_source(cr, well);
        cairo_fill(cr);
        cairo_pattern_destroy(well);
        box(cr);
        setSource(cr, look == ButtonLook::Disabled ? palette["buttondisabled"] : palette["buttondark"]);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        if (!checked)
            continue;
        cairo_move_to(cr, 7.0, top + 12.5);
        cairo_line_to(cr, 10.5, top + 16.5);
        cairo_line_to(cr, 17.5, top + 7.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        setSource(cr, look == ButtonLook::Disabled ? palette["buttondisabled"] : palette["button"].shade(-0.2));
        cairo_set_line_width(cr, 3.0);
        cairo_stroke(cr);
    }
    out.write(canvas, "images/switch_check.png");
}

// The hint bubble's frame, cut into the nine pieces of a dialog painter:
// corners of 32, edge tiles of 8. The bubble stands kBubbleInset inside the
// dialog on every side, so that an arrow corner can reach the dialog's very
// corner: the point that the hint manager places there.
constexpr int kCorner = 32;
constexpr int kTile = 8;
constexpr int kSize = 2 * kCorner + kTile;
constexpr double kBubbleInset = 14.0;
constexpr double kBubbleRadius = 10.0;
// Where the arrow leaves the bubble's edges, from the bubble's corner.
constexpr double kArrowBase = 16.0;

// The bubble's outline; with an arrow, it runs out to the top-left corner,
// which a transform turns into any other.
void bubblePath(cairo_t* cr, bool arrow)
{
    const double a = kBubbleInset;
    const double b = kSize - kBubbleInset;
    const double r = kBubbleRadius;
    cairo_new_path(cr);
    if (arrow)
        cairo_move_to(cr, a + kArrowBase, a);
    else
        cairo_arc(cr, a + r, a + r, r, kPi, 1.5 * kPi);
    cairo_arc(cr, b - r, a + r, r, 1.5 * kPi, 2.0 * kPi);
    cairo_arc(cr, b - r, b - r, r, 0.0, 0.5 * kPi);
    cairo_arc(cr, a + r, b - r, r, 0.5 * kPi, kPi);
    if (arrow) {
        cairo_line_to(cr, a, a + kArrowBase);
        cairo_line_to(cr, 1.0, 1.0);
    }
    cairo_close_path(cr);
}

enum class Corner { None, TopLeft, TopRight, BottomLeft, BottomRight };

// The whole bubble, its arrow (if any) in `corner`.
void drawBubble(ArtCanvas& canvas, const Palette& palette, Corner corner)
{
    cairo_t* cr = canvas.cr();
    auto shape = [corner](cairo_t* c) {
        cairo_save(c);
        if (corner == Corner::TopRight || corner == Corner::BottomRight) {
            cairo_translate(c, kSize, 0.0);
            cairo_scale(c, -1.0, 1.0);
        }
        if (corner == Corner::BottomLeft || corner == Corner::BottomRight) {
            cairo_translate(c, 0.0, kSize);
            cairo_scale(c, 1.0, -1.0);
        }
        bubblePath(c, corner != Corner::None);
        cairo_restore(c);
    };
    canvas.softShadow(shape, 0.0, 1.0, 2.0, Rgb{}, 0.45);
    shape(cr);
    setSource(cr, palette["panel"].shade(0.3));
    cairo_fill(cr);
    shape(cr);
    setSource(cr, palette["panelframe"]);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
}

void cutPiece(ArtOutput& out, const ArtCanvas& from, int x, int y, int w, int h, const std::string& name)
{
    ArtCanvas piece(w, h);
    piece.paint(from, -x, -y);
    out.write(piece, "images/" + name + ".png");
}

void hintBubble(ArtOutput& out)
{
    const int far = kCorner + kTile;
    ArtCanvas plain(kSize, kSize);
    drawBubble(plain, out.palette, Corner::None);
    cutPiece(out, plain, 0, 0, kCorner, kCorner, "hint_tl");
    cutPiece(out, plain, kCorner, 0, kTile, kCorner, "hint_t");
    cutPiece(out, plain, far, 0, kCorner, kCorner, "hint_tr");
    cutPiece(out, plain, 0, kCorner, kCorner, kTile, "hint_l");
    cutPiece(out, plain, kCorner, kCorner, kTile, kTile, "hint_c");
    cutPiece(out, plain, far, kCorner, kCorner, kTile, "hint_r");
    cutPiece(out, plain, 0, far, kCorner, kCorner, "hint_bl");
    cutPiece(out, plain, kCorner, far, kTile, kCorner, "hint_b");
    cutPiece(out, plain, far, far, kCorner, kCorner, "hint_br");

    const struct {
        Corner corner;
        int x;
        int y;
        const char* name;
    } arrows[] = {{Corner::TopLeft, 0, 0, "hint_arrow_tl"},
                  {Corner::TopRight, far, 0, "hint_arrow_tr"},
                  {Corner::BottomLeft, 0, far, "hint_arrow_bl"},
                  {Corner::BottomRight, far, far, "hint_arrow_br"}};
    for (const auto& arrow : arrows) {
        ArtCanvas withArrow(kSize, kSize);
        drawBubble(withArrow, out.palette, arrow.corner);
        cutPiece(out, withArrow, arrow.x, arrow.y, kCorner, kCorner, arrow.name);
    }
}

} // namespace

void drawDialogPieces(ArtOutput& out)
{
    pauseScreen(out);
    toggle(out, true);
    toggle(out, false);
    checkBox(out);
    hintBubble(out);
}

} // namespace korvane::art
