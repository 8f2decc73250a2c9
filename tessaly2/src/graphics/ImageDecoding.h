#pragma once
// PNG and JPEG data decoded into 32-bit ARGB surfaces (0xAARRGGBB words,
// row after row) for the Image resource. Any failure gives null: a file that
// cannot be read, damaged or truncated data, a pixel layout that cannot be
// turned into ARGB, or a size the renderer does not hold. The libraries'
// errors end the decode and never the process, and nothing is printed.
// Callable on any thread (the resource loader decodes).

#include "core/Ref.h"
#include "graphics/MemorySurface32.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessaly2 {

// Whether the file starts with the first four bytes of the PNG signature;
// a file that cannot be opened is not PNG.
bool isPngFile(const std::string& path);

// Every PNG depth and colour type is expanded to 8-bit ARGB. Grey, RGB and
// palette images come out opaque: a transparency chunk is not applied.
Ref<MemorySurface32> loadPngFile(const std::string& path);
Ref<MemorySurface32> loadPngMemory(const uint8_t* bytes, size_t length);

// Decoded as RGB (greyscale images are widened), opaque. Truncated data ends
// with an end-of-image marker, and what was decoded so far is kept; colour
// spaces that cannot be turned into RGB (CMYK) give null.
Ref<MemorySurface32> loadJpegFile(const std::string& path);
Ref<MemorySurface32> loadJpeg(const uint8_t* bytes, size_t length);

} // namespace tessaly2
