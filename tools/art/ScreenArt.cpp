// The pieces that only the title and game screens show: the round start
// button, the loading bar and its trough, the round pause and menu buttons,
// the banner of the time-attack mode, the speaker symbols that a sound
// switch shows for a moment, the dots of a move's paths and the banner of a
// completed set of wedges.

#include "Art.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace korvane::art {

namespace {

constexpr double kPi = std::numbers::pi;

// The start button: a disc in a gold ring with a play arrow, one frame of
// this size for each look, with room for its glow.
constexpr int kStartSize = 96;
constexpr double kStartDisc = 33.0;
constexpr double kStartRing = 38.0;

void playArrow(cairo_t* cr, double cx, double cy, double size)
{
    // Shifted right of the centre, where the eye puts the middle of a triangle.
    const double x = cx + size * 0.18;
    cairo_new_path(cr);
    cairo_move_to(cr, x - size * 0.62, cy - size * 0.78);
    cairo_line_to(cr, x + size * 0.78, cy);
    cairo_line_to(cr, x - size * 0.62, cy + size * 0.78);
    cairo_close_path(cr);
}

void startFrame(ArtCanvas& canvas, const Palette& palette, double top, ButtonLook look)
{
    cairo_t* cr = canvas.cr();
    const double cx = kStartSize / 2.0;
    const double cy = top + kStartSize / 2.0 + (look == ButtonLook::Pressed ? 1.0 : 0.0);
    Rgb base = palette["button"];
    Rgb rim = palette["gold"];
    if (look == ButtonLook::Over)
        base = palette["buttonhover"];
    else if (look == ButtonLook::Pressed)
        base = palette["buttonpressed"];
    else if (look == ButtonLook::Disabled) {
        base = palette["buttondisabled"];
        rim = palette["buttondisabled"].shade(0.3);
    }
    auto disc = [&](cairo_t* c, double radius) {
        cairo_new_path(c);
        cairo_arc(c, cx, cy, radius, 0.0, 2.0 * kPi);
    };

    // The glow stays inside the frame, since the next frame starts below.
    cairo_save(cr);
    cairo_rectangle(cr, 0.0, top, kStartSize, kStartSize);
    cairo_clip(cr);
    if (look == ButtonLook::Normal || look == ButtonLook::Over) {
        canvas.shadowOver([&](cairo_t* c) { disc(c, kStartRing); }, 0.0, 0.0, look == ButtonLook::Over ? 7.0 : 5.0,
                          palette["gold"].shade(0.4), look == ButtonLook::Over ? 0.95 : 0.7);
    } else {
        canvas.shadowOver([&](cairo_t* c) { disc(c, kStartRing); }, 0.0, 1.5, 2.5, Rgb{}, 0.5);
    }
    cairo_restore(cr);

    // The gold ring, lit from above.
    disc(cr, kStartRing);
    cairo_pattern_t* gold = cairo_pattern_create_linear(0.0, cy - kStartRing, 0.0, cy + kStartRing);
    addStop(gold, 0.0, rim.shade(0.55));
    addStop(gold, 0.5, rim);
    addStop(gold, 1.0, rim.shade(-0.45));
    cairo_set_source(cr, gold);
    cairo_fill(cr);
    cairo_pattern_destroy(gold);

    // The disc, darker where it sinks into the ring.
    disc(cr, kStartDisc);
    cairo_pattern_t* fill = cairo_pattern_create_radial(cx, cy - kStartDisc * 0.5, 2.0, cx, cy, kStartDisc * 1.2);
    addStop(fill, 0.0, base.shade(look == ButtonLook::Pressed ? 0.0 : 0.35));
    addStop(fill, 0.7, base);
    addStop(fill, 1.0, base.shade(-0.45));
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    disc(cr, kStartDisc);
    setSource(cr, rim.shade(-0.6), 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);

    if (look != ButtonLook::Pressed) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy - kStartDisc * 0.42);
        cairo_scale(cr, kStartDisc * 0.72, kStartDisc * 0.42);
        cairo_new_path(cr);
        cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * kPi);
        cairo_restore(cr);
        cairo_pattern_t* gloss = cairo_pattern_create_linear(0.0, cy - kStartDisc * 0.85, 0.0, cy);
        addStop(gloss, 0.0, Rgb{1, 1, 1}, look == ButtonLook::Disabled ? 0.25 : 0.5);
        addStop(gloss, 1.0, Rgb{1, 1, 1}, 0.0);
        cairo_set_source(cr, gloss);
        cairo_fill(cr);
        cairo_pattern_destroy(gloss);
    }

    // The arrow, with a shade below it so that it stands off the disc.
    auto arrow = [&](cairo_t* c) { playArrow(c, cx, cy, 17.0); };
    canvas.shadowOver(arrow, 0.0, 1.5, 2.0, palette["buttondark"].shade(-0.5), 0.8);
    arrow(cr);
    setSource(cr, look == ButtonLook::Disabled ? Rgb{0.9, 0.9, 0.9} : Rgb{1, 1, 1});
    cairo_fill_preserve(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setSource(cr, Rgb{1, 1, 1}, 0.9);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
}

