/*
 * Checks a path of points: its length, closedness, neighbours and bounds, and the smoothing that
 * replaces straight segments with sampled cubic curves. Most tests build a path point by point
 * through one helper and compare the results with values worked out by hand. A path whose last
 * point repeats the first counts as closed, and this decides how walks and smoothing treat its
 * ends.
 */
#include "scene/MotionPath.h"

#include "core/Ref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tessaly2::MotionPath;
using tessaly2::PointF;
using tessaly2::Rect;
using tessaly2::Ref;

namespace {

Ref<MotionPath> pathOf(const std::vector<PointF>& points)
{
    Ref<MotionPath> path = new MotionPath;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    for (const PointF& point : points)
        EXPECT_TRUE(path->addPoint(point));
    return path;
}

// Closed: the fifth point repeats the first, so four sides need five points.
const std::vector<PointF> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};

struct ShapeCase {
    const char* title;
    std::vector<PointF> points;
    bool closed;
    double length;
};

class MotionPathShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(MotionPathShapeTest, IsClosedWithinAThousandthAndSumsItsSegments)
{
    const ShapeCase& c = GetParam();
    Ref<MotionPath> path = pathOf(c.points);
    EXPECT_EQ(path->isClosed(), c.closed);
    EXPECT_NEAR(path->length(), c.length, 1e-6);
}

// In the first row the last point is off by 0.0005 on each axis, yet the length is 20.0 and not
// 19.9995, so a point within the tolerance counts as the first point itself. At 0.002 the path
// stays open and the second segment measures 9.998. A single point is its own first and last and
// so closed; an empty path is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, MotionPathShapeTest,
    testing::Values(ShapeCase{"lastPointWithinTheTolerance", {{0, 0}, {10, 0}, {0.0005f, -0.0005f}}, true, 20.0},
                    ShapeCase{"lastPointBeyondTheTolerance", {{0, 0}, {10, 0}, {0.002f, 0}}, false, 10.0 + 9.998},
                    ShapeCase{"openPolyline", {{0, 0}, {3, 4}, {3, 10}}, false, 11.0},
                    ShapeCase{"closedSquare", kSquare, true, 40.0},
                    ShapeCase{"singlePoint", {{7, 7}}, true, 0.0},
                    ShapeCase{"empty", {}, false, 0.0}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.title); });

TEST(MotionPath, WalksSkipTheRepeatedPointOfAClosedPathAndWrapOnAnOpenOne)
{
    Ref<MotionPath> square = pathOf(kSquare);
    // Point 4 is point 0 again, so the step after 3 goes straight to 0, and both 0 and 4 have 1
    // after them and 3 before them.
    EXPECT_EQ(square->next(3), 0);
    EXPECT_EQ(square->next(4), 1);
    EXPECT_EQ(square->previous(0), 3);
    EXPECT_EQ(square->previous(4), 3);

    Ref<MotionPath> open = pathOf({{0, 0}, {3, 4}, {3, 10}});
    EXPECT_EQ(open->next(1), 2);
    EXPECT_EQ(open->next(2), 0);
    EXPECT_EQ(open->previous(0), 2);
}

TEST(MotionPath, BoundsRoundTheExtremesToEven)
{
    Ref<MotionPath> path = new MotionPath;
    ASSERT_TRUE(path->addPoint(3, 4));
    EXPECT_EQ(path->getBounds(), (Rect{3, 4, 0, 0}));

    path = pathOf({{0.4f, 0.6f}, {10.5f, 2.5f}});
    // Halves go to the even neighbour: 10.5 becomes 10 and 2.5 becomes 2. The edges are rounded
    // first and the size is their difference, so the height is 2 - 1 = 1.
    EXPECT_EQ(path->getBounds(), (Rect{0, 1, 10, 1}));

    // Points written directly count once the bounds are recomputed.
    ASSERT_TRUE(path->resize(3));
    path->getPoints()[2] = {-3.5f, 20.2f};
    path->updateBounds();
    EXPECT_EQ(path->getBounds(), (Rect{-4, 1, 14, 19}));

    ASSERT_TRUE(path->resize(0));
    // With no points left the bounds fall back to an empty rectangle and do not keep the old
    // extremes.
    path->updateBounds();
    EXPECT_EQ(path->getCount(), 0);
    EXPECT_EQ(path->getBounds(), Rect{});
}

class MotionPathSmoothingTest : public testing::TestWithParam<int32_t> {};

