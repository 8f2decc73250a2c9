/*
 * Draws on small 16-bit surfaces and compares the stored words with values worked out by hand.
 * Fixture tests share one 8 x 4 surface and its canvas, built afresh for each test, so calls
 * within a test build on earlier pixels. Colour is read as 5-6-5 words and alpha from a separate
 * plane. Several expectations of 0 rely on a new surface starting out black.
 */
#include "graphics/Canvas16.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/MemorySurface16.h"
#include "graphics/Pixel.h"
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

using namespace tessaly2;
using korvane::testing::makeSurface32;
using korvane::testing::setPixel32;

namespace {

// The surface must be declared before the canvas: members are built in order, and the canvas is
// created from it.
struct Canvas16Test : ::testing::Test {
    Ref<MemorySurface16> screen{createSurface16(8, 4)};
    Ref<Canvas> canvas{screen->createCanvas()};

    uint16_t at(int32_t x, int32_t y) const { return screen->row16(y)[x]; }
    uint8_t alphaAt(int32_t x, int32_t y) const { return screen->alphaRow(y)[x]; }
};

} // namespace

TEST_F(Canvas16Test, TheColorIsHeldPacked)
{
    canvas->setColor(Color(0x00FF8040));
    // 0xFF, 0x80 and 0x40 become 31, 32 and 8, and (31 << 11) | (32 << 5) | 8 is 0xFC08.
    EXPECT_EQ(canvas->getColor().rgb(), 0xFC08u);
    canvas->setPixel(1, 1);
    EXPECT_EQ(at(1, 1), 0xFC08);
}

TEST(Blend16, RoundsTowardsMinusInfinity)
{
    EXPECT_EQ(blend16(0x0000, 31 << 11, 128) >> 11, 15);
    // Going down, the step of -15.5 becomes -16, so 31 ends at 15; truncation would give 16.
    EXPECT_EQ(blend16(31 << 11, 0x0000, 128) >> 11, 15);
}

TEST_F(Canvas16Test, OpaqueGroupsOfFourAreBlendedWhenMixedAndSinglePixelsCopied)
{
    // Width 7: one group of four, then three single pixels.
    Ref<MemorySurface32> image = makeSurface32(7, 1, 0xFFFFFFFFu);
    // One transparent pixel makes the first group mixed, so its three opaque neighbours are
    // blended too.
    setPixel32(*image, 3, 0, 0x00FFFFFFu);
    setPixel32(*image, 6, 0, 0x00FFFFFFu);
    canvas->drawImage(image.get(), 0, 0);
    const uint16_t blended = blend16(0, 0xFFFF, 255);
    EXPECT_EQ(at(0, 0), blended);
    EXPECT_EQ(at(2, 0), blended);
    EXPECT_EQ(at(3, 0), 0);
    EXPECT_EQ(at(4, 0), 0xFFFF);
    EXPECT_EQ(at(5, 0), 0xFFFF);
    EXPECT_EQ(at(6, 0), 0);
}

TEST_F(Canvas16Test, ImagesAreRedrawnFromTheirCopyUntilMarkedModified)
{
    Ref<MemorySurface32> image = makeSurface32(2, 1, 0xFFFF0000u);
    image->setPerPixelAlpha(false);
    canvas->drawImage(image.get(), 0, 0);
    EXPECT_EQ(at(0, 0), 0xF800);
    // Changes the pixels without setting the modified flag, so the next draw still shows the red
    // copy.
    korvane::testing::fill32(*image, 0xFF0000FFu);
    canvas->drawImage(image.get(), 0, 0);
    EXPECT_EQ(at(0, 0), 0xF800);
    image->setModified(true);
    canvas->drawImage(image.get(), 0, 0);
    EXPECT_EQ(at(0, 0), 0x001F);
}

TEST_F(Canvas16Test, ASixteenBitSourceIsNeverReadAsThirtyTwoBit)
{
    Ref<MemorySurface16> tile(createSurface16(3, 1));
    tile->row16(0)[0] = 0x1234;
    tile->setPerPixelAlpha(false);
    tile->setModified(true);
    canvas->drawImage(tile.get(), 0, 0);
    EXPECT_EQ(at(0, 0), 0x1234);
    EXPECT_EQ(tile->row16(0)[0], 0x1234);
    EXPECT_FALSE(tile->isModified());
}

