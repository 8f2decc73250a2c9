// The question card and its pieces: one card per category with a header in
// the category's colour, the question-set badges, the answer bars with
// their right and wrong overlays, the result floaters, the time bar, and
// the bonus round's number badges and explanation.

#include "Art.h"

#include <cmath>
#include <numbers>
#include <string>

namespace korvane::art {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kCardWidth = 340;
constexpr int kCardHeight = 400;
// Measured from the top of the canvas, not of the card. The card starts at y = 4, so 52 of these
// 56 pixels show as the header.
constexpr double kHeaderHeight = 56.0;
constexpr int kAnswerWidth = 300;
constexpr int kAnswerHeight = 40;

// `text` centred on (cx, cy) in the bold face.
void centredText(ArtOutput& out, cairo_t* cr, const char* text, double cx, double cy, double size, const Rgb& color)
{
    cairo_font_face_t* face = out.face("DejaVuSans-Bold.ttf");
    // Without a face only the text is left out; the caller goes on and writes its picture.
    if (!face)
        return;
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    // cairo_show_text starts at the pen's place on the baseline, while the extents describe the
    // ink, so both bearings are taken off. With a width of 60, an x_bearing of 2 and cx = 150 the
    // pen goes to 118 and the ink runs from 120 to 180. y_bearing is negative for ink above the
    // baseline, which moves the pen down.
    cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, cy - extents.height / 2 - extents.y_bearing);
    setSource(cr, color);
    cairo_show_text(cr, text);
}

void card(ArtOutput& out, int category)
{
    const Palette& palette = out.palette;
    const Rgb colour = palette["category" + std::to_string(category)];
    ArtCanvas canvas(kCardWidth, kCardHeight);
    cairo_t* cr = canvas.cr();
    // The inset of 4 leaves room for the outline and the shadow. One lambda serves the shadow, the
    // body and the header's clip, so the three can't drift apart.
    const auto shape = [](cairo_t* c) { roundedRect(c, 4, 4, kCardWidth - 8, kCardHeight - 8, 18); };
    canvas.softShadow(shape, 0, 3, 4, Rgb{0, 0, 0}, 0.45);
    shape(cr);
    cairo_pattern_t* paper = cairo_pattern_create_linear(0, 0, 0, kCardHeight);
    addStop(paper, 0.0, palette["panel"]);
    addStop(paper, 1.0, palette["panelshade"]);
    fillAndStroke(cr, paper, 4.0, colour.shade(-0.35));
    // The header band in the category's colour, clipped to the card.
    cairo_save(cr);
    // The outline is laid again as the clip, which gives the square band below the card's round
    // top corners. cairo_clip uses the path up, so the rectangle starts a new one.
    shape(cr);
    cairo_clip(cr);
    cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, 0, kHeaderHeight);
    addStop(band, 0.0, colour.shade(0.3));
    addStop(band, 1.0, colour.shade(-0.15));
    cairo_set_source(cr, band);
    cairo_rectangle(cr, 0, 0, kCardWidth, kHeaderHeight);
    cairo_fill(cr);
    // The context holds its own reference to its source; this gives up only the one from the
    // create call.
    cairo_pattern_destroy(band);
    cairo_restore(cr);
    setSource(cr, colour.shade(-0.35));
    cairo_set_line_width(cr, 2.0);
    cairo_move_to(cr, 6, kHeaderHeight);
    cairo_line_to(cr, kCardWidth - 6, kHeaderHeight);
    cairo_stroke(cr);
    out.write(canvas, "images/question_" + std::to_string(category) + ".png");
}

void pill(ArtOutput& out, const std::string& file, int w, int h, const Rgb& colour, const char* text, double size)
{
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    // A radius of half the inset height makes the ends half circles: a height of 24 gives a body
    // 22 high with a radius of 11.
    roundedRect(cr, 1, 1, w - 2, h - 2, (h - 2) / 2.0);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, h);
    addStop(fill, 0.0, colour.shade(0.35));
    addStop(fill, 1.0, colour.shade(-0.2));
    fillAndStroke(cr, fill, 1.5, colour.shade(-0.5));
    if (text)
        centredText(out, cr, text, w / 2.0, h / 2.0, size, Rgb{1, 1, 1});
    out.write(canvas, file);
}

// Drawn over an answer bar: a tinted glass with a tick or a cross at its
// right end, so that the answer's text stays readable above it.
enum class Mark { Right, Wrong, None };

