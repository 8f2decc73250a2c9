// The end of a game and the advertisement after it: the shouts of praise
// and regret with the white flash over them, the ribbon the winner's token
// stands on and its glow, the stars that burst from behind it, the continue
// button, and the slides about the full version with their buttons.

#include "Art.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace korvane::art {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kShoutWidth = 380;
constexpr int kShoutHeight = 84;
constexpr int kBannerWidth = 340;
constexpr int kBannerHeight = 76;
// Room for the glow on each side of the banner: its image is 340 + 32 by 76 + 32, so it has to lie
// 16 further up and to the left than the banner for the two to match.
constexpr int kGlowMargin = 16;
constexpr int kStarSize = 40;
constexpr int kSlideWidth = 600;
constexpr int kSlideHeight = 400;
constexpr int kSlideCount = 5;

cairo_font_face_t* boldFace(ArtOutput& out)
{
    return out.face("DejaVuSans-Bold.ttf");
}

// The path of `text` centred on (cx, cy); false without the font.
bool centredTextPath(ArtOutput& out, cairo_t* cr, const char* text, double cx, double cy, double size)
{
    // Without the font `cr` is left as it was. On success its old path is replaced, and the font
    // face and size stay set.
    cairo_font_face_t* face = boldFace(out);
    if (!face)
        return false;
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_new_path(cr);
    // The origin is shifted by the bearings so that the ink itself is centred: for a cx of 190, a
    // width of 100 and an x_bearing of 2 the text starts at 138 and its ink spans 140 to 240.
    cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, cy - extents.height / 2 - extents.y_bearing);
    cairo_text_path(cr, text);
    return true;
}

void centredText(ArtOutput& out, cairo_t* cr, const char* text, double cx, double cy, double size, const Rgb& color)
{
    if (!centredTextPath(out, cr, text, cx, cy, size))
        return;
    setSource(cr, color);
    cairo_fill(cr);
}

// The shout: big letters in a gradient with a dark rim and a soft shadow.
void shout(ArtOutput& out, const std::string& name, const char* text, const Rgb& top, const Rgb& bottom,
           const Rgb& rim)
{
    ArtCanvas canvas(kShoutWidth, kShoutHeight);
    cairo_t* cr = canvas.cr();
    const double size = 46.0;
    const double cx = kShoutWidth / 2.0;
    const double cy = kShoutHeight / 2.0;
    auto letters = [&](cairo_t* c) { centredTextPath(out, c, text, cx, cy, size); };
    canvas.softShadow(letters, 0.0, 3.0, 4.0, Rgb{}, 0.7);
    // The rim goes under the letters: the fill that follows covers the inner half of the 5 pixel
    // line, which leaves 2.5 around each letter. Stroking uses up the path, so the letters are
    // traced again for the fill.
    letters(cr);
    setSource(cr, rim);
    cairo_set_line_width(cr, 5.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    letters(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0.0, cy - size / 2.0, 0.0, cy + size / 2.0);
    addStop(fill, 0.0, top);
    addStop(fill, 1.0, bottom);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    out.write(canvas, "images/" + name + ".png");

    // The flash: the letters' shape in white, widened and softened.
    ArtCanvas flash(kShoutWidth, kShoutHeight);
    auto wide = [&](cairo_t* c) {
        letters(c);
        cairo_set_line_width(c, 10.0);
        cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(c);
    };
    flash.softShadow(wide, 0.0, 0.0, 6.0, Rgb{1, 1, 1}, 1.0);
    letters(flash.cr());
    setSource(flash.cr(), Rgb{1, 1, 1}, 0.85);
    cairo_fill(flash.cr());
    std::string highlight = name;
    // Swaps the first five characters, so `name` has to begin with "shout": shout_toobad becomes
    // highlight_toobad. The flash has the same size and text position as the shout, so the two
    // images fit exactly over each other.
    highlight.replace(0, std::string("shout").size(), "highlight");
    out.write(flash, "images/" + highlight + ".png");
}

// The ribbon: a band with folded ends, in the frame's blue with gold edges.
void ribbonPath(cairo_t* cr, double x, double y, double w, double h)
{
    const double notch = 16.0;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y);
    cairo_line_to(cr, x + w - notch, y + h / 2.0);
    cairo_line_to(cr, x + w, y + h);
    cairo_line_to(cr, x, y + h);
    cairo_line_to(cr, x + notch, y + h / 2.0);
    cairo_close_path(cr);
}

