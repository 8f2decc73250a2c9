// The category dialog's buttons (one per category, four frames stacked) and
// the help pages: a title, a few lines of text and a small picture each,
// explaining the game.

#include "Art.h"
#include "BoardLayout.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace korvane::art {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kCategoryButtonWidth = 150;
constexpr int kCategoryButtonHeight = 44;
constexpr int kPageWidth = 440;
constexpr int kPageHeight = 250;
// The text column; the picture stands right of it.
constexpr double kTextLeft = 14.0;
constexpr double kTextWidth = 250.0;
constexpr double kPictureX = 282.0;
constexpr double kPictureCentreX = kPictureX + (kPageWidth - kPictureX) / 2.0;

Rgb categoryColour(const Palette& palette, int category)
{
    return palette["category" + std::to_string(category)];
}

void categoryButton(ArtOutput& out, int category)
{
    const Palette& palette = out.palette;
    const double w = kCategoryButtonWidth;
    const double h = kCategoryButtonHeight;
    ArtCanvas canvas(kCategoryButtonWidth, kCategoryButtonHeight * 4);
    cairo_t* cr = canvas.cr();
    for (int frame = 0; frame < 4; ++frame) {
        const ButtonLook look = kButtonLooks[frame];
        const double top = frame * h;
        const double y = top + 3.0 + (look == ButtonLook::Pressed ? 1.0 : 0.0);
        Rgb base = categoryColour(palette, category);
        if (look == ButtonLook::Over)
            base = base.shade(0.2);
        else if (look == ButtonLook::Pressed)
            base = base.shade(-0.2);
        else if (look == ButtonLook::Disabled)
            base = palette["buttondisabled"];
        const auto shape = [&](cairo_t* c) { roundedRect(c, 3.0, y, w - 6.0, h - 7.0, 10.0); };
        cairo_save(cr);
        cairo_rectangle(cr, 0.0, top, w, h);
        cairo_clip(cr);
        if (look != ButtonLook::Pressed)
            canvas.shadowOver(shape, 0.0, 1.5, 2.0, Rgb{}, 0.5);
        cairo_restore(cr);
        shape(cr);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0.0, y, 0.0, y + h - 7.0);
        addStop(fill, 0.0, base.shade(look == ButtonLook::Pressed ? -0.1 : 0.3));
        addStop(fill, 1.0, base.shade(-0.2));
        fillAndStroke(cr, fill, 1.5, base.shade(-0.5));
        // The category's symbol at the left end, the one its flags carry on
        // the board, larger and over a drop in the button's dark: as far in
        // from the end as from the top and bottom, to leave the name room.
        const double cx = 3.0 + (h - 7.0) / 2.0;
        const double cy = y + (h - 7.0) / 2.0;
        const double scale = 1.3;
        for (const bool drop : {true, false}) {
            cairo_save(cr);
            cairo_translate(cr, cx + (drop ? 0.8 : 0.0), cy + (drop ? 1.2 : 0.0));
            cairo_scale(cr, scale, scale);
            paintSquareSymbol(cr, category, 0.0, 0.0, drop ? base.shade(-0.55) : Rgb{1, 1, 1});
            cairo_restore(cr);
        }
    }
    out.write(canvas, "images/button_category_" + std::to_string(category) + ".png");
}

// Text set in one face and size, broken into lines at spaces to fit a width.
class TextSetter {
public:
    TextSetter(ArtOutput& out, cairo_t* cr, const char* faceFile, double size) : m_cr(cr)
    {
        if (cairo_font_face_t* face = out.face(faceFile))
            cairo_set_font_face(cr, face);
        cairo_set_font_size(cr, size);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
    }

    double width(const std::string& text) const
    {
        cairo_text_extents_t extents;
        cairo_text_extents(m_cr, text.c_str(), &extents);
        return extents.x_advance;
    }

    // Paragraphs part at "\n"; returns the y below the last line.
    double setWrapped(const std::string& text, double x, double y, double maxWidth, double lineHeight,
                      const Rgb& colour)
    {
        setSource(m_cr, colour);
        std::istringstream paragraphs(text);
        std::string paragraph;
        while (std::getline(paragraphs, paragraph)) {
            std::istringstream words(paragraph);
            std::string line;
            std::string word;
            while (words >> word) {
                const std::string tried = line.empty() ? word : line + " " + word;
                if (!line.empty() && width(tried) > maxWidth) {
                    show(line, x, y);
                    y += lineHeight;
                    line = word;
                } else {
                    line = tried;
                }
            }
            if (!line.empty()) {
                show(line, x, y);
                y += lineHeight;
            }
            // A little air between paragraphs.
            y += lineHeight * 0.4;
        }
        return y;
    }

