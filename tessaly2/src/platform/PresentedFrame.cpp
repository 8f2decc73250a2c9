#include "platform/PresentedFrame.h"

#include "platform/CpuFeatures.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace tessaly2::platform {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

void opaqueRow(uint32_t* d, const uint32_t* s, int32_t count)
{
    const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(kOpaque));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), opaque));
    for (; i < count; ++i)
        d[i] = s[i] | kOpaque;
}

__attribute__((target("avx2"))) void opaqueRowAvx2(uint32_t* d, const uint32_t* s, int32_t count)
{
    const __m256i opaque = _mm256_set1_epi32(static_cast<int32_t>(kOpaque));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), opaque));
    for (; i < count; ++i)
        d[i] = s[i] | kOpaque;
}

void opaqueRow565(uint32_t* d, const uint8_t* s, int32_t count)
{
    for (int32_t x = 0; x < count; ++x) {
        uint16_t p;
        std::memcpy(&p, s + 2 * x, 2);
        const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
        d[x] = kOpaque | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
}

} // namespace

void convertFrame(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format, uint32_t* out)
{
    const size_t rowPixels = static_cast<size_t>(width);
    if (!pixels) {
        std::fill_n(out, rowPixels * static_cast<size_t>(height), kOpaque);
        return;
    }
    const bool avx2 = useAvx2();
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = bytes + static_cast<ptrdiff_t>(y) * pitch;
        uint32_t* target = out + static_cast<size_t>(y) * rowPixels;
        if (format == PixelFormat::Rgb565)
            opaqueRow565(target, row, width);
        else if (avx2)
            opaqueRowAvx2(target, reinterpret_cast<const uint32_t*>(row), width);
        else
            opaqueRow(target, reinterpret_cast<const uint32_t*>(row), width);
    }
}

void convertFrame(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format,
                  std::vector<uint32_t>& out)
{
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    convertFrame(pixels, width, height, pitch, format, out.data());
}

bool PresentedFrame::store(const void* pixels, int32_t width, int32_t height, int32_t pitch, PixelFormat format)
{
    if (width <= 0 || height <= 0)
        return false;
    std::lock_guard<std::mutex> storing(m_storeLock);
    convertFrame(pixels, width, height, pitch, format, m_spare);
    std::lock_guard<std::mutex> guard(m_lock);
    m_pixels.swap(m_spare);
    m_width = width;
    m_height = height;
    m_new = true;
    return true;
}

std::vector<uint32_t> PresentedFrame::copy(int32_t& width, int32_t& height) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    width = m_width;
    height = m_height;
    return m_pixels;
}

} // namespace tessaly2::platform