void banner(ArtOutput& out)
{
    const Palette& palette = out.palette;
    ArtCanvas canvas(kBannerWidth, kBannerHeight);
    cairo_t* cr = canvas.cr();
    const double inset = 6.0;
    const double bandTop = 14.0;
    const double bandHeight = kBannerHeight - 2.0 * bandTop;
    // The folded ends lie behind the band, a shade darker.
    for (const double x : {inset, kBannerWidth - inset - 60.0}) {
        // Each end is 60 wide and 8 lower than the band. The left one spans 6 to 66 while the band
        // starts at 40, so its inner notch, at 50, is hidden, and only the outer fork and the
        // strip below the band show.
        ribbonPath(cr, x, bandTop + 8.0, 60.0, bandHeight);
        setSource(cr, palette["panelframedark"]);
        cairo_fill(cr);
    }
    auto band = [&](cairo_t* c) { roundedRect(c, 40.0, bandTop, kBannerWidth - 80.0, bandHeight, 6.0); };
    canvas.softShadow(band, 0.0, 2.0, 3.0, Rgb{}, 0.6);
    band(cr);
    cairo_pattern_t* blue = cairo_pattern_create_linear(0.0, bandTop, 0.0, bandTop + bandHeight);
    addStop(blue, 0.0, palette["panelframe"].shade(0.35));
    addStop(blue, 0.5, palette["panelframe"]);
    addStop(blue, 1.0, palette["panelframedark"]);
    cairo_set_source(cr, blue);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(blue);
    setSource(cr, palette["gold"]);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // A gold rosette behind the token.
    cairo_new_path(cr);
    cairo_arc(cr, kBannerWidth / 2.0, kBannerHeight / 2.0, 33.0, 0.0, 2.0 * kPi);
    cairo_pattern_t* gold = cairo_pattern_create_radial(kBannerWidth / 2.0, kBannerHeight / 2.0 - 10.0, 4.0,
                                                        kBannerWidth / 2.0, kBannerHeight / 2.0, 33.0);
    addStop(gold, 0.0, palette["gold"].shade(0.6));
    addStop(gold, 1.0, palette["golddark"]);
    cairo_set_source(cr, gold);
    cairo_fill(cr);
    cairo_pattern_destroy(gold);
    out.write(canvas, "images/levelend_banner.png");

    ArtCanvas glow(kBannerWidth + 2 * kGlowMargin, kBannerHeight + 2 * kGlowMargin);
    auto shape = [&](cairo_t* c) {
        // Slightly larger than what it surrounds: 6 past the band at the sides, 4 above and below,
        // and a circle of 38 around the rosette of 33.
        roundedRect(c, kGlowMargin + 34.0, kGlowMargin + bandTop - 4.0, kBannerWidth - 68.0, bandHeight + 8.0, 10.0);
        // Without a new sub-path cairo would join the rectangle to the start of the circle with a
        // line.
        cairo_new_sub_path(c);
        cairo_arc(c, glow.width() / 2.0, glow.height() / 2.0, 38.0, 0.0, 2.0 * kPi);
    };
    glow.softShadow(shape, 0.0, 0.0, 9.0, palette["gold"].shade(0.4), 1.0);
    out.write(glow, "images/levelend_banner_glow.png");
}