    void show(const std::string& text, double x, double baseline)
    {
        cairo_move_to(m_cr, std::round(x), std::round(baseline));
        cairo_show_text(m_cr, text.c_str());
    }

private:
    cairo_t* m_cr;
};

struct Page {
    const char* title;
    const char* text;
    void (*picture)(const Palette& palette, const tools::BoardLayout& layout, cairo_t* cr);
};

void disc(cairo_t* cr, double x, double y, double r, const Rgb& fill, const Rgb& edge)
{
    // Not joined to where the last text ended.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0.0, 2.0 * kPi);
    setSource(cr, fill);
    cairo_fill_preserve(cr);
    setSource(cr, edge);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// A die showing five, a token and a question card in a category's colour.
void turnPicture(const Palette& palette, const tools::BoardLayout&, cairo_t* cr)
{
    const double x = kPictureX + 14.0;
    roundedRect(cr, x, 34.0, 54.0, 54.0, 10.0);
    setSource(cr, Rgb{1, 1, 1});
    cairo_fill_preserve(cr);
    setSource(cr, palette["ink"]);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    for (const auto& [px, py] : {std::pair{13.0, 13.0}, std::pair{41.0, 13.0}, std::pair{27.0, 27.0},
                                 std::pair{13.0, 41.0}, std::pair{41.0, 41.0}}) {
        cairo_arc(cr, x + px, 34.0 + py, 5.0, 0.0, 2.0 * kPi);
        setSource(cr, palette["ink"]);
        cairo_fill(cr);
    }
    // The token, the round piece that the board shows, with two wedges won.
    const double scale = 1.4;
    ArtCanvas token(static_cast<int>(std::ceil(kTokenWidth * scale)), static_cast<int>(std::ceil(kTokenHeight * scale)));
    paintToken(token, scale, palette, palette["player0"], false, {0, 5});
    cairo_save(cr);
    cairo_set_source_surface(cr, token.surface(), x + 112.0 - kTokenWidth * scale / 2.0, 26.0);
    cairo_paint(cr);
    cairo_restore(cr);
    // The card.
    const double cx = x + 16.0;
    const double cy = 120.0;
    roundedRect(cr, cx, cy, 110.0, 100.0, 10.0);
    setSource(cr, palette["panel"]);
    cairo_fill_preserve(cr);
    setSource(cr, categoryColour(palette, 3).shade(-0.35));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_save(cr);
    roundedRect(cr, cx, cy, 110.0, 100.0, 10.0);
    cairo_clip(cr);
    cairo_rectangle(cr, cx, cy, 110.0, 24.0);
    setSource(cr, categoryColour(palette, 3));
    cairo_fill(cr);
    cairo_restore(cr);
    for (int i = 0; i < 3; ++i) {
        roundedRect(cr, cx + 10.0, cy + 34.0 + i * 21.0, 90.0, 15.0, 7.5);
        setSource(cr, palette["button"]);
        cairo_fill(cr);
    }
}

// The ring, the six spokes and the hub, with the roll-again squares marked
// as the board marks them.
void boardPicture(const Palette& palette, const tools::BoardLayout& layout, cairo_t* cr)
{
    const double cx = kPictureCentreX;
    const double cy = 118.0;
    const int ringSquares = 24;
    const double inner = 58.0;
    const double outer = 74.0;
    // The board's die sign at the size it has on the board's ring, a unit
    // being as many pixels as the board's ring is deep; its strokes shrink
    // with it from the board view's pixels, which span scaleX to a unit.
    const tools::SquareShape& ring = layout.square(1).shape;
    const double unit = (outer - inner) / (ring.outerRadius - ring.innerRadius);
    const double boardUnit = layout.view().scaleX;
    const FlatToPicture flat = [boardUnit](tools::Point p) { return tools::Point{p.x * boardUnit, -p.y * boardUnit}; };
    for (int i = 0; i < ringSquares; ++i) {
        const double a0 = 2.0 * kPi * i / ringSquares - kPi / 2.0;
        const double a1 = a0 + 2.0 * kPi / ringSquares;
        cairo_arc(cr, cx, cy, outer, a0, a1);
        cairo_arc_negative(cr, cx, cy, inner, a1, a0);
        cairo_close_path(cr);
        const bool wedge = i % 4 == 0;
        const bool roll = i % 4 == 2;
        setSource(cr, roll ? palette["roll"] : categoryColour(palette, (i / 4 + i) % 6).shade(wedge ? -0.1 : 0.15));
        cairo_fill_preserve(cr);
        setSource(cr, palette["plate"]);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        if (roll) {
            const double am = (a0 + a1) / 2.0;
            const double middle = (inner + outer) / 2.0;
            cairo_save(cr);
            cairo_translate(cr, cx + middle * std::cos(am), cy + middle * std::sin(am));
            cairo_scale(cr, unit / boardUnit, unit / boardUnit);
            // The flat board's angles turn the other way, its depth axis pointing up.
            paintRollSign(cr, palette, flat, {0.0, 0.0}, -am * 180.0 / kPi);
            cairo_restore(cr);
        }
    }
    for (int spoke = 0; spoke < 6; ++spoke) {
        const double a = 2.0 * kPi * spoke / 6.0 - kPi / 2.0;
        for (int step = 0; step < 3; ++step) {
            const double r = 24.0 + step * 11.0 + 5.0;
            disc(cr, cx + r * std::cos(a), cy + r * std::sin(a), 4.6, categoryColour(palette, (spoke + step) % 6),
                 palette["plate"]);
        }
    }
    for (int slice = 0; slice < 6; ++slice) {
        const double a0 = 2.0 * kPi * slice / 6.0 - kPi / 2.0 - kPi / 6.0;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, 18.0, a0, a0 + kPi / 3.0);
        cairo_close_path(cr);
        setSource(cr, categoryColour(palette, slice));
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, cy, 18.0, 0.0, 2.0 * kPi);
    setSource(cr, Rgb{1, 1, 1});
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
}

