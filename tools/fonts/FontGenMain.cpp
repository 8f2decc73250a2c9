// korvane-fontgen --fonts <DejaVu folder> --output <generated-media folder>
//                 [--list <file>] <fonts.def>
// Bakes every font of fonts.def into fonts/<name>.png (the glyph sheet) and
// fonts/<name>.xml (its definition: "charsetinfo" and the "charset" list of
// glyph cells, advances and bearings). All glyph cells of a font share one
// height, with the baseline on the same row, since text is drawn from the
// top of the cells.

#include "platform/PngWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Reads font descriptions, rasterises the characters with FreeType, packs them into one sheet per
// font and writes the sheet with an XML list of cells. main parses the definitions completely
// before it bakes anything, then opens one face and one Baker per font. Baking fixes the metrics,
// cells and positions that the sheet and the definition are both written from, so it has to come
// first. Several character codes may refer to the same cell. The first font that fails ends the
// run, and the optional list of written files appears only after complete success.
struct Color {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

// Accepts exactly "#" and six hex digits; checking them first means stoul has nothing to throw on.
// "#804020" gives 128, 64 and 32 over 255, about 0.50, 0.25 and 0.13. On failure color is left as
// it was.
bool parseColor(const std::string& text, Color& color)
{
    if (text.size() != 7 || text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return false;
    const unsigned long value = std::stoul(text.substr(1), nullptr, 16);
    color = {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
    return true;
}

// One line of the definitions. The colours, outline and shadow are set for coloured fonts alone; a
// mask font is coloured when it is drawn.
struct FontSpec {
    std::string name;
    std::string faceFile;
    int pixelSize = 0;
    bool mask = true;
    Color top;
    Color bottom;
    bool outline = false;
    Color outlineColor;
    bool shadow = false;
};

// Stops at the first bad line with its number in error; specs then still holds the fonts read
// before it.
bool parseSpecs(const std::string& path, std::vector<FontSpec>& specs, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // A "#" opens a comment when it starts the line or follows a space, and is itself followed
        // by a space or the line's end. So "# note" is cut off while "#ffcc00" stays as a colour.
        if (const size_t hash = line.find('#'); hash != std::string::npos && (hash == 0 || line[hash - 1] == ' ') &&
                                                 (hash + 1 >= line.size() || line[hash + 1] == ' '))
            line.erase(hash);
        // Catches comment lines with no space after the "#", which the test above leaves standing.
        if (!line.empty() && line[0] == '#')
            continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        FontSpec spec;
        if (w[0] != "font" || w.size() < 5) {
            error = where + "expected 'font <name> <file> <size> mask|colour ...'";
            return false;
        }
        spec.name = w[1];
        spec.faceFile = w[2];
        spec.pixelSize = std::atoi(w[3].c_str());
        // atoi gives 0 for a word that is no number, so this range check rejects those too.
        if (spec.pixelSize < 6 || spec.pixelSize > 96) {
            error = where + "a pixel size from 6 to 96";
            return false;
        }
        if (w[4] == "mask") {
            if (w.size() != 5) {
                error = where + "a mask font takes no colours";
                return false;
            }
        } else if (w[4] == "colour" && w.size() >= 7 && parseColor(w[5], spec.top) && parseColor(w[6], spec.bottom)) {
            spec.mask = false;
            // Options start after the two colours. "outline" uses up the word after it as well,
            // hence the extra step; with a missing or malformed colour it ends in the error
            // branch.
            for (size_t i = 7; i < w.size(); ++i) {
                if (w[i] == "outline" && i + 1 < w.size() && parseColor(w[i + 1], spec.outlineColor)) {
                    spec.outline = true;
                    ++i;
                } else if (w[i] == "shadow") {
                    spec.shadow = true;
                } else {
                    error = where + "unknown option " + w[i];
                    return false;
                }
            }
        } else {
            error = where + "expected 'mask' or 'colour <top> <bottom>'";
            return false;
        }
        specs.push_back(spec);
    }
    return true;
}

// The characters of every font: printable ASCII, Latin-1, and the
// punctuation of typeset text. Texts read as Windows-1252 bytes widen
// those bytes to 0x80-0x9F, so the same glyphs are entered under those
// codes too.
struct CharEntry {
    uint16_t code;   // the code the definition names
    uint32_t source; // the character drawn
};

// The order decides the order of packing and of the definition. The space is absent, since its
// width is stored in the charsetinfo node, and 0x7F to 0x9F are left to the table below.
std::vector<CharEntry> charset()
{
    std::vector<CharEntry> entries;
    for (uint16_t c = 0x21; c <= 0x7E; ++c)
        entries.push_back({c, c});
    for (uint16_t c = 0xA0; c <= 0xFF; ++c)
        entries.push_back({c, c});
    // Entry i is the character that byte 0x80 + i stands for in Windows-1252, and 0 marks a byte
    // with no character there.
    static const uint16_t windows1252[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int i = 0; i < 32; ++i) {
        if (windows1252[i])
            entries.push_back({windows1252[i], windows1252[i]});
    }
    // Repeats the same characters under their byte values: i = 19 adds code 0x93 for U+201C. Their
    // sources have come up before, so baking reuses the cells and the sheet does not grow.
    for (int i = 0; i < 32; ++i) {
        if (windows1252[i])
            entries.push_back({static_cast<uint16_t>(0x80 + i), windows1252[i]});
    }
    return entries;
}

// A glyph id: the character itself for plain ASCII, "#" and lower-case hex
// for everything else and for the characters XML would escape.
std::string glyphId(uint16_t code)
{
    // The length tells the two forms apart when read back: one character stands for itself,
    // anything longer is "#" and hex. Thus "A" stays "A", a double quote becomes "#22" and 0xE9
    // becomes "#e9".
    if (code > 0x20 && code < 0x7F && code != '"' && code != '&' && code != '\'' && code != '<' && code != '>')
        return std::string(1, static_cast<char>(code));
    // The longest id, "#ffff" with its terminator, takes 6 of the 8 bytes.
    char text[8];
    std::snprintf(text, sizeof text, "#%x", code);
    return text;
}

// One record of the definition: the cell on the sheet, the advance in width, and the distance from
// the pen to the cell's left edge in offsetX.
struct Glyph {
    uint16_t code;
    int x, y, w, h, width, offsetX;
};

struct Cell {
    uint32_t source;
    // At least 1 even for a character without ink, so that its record still has a cell.
    int w = 1;
    int width = 0;
    int offsetX = 0;
    std::vector<uint32_t> pixels; // w x cell height, 0xAARRGGBB straight
};

// Made for one font: bake() appends to the lists without clearing them and must succeed before
// writeSheet() or definition() is called. The spec and the face are borrowed and have to outlive
// the calls.
class Baker {
public:
    Baker(const FontSpec& spec, FT_Face face) : m_spec(spec), m_face(face) {}

    bool bake(std::string& error)
    {
        // A width of 0 tells FreeType to use the height for both directions.
        if (FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(m_spec.pixelSize)) != 0) {
            error = "cannot set the size";
            return false;
        }
        // Margin around the ink: the outline grows it by 1, and the shadow reaches 2 further, 1
        // for its shift and 1 for its softening. With both, the pad is 3.
        m_pad = (m_spec.outline ? 1 : 0) + (m_spec.shadow ? 2 : 0);
        // FreeType metrics are in 1/64 pixel; adding 63 before the shift rounds up, so 845 (about
        // 13.2 pixels) gives 14. The descender is negative below the baseline and is negated
        // first.
        m_ascent = static_cast<int>((m_face->size->metrics.ascender + 63) >> 6);
        m_descent = static_cast<int>((-m_face->size->metrics.descender + 63) >> 6);
        // With ascent 14, descent 4 and pad 3 this is 24, the height of each cell in the font.
        m_cellHeight = m_ascent + m_descent + 2 * m_pad;
        // Rounded to the nearest pixel, but kept at least as large as ascent and descent together
        // so that lines do not overlap.
        m_lineHeight = std::max(static_cast<int>((m_face->size->metrics.height + 32) >> 6), m_ascent + m_descent);
        if (FT_Load_Char(m_face, ' ', FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) {
            error = "no space";
            return false;
        }
        // The space is loaded for its advance alone and gets no cell.
        m_spaceWidth = static_cast<int>((m_face->glyph->advance.x + 32) >> 6);

        const int sheetWidth = m_spec.pixelSize <= 14 ? 256 : 512;
        int x = 0;
        int y = 0;
        std::vector<std::pair<uint32_t, size_t>> made; // source -> cell index
        for (const CharEntry& entry : charset()) {
            // The index a new cell will get. If render() fails, nothing has been appended yet, so
            // cells and places stay in step.
            size_t index = m_cells.size();
            auto found = std::find_if(made.begin(), made.end(), [&](const auto& m) { return m.first == entry.source; });
            if (found != made.end()) {
                index = found->second;
            } else {
                Cell cell;
                if (!render(entry.source, cell))
                    continue; // the face lacks it: the game shows nothing for it
                // Starts a new row when the cell would cross the right edge. On a 256 sheet, a
                // cell 10 wide at x 250 would end at 260, so it goes to x 0, one cell height plus
                // 1 further down.
                if (x + cell.w > sheetWidth) {
                    x = 0;
                    y += m_cellHeight + 1;
                }
                m_places.push_back({x, y});
                // The 1 pixel left between cells keeps neighbours from touching. The cell's width
                // has to be read before the cell is moved away on the next line.
                x += cell.w + 1;
                m_cells.push_back(std::move(cell));
                made.emplace_back(entry.source, index);
            }
            // Taken after the append, since growing the vector could move its cells and leave an
            // earlier reference dangling.
            const Cell& cell = m_cells[index];
            m_glyphs.push_back({entry.code, m_places[index].first, m_places[index].second, cell.w, m_cellHeight,
                                cell.width, cell.offsetX});
        }
        m_sheetWidth = sheetWidth;
        // y is the top of the last row, so the sheet ends right below it.
        m_sheetHeight = y + m_cellHeight;
        return true;
    }

    bool writeSheet(const std::string& path) const
    {
        // Unused parts of a mask sheet are black (no coverage), of a
        // coloured sheet transparent.
        std::vector<uint32_t> sheet(static_cast<size_t>(m_sheetWidth) * static_cast<size_t>(m_sheetHeight),
                                    m_spec.mask ? 0xFF000000u : 0u);
        // Copies the cells to their places; they do not overlap, so the order does not matter.
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const Cell& cell = m_cells[i];
            for (int cy = 0; cy < m_cellHeight; ++cy) {
                for (int cx = 0; cx < cell.w; ++cx) {
                    sheet[static_cast<size_t>(m_places[i].second + cy) * static_cast<size_t>(m_sheetWidth) +
                          static_cast<size_t>(m_places[i].first + cx)] =
                        cell.pixels[static_cast<size_t>(cy) * static_cast<size_t>(cell.w) + static_cast<size_t>(cx)];
                }
            }
        }
        return tessaly2::platform::writePng(path, sheet.data(), m_sheetWidth, m_sheetHeight, m_sheetWidth * 4);
    }

    std::string definition() const
    {
        std::string xml = "<font>\n";
        xml += "    <!-- Written by tools/fonts/fontgen from media/fonts/fonts.def: " + m_spec.faceFile + ", " +
               std::to_string(m_spec.pixelSize) + " pixels. -->\n";
        // Outlined fonts get 1 pixel of extra spacing between characters. The baseline counts from
        // the top of the cell and so includes the pad.
        xml += "    <Node id=\"charsetinfo\" sidepad=\"0\" toppad=\"0\" bottompad=\"0\" charspacing=\"" +
               std::to_string(m_spec.outline ? 1 : 0) + "\" spacewidth=\"" + std::to_string(m_spaceWidth) +
               "\" lineheight=\"" + std::to_string(m_lineHeight) + "\" baseline=\"" + std::to_string(m_ascent + m_pad) +
               "\"/>\n";
        xml += "    <Vector id=\"charset\">\n";
        // Keeps one element to a line, which the contact sheet's line-by-line reader depends on.
        for (const Glyph& g : m_glyphs) {
            xml += "        <Glyph id=\"" + glyphId(g.code) + "\" x=\"" + std::to_string(g.x) + "\" y=\"" +
                   std::to_string(g.y) + "\" w=\"" + std::to_string(g.w) + "\" h=\"" + std::to_string(g.h) +
                   "\" width=\"" + std::to_string(g.width) + "\" offsetx=\"" + std::to_string(g.offsetX) + "\"/>\n";
        }
        xml += "    </Vector>\n</font>\n";
        return xml;
    }

private:
    // Fills the cell for one character at the metrics set by bake(); false means the character
    // gets no entry at all.
    bool render(uint32_t character, Cell& cell)
    {
        // Index 0 is the face's glyph for missing characters; without this test its placeholder
        // would be baked for each of them.
        if (FT_Get_Char_Index(m_face, character) == 0)
            return false;
        if (FT_Load_Char(m_face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
            return false;
        // The slot belongs to the face and is overwritten by the next load, so everything needed
        // is copied out before returning.
        const FT_GlyphSlot slot = m_face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int bw = static_cast<int>(bitmap.width);
        const int bh = static_cast<int>(bitmap.rows);
        cell.source = character;
        cell.w = std::max(1, bw + 2 * m_pad);
        cell.width = static_cast<int>((slot->advance.x + 32) >> 6);
        // The ink begins m_pad columns into the cell, so the offset is reduced by the same amount
        // and the ink keeps its distance from the pen.
        cell.offsetX = slot->bitmap_left - m_pad;

        // Coverage 0..1 on the cell, the bitmap's baseline on the cell's.
        const int w = cell.w;
        const int h = m_cellHeight;
        std::vector<double> cover(static_cast<size_t>(w) * static_cast<size_t>(h), 0.0);
        auto at = [w](std::vector<double>& plane, int x, int y) -> double& {
            return plane[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        };
        // bitmap_top counts rows from the baseline up to the top of the ink. With pad 3, ascent 14
        // and bitmap_top 10, the ink starts in row 7 and the baseline falls at row 17, as in the
        // other cells.
        const int top = m_pad + m_ascent - slot->bitmap_top;
        for (int y = 0; y < bh; ++y) {
            for (int x = 0; x < bw; ++x) {
                const int cy = top + y;
                // Ink above or below the shared cell height is cut off rather than written outside
                // the plane.
                if (cy < 0 || cy >= h)
                    continue;
                // Rows in the bitmap are pitch bytes apart, which may be more than its width.
                at(cover, m_pad + x, cy) = bitmap.buffer[y * bitmap.pitch + x] / 255.0;
            }
        }

        cell.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        if (m_spec.mask) {
            for (size_t i = 0; i < cover.size(); ++i) {
                const uint32_t v = static_cast<uint32_t>(std::lround(cover[i] * 255.0));
                // Opaque grey with the coverage in all three colour channels, so a reader can take
                // any of them as the mask; the contact sheet takes red.
                cell.pixels[i] = 0xFF000000u | v << 16 | v << 8 | v;
            }
            return true;
        }

        // Outline: the coverage grown by one pixel; shadow: the outlined
        // shape one pixel down and right, softened.
        std::vector<double> grown = cover;
        if (m_spec.outline) {
            // Takes the strongest coverage among a pixel and its eight neighbours. Diagonal ones
            // count 0.6, which rounds the corners. It reads cover and writes grown, so the growth
            // stays at one pixel.
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    double v = 0.0;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int sx = x + dx;
                            const int sy = y + dy;
                            if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                                continue;
                            const double weight = (dx && dy) ? 0.6 : 1.0;
                            v = std::max(v, at(cover, sx, sy) * weight);
                        }
                    }
                    at(grown, x, y) = v;
                }
            }
        }
        std::vector<double> shadow(cover.size(), 0.0);
        if (m_spec.shadow) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    double sum = 0.0;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            // Sampling up and to the left moves the shadow down and to the right.
                            const int sx = x - 1 + dx;
                            const int sy = y - 1 + dy;
                            if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                                continue;
                            sum += at(grown, sx, sy) * ((dx || dy) ? 1.0 : 2.0);
                        }
                    }
                    // The centre weighs 2 and its eight neighbours 1, which adds up to 10. Full
                    // coverage all round gives 1.0 and a shadow of 0.65, the darkest it gets.
                    at(shadow, x, y) = std::min(1.0, sum / 10.0) * 0.65;
                }
            }
        }
        for (int y = 0; y < h; ++y) {
            // The gradient runs over the rows between the pads. With pad 3, ascent 14 and descent
            // 4, row 3 gives 0 and row 20 gives 1; pad rows are clamped to the end colours.
            const double t = h > 1 ? std::clamp((y - m_pad) / std::max(1.0, m_ascent + m_descent - 1.0), 0.0, 1.0) : 0.0;
            const Color fill{m_spec.top.r + (m_spec.bottom.r - m_spec.top.r) * t,
                              m_spec.top.g + (m_spec.bottom.g - m_spec.top.g) * t,
                              m_spec.top.b + (m_spec.bottom.b - m_spec.top.b) * t};
            for (int x = 0; x < w; ++x) {
                // Layers bottom up, in straight alpha: shadow, outline, fill.
                double a = 0.0;
                Color c;
                auto over = [&](const Color& color, double alpha) {
                    // Puts a layer over what is there, dividing by the new alpha to keep the
                    // colour unmultiplied. An outline of alpha 0.5 over a shadow of 0.65 gives
                    // alpha 0.825, with the outline making up about 61 percent of the colour.
                    const double outA = alpha + a * (1.0 - alpha);
                    // Nothing drawn so far and nothing added: leaving here avoids a division by
                    // zero.
                    if (outA <= 0.0)
                        return;
                    c.r = (color.r * alpha + c.r * a * (1.0 - alpha)) / outA;
                    c.g = (color.g * alpha + c.g * a * (1.0 - alpha)) / outA;
                    c.b = (color.b * alpha + c.b * a * (1.0 - alpha)) / outA;
                    a = outA;
                };
                // A default Color is black; without a shadow its plane is zero and this layer
                // changes nothing.
                over(Color{}, at(shadow, x, y));
                if (m_spec.outline)
                    over(m_spec.outlineColor, at(grown, x, y));
                over(fill, at(cover, x, y));
                auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
                cell.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                    a <= 0.0 ? 0u : (byte(a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b));
            }
        }
        return true;
    }

    const FontSpec& m_spec;
    FT_Face m_face;
    int m_pad = 0;
    int m_ascent = 0;
    int m_descent = 0;
    int m_cellHeight = 0;
    int m_lineHeight = 0;
    int m_spaceWidth = 0;
    int m_sheetWidth = 0;
    int m_sheetHeight = 0;
    // m_cells and m_places share their indexes. m_glyphs has one record per code and can be
    // longer, as codes may share a cell.
    std::vector<Cell> m_cells;
    std::vector<std::pair<int, int>> m_places;
    std::vector<Glyph> m_glyphs;
};