// A five-pointed star with a fading trail on the side it flies away from.
void star(ArtOutput& out, bool left)
{
    const Palette& palette = out.palette;
    ArtCanvas canvas(kStarSize, kStarSize);
    cairo_t* cr = canvas.cr();
    const double c = kStarSize / 2.0;
    // A star flying left trails to the right: its trail runs from the middle, at 20, to 40 and
    // fades on the way. The other star mirrors it.
    const double trailEnd = left ? kStarSize : 0.0;
    cairo_pattern_t* trail = cairo_pattern_create_linear(c, 0.0, trailEnd, 0.0);
    addStop(trail, 0.0, palette["gold"].shade(0.5), 0.7);
    addStop(trail, 1.0, palette["gold"], 0.0);
    cairo_set_source(cr, trail);
    cairo_rectangle(cr, left ? c : 0.0, c - 2.5, c, 5.0);
    cairo_fill(cr);
    cairo_pattern_destroy(trail);
    auto shape = [&](cairo_t* g) {
        cairo_new_path(g);
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 == 0 ? 13.0 : 5.6;
            // Ten points, outer and inner by turns, 36 degrees apart. As y grows downwards, -90
            // degrees puts the first one at the top. On an empty path the first line_to only sets
            // the starting point.
            const double angle = -kPi / 2.0 + i * kPi / 5.0;
            cairo_line_to(g, c + radius * std::cos(angle), c + radius * std::sin(angle));
        }
        cairo_close_path(g);
    };
    canvas.softShadow(shape, 0.0, 0.0, 4.0, palette["gold"], 0.8);
    shape(cr);
    cairo_pattern_t* fill = cairo_pattern_create_radial(c, c - 2.0, 1.0, c, c, 13.0);
    addStop(fill, 0.0, Rgb{1, 1, 1});
    addStop(fill, 0.6, palette["gold"]);
    addStop(fill, 1.0, palette["golddark"]);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    // A dark rim, so that a star shows on the paper as well as on the board.
    setSource(cr, palette["golddark"].shade(-0.3));
    cairo_set_line_width(cr, 1.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    out.write(canvas, std::string("images/star_") + (left ? "left" : "right") + ".png");
}

void textButton(ArtOutput& out, const std::string& file, int w, int h, const char* text)
{
    ArtCanvas canvas(w, h * 4);
    for (int frame = 0; frame < 4; ++frame) {
        drawButtonFrame(canvas, out.palette, frame * h, w, h, kButtonLooks[frame]);
        // The text has to follow the frame, or the button's face would cover it. In frame 2 of a
        // button 44 high its centre is at 88 + 22 = 110.
        centredText(out, canvas.cr(), text, w / 2.0, frame * h + h / 2.0, 15.0, Rgb{1, 1, 1});
    }
    out.write(canvas, "images/" + file + ".png");
}

// The wheel of the six categories, a reminder of the board on the slides.
void categoryWheel(cairo_t* cr, const Palette& palette, double cx, double cy, double radius, double turn)
{
    for (int i = 0; i < 6; ++i) {
        const double from = turn + i * kPi / 3.0;
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy);
        // As the path starts at the centre, the arc adds the first straight side itself, and
        // closing the path adds the second. Taking 0.04 radians off each end leaves a gap of about
        // 6 pixels at the rim of a wheel of radius 80; the hub later covers the wedges' points.
        cairo_arc(cr, cx, cy, radius, from + 0.04, from + kPi / 3.0 - 0.04);
        cairo_close_path(cr);
        setSource(cr, palette["category" + std::to_string(i)]);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius * 0.28, 0.0, 2.0 * kPi);
    setSource(cr, palette["hub"]);
    cairo_fill_preserve(cr);
    setSource(cr, palette["gold"]);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
}

// `size` is a unit of measure, not the height: the head's top is 0.87 of it above cy and the foot
// 0.5 below, so a token of 64 is about 88 high and 58 wide. The move_to starts a second outline,
// so no line joins the head to the body.
void token(cairo_t* cr, const Rgb& colour, double cx, double cy, double size)
{
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy - size * 0.55, size * 0.32, 0.0, 2.0 * kPi);
    cairo_move_to(cr, cx - size * 0.45, cy + size * 0.5);
    cairo_curve_to(cr, cx - size * 0.4, cy - size * 0.1, cx + size * 0.4, cy - size * 0.1, cx + size * 0.45,
                   cy + size * 0.5);
    cairo_close_path(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(cx - size * 0.5, 0.0, cx + size * 0.5, 0.0);
    addStop(fill, 0.0, colour.shade(0.35));
    addStop(fill, 1.0, colour.shade(-0.3));
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
}

struct Slide {
    const char* title;
    std::vector<const char*> lines;
};

