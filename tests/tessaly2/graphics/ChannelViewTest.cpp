/*
 * Checks a view that exposes one byte of each pixel of a 32-bit surface, with channel 0 the top
 * byte and 3 the lowest. Edits go in through the view and whole pixels are read back from the
 * surface, so damage to a neighbouring byte would show.
 */
#include "graphics/ChannelView.h"
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

using namespace tessaly2;
using korvane::testing::makeSurface32;
using korvane::testing::pixel32;

TEST(ChannelView, ReadsAndWritesOneChannel)
{
    Ref<MemorySurface32> surface = makeSurface32(3, 3, 0x11223344u);
    Ref<ChannelView> red(surface->createChannelView(1));
    EXPECT_EQ(red->getValue(1, 1), 0x22);
    red->setValue(1, 1, 0xAB);
    EXPECT_EQ(pixel32(*surface, 1, 1), 0x11AB3344u);
    // On a 3 wide surface x 3 is the first column outside: such writes are dropped, such reads
    // give 0.
    red->setValue(3, 1, 0xAB);
    red->setValue(-1, 0, 0xAB);
    EXPECT_EQ(red->getValue(5, 5), 0);
}

TEST(ChannelView, FillRectKeepsInsideTheSurface)
{
    Ref<MemorySurface32> surface = makeSurface32(4, 4, 0u);
    Ref<ChannelView> alpha(surface->createChannelView(0));
    alpha->fillRect(2, 2, 10, 10, 0x80);
    EXPECT_EQ(pixel32(*surface, 3, 3), 0x80000000u);
    EXPECT_EQ(pixel32(*surface, 1, 3), 0u);
}

TEST(ChannelView, MergesAndIgnoresUnknownChannels)
{
    Ref<MemorySurface32> a = makeSurface32(2, 2, 0x00000050u);
    Ref<MemorySurface32> b = makeSurface32(2, 2, 0x00000050u);
    Ref<ChannelView> from(a->createChannelView(3));
    Ref<ChannelView> to(b->createChannelView(3));
    to->maxFrom(*from, 0, 0);
    EXPECT_EQ(pixel32(*b, 0, 0), 0x50u);
    korvane::testing::setPixel32(*a, 1, 1, 0x90);
    to->maxFrom(*from, 0, 0);
    EXPECT_EQ(pixel32(*b, 1, 1), 0x90u);
    to->copyFrom(*from, 1, 1); // only (0, 0) of the source lands inside
    // A copy replaces, so 0x90 drops to 0x50 where maxFrom would have kept it.
    EXPECT_EQ(pixel32(*b, 1, 1), 0x50u);

    Ref<ChannelView> none(b->createChannelView(5));
    EXPECT_EQ(none->getValue(0, 0), 0);
    none->setValue(0, 0, 0xFF);
    none->fill(0xFF);
    EXPECT_EQ(pixel32(*b, 0, 0), 0x50u);
}
