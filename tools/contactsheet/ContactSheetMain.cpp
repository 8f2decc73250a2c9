// korvane-contactsheet --media <generated-media folder> --fonts <DejaVu folder>
//                      --output <sheet.png> [--match <text>]
// Draws every image of the media set, labelled with its path and size, on
// one sheet for review: transparent parts over a checkerboard, images
// larger than a tile scaled down, and each font as a line of sample text
// set from its own glyph records (mask fonts in white on dark and in ink on
// paper) above its glyph sheet. --match keeps only the tiles whose label
// holds the text.

#include "ArtCanvas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using korvane::art::ArtCanvas;
using korvane::art::Rgb;

// Loads the PNG pictures under the media folder, turns them into tiles, and paints the tiles with
// Cairo in a second pass. A tile carries its size and a closure that draws it, so the layout can
// work from sizes and label widths alone and settle the sheet height before the sheet exists. A
// picture with a usable .xml definition beside it becomes a font tile, other pictures become plain
// tiles, and the composed tiles look up loaded pictures by name. The closures borrow the surfaces
// and the name map, so main keeps both until the last tile is drawn.
constexpr int kSheetWidth = 1800;
// Serves both as the margin of the sheet and as the space between neighbouring tiles and rows.
constexpr int kGap = 16;
// Room kept below a tile for its label; a tile's own height does not include it.
constexpr int kLabelHeight = 30;
// Longest side, in sheet pixels, of a plain picture tile; font tiles and compositions set their
// own sizes.
constexpr double kMaxTile = 420.0;

// x, y, w and h locate the cell on the glyph sheet; width is how far the pen advances, and offsetX
// is where the cell starts relative to the pen.
struct Glyph {
    int x = 0, y = 0, w = 0, h = 0, width = 0, offsetX = 0;
};

struct Font {
    // Keyed by character code and ordered, so begin() is the glyph with the lowest code; main
    // takes the line height from it.
    std::map<int, Glyph> glyphs;
    int spaceWidth = 0;
    int charSpacing = 0;
    bool mask = false;
};

// The integer attribute `name` of one element; 0 when it has none.
int attribute(const std::string& element, const std::string& name)
{
    // The leading space and the trailing =" keep short names apart: "x" does not match inside
    // offsetx, nor "w" at the start of width. The value starts name.size() + 3 characters on, past
    // the space, the equals sign and the quote.
    const size_t at = element.find(" " + name + "=\"");
    return at == std::string::npos ? 0 : std::atoi(element.c_str() + at + name.size() + 3);
}

// Finds the value as attribute() does, but returns the text up to the closing quote, and an empty
// string when the attribute is absent.
std::string textAttribute(const std::string& element, const std::string& name)
{
    const size_t at = element.find(" " + name + "=\"");
    if (at == std::string::npos)
        return {};
    const size_t from = at + name.size() + 3;
    return element.substr(from, element.find('"', from) - from);
}

// Reads the definitions that fontgen writes: one element a line.
bool readFont(const std::filesystem::path& path, Font& font)
{
    std::ifstream in(path);
    if (!in)
        return false;
    // Matching works line by line, so an element split over two lines would lose the attributes on
    // its second line.
    for (std::string line; std::getline(in, line);) {
        if (line.find("<Node id=\"charsetinfo\"") != std::string::npos) {
            font.spaceWidth = attribute(line, "spacewidth");
            font.charSpacing = attribute(line, "charspacing");
        } else if (line.find("<Glyph ") != std::string::npos) {
            const std::string id = textAttribute(line, "id");
            if (id.empty())
                continue;
            // A one-character id stands for itself, which also covers "#" alone. Longer ids are
            // "#" and hex: "#e9" is read from after the "#" and gives 233. The cast to unsigned
            // char keeps a byte above 127 from becoming a negative code.
            const int code = id.size() == 1 ? static_cast<unsigned char>(id[0]) : static_cast<int>(std::strtol(id.c_str() + 1, nullptr, 16));
            font.glyphs[code] = {attribute(line, "x"), attribute(line, "y"), attribute(line, "w"),
                                 attribute(line, "h"), attribute(line, "width"), attribute(line, "offsetx")};
        }
    }
    // A definition without glyphs counts as unreadable, so main shows the picture as a plain tile
    // and may rely on a font having at least one glyph.
    return !font.glyphs.empty();
}

