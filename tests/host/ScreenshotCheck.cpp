// Checks a screenshot the host wrote: decodes the PNG, compares its size
// and the given pixels, and finds every pixel opaque.
//   ScreenshotCheck FILE WIDTHxHEIGHT [PIXEL ...]
// A pixel is X,Y=AARRGGBB (exactly that), X,Y!=AARRGGBB (anything else) or
// X,Y~AARRGGBB/T (each channel within T of it: art that may be touched up
// keeps its look). X and Y may be negative, counted from the right and the
// bottom edge.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, row after row
};

bool readPng(const char* path, Picture& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "%s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_BGRA; // as bytes: the little-endian form of 0xAARRGGBB
    out.width = static_cast<int32_t>(image.width);
    out.height = static_cast<int32_t>(image.height);
    out.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", path, image.message);
        png_image_free(&image);
        return false;
    }
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "BGRA bytes are read as 0xAARRGGBB words");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int32_t width = 0, height = 0;
    if (argc < 3 || std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: ScreenshotCheck FILE WIDTHxHEIGHT [X,Y=AARRGGBB X,Y!=AARRGGBB X,Y~AARRGGBB/T ...]\n");
        return 2;
    }
    Picture picture;
    if (!readPng(argv[1], picture))
        return 1;
    if (picture.width != width || picture.height != height) {
        std::fprintf(stderr, "the screenshot is %d x %d, not %d x %d\n", picture.width, picture.height, width,
                     height);
        return 1;
    }
    bool passed = true;
    for (int i = 3; i < argc; ++i) {
        int32_t x = 0, y = 0;
        char relation[3] = {};
        unsigned int expected = 0;
        unsigned int tolerance = 0;
        int used = 0;
        const bool read = std::sscanf(argv[i], "%d,%d%2[=!~]%x%n", &x, &y, relation, &expected, &used) == 4;
        const std::string form = relation;
        const char* rest = argv[i] + used;
        const bool tolerant = form == "~" && std::sscanf(rest, "/%u%n", &tolerance, &used) == 1 && !rest[used];
        const bool exact = (form == "=" || form == "!=") && !*rest;
        if (!read || !(exact || tolerant)) {
            std::fprintf(stderr, "cannot read the pixel '%s'\n", argv[i]);
            return 2;
        }
        if (x < 0)
            x += width;
        if (y < 0)
            y += height;
        if (x < 0 || y < 0 || x >= width || y >= height) {
            std::fprintf(stderr, "the pixel '%s' is outside the picture\n", argv[i]);
            return 2;
        }
        const uint32_t seen = picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
        bool near = true;
        for (int shift = 0; shift < 32; shift += 8) {
            const int difference = static_cast<int>((seen >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF);
            near = near && static_cast<unsigned int>(std::abs(difference)) <= tolerance;
        }
        const bool ok = form == "!=" ? seen != expected : near;
        if (!ok) {
            std::fprintf(stderr, "pixel %d,%d is %08X, not %s%08X", x, y, seen, form == "!=" ? "other than " : "",
                         expected);
            if (tolerant)
                std::fprintf(stderr, " within %u", tolerance);
            std::fprintf(stderr, "\n");
            passed = false;
        }
    }
    size_t seeThrough = 0;
    for (uint32_t pixel : picture.pixels)
        seeThrough += (pixel >> 24) != 0xFF;
    if (seeThrough) {
        std::fprintf(stderr, "%zu pixels are not opaque\n", seeThrough);
        passed = false;
    }
    std::printf("%s: %d x %d%s\n", argv[1], width, height, passed ? ", as expected" : ", NOT as expected");
    return passed ? 0 : 1;
}