void slides(ArtOutput& out)
{
    const Palette& palette = out.palette;
    // kSlideCount has to match the list: a slide too many will not compile, and one too few would
    // leave an entry whose title is null.
    const Slide shown[kSlideCount] = {
        {"Korvane: the full version", {"More ways to play,", "more questions to answer."}},
        {"Play together", {"Up to four players at one screen,", "each with a token of their own colour."}},
        {"More ways to play", {"Collect all six wedges on your own,", "or play by rules of your own."}},
        {"Six categories", {"Thousands of questions for grown-ups,", "and easier ones for kids."}},
        {"Find out more", {"Click the button below to see", "what the full version offers."}},
    };
    ArtCanvas canvas(kSlideWidth, kSlideHeight * kSlideCount);
    cairo_t* cr = canvas.cr();
    for (int i = 0; i < kSlideCount; ++i) {
        // The slides are stacked in one image of 600 x 2000. Slide 3 starts at 1200, so its
        // picture is centred on 1340, its title on 1470 and its lines on 1516 and 1546.
        const double top = i * kSlideHeight;
        cairo_save(cr);
        cairo_rectangle(cr, 0.0, top, kSlideWidth, kSlideHeight);
        // A clip can only shrink. Without the restore at the end of the loop the next slide's area
        // would have nothing in common with this one's, and that slide would stay empty.
        cairo_clip(cr);
        roundedRect(cr, 2.0, top + 2.0, kSlideWidth - 4.0, kSlideHeight - 4.0, 18.0);
        cairo_pattern_t* sky = cairo_pattern_create_radial(kSlideWidth / 2.0, top + 120.0, 40.0, kSlideWidth / 2.0,
                                                           top + 200.0, 420.0);
        addStop(sky, 0.0, palette["skylight"]);
        addStop(sky, 1.0, palette["skydark"]);
        cairo_set_source(cr, sky);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(sky);
        setSource(cr, palette["gold"]);
        cairo_set_line_width(cr, 3.0);
        cairo_stroke(cr);

        // The picture of each slide, above its texts.
        const double cy = top + 140.0;
        const double cx = kSlideWidth / 2.0;
        if (i == 1) {
            // The centres come to 195, 265, 335 and 405, evenly about 300; tokens 58 wide leave
            // about 12 between them.
            for (int p = 0; p < 4; ++p)
                token(cr, palette["player" + std::to_string(p)], cx - 105.0 + p * 70.0, cy + 10.0, 64.0);
        } else if (i == 2) {
            categoryWheel(cr, palette, cx, cy, 80.0, 0.0);
            token(cr, palette["player2"], cx, cy + 8.0, 40.0);
        } else {
            // Serves the first, fourth and fifth slides. The turn is in radians and grows with the
            // slide number, to 0, 1.05 and 1.4, so that the wheels don't all stand alike.
            categoryWheel(cr, palette, cx, cy, i == 3 ? 95.0 : 80.0, i * 0.35);
        }

        centredText(out, cr, shown[i].title, cx, top + 270.0, 30.0, palette["gold"].shade(0.4));
        double y = top + 316.0;
        for (const char* line : shown[i].lines) {
            centredText(out, cr, line, cx, y, 18.0, Rgb{1, 1, 1});
            y += 30.0;
        }
        cairo_restore(cr);
    }
    out.write(canvas, "images/advert_slides.png");
}

} // namespace

// Writes thirteen images, four of them from the two shouts, since each shout also makes its own
// highlight. The pieces don't build on each other's canvases.
void drawLevelEndPieces(ArtOutput& out)
{
    const Palette& palette = out.palette;
    shout(out, "shout_fantastic", "Fantastic!", palette["gold"].shade(0.6), palette["gold"],
          palette["golddark"].shade(-0.4));
    shout(out, "shout_toobad", "Too bad!", palette["skylight"].shade(0.5), palette["buttondisabled"],
          palette["panelframedark"]);
    banner(out);
    star(out, true);
    star(out, false);
    textButton(out, "levelend_button_continue", 180, 40, "Continue");
    slides(out);
    textButton(out, "advert_button_go", 220, 44, "Find out more");
    textButton(out, "advert_button_title", 220, 44, "Back to the title");
    textButton(out, "button_restart", 220, 44, "Play again");
}

} // namespace korvane::art