// The mask sheet's red channel as an alpha mask.
cairo_surface_t* redAsAlpha(cairo_surface_t* sheet)
{
    // The caller owns the returned surface. The source must have four bytes a pixel, since the
    // copy below steps through it that way.
    const int w = cairo_image_surface_get_width(sheet);
    const int h = cairo_image_surface_get_height(sheet);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    // Cairo asks for a flush before its pixels are read directly and for mark_dirty after they are
    // written, or it may work from stale contents.
    cairo_surface_flush(sheet);
    const uint8_t* from = cairo_image_surface_get_data(sheet);
    uint8_t* to = cairo_image_surface_get_data(mask);
    // Rows may be padded, and the two formats differ in bytes per pixel, so each surface is walked
    // with its own stride.
    const int fromStride = cairo_image_surface_get_stride(sheet);
    const int toStride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            to[y * toStride + x] = from[y * fromStride + 4 * x + 2];
    }
    // On a little-endian machine Cairo keeps a 32-bit pixel as blue, green, red, alpha, which is
    // why the loop above reads the byte at offset 2.
    cairo_surface_mark_dirty(mask);
    return mask;
}

// Sets a Latin-1 text with the font's own records, as the game does.
void setText(cairo_t* cr, const Font& font, cairo_surface_t* sheet, cairo_surface_t* mask, const std::u16string& text,
             double x, double y, const Rgb& color)
{
    // The pen is the origin of the next character; y is the top of the cells, not the baseline.
    double pen = x;
    bool first = true;
    for (const char16_t c : text) {
        if (c == u' ') {
            // A space has no glyph record; it moves the pen by the font's own space width and does
            // not end the special handling of the first glyph.
            pen += font.spaceWidth + font.charSpacing;
            continue;
        }
        auto found = font.glyphs.find(c);
        // A character the font lacks is skipped without moving the pen, so it leaves no gap.
        if (found == font.glyphs.end())
            continue;
        const Glyph& g = found->second;
        // The first glyph starts exactly at x, and the pen moves back by its offset so that its
        // advance still counts from its origin. With x 100, offset 2 and width 10, the cell is
        // drawn at 100, the pen becomes 98, and it then moves to 108 plus the character spacing.
        const double gx = first ? pen : pen + g.offsetX;
        if (first)
            pen -= g.offsetX;
        first = false;
        // Clips in Cairo intersect, so without the save and restore the second glyph would be cut
        // by the first one's cell.
        cairo_save(cr);
        // The whole sheet is placed so that this cell falls on the target, and the clip hides the
        // neighbouring cells. A cell at sheet x 40 drawn at 100 puts the sheet's left edge at 60.
        cairo_rectangle(cr, gx, y, g.w, g.h);
        cairo_clip(cr);
        if (mask) {
            // The colour counts for mask fonts alone; a coloured sheet is painted with the colours
            // it was baked with.
            korvane::art::setSource(cr, color);
            cairo_mask_surface(cr, mask, gx - g.x, y - g.y);
        } else {
            cairo_set_source_surface(cr, sheet, gx - g.x, y - g.y);
            cairo_paint(cr);
        }
        cairo_restore(cr);
        pen += g.width + font.charSpacing;
    }
}

// width and height cover the drawn part without the label, and draw gets the top left corner on
// the sheet.
struct Tile {
    std::string label;
    int width = 0;
    int height = 0;
    // Runs long after the tile was built, so whatever it captures by reference or pointer has to
    // outlive the layout.
    std::function<void(cairo_t*, double, double)> draw;
};

