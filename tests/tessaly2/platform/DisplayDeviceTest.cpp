/*
 * Copies a rectangle of an offscreen surface to the primary surface and compares what the window
 * then shows, pixel by pixel. The cases vary the gap between rows and the place of the rectangle,
 * the two things that go wrong when a copy confuses width with pitch.
 */
#include "platform/DisplayDevice.h"
#include "platform/MemoryWindow.h"

#include <gtest/gtest.h>

using namespace tessaly2;
using namespace tessaly2::platform;

TEST(DisplayDevice, AFrameOfTheWindowsSizeReachesItFromAnyPartOfTheSourceOnAnyPitch)
{
    struct Case {
        const char* name;
        int32_t padBytes;
        int32_t sourceWidth;
        DisplayRect from; // the window is 5 x 4
    };
    const Case cases[] = {
        {"rows without gaps", 0, 5, {0, 0, 5, 4}},
        {"padded rows", 20, 5, {0, 0, 5, 4}},
        {"an inner rectangle", 0, 9, {3, 2, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDisplayDevice device(c.padBytes);
        MemoryWindow window(5, 4);
        DeviceRef<DisplaySurface> primary, source;
        ASSERT_EQ(device.createPrimarySurface(DDSCAPS_PRIMARYSURFACE, primary), DD_OK);
        ASSERT_EQ(device.setClipper(*primary, &window), DD_OK);
        ASSERT_EQ(device.createOffscreenSurface(c.sourceWidth, 7, PixelFormat::Argb8888, source), DD_OK);
        SurfaceDescription d;
        ASSERT_EQ(source->lock(d), DD_OK);
        // Each pixel carries its own position, y above x, and an alpha of 0x12 that the window
        // must show as 0xFF. With the inner rectangle, window pixel (1, 1) comes from source (4,
        // 3): 0x12000304 is shown as 0xFF000304. The pitch counts bytes, so rows are stepped
        // through a byte pointer.
        for (int32_t y = 0; y < d.height; ++y)
            for (int32_t x = 0; x < d.width; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(d.pixels) + y * d.pitch)[x] =
                    static_cast<uint32_t>(y << 8 | x) | 0x12000000u;
        ASSERT_EQ(source->unlock(), DD_OK);

        ASSERT_EQ(device.blt(*primary, {0, 0, 5, 4}, *source, c.from, 0), DD_OK);
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> shown = window.lastFrame(width, height);
        ASSERT_EQ(width, 5);
        ASSERT_EQ(height, 4);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x)
                ASSERT_EQ(shown[static_cast<size_t>(y * 5 + x)],
                          0xFF000000u | static_cast<uint32_t>((y + c.from.y) << 8 | (x + c.from.x)))
                    << x << ", " << y;
        // The picture can be right although the copy wrote into the gaps between rows, so those
        // are checked too.
        EXPECT_TRUE(static_cast<MemoryDisplaySurface&>(*primary).paddingIntact());
    }
}
