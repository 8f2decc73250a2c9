// JPEG data from memory, as the image resource decodes archive members.

#include "FuzzInput.h"

#include "graphics/ImageDecoding.h"

#include <cstddef>
#include <cstdint>

namespace {

// Any start-of-frame marker that claims a large image (a rough scan: a
// false match only skips an input).
bool claimsLargeImage(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 9 <= size; ++i) {
        const uint8_t marker = data[i + 1];
        if (data[i] != 0xFF || marker < 0xC0 || marker > 0xCF || marker == 0xC4 || marker == 0xC8 || marker == 0xCC)
            continue;
        const uint64_t height = uint64_t{data[i + 5]} << 8 | data[i + 6];
        const uint64_t width = uint64_t{data[i + 7]} << 8 | data[i + 8];
        if (width * height > korvane::fuzz::kMaxPixels)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (claimsLargeImage(data, size))
        return 0;
    tessaly2::Ref<tessaly2::MemorySurface32> surface = tessaly2::loadJpeg(data, size);
    if (surface && surface->getHeight() > 0) {
        volatile uint32_t sum = 0;
        for (int32_t y = 0; y < surface->getHeight(); ++y)
            for (int32_t x = 0; x < surface->getWidth(); ++x)
                sum = sum + surface->row32(y)[x];
    }
    return 0;
}