// Steps such as 9, 11 and 18 are where adding 1 / steps up overshoots 1 and
// loses the last sample of a segment.
TEST_P(MotionPathSmoothingTest, KeepsTheGivenPointsAndSamplesStepsMinusOneBetweenEachPair)
{
    const int32_t steps = GetParam();
    const std::vector<PointF> given = {{0, 0}, {10, 0}, {10, 10}};
    Ref<MotionPath> path = pathOf(given);
    path->smooth(0, 2, steps, MotionPath::EndTangents::Zero);
    // Two segments of "steps" intervals share the middle point: 10 steps give 21 points, with the
    // given ones at 0, 10 and 20.
    ASSERT_EQ(path->getCount(), 2 * steps + 1);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(path->getPoint(i * steps).x, given[static_cast<size_t>(i)].x) << i;
        EXPECT_EQ(path->getPoint(i * steps).y, given[static_cast<size_t>(i)].y) << i;
    }
    // The first segment leaves (0, 0) with a zero tangent and arrives along
    // (10, 10) - (0, 0): x = -10 t^3 + 20 t^2, y = 10 t^3 - 10 t^2.
    const double t = 1.0 / steps;
    // For 2 steps t is 0.5, and the sample is (3.75, -1.25): the curve dips below the straight
    // line before it turns up.
    EXPECT_FLOAT_EQ(path->getPoint(1).x, static_cast<float>(-10 * t * t * t + 20 * t * t));
    EXPECT_FLOAT_EQ(path->getPoint(1).y, static_cast<float>(10 * t * t * t - 10 * t * t));
}

INSTANTIATE_TEST_SUITE_P(Steps, MotionPathSmoothingTest, testing::Values(10, 9, 11, 18, 2));

TEST(MotionPath, SmoothingOfAClosedPathUsesTheNeighboursAcrossTheSeam)
{
    Ref<MotionPath> path = pathOf(kSquare);
    // Point 0 takes its tangent from points 3 and 1, not from its own repeat at the end. Four
    // segments of 10 steps and the closing point make 41.
    path->smooth(0, 4, 10, MotionPath::EndTangents::Neighbours);
    ASSERT_EQ(path->getCount(), 41);
    EXPECT_TRUE(path->isClosed());
    // With the tangents of the neighbours the curve bulges out of the square
    // on every side, the seam's included.
    EXPECT_LT(path->getBounds().x, 0);
    EXPECT_LT(path->getBounds().y, 0);
    EXPECT_GT(path->getBounds().right(), 10);
    EXPECT_GT(path->getBounds().bottom(), 10);
}

TEST(MotionPath, SmoothingKeepsOnlyTheRunAndClampsItToThePath)
{
    Ref<MotionPath> path = pathOf({{0, 0}, {1, 1}, {2, 0}, {3, 1}});
    // One step adds no samples, which leaves just points 1 and 2 and shows that points outside the
    // run are dropped. The bounds follow without a call to updateBounds.
    path->smooth(1, 2, 1, MotionPath::EndTangents::Zero);
    ASSERT_EQ(path->getCount(), 2);
    EXPECT_EQ(path->getPoint(0).x, 1.0f);
    EXPECT_EQ(path->getPoint(1).x, 2.0f);
    EXPECT_EQ(path->getBounds(), (Rect{1, 0, 1, 1}));

    path = pathOf({{0, 0}, {1, 1}, {2, 0}});
    // The run is cut to 0 to 2: two segments of 4 steps and the end point make 9.
    path->smooth(-5, 99, 4, MotionPath::EndTangents::Zero);
    EXPECT_EQ(path->getCount(), 9);
}

TEST(MotionPath, SmoothingWithoutARunChangesNothing)
{
    struct Case {
        std::vector<PointF> points;
        int32_t from;
        int32_t to;
    };
    // A run needs at least two points in ascending order: these are an empty path, a single point,
    // a reversed run and a run of one.
    const Case cases[] = {
        {{}, 0, 5},
        {{{4, 4}}, 0, 0},
        {{{0, 0}, {5, 5}, {9, 0}}, 2, 1},
        {{{0, 0}, {5, 5}, {9, 0}}, 1, 1},
    };
    for (const Case& c : cases) {
        Ref<MotionPath> path = pathOf(c.points);
        const Rect bounds = path->getBounds();
        path->smooth(c.from, c.to, 10, MotionPath::EndTangents::Zero);
        EXPECT_EQ(path->getCount(), static_cast<int32_t>(c.points.size()));
        EXPECT_EQ(path->getBounds(), bounds);
    }
}

TEST(MotionPath, CubicSamplesRunFromTheStartToExactlyTheEnd)
{
    std::vector<float> samples;
    // Nine steps give ten samples, both ends included. The ends are compared exactly, because a
    // sum of steps of 1 / 9 could miss them.
    MotionPath::addCubicSegment(2.0f, 5.0f, 1.0f, -1.0f, 9, samples);
    ASSERT_EQ(samples.size(), 10u);
    EXPECT_EQ(samples.front(), 2.0f);
    EXPECT_EQ(samples.back(), 5.0f);
}

} // namespace
