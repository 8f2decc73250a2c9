/*
 * Checks the surface classes beneath the drawing code: how pixel formats are derived and packed,
 * how memory surfaces are created, converted and copied, and how device surfaces are wrapped. The
 * device tests run on a headless display whose rows carry padding, and inject failures into its
 * calls. There the reference count and the lock depth matter as much as the pixels, since a failed
 * call must leave neither a reference nor a lock behind.
 */
#include "graphics/ChannelMask.h"
#include "graphics/ChannelView.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/MemorySurface16.h"
#include "graphics/MemorySurface32.h"
#include "graphics/Raster.h"
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tessaly2;
using korvane::testing::makeSurface32;
using korvane::testing::PaddedSurfaces;
using korvane::testing::pixel32;

TEST(PixelFormat, ShiftsAndLossesComeFromTheMasks)
{
    Surface::PixelFormat rgb565;
    rgb565.alphaMask = 0;
    rgb565.redMask = 0xF800;
    rgb565.greenMask = 0x07E0;
    rgb565.blueMask = 0x001F;
    setPixelFormatShifts(rgb565);
    // A loss is 8 minus the number of bits in the mask, a shift the position of its lowest bit.
    // Green, 0x07E0, has six bits starting at bit 5: loss 2, shift 5. An empty alpha mask loses
    // all 8 bits and has shift 0.
    EXPECT_EQ((std::vector<uint32_t>{rgb565.alphaLoss, rgb565.redLoss, rgb565.greenLoss, rgb565.blueLoss}),
              (std::vector<uint32_t>{8, 3, 2, 3}));
    EXPECT_EQ((std::vector<uint32_t>{rgb565.alphaShift, rgb565.redShift, rgb565.greenShift, rgb565.blueShift}),
              (std::vector<uint32_t>{0, 11, 5, 0}));

    Surface::PixelFormat argb;
    argb.alphaMask = 0xFF000000u;
    argb.redMask = 0xFF0000;
    argb.greenMask = 0xFF00;
    argb.blueMask = 0xFF;
    setPixelFormatShifts(argb);
    EXPECT_EQ((std::vector<uint32_t>{argb.alphaLoss, argb.redLoss, argb.greenLoss, argb.blueLoss}),
              (std::vector<uint32_t>{0, 0, 0, 0}));
    EXPECT_EQ((std::vector<uint32_t>{argb.alphaShift, argb.redShift, argb.greenShift, argb.blueShift}),
              (std::vector<uint32_t>{24, 16, 8, 0}));
}

TEST(Surface, PackingInto565KeepsTheUpperBitsAndTheAlphaGoesToThePlane)
{
    Ref<MemorySurface32> source = makeSurface32(3, 2, 0xFF123456u);
    korvane::testing::setPixel32(*source, 2, 1, 0x40FFFFFFu);
    // With no losses, packing into the 32-bit format returns the value unchanged.
    EXPECT_EQ(packPixel(*source->getPixelFormat(), 0xFF123456u), 0xFF123456u);

    Ref<MemorySurface16> copy(convertSurfaceTo16(*source));
    ASSERT_TRUE(copy);
    // Red 0x12 >> 3 = 2, green 0x34 >> 2 = 13 and blue 0x56 >> 3 = 10 pack to 0x1000 | 0x01A0 |
    // 0x000A = 0x11AA. The alpha has no room in the 16 bits and is kept in a plane of its own.
    EXPECT_EQ(copy->row16(0)[0], 0x11AA);
    EXPECT_EQ(packPixel(*copy->getPixelFormat(), 0xFF123456u), 0x11AAu);
    EXPECT_EQ(copy->alphaRow(0)[0], 0xFF);
    EXPECT_EQ(copy->row16(1)[2], 0xFFFF);
    EXPECT_EQ(copy->alphaRow(1)[2], 0x40);
}

TEST(Surface, NewMemoryIsClearedAndRowsHaveNoGaps)
{
    Ref<MemorySurface32> surface(createSurface32(5, 3));
    Ref<MemorySurface16> surface16(createSurface16(5, 3));
    // The odd width tells: rows padded to four bytes would make the 16-bit pitch 12 instead of 10.
    EXPECT_EQ(surface->getPitch(), 20);
    EXPECT_EQ(surface16->getPitch(), 10);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            EXPECT_EQ(pixel32(*surface, x, y), 0u);
            EXPECT_EQ(surface16->row16(y)[x], 0);
            EXPECT_EQ(surface16->alphaRow(y)[x], 0);
        }
    }
    // A negative size is refused with null, while the zero width used in the next test is a valid
    // surface.
    EXPECT_EQ(createSurface32(-1, 4), nullptr);
}

TEST(Surface, EmptySurfacesConvertAndCopyNothing)
{
    Ref<MemorySurface32> empty(createSurface32(0, 7));
    empty->setFrameCount(3);
    Ref<MemorySurface16> copy(convertSurfaceTo16(*empty));
    Ref<MemorySurface32> twin(copySurface32(*empty));
    // A surface without pixels still converts and copies to an object, which keeps its height and,
    // in the 32-bit copy, its frame count. Callers therefore cannot take null to mean empty.
    ASSERT_TRUE(copy && twin);
    EXPECT_EQ(copy->getHeight(), 7);
    EXPECT_EQ(twin->getFrameCount(), 3);
}

