#include "platform/MemoryWindow.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tessaly2;
using namespace tessaly2::platform;

// A client area of another size shows the frame fitted to it, as the real
// window does, and reads its pointer in the frame's coordinates; a frame like
// the last counts as presented but not as changed.
TEST(MemoryWindow, ShowsAFrameOfAnotherSizeFittedAndReadsThePointerInIt)
{
    MemoryWindow window(100, 30);
    window.setPictureSize(40, 30);
    window.setCursorPosition(49, 10); // before the first frame, by the picture size
    int32_t x = 0, y = 0;
    window.getCursorPosition(x, y);
    EXPECT_EQ(x, 19);
    EXPECT_EQ(y, 10);

    std::vector<uint32_t> frame(40 * 30, 0x00204060u);
    window.presentFrame(frame.data(), 40, 30, 40 * 4, PixelFormat::Argb8888);
    window.presentFrame(frame.data(), 40, 30, 40 * 4, PixelFormat::Argb8888);
    frame[5] = 0x00FFFFFFu;
    window.presentFrame(frame.data(), 40, 30, 40 * 4, PixelFormat::Argb8888);
    EXPECT_EQ(window.framesPresented(), 3u);
    EXPECT_EQ(window.framesChanged(), 2u);

    int32_t width = 0, height = 0;
    const std::vector<uint32_t> presented = window.presentedFrame(width, height);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    EXPECT_EQ(presented[5], 0xFFFFFFFFu);
    const std::vector<uint32_t> shown = window.lastFrame(width, height);
    ASSERT_EQ(width, 100);
    ASSERT_EQ(height, 30);
    EXPECT_EQ(shown[0], 0xFF000000u);          // the band left of the picture
    EXPECT_EQ(shown[99], 0xFF000000u);         // and right of it
    EXPECT_EQ(shown[30 + 20], 0xFF204060u);    // the picture, at its own size
    EXPECT_EQ(shown[30 + 5], 0xFFFFFFFFu);

    window.setCursorPosition(10, 5); // in the band: outside the picture
    window.getCursorPosition(x, y);
    EXPECT_EQ(x, -20);
    EXPECT_EQ(y, 5);
}
