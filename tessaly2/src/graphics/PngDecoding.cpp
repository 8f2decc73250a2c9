#include "graphics/ImageDecoding.h"
#include "platform/FileSystem.h"

#include <png.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tessaly2 {

namespace {

struct PngMemory {
    const uint8_t* cursor = nullptr;
    size_t remaining = 0;
};

// Everything one decode touches, kept in the caller's frame: libpng leaves
// decodePng by longjmp, so nothing in it may need a destructor and nothing
// written there may live only in its locals.
struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    PngMemory memory;
    MemorySurface32* surface = nullptr; // deleted by the caller on failure
    png_bytep* rows = nullptr;          // malloc'd
};

// libpng's default handlers print, and without a jump buffer abort.
[[noreturn]] void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngReadFromMemory(png_structp png, png_bytep destination, png_size_t count)
{
    auto* memory = static_cast<PngMemory*>(png_get_io_ptr(png));
    if (!memory || count > memory->remaining)
        png_error(png, "read past the end of the data");
    std::memcpy(destination, memory->cursor, count);
    memory->cursor += count;
    memory->remaining -= count;
}

// Asks libpng for 8-bit RGBA whatever the file holds. The transparency
// chunk is left alone, so only images with an alpha channel get alpha;
// libpng still turns a palette with transparency into RGBA, which the row
// conversion makes opaque again.
void requestRgba(png_structp png, png_infop info)
{
    const int colorType = png_get_color_type(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_bit_depth(png, info) == 16)
        png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// False after any libpng error or for a layout that is not 8-bit RGBA.
bool decodePng(PngJob& job)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Fuzz builds only: checksums would stop nearly every mutated input
    // before the decoder proper.
    png_set_crc_action(job.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(job.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    if (job.file)
        png_init_io(job.png, job.file);
    else
        png_set_read_fn(job.png, &job.memory, pngReadFromMemory);
    png_read_info(job.png, job.info);

    const png_uint_32 width = png_get_image_width(job.png, job.info);
    const png_uint_32 height = png_get_image_height(job.png, job.info);
    if (width > INT32_MAX || height > INT32_MAX ||
        !isValidSurfaceSize(static_cast<int32_t>(width), static_cast<int32_t>(height)))
        return false;
    const bool palette = png_get_color_type(job.png, job.info) == PNG_COLOR_TYPE_PALETTE;
    requestRgba(job.png, job.info);
    if (png_get_bit_depth(job.png, job.info) != 8 || png_get_channels(job.png, job.info) != 4 ||
        png_get_rowbytes(job.png, job.info) != static_cast<size_t>(width) * 4)
        return false;

    job.surface = new (std::nothrow) MemorySurface32();
    if (!job.surface || !job.surface->allocate(static_cast<int32_t>(width), static_cast<int32_t>(height)))
        return false;
    job.rows = static_cast<png_bytep*>(std::calloc(height ? height : 1, sizeof(png_bytep)));
    if (!job.rows)
        return false;
    for (png_uint_32 y = 0; y < height; ++y)
        job.rows[y] = reinterpret_cast<png_bytep>(job.surface->row32(static_cast<int32_t>(y)));
    png_read_image(job.png, job.rows);
    png_read_end(job.png, nullptr);

    // In place: each RGBA byte quadruple becomes one ARGB word.
    const uint32_t opaque = palette ? 0xFF000000u : 0u;
    for (png_uint_32 y = 0; y < height; ++y) {
        const png_bytep bytes = job.rows[y];
        uint32_t* pixels = job.surface->row32(static_cast<int32_t>(y));
        for (png_uint_32 x = 0; x < width; ++x) {
            const png_bytep p = bytes + static_cast<size_t>(x) * 4;
            pixels[x] = opaque | uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        }
    }
    return true;
}

Ref<MemorySurface32> runPng(PngJob& job)
{
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!job.png)
        return nullptr;
    job.info = png_create_info_struct(job.png);
    const bool decoded = job.info && decodePng(job);
    png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
    std::free(job.rows);
    if (!decoded) {
        delete job.surface;
        return nullptr;
    }
    return job.surface;
}

const uint8_t kPngSignature[4] = {137, 80, 78, 71};

} // namespace

bool isPngFile(const std::string& path)
{
    std::FILE* file = platform::openRegularFile(path);
    if (!file)
        return false;
    uint8_t start[4] = {};
    const size_t read = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    return read == sizeof start && std::memcmp(start, kPngSignature, sizeof start) == 0;
}

Ref<MemorySurface32> loadPngFile(const std::string& path)
{
    if (!isPngFile(path))
        return nullptr;
    PngJob job;
    job.file = platform::openRegularFile(path);
    if (!job.file)
        return nullptr;
    Ref<MemorySurface32> surface = runPng(job);
    std::fclose(job.file);
    return surface;
}

Ref<MemorySurface32> loadPngMemory(const uint8_t* bytes, size_t length)
{
    if (!bytes || length < sizeof kPngSignature || std::memcmp(bytes, kPngSignature, sizeof kPngSignature) != 0)
        return nullptr;
    PngJob job;
    job.memory.cursor = bytes;
    job.memory.remaining = length;
    return runPng(job);
}

} // namespace tessaly2
