/*
 * Turns a spec of size, format and raw samples into an encoded file held in a byte vector. For
 * either format an outer function owns the vectors and library structs, while an inner one in
 * `detail` sets the jump point and makes the encoding calls, so an error's longjmp skips no
 * destructor. The inner function reports failure as false; the outer one then frees the library's
 * state on both paths and returns empty bytes. The RGBA and solid-colour helpers only fill in a
 * spec and take the same route.
 */
#pragma once
// Small PNG and JPEG files made in memory with the libraries' write sides,
// for the image decoding tests and the fuzz seeds. Header-only: only the
// executables that link libpng and libjpeg include it.

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace korvane::testing {

using Bytes = std::vector<uint8_t>;

// `rows` needs at least `height` entries, each long enough for a full row, since libpng reads them
// through bare pointers: 3 RGBA pixels at 8 bits take 12 bytes.
struct PngSpec {
    int32_t width = 1;
    int32_t height = 1;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    // Packed rows as libpng takes them (bit depth and channels of the type).
    std::vector<Bytes> rows;
    std::vector<png_color> palette;
    Bytes paletteAlpha; // tRNS entries of a palette image
};

namespace detail {
inline void appendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// A null flush callback would select libpng's default, which treats the I/O pointer as a FILE*;
// here it is a vector.
inline void flushNothing(png_structp) {}

// Lives in makePng's frame, so the pointers are still valid for cleanup after a longjmp. `rows` is
// borrowed from a vector there.
struct PngWriteJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
};

// Only plain data in here: libpng leaves by longjmp on an error.
inline bool writePngRows(PngWriteJob& job, const PngSpec& spec, Bytes& out)
{
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    png_set_write_fn(job.png, &out, appendPngBytes, flushNothing);
    // The header goes first because libpng checks the palette against the colour type and bit
    // depth set here.
    png_set_IHDR(job.png, job.info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height),
                 spec.bitDepth, spec.colorType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(job.png, job.info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(job.png, job.info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()),
                     nullptr);
    // Stores only the row pointers; the pixels are read during png_write_png, so the spec's rows
    // must stay put until then.
    png_set_rows(job.png, job.info, job.rows);
    png_write_png(job.png, job.info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}
} // namespace detail

inline Bytes makePng(const PngSpec& spec)
{
    Bytes out;
    detail::PngWriteJob job;
    // With null handlers libpng's default error function prints the message and jumps to the point
    // set in writePngRows.
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    job.info = png_create_info_struct(job.png);
    std::vector<png_bytep> rows;
    for (const Bytes& row : spec.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    job.rows = rows.data();
    const bool written = detail::writePngRows(job, spec, out);
    png_destroy_write_struct(&job.png, &job.info);
    // A failed write may leave a partial file in `out`, so it is dropped.
    return written ? out : Bytes();
}

// An 8-bit RGBA image from 0xAARRGGBB pixels, row after row.
inline Bytes makeRgbaPng(int32_t width, int32_t height, const std::vector<uint32_t>& argb)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    for (int32_t y = 0; y < height; ++y) {
        Bytes row;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = argb[static_cast<size_t>(y * width + x)];
            // PNG wants red first and alpha last: 0x80FF2010 becomes FF 20 10 80.
            row.insert(row.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        }
        spec.rows.push_back(row);
    }
    return makePng(spec);
}

struct JpegSpec {
    int32_t width = 1;
    int32_t height = 1;
    int components = 3;              // 1 grey, 3 RGB, 4 CMYK
    J_COLOR_SPACE space = JCS_RGB;   // of the input samples
    bool progressive = false;
    int quality = 95;
    Bytes samples;                   // width x components bytes a row
};

namespace detail {
// `manager` must stay the first member: libjpeg hands back only a pointer to it, which the error
// exit casts to the whole struct to reach `jump`.
struct JpegWriteError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};
// Replaces libjpeg's default exit, which would end the whole process. It must not return to the
// library.
[[noreturn]] inline void jpegWriteErrorExit(j_common_ptr common)
{
    std::longjmp(reinterpret_cast<JpegWriteError*>(common->err)->jump, 1);
}
struct JpegWriteJob {
    jpeg_compress_struct compressor;
    JpegWriteError error;
    // Null with size 0 makes jpeg_mem_dest allocate the buffer itself; makeJpeg frees it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};
inline bool writeJpegRows(JpegWriteJob& job, const JpegSpec& spec)
{
    if (setjmp(job.error.jump))
        return false;
    jpeg_create_compress(&job.compressor);
    jpeg_mem_dest(&job.compressor, &job.buffer, &job.size);
    job.compressor.image_width = static_cast<JDIMENSION>(spec.width);
    job.compressor.image_height = static_cast<JDIMENSION>(spec.height);
    job.compressor.input_components = spec.components;
    job.compressor.in_color_space = spec.space;
    // Needs the input colour space set above, and resets the other parameters, so quality and
    // progression must follow it.
    jpeg_set_defaults(&job.compressor);
    jpeg_set_quality(&job.compressor, spec.quality, TRUE);
    if (spec.progressive)
        jpeg_simple_progression(&job.compressor);
    jpeg_start_compress(&job.compressor, TRUE);
    // For RGB at width 5 the stride is 15, so row 2 starts at byte 30. jpeg_write_scanlines
    // advances next_scanline, which ends the loop.
    const size_t stride = static_cast<size_t>(spec.width) * static_cast<size_t>(spec.components);
    while (job.compressor.next_scanline < job.compressor.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(spec.samples.data() + stride * job.compressor.next_scanline);
        jpeg_write_scanlines(&job.compressor, &row, 1);
    }
    jpeg_finish_compress(&job.compressor);
    return true;
}
} // namespace detail

inline Bytes makeJpeg(const JpegSpec& spec)
{
    detail::JpegWriteJob job;
    // Zeroed so that jpeg_destroy_compress finds a null memory manager and does nothing if
    // creation fails early. The error manager is attached afterwards, or this would wipe it.
    std::memset(&job.compressor, 0, sizeof job.compressor);
    job.compressor.err = jpeg_std_error(&job.error.manager);
    job.error.manager.error_exit = detail::jpegWriteErrorExit;
    const bool written = detail::writeJpegRows(job, spec);
    jpeg_destroy_compress(&job.compressor);
    Bytes out;
    if (written && job.buffer)
        out.assign(job.buffer, job.buffer + job.size);
    std::free(job.buffer);
    return out;
}

// A solid-colour image of the given components (every sample `value`, or
// the RGB triple for three components).
inline Bytes makeSolidJpeg(int32_t width, int32_t height, int components, J_COLOR_SPACE space,
                           const Bytes& sampleOfPixel)
{
    JpegSpec spec;
    spec.width = width;
    spec.height = height;
    spec.components = components;
    spec.space = space;
    for (int32_t i = 0; i < width * height; ++i)
        spec.samples.insert(spec.samples.end(), sampleOfPixel.begin(), sampleOfPixel.end());
    return makeJpeg(spec);
}

// Closes the file even after a short write, and counts a failed close as failure because buffered
// bytes may only reach the disk then. Empty input gives an empty file and true.
inline bool writeBytes(const std::string& path, const Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace korvane::testing
