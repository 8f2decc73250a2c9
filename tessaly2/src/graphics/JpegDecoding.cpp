/*
 * Turns JPEG data from a file or from memory into an opaque ARGB surface through libjpeg. Both
 * loaders fill a JpegJob and pass it to runJpeg, which installs the error handlers, runs
 * decodeJpeg and then releases the decompressor whatever the outcome. A libjpeg error jumps back
 * to the start of decodeJpeg, and the surface pointer stays in the job, where runJpeg finds it.
 * Memory input is copied through a small buffer that libjpeg asks to have refilled or skipped.
 */
#include "graphics/ImageDecoding.h"
#include "platform/FileSystem.h"
#include "graphics/JpegMemorySource.h"

#include <csetjmp>
#include <cstring>
#include <new>

namespace tessaly2 {

namespace {

struct JpegError {
    jpeg_error_mgr manager; // first: libjpeg sees only this part
    std::jmp_buf jump;
};

// libjpeg's default error exit ends the process; this one returns to the
// decode, which then fails.
[[noreturn]] void jpegErrorExit(j_common_ptr common)
{
    // The manager is the first member, so its address is also that of the JpegError. The jump
    // target is live only while decodeJpeg runs.
    std::longjmp(reinterpret_cast<JpegError*>(common->err)->jump, 1);
}

// Warnings (corrupt data it can step over) change nothing; nothing is printed.
void jpegEmitMessage(j_common_ptr, int) {}
void jpegOutputMessage(j_common_ptr) {}

// Everything one decode touches, kept in the caller's frame: libjpeg leaves
// decodeJpeg by longjmp, so nothing in it may need a destructor and nothing
// written there may live only in its locals.
struct JpegJob {
    jpeg_decompress_struct decompressor;
    JpegError error;
    std::FILE* file = nullptr;
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    MemorySurface32* surface = nullptr; // deleted by the caller on failure
};

void jpegInitSource(j_decompress_ptr) {}
void jpegTermSource(j_decompress_ptr) {}

bool decodeJpeg(JpegJob& job)
{
    jpeg_decompress_struct& decompressor = job.decompressor;
    // Set before the first libjpeg call, because creating the decompressor can already fail. It
    // gives 0 on the direct path and 1 after jpegErrorExit.
    if (setjmp(job.error.jump))
        return false;
    jpeg_create_decompress(&decompressor);
    if (job.file)
        jpeg_stdio_src(&decompressor, job.file);
    else
        setJpegMemorySource(&decompressor, job.bytes, job.length);
    jpeg_read_header(&decompressor, TRUE);
    if (decompressor.image_width > INT32_MAX || decompressor.image_height > INT32_MAX ||
        !isValidSurfaceSize(static_cast<int32_t>(decompressor.image_width),
                            static_cast<int32_t>(decompressor.image_height)))
        return false;
    // Three bytes a pixel are read below: libjpeg widens greyscale to RGB
    // and refuses what it cannot convert.
    decompressor.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decompressor);
    if (decompressor.output_components != 3)
        return false;
    const int32_t width = static_cast<int32_t>(decompressor.output_width);
    const int32_t height = static_cast<int32_t>(decompressor.output_height);
    if (!isValidSurfaceSize(width, height))
        return false;
    // The row comes from the image pool, so libjpeg frees it even when an error jumps out of the
    // loop.
    JSAMPARRAY row = (*decompressor.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&decompressor), JPOOL_IMAGE,
                                                       decompressor.output_width * 3, 1);
    // Stored in the job at once, so that a later jump still leaves runJpeg a pointer to delete;
    // nothrow keeps an exception from bypassing its cleanup.
    job.surface = new (std::nothrow) MemorySurface32();
    if (!job.surface || !job.surface->allocate(width, height))
        return false;
    while (decompressor.output_scanline < decompressor.output_height) {
        const JDIMENSION y = decompressor.output_scanline;
        if (jpeg_read_scanlines(&decompressor, row, 1) != 1)
            return false;
        uint32_t* pixels = job.surface->row32(static_cast<int32_t>(y));
        const JSAMPLE* rgb = row[0];
        // The bytes 10 20 30 (hex) become 0xFF102030.
        for (int32_t x = 0; x < width; ++x, rgb += 3)
            pixels[x] = 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
    }
    jpeg_finish_decompress(&decompressor);
    return true;
}

