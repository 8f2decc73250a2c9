/*
 * Checks which surface a pool hands out and in what state, by comparing addresses and by dirtying
 * surfaces before they go back. There is no call to return a surface: dropping the last outside
 * Ref frees it for the next take, so the tests steer the pool by clearing Refs. Its size counts
 * the surfaces it keeps, whether held outside or free.
 */
#include "graphics/SurfacePool.h"

#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

using korvane::testing::pixel32;
using tessaly2::MemorySurface32;
using tessaly2::Ref;
using tessaly2::SurfacePool;

namespace {

// Every pixel of the surface is `value`.
bool allPixels(const MemorySurface32& surface, uint32_t value)
{
    for (int32_t y = 0; y < surface.getHeight(); ++y) {
        for (int32_t x = 0; x < surface.getWidth(); ++x) {
            if (pixel32(surface, x, y) != value)
                return false;
        }
    }
    return true;
}

// A surface used the way a dialog or a transition leaves one.
void use(MemorySurface32& surface)
{
    // Pixels, alpha flag, frame count and modified flag all move away from what a newly taken
    // surface must show, so a missed reset is noticed.
    for (int32_t y = 0; y < surface.getHeight(); ++y) {
        for (int32_t x = 0; x < surface.getWidth(); ++x)
            surface.row32(y)[x] = 0xFF123456u;
    }
    surface.setPerPixelAlpha(false);
    surface.setFrameCount(3);
    surface.setModified(true);
}

} // namespace

TEST(SurfacePool, ASurfaceComesBackAsANewOneOnlyOnceNobodyElseHoldsIt)
{
    SurfacePool pool(4);
    Ref<MemorySurface32> first = pool.take(8, 6);
    ASSERT_NE(first, nullptr);
    use(*first);
    const Ref<MemorySurface32> second = pool.take(8, 6);
    EXPECT_NE(second.get(), first.get()) << "the first is still held";

    // The bare address outlives the Ref. Comparing against it proves the same surface came back,
    // since `second` is still held and cannot be the one.
    MemorySurface32* const given = first.get();
    first = nullptr;
    const Ref<MemorySurface32> again = pool.take(8, 6);
    ASSERT_EQ(again.get(), given);
    EXPECT_TRUE(allPixels(*again, 0u));
    EXPECT_TRUE(again->hasPerPixelAlpha());
    EXPECT_EQ(again->getFrameCount(), 1);
    EXPECT_FALSE(again->isModified());
    EXPECT_EQ(again->getDisplayCopy(), again.get());
}

TEST(SurfacePool, AnUnclearedSurfaceKeepsThePixelsOfItsLastUse)
{
    SurfacePool pool(1);
    // The temporary Ref dies at the end of this statement, which frees the surface for the next
    // take.
    use(*pool.take(5, 5));
    const Ref<MemorySurface32> again = pool.take(5, 5, false);
    EXPECT_TRUE(allPixels(*again, 0xFF123456u));
    // Passing false skips only the clearing of pixels; the alpha flag that use() switched off is
    // reset all the same.
    EXPECT_TRUE(again->hasPerPixelAlpha());
}

TEST(SurfacePool, AFullPoolMakesRoomFromAFreeSurfaceAndOtherwiseHandsOutOneOfItsOwn)
{
    SurfacePool pool(1);
    Ref<MemorySurface32> small = pool.take(4, 4);
    const Ref<MemorySurface32> large = pool.take(9, 9);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(pool.size(), 1u) << "the small one is held: the large one is not kept";

    small = nullptr;
    const Ref<MemorySurface32> kept = pool.take(9, 9);
    // `large` never joined the pool, so a second surface of that size is created and kept.
    EXPECT_NE(kept.get(), large.get());
    EXPECT_EQ(pool.size(), 1u) << "the free small one made room";
    // The only place is taken by `kept`, which is still held, so nothing can make room.
    EXPECT_FALSE(pool.prepareOne(9, 9));
}

TEST(SurfacePool, PreparedSurfacesAreTheOnesTakenLater)
{
    SurfacePool pool(2);
    EXPECT_TRUE(pool.prepareOne(6, 6));
    EXPECT_TRUE(pool.prepareOne(6, 6));
    EXPECT_FALSE(pool.prepareOne(6, 6));
    const Ref<MemorySurface32> a = pool.take(6, 6);
    const Ref<MemorySurface32> b = pool.take(6, 6);
    EXPECT_NE(a.get(), b.get());
    // Still two: both takes were served from the prepared surfaces.
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_TRUE(allPixels(*a, 0u));
}
