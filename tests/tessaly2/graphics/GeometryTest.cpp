/*
 * Checks the integer rectangle, point and size arithmetic: intersection, half-open containment and
 * translation. Intersections are compared at run time from a table, while most of the rest is
 * checked by static_assert, so a mistake there stops the build.
 */
#include "graphics/Geometry.h"
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace tessaly2;

TEST(Rect, IntersectionIsTheCommonPartAndEmptyWhereThereIsNone)
{
    struct Case {
        const char* name;
        Rect a, b;
        Rect common;
        bool empty;
    };
    // An empty result keeps its size instead of being reset. For "apart" the left edge is max(0,
    // 10) = 10 and the right edge min(4, 14) = 4, giving width -6. In the last case the true width
    // does not fit 32 bits and is held at INT32_MIN.
    const Case cases[] = {
        {"overlapping", {0, 0, 10, 8}, {6, 5, 10, 10}, {6, 5, 4, 3}, false},
        {"nested", {0, 0, 20, 20}, {3, 4, 5, 6}, {3, 4, 5, 6}, false},
        {"touching edges share nothing", {0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}, true},
        {"apart", {0, 0, 4, 4}, {10, 10, 4, 4}, {10, 10, -6, -6}, true},
        {"negative size", {0, 0, -3, 5}, {0, 0, 10, 10}, {0, 0, -3, 5}, true},
        // 32-bit sums of these would wrap and report a large common part.
        {"huge", {INT32_MAX - 4, 0, INT32_MAX, 10}, {0, 0, INT32_MAX, 10}, {INT32_MAX - 4, 0, 4, 10}, false},
        {"huge and apart", {INT32_MIN, 0, 10, 10}, {INT32_MAX - 1, 0, 10, 10}, {INT32_MAX - 1, 0, INT32_MIN, 10},
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.intersected(c.b), c.common) << c.name;
        EXPECT_EQ(c.b.intersected(c.a), c.common) << c.name;
        EXPECT_EQ(c.a.intersected(c.b).isEmpty(), c.empty) << c.name;
    }
}

TEST(Rect, ContainsIsHalfOpenAndTranslationMovesOnlyTheCorner)
{
    // Covers x 2 to 5 and y 3 to 7; 6 and 8 are the first values outside.
    constexpr Rect r{Point{2, 3}, Size{4, 5}};
    static_assert(r.contains(Point{2, 3}) && r.contains(5, 7));
    static_assert(!r.contains(6, 3) && !r.contains(2, 8) && !r.contains(1, 3));
    static_assert(r.translated(Point{-2, 1}) == Rect{0, 4, 4, 5});
    static_assert(r.translated(Point{-2, 1}).size() == r.size());
    static_assert(Point{1, 2} + Point{3, 4} - Point{1, 1} == Point{3, 5});
    static_assert(Size{0, 3}.isEmpty() && !Size{1, 1}.isEmpty());
    EXPECT_EQ(r.right(), 6);
    EXPECT_EQ(r.bottom(), 8);
}
