/*
 * Checks how a picture of fixed size is fitted into a window's client area: the largest centred
 * rectangle of the same shape, with black bands in what is left over. One WindowFit is built per
 * pair of sizes, and its shown() rectangle is the base for the mapping of points, the scaling of
 * pixels and the redraw area of a change. The pixel tests draw into a buffer through scaled() and
 * compare single pixels, so they depend on the exact rounding and blending.
 */
#include "platform/WindowFit.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tessaly2::platform;

namespace {

constexpr int32_t kPictureWidth = 800;
constexpr int32_t kPictureHeight = 600;

struct Point {
    int32_t x, y;
};

// Draws a whole client area the way a full repaint does, first the bands and then the picture
// within shown(), and returns its pixels row by row without padding.
std::vector<uint32_t> scaled(const WindowFit& fit, const std::vector<uint32_t>& picture)
{
    // The filler colour is neither a band nor an expected picture colour, so a pixel that neither
    // fillBands nor scale writes shows up in the comparisons.
    std::vector<uint32_t> client(static_cast<size_t>(fit.clientWidth() * fit.clientHeight()), 0x12345678u);
    // The pitch is in bytes, four for each 32-bit pixel, while the buffer itself is indexed in
    // pixels.
    fit.fillBands(client.data(), fit.clientWidth() * 4);
    fit.scale(picture.data(), client.data(), fit.clientWidth() * 4, fit.shown());
    return client;
}

} // namespace