TEST_F(Canvas16Test, SmoothStretchFallsBackToNearestAndSmoothRotationToPlain)
{
    Ref<MemorySurface32> image = makeSurface32(2, 2, 0xFF00FF00u);
    image->setPerPixelAlpha(false);
    canvas->drawImageStretchedSmooth(image.get(), 0, 0, 2, 2, 0, 0, 4, 4);
    EXPECT_EQ(at(3, 3), 0x07E0);
    canvas->drawImageRotatedSmooth(image.get(), 0.0, 1.0, 5, 0, 0, 0, 2, 2, 0, 0);
    EXPECT_EQ(at(6, 1), 0x07E0);
}

TEST_F(Canvas16Test, CopyImageCopiesTheAlphaPlaneOnlyOntoHeapSurfaces)
{
    Ref<MemorySurface32> image = makeSurface32(2, 1, 0x80FFFFFFu);
    canvas->copyImage(image.get(), 0, 0, 0, 0, 2, 1);
    EXPECT_EQ(at(1, 0), 0xFFFF);
    EXPECT_EQ(alphaAt(1, 0), 0x80);

    korvane::testing::PaddedSurfaces surfaces;
    platform::DeviceRef<platform::HeadlessDisplaySurface> device = surfaces.create(4, 2, PixelFormat::Rgb565);
    Ref<DirectDrawSurface16> back(wrapDirectDrawSurface16(device.get()));
    Ref<Canvas> backCanvas(back->createCanvas());
    backCanvas->copyImage(image.get(), 1, 1, 0, 0, 2, 1);
    // The capture holds rows of four, so index 4 + 2 is (2, 1), the second pixel copied.
    EXPECT_EQ(platform::HeadlessDisplayDevice::capture(*device)[4 + 2], 0xFFFFFFFFu);
    EXPECT_TRUE(device->paddingIntact());
}

TEST_F(Canvas16Test, ChannelWritesScaleTheValueAndKeepTheOtherChannels)
{
    canvas->setColor(Color(0xFFFFFF));
    canvas->fillRect(0, 0, 8, 4);
    canvas->setPixelChannel(1, 200, 0, 0);
    // 200 >> 3 is 25 in the five red bits; green and blue stay full.
    EXPECT_EQ(at(0, 0), (25 << 11) | 0x07FF);
    canvas->fillChannelRect(2, 0x40, 1, 0, 1, 1);
    // Green has six bits, so 0x40 becomes 0x40 >> 2 = 16.
    EXPECT_EQ(at(1, 0), 0xF800 | (16 << 5) | 0x1F);
    canvas->fillChannelRect(7, 0, 2, 0, 1, 1);
    EXPECT_EQ(at(2, 0), 0xFFFF) << "channels above 3 change nothing";
    // Channel 0 goes to the alpha plane with all eight bits, unscaled.
    canvas->setPixelChannel(0, 99, 3, 0);
    EXPECT_EQ(alphaAt(3, 0), 99);
    canvas->drawChannelLine(3, 0, 0, 3, 7, 3);
    EXPECT_EQ(at(7, 3), 0xFFE0);
}

TEST_F(Canvas16Test, LinesRunsAndBlendedFills)
{
    canvas->setColor(Color(0xFF0000));
    canvas->drawLine(2, 2, 2, 2);
    EXPECT_EQ(at(2, 2), 0xF800);
    EXPECT_EQ(at(3, 2), 0);
    // The end column is exclusive: 0 to 7 lights columns 0 to 6.
    canvas->drawHLine(0, 7, 3);
    EXPECT_EQ(at(6, 3), 0xF800);
    EXPECT_EQ(at(7, 3), 0);
    canvas->setAlpha(128);
    canvas->fillRect(0, 0, 1, 1);
    // 31 * 128 >> 8 is 15, blended over a pixel still black.
    EXPECT_EQ(at(0, 0), 15 << 11);
}
