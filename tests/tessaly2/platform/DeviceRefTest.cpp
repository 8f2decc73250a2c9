/*
 * Follows the reference count of a display surface while DeviceRef holders share, move, detach and
 * adopt it, and when a creation fails. Each step is checked by the count on the surface itself.
 */
#include "platform/DeviceRef.h"
#include "platform/DisplayDevice.h"

#include <gtest/gtest.h>

#include <utility>

using namespace tessaly2;
using namespace tessaly2::platform;

TEST(DeviceRef, AdoptsTheReferenceASurfaceIsMadeWithAndReleasesOnlyWhatItHolds)
{
    HeadlessDisplayDevice device;
    DeviceRef<DisplaySurface> made;
    ASSERT_EQ(device.createOffscreenSurface(4, 4, PixelFormat::Argb8888, made), DD_OK);
    EXPECT_EQ(made->refCount(), 1u);

    DeviceRef<DisplaySurface> shared = DeviceRef<DisplaySurface>::share(made.get());
    EXPECT_EQ(made->refCount(), 2u);
    DeviceRef<DisplaySurface> moved = std::move(shared);
    EXPECT_FALSE(shared);
    EXPECT_EQ(made->refCount(), 2u);
    moved = nullptr;
    EXPECT_EQ(made->refCount(), 1u);

    // Detaching gives the reference away without releasing it, and reset takes it over without
    // adding one, so the count is 1 throughout.
    DisplaySurface* handed = made.detach();
    EXPECT_FALSE(made);
    EXPECT_EQ(handed->refCount(), 1u);
    made.reset(handed);
    EXPECT_EQ(made->refCount(), 1u);
}

TEST(DeviceRef, AFailedCreationLeavesTheHolderEmptyAndLetsGoOfWhatItHeld)
{
    HeadlessDisplayDevice device;
    DeviceRef<DisplaySurface> surface;
    ASSERT_EQ(device.createOffscreenSurface(4, 4, PixelFormat::Rgb565, surface), DD_OK);
    // The second reference keeps the surface alive after the failed creation, so its count can
    // still be read: it falls from 2 to 1.
    const DeviceRef<DisplaySurface> watcher = DeviceRef<DisplaySurface>::share(surface.get());
    device.injectResult(DisplayCall::CreateSurface, DDERR_OUTOFMEMORY);
    EXPECT_EQ(device.createOffscreenSurface(4, 4, PixelFormat::Rgb565, surface), DDERR_OUTOFMEMORY);
    EXPECT_FALSE(surface);
    EXPECT_EQ(watcher->refCount(), 1u);
}