void checkerboard(cairo_t* cr, double x, double y, double w, double h)
{
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.78, 0.78, 0.8);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.62, 0.62, 0.66);
    // Odd rows start one square further right. Squares that cross the edge are added whole and cut
    // by the clip: at width 20, row 0 gets squares at 0 and 16, the second showing 4 pixels.
    for (int j = 0; j * 8 < h; ++j) {
        for (int i = (j % 2); i * 8 < w; i += 2)
            cairo_rectangle(cr, x + i * 8, y + j * 8, 8, 8);
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

void paintAt(cairo_t* cr, cairo_surface_t* surface, double x, double y)
{
    // A picture missing from the media folder is left out, so a composition still draws with the
    // pieces there are.
    if (!surface)
        return;
    cairo_set_source_surface(cr, surface, x, y);
    cairo_paint(cr);
}

// The pieces put together as the game shows them: a dialog framed by the
// nine panel pieces with a button, a token with some wedges, the board
// on the game screen.
void addCompositions(std::vector<Tile>& tiles, const std::map<std::string, cairo_surface_t*>& byName)
{
    // Holds a reference to the caller's map, and the draw closures below copy this lambda. Lookups
    // happen at drawing time, so the map must still exist then.
    auto image = [&](const std::string& name) -> cairo_surface_t* {
        auto found = byName.find("images/" + name + ".png");
        return found == byName.end() ? nullptr : found->second;
    };
    // Both helpers give 0 for a missing picture, which the loops and placements below have to cope
    // with.
    auto width = [](cairo_surface_t* s) { return s ? cairo_image_surface_get_width(s) : 0; };
    auto height = [](cairo_surface_t* s) { return s ? cairo_image_surface_get_height(s) : 0; };

    tiles.push_back({"composed: the game screen (board at x 150)", 400, 300, [=](cairo_t* cr, double x, double y) {
                         cairo_save(cr);
                         cairo_translate(cr, x, y);
                         // At half scale an 800 x 600 screen fills the 400 x 300 tile, and
                         // coordinates from here to the restore are screen pixels.
                         cairo_scale(cr, 0.5, 0.5);
                         paintAt(cr, image("background_game"), 0, 0);
                         paintAt(cr, image("board"), 150, 0);
                         paintAt(cr, image("board_edges"), 150, 0);
                         cairo_restore(cr);
                     }});
    tiles.push_back({"composed: a 320 x 200 dialog, tokens (x2) and die", 420, 230, [=](cairo_t* cr, double x, double y) {
                         cairo_save(cr);
                         cairo_rectangle(cr, x, y, 420, 230);
                         cairo_clip(cr);
                         // Shifting the background by 200 and 150 shows a piece from its inside;
                         // the clip keeps the rest off the neighbouring tiles.
                         paintAt(cr, image("background_game"), x - 200, y - 150);
                         const double W = 320, H = 200;
                         cairo_surface_t* c = image("panel_c");
                         if (c) {
                             cairo_save(cr);
                             cairo_rectangle(cr, x + 10, y + 10, W - 20, H - 20);
                             cairo_clip(cr);
                             // Centres the middle piece in the inset area: at 400 wide over an
                             // area of 300, it starts 50 to the left and the clip cuts 50 from
                             // either side.
                             paintAt(cr, c, x + 10 - (width(c) - (W - 20)) / 2, y + 10 - (height(c) - (H - 20)) / 2);
                             cairo_restore(cr);
                         }
                         cairo_surface_t* tl = image("panel_tl");
                         cairo_surface_t* t = image("panel_t");
                         cairo_surface_t* l = image("panel_l");
                         const double cw = width(tl), chh = height(tl);
                         // The step is at least 1, since a missing edge piece has width 0 and
                         // would keep the loop from ending.
                         for (double tx = cw; tx < W - cw; tx += std::max(1, width(t))) {
                             paintAt(cr, t, x + tx, y);
                             paintAt(cr, image("panel_b"), x + tx, y + H - height(image("panel_b")));
                         }
                         for (double ty = chh; ty < H - chh; ty += std::max(1, height(l))) {
                             paintAt(cr, l, x, y + ty);
                             paintAt(cr, image("panel_r"), x + W - width(image("panel_r")), y + ty);
                         }
                         // Corners go on after the edges, to cover where an edge run overshoots.
                         // With corners 20 wide and edge pieces of 16, the last piece starts at
                         // 292 and reaches 308, 8 pixels into the right-hand corner.
                         paintAt(cr, tl, x, y);
                         paintAt(cr, image("panel_tr"), x + W - width(image("panel_tr")), y);
                         paintAt(cr, image("panel_bl"), x, y + H - height(image("panel_bl")));
                         paintAt(cr, image("panel_br"), x + W - width(image("panel_br")), y + H - height(image("panel_br")));
                         cairo_surface_t* button = image("button_medium");
                         if (button) {
                             // The button picture is treated as four frames of equal height, one
                             // below the other. The loop shows the first two side by side by
                             // sliding the picture up one frame height inside a clip of one frame.
                             const int bh = height(button) / 4;
                             for (int f = 0; f < 2; ++f) {
                                 cairo_save(cr);
                                 const double bx = x + 20 + f * 150, by = y + H - bh - 20;
                                 cairo_rectangle(cr, bx, by, width(button), bh);
                                 cairo_clip(cr);
                                 paintAt(cr, button, bx, by - f * bh);
                                 cairo_restore(cr);
                             }
                         }
                         cairo_save(cr);
                         cairo_translate(cr, x + 40, y + 30);
                         // Positions up to the restore are doubled, so the second token at 48
                         // stands 96 sheet pixels to the right.
                         cairo_scale(cr, 2.0, 2.0);
                         const char* wedges[3] = {"token_wedge_color3", "token_wedge_color0", "token_wedge_color5"};
                         paintAt(cr, image("token_shadow"), 0, 0);
                         paintAt(cr, image("adult_token_color1"), 0, 0);
                         for (const char* wedge : wedges)
                             paintAt(cr, image(wedge), 0, 0);
                         paintAt(cr, image("token_shadow"), 48, 0);
                         paintAt(cr, image("child_token_color3"), 48, 0);
                         for (int k : {3, 4, 2, 0, 1, 5})
                             paintAt(cr, image("token_wedge_color" + std::to_string(k)), 48, 0);
                         cairo_restore(cr);
                         paintAt(cr, image("die_end_5"), x + 230, y + 40);
                         paintAt(cr, image("wedge_color2"), x + 340, y + 20);
                         cairo_restore(cr);
                     }});
}

} // namespace