// Writes to a temporary file beside the target and renames it over the target, so a failed write
// leaves the old file in place. The inner block closes the stream before the rename.
bool writeText(const std::filesystem::path& path, const std::string& text)
{
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            return false;
    }
    std::error_code code;
    std::filesystem::rename(temporary, path, code);
    return !code;
}

} // namespace

int main(int argc, char** argv)
{
    std::string fontFolder;
    std::string output;
    std::string list;
    std::string definitions;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // An option without its value fails this test and the next one, and is reported as
        // unexpected, as is a second definitions file.
        if ((option == "--fonts" || option == "--output" || option == "--list") && i + 1 < argc) {
            (option == "--fonts" ? fontFolder : option == "--output" ? output : list) = argv[++i];
        } else if (definitions.empty() && option.rfind("--", 0) != 0) {
            definitions = option;
        } else {
            std::fprintf(stderr, "fontgen: unexpected %s\n", option.c_str());
            return 2;
        }
    }
    if (fontFolder.empty() || output.empty() || definitions.empty()) {
        std::fprintf(stderr, "usage: %s --fonts <dir> --output <dir> [--list <file>] <fonts.def>\n", argv[0]);
        return 2;
    }
    std::vector<FontSpec> specs;
    std::string error;
    if (!parseSpecs(definitions, specs, error)) {
        std::fprintf(stderr, "fontgen: %s\n", error.c_str());
        return 1;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "fontgen: FreeType does not start\n");
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::path(output) / "fonts";
    std::error_code code;
    // An error here is not reported at once; if the folder is missing, writing the sheet fails
    // below.
    std::filesystem::create_directories(folder, code);
    std::string written;
    int status = 0;
    for (const FontSpec& spec : specs) {
        const std::string facePath = (std::filesystem::path(fontFolder) / spec.faceFile).string();
        FT_Face face = nullptr;
        if (FT_New_Face(library, facePath.c_str(), 0, &face) != 0) {
            std::fprintf(stderr, "fontgen: cannot read the font %s\n", facePath.c_str());
            status = 1;
            break;
        }
        Baker baker(spec, face);
        const std::filesystem::path sheet = folder / (spec.name + ".png");
        const std::filesystem::path xml = folder / (spec.name + ".xml");
        // The order matters: bake() fills what the other two write, and the first failure skips
        // the rest. error is set by bake() alone, so a failed write is reported without a reason.
        if (!baker.bake(error) || !baker.writeSheet(sheet.string()) || !writeText(xml, baker.definition())) {
            std::fprintf(stderr, "fontgen: %s: cannot bake %s%s\n", definitions.c_str(), spec.name.c_str(),
                         error.empty() ? "" : (": " + error).c_str());
            status = 1;
        }
        // Reached after success and failure alike, and only once the baker has finished with the
        // face.
        FT_Done_Face(face);
        written += "fonts/" + spec.name + ".png\nfonts/" + spec.name + ".xml\n";
        if (status)
            break;
    }
    FT_Done_FreeType(library);
    // The list is written last and only when no font failed, so it does not name files from a
    // broken run.
    if (status == 0 && !list.empty() && !writeText(list, written)) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", list.c_str());
        status = 1;
    }
    return status;
}