void startButton(ArtOutput& out)
{
    ArtCanvas canvas(kStartSize, 4 * kStartSize);
    for (int frame = 0; frame < 4; ++frame)
        startFrame(canvas, out.palette, frame * kStartSize, kButtonLooks[frame]);
    out.write(canvas, "images/button_start.png");
}

// The trough is the bar's size plus this margin on every side; the scene
// places the bar that much inside it.
constexpr int kBarWidth = 360;
constexpr int kBarHeight = 12;
constexpr int kTroughMargin = 6;

void loadingBar(ArtOutput& out)
{
    const Palette& palette = out.palette;
    const int w = kBarWidth + 2 * kTroughMargin;
    const int h = kBarHeight + 2 * kTroughMargin;
    ArtCanvas trough(w, h);
    cairo_t* cr = trough.cr();
    roundedRect(cr, 1.0, 1.0, w - 2.0, h - 2.0, h / 2.0 - 1.0);
    cairo_pattern_t* dark = cairo_pattern_create_linear(0.0, 0.0, 0.0, h);
    addStop(dark, 0.0, palette["skydark"].shade(-0.4), 0.85);
    addStop(dark, 1.0, palette["skydark"], 0.75);
    cairo_set_source(cr, dark);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(dark);
    cairo_pattern_t* rim = cairo_pattern_create_linear(0.0, 0.0, 0.0, h);
    addStop(rim, 0.0, palette["golddark"]);
    addStop(rim, 1.0, palette["gold"].shade(0.3));
    cairo_set_source(cr, rim);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
    // The hollow's shade under its upper edge.
    roundedRect(cr, kTroughMargin - 2.0, kTroughMargin - 1.0, kBarWidth + 4.0, kBarHeight + 2.0, kBarHeight / 2.0 + 1.0);
    setSource(cr, Rgb{}, 0.35);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    out.write(trough, "images/loading_bar_back.png");

    ArtCanvas bar(kBarWidth, kBarHeight);
    cairo_t* b = bar.cr();
    roundedRect(b, 0.5, 0.5, kBarWidth - 1.0, kBarHeight - 1.0, kBarHeight / 2.0 - 0.5);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0.0, 0.0, 0.0, kBarHeight);
    addStop(fill, 0.0, palette["gold"].shade(0.55));
    addStop(fill, 0.45, palette["gold"]);
    addStop(fill, 1.0, palette["golddark"]);
    cairo_set_source(b, fill);
    cairo_fill(b);
    cairo_pattern_destroy(fill);
    // A sheen across the top and fine stripes, so that a growing bar reads
    // as moving.
    roundedRect(b, 3.0, 1.5, kBarWidth - 6.0, kBarHeight * 0.4, kBarHeight * 0.2);
    setSource(b, Rgb{1, 1, 1}, 0.45);
    cairo_fill(b);
    cairo_save(b);
    roundedRect(b, 0.5, 0.5, kBarWidth - 1.0, kBarHeight - 1.0, kBarHeight / 2.0 - 0.5);
    cairo_clip(b);
    for (int x = -kBarHeight; x < kBarWidth; x += 14) {
        cairo_move_to(b, x, kBarHeight);
        cairo_line_to(b, x + kBarHeight, 0.0);
        cairo_line_to(b, x + kBarHeight + 5.0, 0.0);
        cairo_line_to(b, x + 5.0, kBarHeight);
        cairo_close_path(b);
    }
    setSource(b, palette["golddark"], 0.18);
    cairo_fill(b);
    cairo_restore(b);
    out.write(bar, "images/loading_bar.png");
}

