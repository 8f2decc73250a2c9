// The category dialog's buttons, one per category, four frames stacked.

#include "Art.h"

#include <cmath>
#include <numbers>
#include <string>

namespace korvane::art {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kCategoryButtonWidth = 150;
constexpr int kCategoryButtonHeight = 44;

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
        if (look != ButtonLook::Pressed) {
            ArtCanvas shadow(canvas.width(), canvas.height());
            shadow.softShadow(shape, 0.0, 1.5, 2.0, Rgb{}, 0.5);
            canvas.paint(shadow, 0.0, 0.0);
        }
        cairo_restore(cr);
        shape(cr);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0.0, y, 0.0, y + h - 7.0);
        addStop(fill, 0.0, base.shade(look == ButtonLook::Pressed ? -0.1 : 0.3));
        addStop(fill, 1.0, base.shade(-0.2));
        cairo_set_source(cr, fill);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(fill);
        setSource(cr, base.shade(-0.5));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // The category's wedge at the left end, as the board shows it.
        const double cx = 24.0;
        const double cy = y + (h - 7.0) / 2.0;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, 11.0, -kPi / 2.0 - kPi / 6.0, -kPi / 2.0 + kPi / 6.0);
        cairo_close_path(cr);
        cairo_arc(cr, cx, cy, 11.0, 0.0, 2.0 * kPi);
        setSource(cr, Rgb{1, 1, 1}, 0.9);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
    out.write(canvas, "images/button_category_" + std::to_string(category) + ".png");
}

} // namespace

void drawChoicePieces(ArtOutput& out)
{
    for (int category = 0; category < 6; ++category)
        categoryButton(out, category);
}

} // namespace korvane::art