int main(int argc, char** argv)
{
    std::string media;
    std::string fonts;
    std::string output;
    std::string match; // only tiles whose label holds this text
    // Options are read as name and value pairs; the bound keeps argv[i + 1] in range.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        (option == "--media" ? media : option == "--fonts" ? fonts : option == "--match" ? match : output) = argv[i + 1];
    }
    if (media.empty() || fonts.empty() || output.empty()) {
        std::fprintf(stderr, "usage: %s --media <dir> --fonts <dir> --output <png>\n", argv[0]);
        return 2;
    }
    // If this yields no face, the checks further down leave Cairo's default font in place for the
    // labels.
    cairo_font_face_t* labelFace = korvane::art::loadFontFace((std::filesystem::path(fonts) / "DejaVuSans.ttf").string());

    std::vector<std::filesystem::path> images;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(media)) {
        if (entry.is_regular_file() && entry.path().extension() == ".png")
            images.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting keeps the sheet the same from run to run.
    std::sort(images.begin(), images.end());

    std::vector<cairo_surface_t*> surfaces;
    std::map<std::string, cairo_surface_t*> byName;
    std::vector<Tile> tiles;
    const std::u16string sample = u"Korvane: Wer weiß? Ça va, Ærø! \u201CQuiz\u201D \u2013 1 234,56 \u2026 (¿?) ÀÉÎÕÜ àéîõü ß";
    for (const auto& path : images) {
        cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
        // Cairo reports a failed load through the status of the surface it returns, and that
        // surface still has to be destroyed. The picture is skipped and the run goes on.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "contactsheet: cannot read %s\n", path.c_str());
            cairo_surface_destroy(surface);
            continue;
        }
        // This list owns the surfaces; byName and the tile closures hold plain pointers to them.
        surfaces.push_back(surface);
        byName[std::filesystem::relative(path, media).string()] = surface;
        const int w = cairo_image_surface_get_width(surface);
        const int h = cairo_image_surface_get_height(surface);
        const std::string relative = std::filesystem::relative(path, media).string();
        const std::string size = std::to_string(w) + " x " + std::to_string(h);

        Font font;
        std::filesystem::path definition = path;
        definition.replace_extension(".xml");
        if (std::filesystem::exists(definition) && readFont(definition, font)) {
            font.mask = relative.find("mask") != std::string::npos;
            cairo_surface_t* mask = font.mask ? redAsAlpha(surface) : nullptr;
            if (mask)
                surfaces.push_back(mask);
            // One cell stands for the whole font here, as the generated fonts give their cells a
            // common height.
            const int lineHeight = font.glyphs.begin()->second.h;
            const int textWidth = 860;
            Tile tile{relative + "  (" + size + ", " + std::to_string(font.glyphs.size()) + " glyphs)",
                      std::max(textWidth, std::min(w, 860)), 2 * (lineHeight + 8) + std::min(h, 200) + 8, nullptr};
            // Captures by value, since font, mask and the sizes belong to this turn of the loop.
            // With a line height of 20 and a sheet 300 high, the strips take 28 each, and 8 of
            // space and 200 of sheet make 264, the height given above.
            tile.draw = [=](cairo_t* cr, double x, double y) {
                cairo_rectangle(cr, x, y, textWidth, lineHeight + 8);
                cairo_set_source_rgb(cr, 0.1, 0.16, 0.3);
                cairo_fill(cr);
                cairo_rectangle(cr, x, y + lineHeight + 8, textWidth, lineHeight + 8);
                cairo_set_source_rgb(cr, 0.96, 0.94, 0.9);
                cairo_fill(cr);
                setText(cr, font, surface, mask, sample, x + 4, y + 4, Rgb{1, 1, 1});
                setText(cr, font, surface, mask, sample, x + 4, y + lineHeight + 12, Rgb{0.12, 0.16, 0.24});
                const double sy = y + 2 * (lineHeight + 8) + 8;
                checkerboard(cr, x, sy, std::min(w, 860), std::min(h, 200));
                cairo_save(cr);
                cairo_rectangle(cr, x, sy, std::min(w, 860), std::min(h, 200));
                cairo_clip(cr);
                cairo_set_source_surface(cr, surface, x, sy);
                cairo_paint(cr);
                cairo_restore(cr);
            };
            tiles.push_back(tile);
            continue;
        }
        // Small pieces are shown twice their size, so their detail shows.
        const double scale = std::max(w, h) <= 80 ? 2.0 : std::min({1.0, kMaxTile / w, kMaxTile / h});
        // The cast rounds down, so a very thin picture could come out at 0 without the lower
        // bound. An 840 x 420 picture has scale 0.5 and becomes 420 x 210; a 64 x 64 one is
        // doubled to 128.
        const int tw = std::max(1, static_cast<int>(w * scale));
        const int th = std::max(1, static_cast<int>(h * scale));
        Tile tile{relative + "  (" + size + (scale < 1.0 ? ", shown smaller" : scale > 1.0 ? ", shown x2" : "") + ")", std::max(tw, 150), th, nullptr};
        tile.draw = [=](cairo_t* cr, double x, double y) {
            // Drawn before the scaling, so its squares stay 8 sheet pixels wide for any picture.
            checkerboard(cr, x, y, tw, th);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, surface, 0.0, 0.0);
            // The filter belongs to the current source pattern, so it has to follow the call that
            // sets the source. Nearest keeps enlarged pixels sharp.
            cairo_pattern_set_filter(cairo_get_source(cr), scale > 1.0 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
        };
        tiles.push_back(tile);
    }

    // Added before the filter below, so --match applies to the compositions as well.
    addCompositions(tiles, byName);
    if (!match.empty()) {
        std::erase_if(tiles, [&](const Tile& tile) { return tile.label.find(match) == std::string::npos; });
    }

    // Flow the tiles into rows.
    struct Placed {
        size_t tile;
        int x, y;
    };
    std::vector<Placed> placed;
    int x = kGap;
    int y = kGap + 40;
    int rowHeight = 0;
    // A throwaway canvas for measuring labels, because the real sheet needs its height first. Face
    // and size must match those used for drawing the labels, or the widths would be off.
    ArtCanvas scratch(1, 1);
    if (labelFace)
        cairo_set_font_face(scratch.cr(), labelFace);
    cairo_set_font_size(scratch.cr(), 12.0);
    for (size_t i = 0; i < tiles.size(); ++i) {
        cairo_text_extents_t label;
        cairo_text_extents(scratch.cr(), tiles[i].label.c_str(), &label);
        const int w = std::max(tiles[i].width, static_cast<int>(label.x_advance) + 4);
        // The second test keeps a tile too wide for the sheet from leaving an empty row. With
        // tiles 860 wide, the first is at 16, the second at 892 ends at 1752 and fits, and the
        // third starts a new row.
        if (x + w + kGap > kSheetWidth && x > kGap) {
            x = kGap;
            y += rowHeight + kLabelHeight + kGap;
            rowHeight = 0;
        }
        placed.push_back({i, x, y});
        x += w + kGap;
        rowHeight = std::max(rowHeight, tiles[i].height);
    }
    // The last row is not closed by a wrap, so its height, label strip and margin are added here.
    const int height = y + rowHeight + kLabelHeight + kGap;

    ArtCanvas sheet(kSheetWidth, height);
    cairo_t* cr = sheet.cr();
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.95);
    cairo_paint(cr);
    if (labelFace)
        cairo_set_font_face(cr, labelFace);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.15);
    cairo_set_font_size(cr, 20.0);
    cairo_move_to(cr, kGap, kGap + 20);
    const std::string title = "Korvane media: " + std::to_string(tiles.size()) + " images from " + media;
    cairo_show_text(cr, title.c_str());
    cairo_set_font_size(cr, 12.0);
    for (const Placed& p : placed) {
        const Tile& tile = tiles[p.tile];
        tile.draw(cr, p.x, p.y);
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.2);
        cairo_move_to(cr, p.x, p.y + tile.height + 16);
        cairo_show_text(cr, tile.label.c_str());
    }
    const bool ok = sheet.writePng(output);
    // The closures still hold these pointers, so this must come after the last draw call; it runs
    // whether or not the sheet was written.
    for (cairo_surface_t* surface : surfaces)
        cairo_surface_destroy(surface);
    if (!ok) {
        std::fprintf(stderr, "contactsheet: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("contactsheet: %zu images on %s\n", tiles.size(), output.c_str());
    return 0;
}