// A round button (the size of BUTTON_ROUND) with a white symbol in it.
constexpr int kRoundSize = 44;

void roundIconButton(ArtOutput& out, const std::string& name, const std::function<void(cairo_t*, double, double)>& symbol)
{
    ArtCanvas canvas(kRoundSize, 4 * kRoundSize);
    cairo_t* cr = canvas.cr();
    for (int frame = 0; frame < 4; ++frame) {
        const ButtonLook look = kButtonLooks[frame];
        drawButtonFrame(canvas, out.palette, frame * kRoundSize, kRoundSize, kRoundSize, look);
        const double cx = kRoundSize / 2.0;
        const double cy = frame * kRoundSize + kRoundSize / 2.0 - 0.5 + (look == ButtonLook::Pressed ? 1.0 : 0.0);
        canvas.shadowOver([&](cairo_t* c) { symbol(c, cx, cy); }, 0.0, 1.0, 1.5, out.palette["buttondark"].shade(-0.5),
                          0.8);
        symbol(cr, cx, cy);
        setSource(cr, Rgb{1, 1, 1}, look == ButtonLook::Disabled ? 0.7 : 1.0);
        cairo_fill(cr);
    }
    out.write(canvas, "images/" + name + ".png");
}

void pauseSymbol(cairo_t* cr, double cx, double cy)
{
    cairo_new_path(cr);
    roundedRect(cr, cx - 7.0, cy - 8.0, 5.0, 16.0, 1.5);
    roundedRect(cr, cx + 2.0, cy - 8.0, 5.0, 16.0, 1.5);
}

void menuSymbol(cairo_t* cr, double cx, double cy)
{
    cairo_new_path(cr);
    for (int i = -1; i <= 1; ++i)
        roundedRect(cr, cx - 9.0, cy + 6.0 * i - 1.5, 18.0, 3.0, 1.5);
}

// A stopwatch: the dial, the crown on top and the hand at ten past.
void stopwatch(cairo_t* cr, const Palette& palette, double cx, double cy, double r)
{
    cairo_new_path(cr);
    roundedRect(cr, cx - r * 0.22, cy - r * 1.42, r * 0.44, r * 0.36, r * 0.08);
    cairo_rectangle(cr, cx - r * 0.1, cy - r * 1.12, r * 0.2, r * 0.2);
    setSource(cr, palette["gold"]);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0.0, 2.0 * kPi);
    cairo_pattern_t* face = cairo_pattern_create_radial(cx, cy - r * 0.4, 1.0, cx, cy, r);
    addStop(face, 0.0, Rgb{1, 1, 1});
    addStop(face, 1.0, palette["panelshade"]);
    fillAndStroke(cr, face, r * 0.2, palette["gold"]);
    for (int i = 0; i < 12; i += 3) {
        const double a = i * kPi / 6.0;
        cairo_move_to(cr, cx + std::cos(a) * r * 0.62, cy + std::sin(a) * r * 0.62);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.8, cy + std::sin(a) * r * 0.8);
    }
    setSource(cr, palette["ink"], 0.6);
    cairo_set_line_width(cr, r * 0.1);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + r * 0.45, cy - r * 0.45);
    setSource(cr, palette["category0"].shade(-0.3));
    cairo_set_line_width(cr, r * 0.14);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r * 0.12, 0.0, 2.0 * kPi);
    setSource(cr, palette["ink"]);
    cairo_fill(cr);
}

