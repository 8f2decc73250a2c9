/*
 * Draws on premultiplied ARGB32 Cairo surfaces and hands finished pictures on as straight-alpha
 * PNG files. Shapes come in as path callbacks: softShadow fills one on a scratch canvas of the
 * same size, blurs it there and slides the result under the existing pixels, while shadowOver does
 * so on an empty layer that it then paints on top. Code that touches the bytes directly flushes
 * the surface first and marks it dirty after a write, so that Cairo's own drawing and the bytes
 * agree.
 */
#include "ArtCanvas.h"

#include "platform/PngWriter.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace korvane::art {

Rgb Rgb::shade(double t) const
{
    // Negative t mixes towards black by its size: shade(-0.2) keeps 80% of each channel, while
    // shade(0.2) turns 0.5 into 0.5 + 0.5 * 0.2 = 0.6.
    return t < 0.0 ? mix(Rgb{0.0, 0.0, 0.0}, -t) : mix(Rgb{1.0, 1.0, 1.0}, t);
}

Rgb Rgb::mix(const Rgb& other, double t) const
{
    return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t};
}

Rgb parseRgb(const std::string& text)
{
    if (text.size() != 7 || text[0] != '#')
        return {};
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
    if (*end != '\0')
        return {};
    // The three bytes are taken from the top down: "#FF8000" reads as 0xFF8000 and gives 1.0, 128
    // / 255 = 0.502 and 0.0.
    return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}

void setSource(cairo_t* cr, const Rgb& color, double alpha)
{
    cairo_set_source_rgba(cr, color.r, color.g, color.b, alpha);
}

void addStop(cairo_pattern_t* pattern, double offset, const Rgb& color, double alpha)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, color.r, color.g, color.b, alpha);
}

void textPath(cairo_t* cr, cairo_font_face_t* face, double size, double x, double y, const char* text)
{
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text);
}

void fillAndStroke(cairo_t* cr, cairo_pattern_t* fill, double width, const Rgb& color, double alpha)
{
    // The path has to survive the fill for the stroke, hence fill_preserve. The pattern can be
    // destroyed before the stroke because the context holds its own reference until setSource
    // replaces it.
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    setSource(cr, color, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // A radius beyond half the shorter side would make the arcs overlap; 30 on a 40 x 20 box
    // becomes 10, which gives round ends.
    r = std::min({r, w / 2.0, h / 2.0});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2.0, 0.0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0.0, M_PI / 2.0);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2.0, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

cairo_font_face_t* loadFontFace(const std::string& path)
{
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    // The list owns the faces: a caller must not destroy what it gets, or later lookups would
    // return a dead face. A path that fails is not kept, so the next call tries it again.
    static std::vector<std::pair<std::string, cairo_font_face_t*>> faces;
    for (const auto& [name, face] : faces) {
        if (name == path)
            return face;
    }
    FT_Face ftFace = nullptr;
    if (!library || FT_New_Face(library, path.c_str(), 0, &ftFace) != 0)
        return nullptr;
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    faces.emplace_back(path, face);
    return face;
}

ArtCanvas::ArtCanvas(int width, int height)
    : m_width(width), m_height(height), m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      m_cr(cairo_create(m_surface))
{
}

ArtCanvas::~ArtCanvas()
{
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

namespace {

// One pass of a box of 2 * r + 1 over `count` values `step` apart, edges
// treated as transparent.
void boxPass(uint8_t* data, int count, int step, int r, std::vector<int>& line)
{
    // Results go back into `data`, but the window still has to subtract the original values behind
    // it, so it reads them from this copy. The buffer is the caller's so that its memory is reused
    // from line to line.
    line.resize(static_cast<size_t>(count));
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < count; ++i)
            line[static_cast<size_t>(i)] = data[static_cast<size_t>(i) * static_cast<size_t>(step) + static_cast<size_t>(c)];
        const int window = 2 * r + 1;
        int sum = 0;
        for (int i = 0; i < std::min(r, count); ++i)
            sum += line[static_cast<size_t>(i)];
        for (int i = 0; i < count; ++i) {
            if (i + r < count)
                sum += line[static_cast<size_t>(i + r)];
            if (i - r - 1 >= 0)
                sum -= line[static_cast<size_t>(i - r - 1)];
            data[static_cast<size_t>(i) * static_cast<size_t>(step) + static_cast<size_t>(c)] =
                static_cast<uint8_t>((sum + window / 2) / window);
        }
    }
}

} // namespace