Ref<MemorySurface32> runJpeg(JpegJob& job)
{
    // JpegJob gives the decompressor no initial value. It is cleared before err is set, since
    // clearing it later would wipe that pointer.
    std::memset(&job.decompressor, 0, sizeof job.decompressor);
    // Fills in the default handlers, so the three replacements must follow it.
    job.decompressor.err = jpeg_std_error(&job.error.manager);
    job.error.manager.error_exit = jpegErrorExit;
    job.error.manager.emit_message = jpegEmitMessage;
    job.error.manager.output_message = jpegOutputMessage;
    const bool decoded = decodeJpeg(job);
    // Safe on an object whose creation failed half-way: it frees what exists.
    jpeg_destroy_decompress(&job.decompressor);
    if (!decoded) {
        delete job.surface;
        return nullptr;
    }
    return job.surface;
}

} // namespace

void setJpegMemorySource(j_decompress_ptr decompressor, const uint8_t* bytes, size_t length)
{
    // A source already installed is reused and taken for a JpegMemorySource, so a decompressor
    // given to jpeg_stdio_src must not come here.
    if (!decompressor->src) {
        decompressor->src = static_cast<jpeg_source_mgr*>((*decompressor->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(decompressor), JPOOL_PERMANENT, sizeof(JpegMemorySource)));
    }
    auto* source = reinterpret_cast<JpegMemorySource*>(decompressor->src);
    source->manager.init_source = jpegInitSource;
    source->manager.fill_input_buffer = jpegFillInputBuffer;
    source->manager.skip_input_data = jpegSkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = jpegTermSource;
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    source->cursor = bytes;
    source->remaining = bytes ? length : 0;
    source->startOfFile = TRUE;
}

// Copies the next piece: 10000 bytes arrive as 4096, 4096 and 1808, and each later call supplies
// the two marker bytes again. The result is TRUE throughout, so libjpeg never suspends to wait for
// data.
boolean jpegFillInputBuffer(j_decompress_ptr decompressor)
{
    auto* source = reinterpret_cast<JpegMemorySource*>(decompressor->src);
    const size_t count = source->remaining < sizeof source->buffer ? source->remaining : sizeof source->buffer;
    if (count == 0) {
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        source->manager.bytes_in_buffer = 2;
    } else {
        std::memcpy(source->buffer, source->cursor, count);
        source->cursor += count;
        source->remaining -= count;
        source->manager.bytes_in_buffer = count;
    }
    source->manager.next_input_byte = source->buffer;
    source->startOfFile = FALSE;
    return TRUE;
}

void jpegSkipInputData(j_decompress_ptr decompressor, long count)
{
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<JpegMemorySource*>(decompressor->src);
    const size_t skip = static_cast<size_t>(count);
    if (skip > source->manager.bytes_in_buffer) {
        // Skipping 5000 with 1000 buffered drops 4000 more from the source. The clamp keeps the
        // cursor within the data, and the emptied buffer forces a refill on the next read.
        size_t beyond = skip - source->manager.bytes_in_buffer;
        if (beyond > source->remaining)
            beyond = source->remaining;
        source->cursor += beyond;
        source->remaining -= beyond;
        source->manager.bytes_in_buffer = 0;
        source->manager.next_input_byte = source->buffer;
    } else {
        source->manager.next_input_byte += skip;
        source->manager.bytes_in_buffer -= skip;
    }
}

Ref<MemorySurface32> loadJpegFile(const std::string& path)
{
    JpegJob job;
    job.file = platform::openRegularFile(path);
    if (!job.file)
        return nullptr;
    Ref<MemorySurface32> surface = runJpeg(job);
    // Reached after a failed decode too, since the jump ends inside decodeJpeg; libjpeg does not
    // close the file.
    std::fclose(job.file);
    return surface;
}

Ref<MemorySurface32> loadJpeg(const uint8_t* bytes, size_t length)
{
    if (!bytes || length == 0)
        return nullptr;
    JpegJob job;
    // The file stays null, which makes decodeJpeg choose the memory source.
    job.bytes = bytes;
    job.length = length;
    return runJpeg(job);
}

} // namespace tessaly2