void answerOverlay(ArtOutput& out, const std::string& file, const Rgb& colour, Mark mark)
{
    // Four frames of equal height, one below the other, as in the strips of buttonWithText. The
    // overlay looks the same in each, so it fits whichever frame the bar shows.
    ArtCanvas canvas(kAnswerWidth, kAnswerHeight * 4);
    cairo_t* cr = canvas.cr();
    for (int frame = 0; frame < 4; ++frame) {
        const double top = frame * kAnswerHeight;
        roundedRect(cr, 2, top + 2, kAnswerWidth - 4, kAnswerHeight - 4, (kAnswerHeight - 4) / 2.0);
        // Without a mark the fill is fully transparent and only the outline shows. The fill still
        // keeps the path, which the stroke needs.
        setSource(cr, colour, mark == Mark::None ? 0.0 : 0.55);
        cairo_fill_preserve(cr);
        setSource(cr, colour.shade(mark == Mark::None ? 0.2 : -0.3));
        // Set anew for each frame, because the mark further down leaves the width at 3.5.
        cairo_set_line_width(cr, 3.0);
        cairo_stroke(cr);
        const double cx = kAnswerWidth - 22.0;
        const double cy = top + kAnswerHeight / 2.0;
        if (mark == Mark::None)
            continue;
        // The stroke above has emptied the path; with a point left in it, cairo_arc would join
        // that point to the circle with a line.
        cairo_arc(cr, cx, cy, 12.0, 0, 2 * kPi);
        setSource(cr, Rgb{1, 1, 1});
        cairo_fill(cr);
        setSource(cr, colour.shade(-0.3));
        cairo_set_line_width(cr, 3.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // y grows downwards, so the tick falls to its low point and then rises. In the first frame
        // it runs through (272, 20), (276.5, 25) and (284.5, 14.5).
        if (mark == Mark::Right) {
            cairo_move_to(cr, cx - 6, cy);
            cairo_line_to(cr, cx - 1.5, cy + 5);
            cairo_line_to(cr, cx + 6.5, cy - 5.5);
        } else {
            cairo_move_to(cr, cx - 5, cy - 5);
            cairo_line_to(cr, cx + 5, cy + 5);
            cairo_move_to(cr, cx + 5, cy - 5);
            cairo_line_to(cr, cx - 5, cy + 5);
        }
        cairo_stroke(cr);
    }
    out.write(canvas, file);
}

void buttonWithText(ArtOutput& out, const std::string& file, int w, int h, const char* text)
{
    ArtCanvas canvas(w, h * 4);
    for (int frame = 0; frame < 4; ++frame) {
        // Frame and look share an index, so the order of kButtonLooks is the order of the strip.
        // At a height of 36 the frames start at 0, 36, 72 and 108, and the labels centre on 18,
        // 54, 90 and 126.
        drawButtonFrame(canvas, out.palette, frame * h, w, h, kButtonLooks[frame]);
        if (text)
            centredText(out, canvas.cr(), text, w / 2.0, frame * h + h / 2.0, 14.0, Rgb{1, 1, 1});
    }
    out.write(canvas, file);
}

void timeBar(ArtOutput& out)
{
    const Palette& palette = out.palette;
    ArtCanvas back(kAnswerWidth, 12);
    roundedRect(back.cr(), 0, 0, kAnswerWidth, 12, 6);
    setSource(back.cr(), palette["ink"], 0.35);
    cairo_fill(back.cr());
    out.write(back, "images/timebar_back.png");

    ArtCanvas full(kAnswerWidth, 12);
    cairo_t* cr = full.cr();
    // On the same canvas size as the trough but one pixel smaller on every side, so that a rim of
    // the trough stays visible when the two lie on each other.
    roundedRect(cr, 1, 1, kAnswerWidth - 2, 10, 5);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, 12);
    addStop(fill, 0.0, palette["gold"].shade(0.5));
    addStop(fill, 0.5, palette["gold"]);
    addStop(fill, 1.0, palette["golddark"]);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    out.write(full, "images/timebar_full.png");
}

void bonusHint(ArtOutput& out)
{
    const Palette& palette = out.palette;
    const int w = 300;
    const int h = 150;
    ArtCanvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    roundedRect(cr, 2, 2, w - 4, h - 4, 14);
    setSource(cr, palette["panelframe"]);
    cairo_fill_preserve(cr);
    setSource(cr, palette["gold"]);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
    centredText(out, cr, "BONUS ROUND", w / 2.0, 30, 20.0, palette["gold"]);
    const char* lines[] = {"Up to five questions in a row.", "Each right answer raises", "the multiplier by one.",
                           "One miss ends the round."};
    // The bound matches the entries of lines, so change both together. The lines centre on y = 62,
    // 82, 102 and 122 of 150.
    for (int i = 0; i < 4; ++i)
        centredText(out, cr, lines[i], w / 2.0, 62 + i * 20, 12.5, Rgb{1, 1, 1});
    out.write(canvas, "images/bonus_hint.png");
}

} // namespace

void drawQuestionPieces(ArtOutput& out)
{
    const Palette& palette = out.palette;
    for (int category = 0; category < 6; ++category)
        card(out, category);
    // With no text the size is never read, hence the 0.
    pill(out, "images/card_adult.png", 80, 24, palette["panelframe"], nullptr, 0);
    pill(out, "images/card_child.png", 80, 24, palette["category5"], nullptr, 0);
    buttonWithText(out, "images/button_answer.png", kAnswerWidth, kAnswerHeight, nullptr);
    // The overlays share the answer bar's width, height and frame count, so a change to
    // kAnswerWidth or kAnswerHeight reaches all four strips.
    answerOverlay(out, "images/button_answer_right.png", palette["category5"], Mark::Right);
    answerOverlay(out, "images/button_answer_wrong.png", palette["alert"], Mark::Wrong);
    answerOverlay(out, "images/button_answer_unpressed.png", palette["gold"], Mark::None);
    pill(out, "images/floater_right.png", 150, 44, palette["category5"], "Right!", 20.0);
    pill(out, "images/floater_timeout.png", 170, 44, palette["alert"], "Time's up!", 20.0);
    timeBar(out);
    for (int number = 0; number < 5; ++number) {
        // File names count from 0 and labels from 1: bonus_nr_0.png reads "1 / 5" and
        // bonus_nr_4.png "5 / 5".
        const std::string text = std::to_string(number + 1) + " / 5";
        pill(out, "images/bonus_nr_" + std::to_string(number) + ".png", 60, 24, palette["golddark"], text.c_str(),
             12.0);
    }
    bonusHint(out);
    buttonWithText(out, "images/button_bonushint.png", 140, 36, "Start");
}

} // namespace korvane::art