// Where the picture shows at each size, and where a click there lands: in
// the picture under the pointer, and, in a band, outside the picture (so on
// no control) rather than clamped onto its edge.
TEST(WindowFit, PutsThePictureInTheMiddleAndMapsPointsBackToIt)
{
    struct Case {
        const char* name;
        int32_t clientWidth, clientHeight;
        FrameRect shown;
        std::vector<std::pair<Point, Point>> points; // client -> picture
    };
    // The expected points follow the centre of the client pixel: floor((client - shown + 0.5) *
    // picture size / shown size). At 1000 x 700 the picture is 700 * 800 / 600 = 933 wide and
    // starts at (1000 - 933) / 2 = 33. Client x 499 gives 466.5 * 800 / 933 = 400, and x 32 gives
    // -0.43, which must round down to -1; rounding towards zero would put that band pixel on the
    // picture's edge. In the sliver the height 3.75 becomes 4, and y 0 gives -297.5 * 150 =
    // -44625.
    const Case cases[] = {
        {"the picture's own size", 800, 600, {0, 0, 800, 600}, {{{0, 0}, {0, 0}}, {{799, 599}, {799, 599}}}},
        {"larger, same shape", 1024, 768, {0, 0, 1024, 768},
         {{{0, 0}, {0, 0}}, {{512, 384}, {400, 300}}, {{1023, 767}, {799, 599}}, {{1024, 768}, {800, 600}}}},
        {"smaller, same shape", 640, 480, {0, 0, 640, 480},
         {{{0, 0}, {0, 0}}, {{320, 240}, {400, 300}}, {{639, 479}, {799, 599}}}},
        {"wider: bands left and right", 1000, 700, {33, 0, 933, 700},
         {{{33, 0}, {0, 0}},
          {{499, 350}, {400, 300}},
          {{965, 699}, {799, 599}},
          {{0, 350}, {-28, 300}},
          {{32, 350}, {-1, 300}},
          {{966, 350}, {800, 300}},
          {{999, 350}, {828, 300}}}},
        {"taller: bands above and below", 800, 700, {0, 50, 800, 600},
         {{{400, 50}, {400, 0}}, {{400, 649}, {400, 599}}, {{400, 20}, {400, -30}}, {{400, 699}, {400, 649}}}},
        {"a maximised window", 1920, 1080, {240, 0, 1440, 1080},
         {{{240, 0}, {0, 0}}, {{960, 540}, {400, 300}}, {{1679, 1079}, {799, 599}}, {{100, 500}, {-78, 278}}}},
        {"a sliver", 5, 600, {0, 298, 5, 4}, {{{2, 299}, {400, 225}}, {{2, 0}, {400, -44625}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowFit fit(kPictureWidth, kPictureHeight, c.clientWidth, c.clientHeight);
        // The fit counts as identity exactly when both sizes agree; one equal side, as at 800 x
        // 700, is not enough.
        EXPECT_EQ(fit.identity(), c.clientWidth == kPictureWidth && c.clientHeight == kPictureHeight);
        EXPECT_EQ(fit.shown().x, c.shown.x);
        EXPECT_EQ(fit.shown().y, c.shown.y);
        EXPECT_EQ(fit.shown().width, c.shown.width);
        EXPECT_EQ(fit.shown().height, c.shown.height);
        for (const auto& [client, picture] : c.points) {
            // toPicture changes its arguments in place, so it gets copies and the client point
            // stays available for the failure text.
            int32_t x = client.x, y = client.y;
            fit.toPicture(x, y);
            EXPECT_EQ(x, picture.x) << client.x << ", " << client.y;
            EXPECT_EQ(y, picture.y) << client.x << ", " << client.y;
        }
    }
    // Nothing known yet: points stay as they are.
    int32_t x = 17, y = 23;
    // A picture size of zero gives no scale to divide by, so this case must be caught before any
    // mapping is done.
    WindowFit(0, 0, 1024, 768).toPicture(x, y);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 23);
}

TEST(WindowFit, ScalesSmoothlyIntoTheMiddleWithBlackBands)
{
    // Two pixels side by side, shown four times as large in a wider window:
    // their own colours at the outer quarters, a blend between them, black
    // bands beside.
    const std::vector<uint32_t> two{0xFF000000u, 0xFFFFFFFFu};
    // The scale is the smaller of 12 / 2 and 4 / 1, so the picture becomes 8 x 4 and leaves two
    // columns on each side.
    const WindowFit wide(2, 1, 12, 4);
    // The left pixel is as black as the band beside it, so the colours alone could not show where
    // the picture starts; these two checks settle it.
    ASSERT_EQ(wide.shown().x, 2);
    ASSERT_EQ(wide.shown().width, 8);
    const std::vector<uint32_t> client = scaled(wide, two);
    for (int32_t y = 0; y < 4; ++y) {
        const uint32_t* row = client.data() + y * 12;
        EXPECT_EQ(row[0], 0xFF000000u);
        EXPECT_EQ(row[1], 0xFF000000u);
        EXPECT_EQ(row[2], 0xFF000000u); // the left pixel's own colour up to its centre
        EXPECT_EQ(row[3], 0xFF000000u);
        EXPECT_EQ(row[8], 0xFFFFFFFFu);
        EXPECT_EQ(row[9], 0xFFFFFFFFu);
        EXPECT_EQ(row[10], 0xFF000000u); // band
        EXPECT_EQ(row[11], 0xFF000000u);
        // Rising between the centres.
        EXPECT_LT(row[4] & 0xFF, row[5] & 0xFF);
        EXPECT_LT(row[5] & 0xFF, row[6] & 0xFF);
        EXPECT_LT(row[6] & 0xFF, row[7] & 0xFF);
        // Column 5 is the picture's column 3, whose centre lies at 3.5 / 4 - 0.5 = 0.375 between
        // the two pixel centres; 255 * 96 / 256 = 95.6 is cut to 95.
        EXPECT_EQ(row[5] & 0xFF, 0x5F); // 3/8 of the way: 96 of 256 of 255
    }

    // Larger or smaller, a picture of one colour stays that colour, opaque;
    // the same size is an exact copy.
    const std::vector<uint32_t> flat(static_cast<size_t>(kPictureWidth * kPictureHeight), 0x00336699u);
    // One clear enlargement with bands, one reduction, and one enlargement by a single pixel,
    // where a rounding error in the blend weights would tint the flat colour.
    for (const auto& [width, height] : std::vector<std::pair<int32_t, int32_t>>{{1000, 700}, {333, 250}, {801, 601}}) {
        const WindowFit fit(kPictureWidth, kPictureHeight, width, height);
        const std::vector<uint32_t> shown = scaled(fit, flat);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const bool inside = x >= fit.shown().x && x < fit.shown().x + fit.shown().width &&
                                    y >= fit.shown().y && y < fit.shown().y + fit.shown().height;
                // ASSERT ends the test at the first wrong pixel; EXPECT could print hundreds of
                // thousands of failures.
                ASSERT_EQ(shown[static_cast<size_t>(y * width + x)], inside ? 0xFF336699u : 0xFF000000u)
                    << width << " x " << height << " at " << x << ", " << y;
            }
    }
    std::vector<uint32_t> pattern(64 * 48);
    // The multiplication scatters the index over the colour bits, so neighbouring pixels differ
    // and a shifted or blended copy cannot pass for the original.
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    EXPECT_EQ(scaled(WindowFit(64, 48, 64, 48), pattern), pattern);
}

// A change of some picture pixels needs only toClient's rectangle drawn
// again: every client pixel outside it comes out the same.
TEST(WindowFit, AChangedPartReachesOnlyTheClientPixelsItsRectangleHolds)
{
    constexpr int32_t kWidth = 40, kHeight = 30;
    std::vector<uint32_t> before(kWidth * kHeight);
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    // Two opposite corners, a block in the interior and a strip over the full width, so the
    // rectangle is tried against the picture's edges as well.
    const FrameRect changes[] = {{0, 0, 1, 1}, {39, 29, 1, 1}, {10, 7, 5, 3}, {0, 12, 40, 2}};
    const std::pair<int32_t, int32_t> sizes[] = {{40, 30}, {97, 61}, {23, 19}, {80, 60}, {41, 100}};
    for (const auto& [clientWidth, clientHeight] : sizes) {
        const WindowFit fit(kWidth, kHeight, clientWidth, clientHeight);
        const std::vector<uint32_t> old = scaled(fit, before);
        for (const FrameRect& change : changes) {
            SCOPED_TRACE(::testing::Message() << clientWidth << " x " << clientHeight << ", change at " << change.x
                                              << ", " << change.y);
            std::vector<uint32_t> after = before;
            // The XOR flips all the colour bits and leaves the alpha alone, so each pixel in the
            // rectangle is certain to change.
            for (int32_t y = change.y; y < change.y + change.height; ++y)
                for (int32_t x = change.x; x < change.x + change.width; ++x)
                    after[static_cast<size_t>(y * kWidth + x)] ^= 0x00FFFFFFu;
            const std::vector<uint32_t> now = scaled(fit, after);
            // The rectangle must be wider than the changed pixels' own share, because blending
            // carries a change into the neighbours. At 80 x 60, picture column 0 covers client
            // columns 0 and 1, yet column 2 lies at 2.5 / 2 - 0.5 = 0.75 and still takes a quarter
            // of it.
            const FrameRect area = fit.toClient(change);
            for (int32_t y = 0; y < clientHeight; ++y)
                for (int32_t x = 0; x < clientWidth; ++x) {
                    const bool inArea =
                        x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
                    // Pixels inside the area are not compared, so a rectangle larger than needed
                    // passes too; one that is too small fails.
                    if (!inArea) {
                        ASSERT_EQ(now[static_cast<size_t>(y * clientWidth + x)],
                                  old[static_cast<size_t>(y * clientWidth + x)])
                            << x << ", " << y;
                    }
                }
        }
    }
}
