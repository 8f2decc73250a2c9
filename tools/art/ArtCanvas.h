#pragma once
// A Cairo image surface to draw one piece of art on, with the few effects
// that the media need beyond Cairo (blurred shadows and glows) and the
// PNG output in the game's straight-alpha ARGB.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

namespace korvane::art {

struct Rgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;

    // t in -1..1: towards black below 0, towards white above.
    Rgb shade(double t) const;
    Rgb mix(const Rgb& other, double t) const;
};

// "#RRGGBB"; black when the text is not of that form.
Rgb parseRgb(const std::string& text);

void setSource(cairo_t* cr, const Rgb& color, double alpha = 1.0);
void addStop(cairo_pattern_t* pattern, double offset, const Rgb& color, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Replaces the current path with the outline of `text` in that face and
// size, its baseline starting at (x, y).
void textPath(cairo_t* cr, cairo_font_face_t* face, double size, double x, double y, const char* text);
// Fills the current path with `fill`, which it then destroys, and strokes
// the same path `width` wide in `color`; the line join is the caller's.
void fillAndStroke(cairo_t* cr, cairo_pattern_t* fill, double width, const Rgb& color, double alpha = 1.0);

// A Cairo face of a font file, read through FreeType so that the system's
// font configuration plays no part; null when the file cannot be read.
// Faces are kept for the life of the program.
cairo_font_face_t* loadFontFace(const std::string& path);

class ArtCanvas {
public:
    ArtCanvas(int width, int height);
    ~ArtCanvas();
    ArtCanvas(const ArtCanvas&) = delete;
    ArtCanvas& operator=(const ArtCanvas&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    cairo_t* cr() const { return m_cr; }
    cairo_surface_t* surface() const { return m_surface; }

    // Box blur (three passes, close to a Gaussian of that radius) of all
    // four premultiplied channels.
    void blur(double radius);

    // Draws what `shape` paints, in `colour`, blurred by `radius`, at the
    // offset, under what is already there: a soft shadow or glow.
    void softShadow(const std::function<void(cairo_t*)>& shape, double dx, double dy, double radius,
                    const Rgb& color, double alpha);

    // What softShadow draws, painted over what is already there instead,
    // within the current clip.
    void shadowOver(const std::function<void(cairo_t*)>& shape, double dx, double dy, double radius,
                    const Rgb& color, double alpha);

    // Paints `other` at (x, y).
    void paint(const ArtCanvas& other, double x, double y, double alpha = 1.0);

    // Straight-alpha 0xAARRGGBB of one pixel.
    uint32_t pixel(int x, int y) const;
    void setPixel(int x, int y, uint32_t argb);

    // Writes the surface as a 32-bit PNG with straight alpha. False on failure.
    bool writePng(const std::string& path) const;

private:
    int m_width;
    int m_height;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

} // namespace korvane::art