// Six wedges round a hub: four won, two still to win.
void wedgePicture(const Palette& palette, const tools::BoardLayout&, cairo_t* cr)
{
    const double cx = kPictureCentreX;
    const double cy = 118.0;
    for (int slice = 0; slice < 6; ++slice) {
        const double a0 = 2.0 * kPi * slice / 6.0 - kPi / 2.0 - kPi / 6.0 + 0.04;
        const double a1 = a0 + kPi / 3.0 - 0.08;
        const double gap = 5.0;
        const double mx = gap * std::cos((a0 + a1) / 2.0);
        const double my = gap * std::sin((a0 + a1) / 2.0);
        cairo_move_to(cr, cx + mx, cy + my);
        cairo_arc(cr, cx + mx, cy + my, 66.0, a0, a1);
        cairo_close_path(cr);
        const Rgb colour = categoryColour(palette, slice);
        if (slice < 4) {
            setSource(cr, colour);
            cairo_fill_preserve(cr);
            setSource(cr, colour.shade(-0.45));
            cairo_set_line_width(cr, 2.0);
            cairo_stroke(cr);
        } else {
            setSource(cr, colour, 0.18);
            cairo_fill_preserve(cr);
            const double dash[] = {5.0, 4.0};
            cairo_set_dash(cr, dash, 2, 0.0);
            setSource(cr, colour.shade(-0.2));
            cairo_set_line_width(cr, 2.0);
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0.0);
        }
    }
}