void ArtCanvas::blur(double radius)
{
    // Three boxes of this half-width give a Gaussian of about `radius`.
    const int r = std::max(1, static_cast<int>(std::lround(radius * 0.6)));
    cairo_surface_flush(m_surface);
    uint8_t* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    std::vector<int> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < m_height; ++y)
            boxPass(data + static_cast<ptrdiff_t>(y) * stride, m_width, 4, r, line);
        for (int x = 0; x < m_width; ++x)
            boxPass(data + static_cast<ptrdiff_t>(x) * 4, m_height, stride, r, line);
    }
    cairo_surface_mark_dirty(m_surface);
}

void ArtCanvas::shadowOver(const std::function<void(cairo_t*)>& shape, double dx, double dy, double radius,
                           const Rgb& color, double alpha)
{
    ArtCanvas layer(m_width, m_height);
    layer.softShadow(shape, dx, dy, radius, color, alpha);
    paint(layer, 0.0, 0.0);
}

void ArtCanvas::softShadow(const std::function<void(cairo_t*)>& shape, double dx, double dy, double radius,
                           const Rgb& color, double alpha)
{
    ArtCanvas shadow(m_width, m_height);
    cairo_t* s = shadow.cr();
    cairo_translate(s, dx, dy);
    shape(s);
    setSource(s, color, alpha);
    cairo_fill(s);
    shadow.blur(radius);
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_DEST_OVER);
    cairo_set_source_surface(m_cr, shadow.surface(), 0.0, 0.0);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

void ArtCanvas::paint(const ArtCanvas& other, double x, double y, double alpha)
{
    cairo_save(m_cr);
    cairo_set_source_surface(m_cr, other.surface(), x, y);
    cairo_paint_with_alpha(m_cr, alpha);
    cairo_restore(m_cr);
}

uint32_t ArtCanvas::pixel(int x, int y) const
{
    cairo_surface_flush(m_surface);
    const uint8_t* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    const uint32_t p = *reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride + x * 4);
    const uint32_t a = p >> 24;
    // A fully transparent pixel has no colour to recover, and its alpha would be a zero divisor
    // below.
    if (a == 0)
        return 0;
    // Undoes the premultiplication with rounding: alpha 128 and a stored 64 give (64 * 255 + 64) /
    // 128 = 128. The cap holds a channel that exceeds its alpha to 255.
    auto straight = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (straight((p >> 16) & 0xFF) << 16) | (straight((p >> 8) & 0xFF) << 8) | straight(p & 0xFF);
}

void ArtCanvas::setPixel(int x, int y, uint32_t argb)
{
    cairo_surface_flush(m_surface);
    uint8_t* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    const uint32_t a = argb >> 24;
    // The reverse of pixel(): 128 at alpha 128 is stored as (128 * 128 + 127) / 255 = 64. Neither
    // method checks x and y, which must lie on the canvas.
    auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
    *reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride + x * 4) =
        (a << 24) | (pre((argb >> 16) & 0xFF) << 16) | (pre((argb >> 8) & 0xFF) << 8) | pre(argb & 0xFF);
    cairo_surface_mark_dirty(m_surface);
}

bool ArtCanvas::writePng(const std::string& path) const
{
    std::vector<uint32_t> pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] = pixel(x, y);
    }
    return tessaly2::platform::writePng(path, pixels.data(), m_width, m_height, m_width * 4);
}

} // namespace korvane::art