void gameModeBanner(ArtOutput& out, const std::string& name, const char* text)
{
    const Palette& palette = out.palette;
    const int w = 232;
    const int h = 52;
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    auto ribbon = [&](cairo_t* c) { roundedRect(c, 6.0, 9.0, w - 12.0, h - 18.0, 12.0); };
    canvas.softShadow(ribbon, 0.0, 2.0, 3.0, Rgb{}, 0.6);
    ribbon(cr);
    cairo_pattern_t* blue = cairo_pattern_create_linear(0.0, 9.0, 0.0, h - 9.0);
    addStop(blue, 0.0, palette["panelframe"].shade(0.3));
    addStop(blue, 1.0, palette["panelframedark"]);
    fillAndStroke(cr, blue, 2.0, palette["gold"]);
    stopwatch(cr, palette, 32.0, 28.0, 13.0);

    cairo_font_face_t* face = out.face("DejaVuSans-Bold.ttf");
    if (!face)
        return;
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, 19.0);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    // Centred in the ribbon right of the stopwatch.
    const double left = 52.0;
    const double x = left + (w - 12.0 - left - extents.width) / 2.0 - extents.x_bearing;
    const double y = h / 2.0 - extents.height / 2.0 - extents.y_bearing;
    auto letters = [&](cairo_t* c) { textPath(c, face, 19.0, x, y, text); };
    canvas.shadowOver(letters, 0.0, 1.5, 2.0, Rgb{}, 0.8);
    letters(cr);
    cairo_pattern_t* white = cairo_pattern_create_linear(0.0, y + extents.y_bearing, 0.0, y);
    addStop(white, 0.0, Rgb{1, 1, 1});
    addStop(white, 1.0, palette["gold"].shade(0.6));
    cairo_set_source(cr, white);
    cairo_fill(cr);
    cairo_pattern_destroy(white);
    out.write(canvas, "images/" + name + ".png");
}

