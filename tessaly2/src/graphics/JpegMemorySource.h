#pragma once
// A libjpeg source over bytes already in memory, handed to the decoder in
// pieces of at most 4096 bytes; past the end it supplies an end-of-image
// marker, so truncated data ends the image instead of failing it.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace tessaly2 {

struct JpegMemorySource {
    jpeg_source_mgr manager; // first: libjpeg sees only this part
    size_t remaining;        // source bytes not yet handed over
    const JOCTET* cursor;    // the next source byte
    boolean startOfFile;
    JOCTET buffer[4096];
};

// Installs the source on the decompression object (allocated once, from
// its permanent pool) and points it at the bytes, which must outlive the
// decode.
void setJpegMemorySource(j_decompress_ptr decompressor, const uint8_t* bytes, size_t length);
boolean jpegFillInputBuffer(j_decompress_ptr decompressor);
void jpegSkipInputData(j_decompress_ptr decompressor, long count);

} // namespace tessaly2