// The time bar running out, the five lives and a run of right answers.
void timePicture(const Palette& palette, const tools::BoardLayout&, cairo_t* cr)
{
    const double x = kPictureX + 8.0;
    const double w = kPageWidth - kPictureX - 24.0;
    roundedRect(cr, x, 46.0, w, 18.0, 9.0);
    setSource(cr, palette["panelshade"]);
    cairo_fill_preserve(cr);
    setSource(cr, palette["ink"], 0.5);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    roundedRect(cr, x + 2.0, 48.0, w * 0.45, 14.0, 7.0);
    cairo_pattern_t* bar = cairo_pattern_create_linear(x, 0.0, x + w * 0.45, 0.0);
    addStop(bar, 0.0, palette["alert"]);
    addStop(bar, 1.0, palette["gold"]);
    cairo_set_source(cr, bar);
    cairo_fill(cr);
    cairo_pattern_destroy(bar);
    // Five lives, two of them lost: a lost life vanishes from the panel,
    // the last place first.
    for (int life = 0; life < 3; ++life) {
        const double lx = x + 12.0 + life * 27.0;
        const double ly = 108.0;
        // A heart: two arcs over a point.
        cairo_move_to(cr, lx, ly + 10.0);
        cairo_curve_to(cr, lx - 14.0, ly, lx - 9.0, ly - 11.0, lx, ly - 5.0);
        cairo_curve_to(cr, lx + 9.0, ly - 11.0, lx + 14.0, ly, lx, ly + 10.0);
        cairo_close_path(cr);
        setSource(cr, palette["alert"]);
        cairo_fill_preserve(cr);
        setSource(cr, palette["alert"].shade(-0.4));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // A run: three ticks in a row.
    for (int tick = 0; tick < 3; ++tick) {
        const double tx = x + 26.0 + tick * 44.0;
        const double ty = 170.0;
        disc(cr, tx, ty, 15.0, palette["category5"], palette["category5"].shade(-0.4));
        cairo_move_to(cr, tx - 7.0, ty);
        cairo_line_to(cr, tx - 2.0, ty + 6.0);
        cairo_line_to(cr, tx + 8.0, ty - 6.0);
        setSource(cr, Rgb{1, 1, 1});
        cairo_set_line_width(cr, 3.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
}

// Five numbered badges climbing to a star.
void bonusPicture(const Palette& palette, const tools::BoardLayout&, cairo_t* cr)
{
    const double x = kPictureX + 18.0;
    for (int badge = 0; badge < 5; ++badge) {
        const double bx = x + badge * 28.0;
        const double by = 200.0 - badge * 28.0;
        disc(cr, bx, by, 13.0, palette["gold"], palette["golddark"]);
        const std::string digit = std::to_string(badge + 1);
        cairo_text_extents_t extents;
        cairo_set_font_size(cr, 14.0);
        cairo_text_extents(cr, digit.c_str(), &extents);
        cairo_move_to(cr, bx - extents.width / 2.0 - extents.x_bearing, by - extents.height / 2.0 - extents.y_bearing);
        setSource(cr, palette["ink"]);
        cairo_show_text(cr, digit.c_str());
    }
    const double sx = x + 108.0;
    const double sy = 50.0;
    for (int point = 0; point < 10; ++point) {
        const double a = -kPi / 2.0 + point * kPi / 5.0;
        const double r = point % 2 == 0 ? 24.0 : 10.0;
        if (point == 0)
            cairo_move_to(cr, sx + r * std::cos(a), sy + r * std::sin(a));
        else
            cairo_line_to(cr, sx + r * std::cos(a), sy + r * std::sin(a));
    }
    cairo_close_path(cr);
    setSource(cr, palette["gold"]);
    cairo_fill_preserve(cr);
    setSource(cr, palette["golddark"]);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// The game's help, page by page: what a player needs to know, in the order
// a first game brings it up.
const Page kPages[] = {
    {"How to play",
     "Click the die to roll it, then click one of the flagged squares to move your token there.\n"
     "The square's colour picks the category of your question. Click the answer you think is right.\n"
     "A right answer lets you roll again at once.",
     &turnPicture},
    {"The board",
     "Squares of six colours run round the ring and along six spokes to the hub in the middle.\n"
     "Each colour is a category: Geography, History, Science, Arts, Sport and Nature.\n"
     "Land on a white square marked with a die and you roll again.",
     &boardPicture},
    {"The wedges",
     "Where a spoke meets the ring lies a wedge square, marked with a wedge. Answer its question right "
     "and you win the wedge of its colour.\n"
     "On the hub you choose the category yourself. Win a wedge of every colour to reach the bonus round.",
     &wedgePicture},
    {"Time attack",
     "The bar shows the time left for a question: the quicker a right answer, the more it scores.\n"
     "A wrong answer, or none in time, costs one of your five lives. Right answers in a row make a run "
     "that raises the score of each answer.",
     &timePicture},
    {"The bonus round",
     "With all six wedges comes the bonus round: up to five questions in a row.\n"
     "Every right answer adds to your score. A single miss ends the round, and with it the game.",
     &bonusPicture},
};

void helpPage(ArtOutput& out, const tools::BoardLayout& layout, int number, const Page& page)
{
    const Palette& palette = out.palette;
    ArtCanvas canvas(kPageWidth, kPageHeight);
    cairo_t* cr = canvas.cr();
    // A sheet a shade lighter than the dialog's paper, so the page reads as one.
    roundedRect(cr, 1.0, 1.0, kPageWidth - 2.0, kPageHeight - 2.0, 12.0);
    setSource(cr, palette["panel"].shade(0.5));
    cairo_fill_preserve(cr);
    setSource(cr, palette["panelshade"].shade(-0.1));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    TextSetter title(out, cr, "DejaVuSans-Bold.ttf", 20.0);
    setSource(cr, palette["panelframe"]);
    title.show(page.title, kTextLeft, 36.0);
    cairo_move_to(cr, kTextLeft, 46.5);
    cairo_line_to(cr, kTextLeft + kTextWidth, 46.5);
    setSource(cr, palette["panelframe"], 0.35);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    TextSetter body(out, cr, "DejaVuSans.ttf", 13.0);
    body.setWrapped(page.text, kTextLeft, 70.0, kTextWidth, 18.0, palette["ink"]);

    // The pictures' digits are set in the bold face.
    const TextSetter digits(out, cr, "DejaVuSans-Bold.ttf", 14.0);
    cairo_new_path(cr);
    page.picture(palette, layout, cr);
    out.write(canvas, "images/help_content_" + std::to_string(number) + ".png");
}

} // namespace

void drawChoicePieces(ArtOutput& out, const tools::BoardLayout& layout)
{
    for (int category = 0; category < 6; ++category)
        categoryButton(out, category);
    int number = 0;
    for (const Page& page : kPages)
        helpPage(out, layout, number++, page);
}

} // namespace korvane::art