// The loudspeaker, pointing right, with sound waves or with a cross.
void speaker(ArtOutput& out, bool on)
{
    const Palette& palette = out.palette;
    const int size = 32;
    ArtCanvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    auto body = [&](cairo_t* c) {
        cairo_new_path(c);
        cairo_move_to(c, 5.0, 12.0);
        cairo_line_to(c, 10.0, 12.0);
        cairo_line_to(c, 17.0, 6.0);
        cairo_line_to(c, 17.0, 26.0);
        cairo_line_to(c, 10.0, 20.0);
        cairo_line_to(c, 5.0, 20.0);
        cairo_close_path(c);
    };
    auto marks = [&](cairo_t* c) {
        cairo_new_path(c);
        cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
        if (on) {
            cairo_arc(c, 16.0, 16.0, 6.0, -0.8, 0.8);
            cairo_new_sub_path(c);
            cairo_arc(c, 16.0, 16.0, 11.0, -0.85, 0.85);
        } else {
            cairo_move_to(c, 21.0, 11.5);
            cairo_line_to(c, 29.0, 20.5);
            cairo_move_to(c, 29.0, 11.5);
            cairo_line_to(c, 21.0, 20.5);
        }
    };
    // A dark halo, so that the symbol reads on the light and the dark parts
    // of every screen.
    ArtCanvas halo(size, size);
    cairo_t* hc = halo.cr();
    body(hc);
    setSource(hc, palette["ink"]);
    cairo_fill(hc);
    marks(hc);
    cairo_set_line_width(hc, 6.0);
    cairo_stroke(hc);
    body(hc);
    cairo_set_line_width(hc, 3.0);
    cairo_set_line_join(hc, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(hc);
    halo.blur(1.5);
    canvas.paint(halo, 0.0, 0.0, 0.9);

    body(cr);
    setSource(cr, Rgb{1, 1, 1});
    cairo_fill(cr);
    marks(cr);
    setSource(cr, on ? Rgb{1, 1, 1} : palette["alert"]);
    cairo_set_line_width(cr, on ? 2.2 : 3.0);
    cairo_stroke(cr);
    out.write(canvas, on ? "images/speaker_on.png" : "images/speaker_off.png");
}

// A dot of the path to a move target: a warm white bead with a dark rim,
// so that it reads on every square colour.
void pathDot(ArtOutput& out)
{
    const Palette& palette = out.palette;
    const int size = 16;
    const double c = size / 2.0;
    ArtCanvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    auto bead = [&](cairo_t* k) {
        cairo_new_path(k);
        cairo_arc(k, c, c, 4.5, 0.0, 2.0 * kPi);
    };
    canvas.softShadow(bead, 0.0, 1.0, 1.5, palette["ink"], 0.9);
    bead(cr);
    cairo_pattern_t* shine = cairo_pattern_create_radial(c - 1.5, c - 1.5, 0.5, c, c, 4.5);
    addStop(shine, 0.0, Rgb{1, 1, 1});
    addStop(shine, 1.0, palette["gold"].shade(0.3));
    fillAndStroke(cr, shine, 1.0, palette["golddark"]);
    out.write(canvas, "images/path_dot.png");
}

// The banner of a completed set of wedges, and its highlight: the same
// ribbon in white, which flashes over the banner and fades.
void wedgesCollectedBanner(ArtOutput& out, bool highlight)
{
    const Palette& palette = out.palette;
    const int w = 320;
    const int h = 72;
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    auto ribbon = [&](cairo_t* c) { roundedRect(c, 8.0, 10.0, w - 16.0, h - 20.0, 16.0); };
    if (highlight) {
        canvas.softShadow(ribbon, 0.0, 0.0, 5.0, Rgb{1, 1, 1}, 0.9);
        ribbon(cr);
        setSource(cr, Rgb{1, 1, 1}, 0.85);
        cairo_fill(cr);
        out.write(canvas, "images/scoringwedgescollectedhl.png");
        return;
    }
    canvas.softShadow(ribbon, 0.0, 3.0, 4.0, Rgb{}, 0.6);
    ribbon(cr);
    cairo_pattern_t* gold = cairo_pattern_create_linear(0.0, 10.0, 0.0, h - 10.0);
    addStop(gold, 0.0, palette["gold"].shade(0.35));
    addStop(gold, 1.0, palette["golddark"]);
    fillAndStroke(cr, gold, 2.5, palette["panelframedark"]);

    cairo_font_face_t* face = out.face("DejaVuSans-Bold.ttf");
    if (!face)
        return;
    const char* text = "ALL WEDGES WON!";
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, 24.0);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    const double x = (w - extents.width) / 2.0 - extents.x_bearing;
    const double y = h / 2.0 - extents.height / 2.0 - extents.y_bearing;
    auto letters = [&](cairo_t* c) { textPath(c, face, 24.0, x, y, text); };
    canvas.shadowOver(letters, 0.0, 1.5, 2.0, palette["ink"], 0.9);
    letters(cr);
    setSource(cr, Rgb{1, 1, 1});
    cairo_fill(cr);
    out.write(canvas, "images/scoringwedgescollected.png");
}

} // namespace

void drawScreenPieces(ArtOutput& out)
{
    startButton(out);
    loadingBar(out);
    roundIconButton(out, "button_pause", pauseSymbol);
    roundIconButton(out, "button_menu", menuSymbol);
    gameModeBanner(out, "gamemode_timeattack", "TIME ATTACK");
    speaker(out, true);
    speaker(out, false);
    // The board screen's sequences: the path dots and the wedge-set banner.
    pathDot(out);
    wedgesCollectedBanner(out, false);
    wedgesCollectedBanner(out, true);
}

} // namespace korvane::art
