// PNG data from memory, as the image resource decodes archive members.

#include "FuzzInput.h"

#include "graphics/ImageDecoding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 24) {
        const auto word = [&](size_t at) {
            return uint64_t{data[at]} << 24 | uint64_t{data[at + 1]} << 16 | uint64_t{data[at + 2]} << 8 | data[at + 3];
        };
        if (word(16) * word(20) > korvane::fuzz::kMaxPixels)
            return 0;
    }
    tessaly2::Ref<tessaly2::MemorySurface32> surface = tessaly2::loadPngMemory(data, size);
    if (surface && surface->getHeight() > 0) {
        // Every pixel was written: reading them all is defined.
        volatile uint32_t sum = 0;
        for (int32_t y = 0; y < surface->getHeight(); ++y)
            for (int32_t x = 0; x < surface->getWidth(); ++x)
                sum = sum + surface->row32(y)[x];
    }
    return 0;
}