TEST(Surface, ChannelMaskTakesTheChannelAndAlphaForAnyOtherNumber)
{
    Ref<MemorySurface32> source = makeSurface32(2, 2, 0x11223344u);
    // Channels 0 to 3 are alpha, red, green and blue, and any number outside that range falls back
    // to alpha, 0x11 here.
    const std::pair<int32_t, uint8_t> cases[] = {{0, 0x11}, {1, 0x22}, {2, 0x33}, {3, 0x44}, {7, 0x11}, {-1, 0x11}};
    for (const auto& [channel, expected] : cases) {
        Ref<ChannelMask> mask(createChannelMask(*source, channel));
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->row(1)[1], expected) << "channel " << channel;
    }
}

TEST(Surface, OnlyThirtyTwoBitSurfacesOfferChannelViews)
{
    Ref<MemorySurface16> surface16(createSurface16(2, 2));
    EXPECT_EQ(surface16->createChannelView(0), nullptr);
    Ref<MemorySurface32> surface32(createSurface32(2, 2));
    Ref<ChannelView> view(surface32->createChannelView(1));
    EXPECT_TRUE(view);
}

TEST(DirectDrawSurface, WrapsThePaddedDeviceSurfaceAndReleasesExactlyOneReference)
{
    PaddedSurfaces surfaces;
    platform::DeviceRef<platform::HeadlessDisplaySurface> device = surfaces.create(7, 4, PixelFormat::Argb8888);
    ASSERT_TRUE(device);
    {
        // The inner block ends the wrapper's life before the count is checked again. The wrapper
        // holds a reference of its own beside `device`, hence 2 inside and 1 after.
        Ref<DirectDrawSurface32> wrapper(wrapDirectDrawSurface32(device.get()));
        ASSERT_TRUE(wrapper);
        EXPECT_EQ(device->refCount(), 2u);
        EXPECT_EQ(wrapper->getPitch(), 7 * 4 + 20);
        // The pitch is 28 + 20 = 48 bytes, or 12 pixels, so pixel (1, 2) has index 12 * 2 + 1 =
        // 25. Indexing by width instead would drift 5 pixels further with each row.
        EXPECT_EQ(wrapper->pixelIndex(1, 2), (7 * 4 + 20) / 4 * 2 + 1);
        // The address exists only between lock and unlock, so a pointer taken earlier or kept
        // longer must not be used.
        EXPECT_EQ(wrapper->getPixels(), nullptr);
        ASSERT_TRUE(wrapper->lock());
        EXPECT_NE(wrapper->getPixels(), nullptr);
        // This is the last pixel of the last row, right before that row's padding, where an
        // overrun would show in paddingIntact().
        wrapper->row32(3)[6] = 0x12345678u;
        EXPECT_TRUE(wrapper->unlock());
        EXPECT_EQ(wrapper->getPixels(), nullptr);
    }
    EXPECT_EQ(device->refCount(), 1u);
    EXPECT_TRUE(device->paddingIntact());
    uint32_t last;
    // Byte 3 * 48 + 24 = 168 of the device memory. memcpy reads the pixel without aliasing the
    // bytes as another type.
    std::memcpy(&last, device->bytes() + 3 * (7 * 4 + 20) + 6 * 4, 4);
    EXPECT_EQ(last, 0x12345678u);
}

TEST(DirectDrawSurface, RefusesAnUnreadableOrMismatchedSurface)
{
    PaddedSurfaces surfaces;
    platform::DeviceRef<platform::HeadlessDisplaySurface> device16 = surfaces.create(4, 4, PixelFormat::Rgb565);
    EXPECT_EQ(wrapDirectDrawSurface32(device16.get()), nullptr);
    surfaces.device.injectResult(platform::DisplayCall::GetDescription, platform::DDERR_SURFACELOST);
    // The injected failure is used up by this call, which is why the same wrap succeeds on the
    // next line.
    EXPECT_EQ(wrapDirectDrawSurface16(device16.get()), nullptr);
    Ref<DirectDrawSurface16> wrapper(wrapDirectDrawSurface16(device16.get()));
    EXPECT_TRUE(wrapper);
    EXPECT_EQ(wrapper->createChannelView(0), nullptr);
    wrapper = nullptr;
    // Neither of the refused wraps may have kept a reference, and the successful one gave its own
    // back when it was cleared above.
    EXPECT_EQ(device16->refCount(), 1u);
}

TEST(DirectDrawSurface, AFailedLockDrawsNothing)
{
    PaddedSurfaces surfaces;
    platform::DeviceRef<platform::HeadlessDisplaySurface> device = surfaces.create(8, 8, PixelFormat::Argb8888);
    Ref<DirectDrawSurface32> target(wrapDirectDrawSurface32(device.get()));
    Ref<MemorySurface32> source = makeSurface32(8, 8, 0xFFFFFFFFu);
    // Four failures are queued, one for each of the four draws below.
    surfaces.device.injectResult(platform::DisplayCall::Lock, platform::DDERR_SURFACELOST, 4);
    fillRectOpaque(*target, {0, 0, 8, 8}, 0xFFFFFF);
    blitOpaque(*source, {0, 0, 8, 8}, *target, {0, 0});
    plotPixel(*target, {1, 1}, 0xFFFFFF);
    drawLineOpaque(*target, {0, 0}, {7, 7}, 0xFFFFFF);
    // After a failed lock there must be no unlock either, or the depth would no longer balance.
    // All draws are white, so a single stray write would stand out from the black expected below.
    EXPECT_EQ(device->lockDepth(), 0);
    for (uint32_t pixel : platform::HeadlessDisplayDevice::capture(*device))
        EXPECT_EQ(pixel, 0xFF000000u);
}
