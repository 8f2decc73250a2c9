#include "platform/CpuFeatures.h"
#include "platform/PresentedFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace tessaly2;
using namespace tessaly2::platform;

namespace {

uint32_t nextRandom(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state;
}

// Rows `pitch` bytes apart of random bytes: every alpha byte random too.
std::vector<uint8_t> randomFrame(int32_t height, int32_t pitch, uint32_t seed)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(pitch) * static_cast<size_t>(height));
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(nextRandom(seed) >> 24);
    return bytes;
}

uint32_t pixelAt(const std::vector<uint8_t>& bytes, int32_t pitch, int32_t x, int32_t y)
{
    uint32_t p;
    std::memcpy(&p, bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch) + 4 * static_cast<size_t>(x), 4);
    return p;
}

class PresentedFrameTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { allowAvx2(GetParam()); }
    void TearDown() override { allowAvx2(true); }
};

} // namespace

TEST_P(PresentedFrameTest, KeepsEachFrameOpaqueWhateverItsWidthPitchAndTheSizeBefore)
{
    // Widths about the vector loops' blocks; padded and unpadded rows; each
    // frame replaces one of another size in the kept buffers.
    struct Case {
        int32_t width, height, padBytes;
    };
    const Case cases[] = {{1, 2, 0}, {9, 3, 12}, {4, 5, 0}, {33, 4, 4}, {8, 1, 0}, {17, 6, 20}, {3, 1, 8}};
    PresentedFrame frame;
    uint32_t seed = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " pad " << c.padBytes);
        const int32_t pitch = c.width * 4 + c.padBytes;
        const std::vector<uint8_t> source = randomFrame(c.height, pitch, seed++);
        ASSERT_TRUE(frame.store(source.data(), c.width, c.height, pitch, PixelFormat::Argb8888));
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> kept = frame.copy(width, height);
        ASSERT_EQ(width, c.width);
        ASSERT_EQ(height, c.height);
        ASSERT_EQ(kept.size(), static_cast<size_t>(c.width * c.height));
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                ASSERT_EQ(kept[static_cast<size_t>(y * c.width + x)], pixelAt(source, pitch, x, y) | 0xFF000000u)
                    << x << ", " << y;
    }
}

TEST(PresentedFrame, WidensRgb565AndIgnoresAnEmptyFrame)
{
    const uint16_t source[] = {0xF800, 0x07E0, 0x001F, 0x8410, 0x0000, 0xFFFF};
    PresentedFrame frame;
    ASSERT_TRUE(frame.store(source, 3, 2, 6, PixelFormat::Rgb565));
    EXPECT_FALSE(frame.store(source, 0, 2, 6, PixelFormat::Rgb565));
    int taken = 0;
    EXPECT_TRUE(frame.takeNew([&](const uint32_t* pixels, int32_t width, int32_t height) {
        ++taken;
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 6),
                  (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF848284u, 0xFF000000u, 0xFFFFFFFFu}));
    }));
    EXPECT_FALSE(frame.takeNew([&](const uint32_t*, int32_t, int32_t) { ++taken; }));
    EXPECT_EQ(taken, 1);
}

INSTANTIATE_TEST_SUITE_P(BaselineAndWidest, PresentedFrameTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Avx2" : "Sse2"; });
