/*
 * Feeds generated pictures to PresentedFrame and checks both the pixels it keeps and the
 * rectangles it reports for redrawing. store() converts a picture to opaque 32-bit pixels and
 * notes which tiles differ from the kept ones, takeChanged() hands those tiles over as rectangles
 * and forgets them, and copy() returns the kept pixels. The expected results come from plain loops
 * over the source bytes, independent of the vector code. The parameterised tests run once with
 * AVX2 allowed and once without, so both paths must give the same answers.
 */
#include "platform/CpuFeatures.h"
#include "platform/PresentedFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace tessaly2;
using namespace tessaly2::platform;

namespace {

// A linear congruential generator that relies on unsigned arithmetic wrapping at 32 bits. The
// caller's state advances, so a fixed seed repeats the same pictures on each run.
uint32_t nextRandom(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state;
}

// Rows `pitch` bytes apart of random bytes: every alpha byte random too.
std::vector<uint8_t> randomFrame(int32_t height, int32_t pitch, uint32_t seed)
{
    // Covers the padding at the end of each row too, so padding taken for pixels would show up as
    // wrong values.
    std::vector<uint8_t> bytes(static_cast<size_t>(pitch) * static_cast<size_t>(height));
    // Takes the top byte of each number, because the low bits of such a generator repeat after
    // very short cycles. The seed was passed by value, so the caller's copy does not move.
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(nextRandom(seed) >> 24);
    return bytes;
}

uint32_t pixelAt(const std::vector<uint8_t>& bytes, int32_t pitch, int32_t x, int32_t y)
{
    uint32_t p;
    // Rows are pitch bytes apart, not width * 4: with a pitch of 48, pixel (2, 1) starts at byte
    // 48 + 8 = 56. Copying the bytes avoids reading a uint32_t through a byte pointer.
    std::memcpy(&p, bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch) + 4 * static_cast<size_t>(x), 4);
    return p;
}

// The parameter says whether AVX2 may be used. The switch is global, so TearDown allows it again
// for tests outside this fixture.
class PresentedFrameTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { allowAvx2(GetParam()); }
    void TearDown() override { allowAvx2(true); }
};

} // namespace

TEST_P(PresentedFrameTest, KeepsEachFrameOpaqueWhateverItsWidthPitchAndTheSizeBefore)
{
    // Widths about the vector loops' blocks; padded and unpadded rows; each
    // frame replaces one of another size in the kept buffers.
    struct Case {
        int32_t width, height, padBytes;
    };
    // Sizes rise and fall from one case to the next, so stale pixels from a larger frame or a
    // buffer left too small would be noticed.
    const Case cases[] = {{1, 2, 0}, {9, 3, 12}, {4, 5, 0}, {33, 4, 4}, {8, 1, 0}, {17, 6, 20}, {3, 1, 8}};
    PresentedFrame frame;
    uint32_t seed = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " pad " << c.padBytes);
        // The pitch is in bytes: 9 pixels and 12 bytes of padding make 48.
        const int32_t pitch = c.width * 4 + c.padBytes;
        const std::vector<uint8_t> source = randomFrame(c.height, pitch, seed++);
        // The size differs from the frame before, so the answer has to be Changed whatever the
        // pixels are.
        ASSERT_EQ(frame.store(source.data(), c.width, c.height, pitch, PixelFormat::Argb8888),
                  PresentedFrame::Stored::Changed);
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> kept = frame.copy(width, height);
        ASSERT_EQ(width, c.width);
        ASSERT_EQ(height, c.height);
        ASSERT_EQ(kept.size(), static_cast<size_t>(c.width * c.height));
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                ASSERT_EQ(kept[static_cast<size_t>(y * c.width + x)], pixelAt(source, pitch, x, y) | 0xFF000000u)
                    << x << ", " << y;
    }
}

TEST(PresentedFrame, WidensRgb565AndIgnoresAnEmptyFrame)
{
    // Widening repeats a channel's top bits below it, so that full stays full. 0x8410 has red 16,
    // green 32 and blue 16: 16 * 8 + 4 = 0x84 for red and blue, and 32 * 4 + 2 = 0x82 for green.
    const uint16_t source[] = {0xF800, 0x07E0, 0x001F, 0x8410, 0x0000, 0xFFFF};
    PresentedFrame frame;
    ASSERT_EQ(frame.store(source, 3, 2, 6, PixelFormat::Rgb565), PresentedFrame::Stored::Changed);
    // A width of 0 must leave the kept picture alone; the next store of the first picture
    // therefore still answers Same.
    EXPECT_EQ(frame.store(source, 0, 2, 6, PixelFormat::Rgb565), PresentedFrame::Stored::Empty);
    EXPECT_EQ(frame.store(source, 3, 2, 6, PixelFormat::Rgb565), PresentedFrame::Stored::Same);
    int taken = 0;
    // The change from the first store is still waiting: neither the empty frame nor the equal one
    // may clear it.
    EXPECT_TRUE(frame.takeChanged([&](const uint32_t* pixels, int32_t width, int32_t height,
                                      const std::vector<FrameRect>& changed) {
        ++taken;
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0].width, 3);
        EXPECT_EQ(changed[0].height, 2);
        EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 6),
                  (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF848284u, 0xFF000000u, 0xFFFFFFFFu}));
    }));
    // The changes were handed over above, so the callback must not run a second time; taken stays
    // at 1.
    EXPECT_FALSE(frame.takeChanged([&](const uint32_t*, int32_t, int32_t, const std::vector<FrameRect>&) { ++taken; }));
    EXPECT_EQ(taken, 1);
}

namespace {

// A block of pixels that a test changes, in pixels and not in tiles.
struct Spot {
    int32_t x, y, width, height;
};

// The rectangles' pixels, one bit each, in a frame of width x height.
std::vector<bool> covered(const std::vector<FrameRect>& rects, int32_t width, int32_t height)
{
    std::vector<bool> out(static_cast<size_t>(width * height));
    // Overlapping rectangles set the same bit twice, which lets the caller find overlap by
    // comparing areas. The rectangles must lie inside the frame, as the index is not checked.
    for (const FrameRect& r : rects)
        for (int32_t y = r.y; y < r.y + r.height; ++y)
            for (int32_t x = r.x; x < r.x + r.width; ++x)
                out[static_cast<size_t>(y * width + x)] = true;
    return out;
}

} // namespace

// What a window draws again is what changed: every changed pixel lies in a
// rectangle handed over, the rectangles keep to the changed tiles and do not
// overlap, changes of two frames between draws add up, and a frame like the
// one kept changes nothing.
TEST_P(PresentedFrameTest, HandsOverTheTilesThatChangedSinceTheLastDraw)
{
    // Neither side is a multiple of the tile size: with tiles of 32 x 16 the last column is 11
    // pixels wide and the last row 7 high. The padding keeps the pitch apart from the width.
    constexpr int32_t kWidth = 203, kHeight = 71, kPitch = kWidth * 4 + 12;
    struct Case {
        const char* name;
        std::vector<Spot> firstFrame;  // changed in the frame before the draw ...
        std::vector<Spot> secondFrame; // ... and in the one after it
        size_t rects;                  // handed over, at most
    };
    // Touching tiles have to be joined: the pulse covers columns 60 to 99 and rows 10 to 39, nine
    // tiles in one rectangle. The L needs two, since a single one would take in an unchanged tile.
    const Case cases[] = {
        {"nothing", {}, {}, 0},
        {"one pixel", {{100, 40, 1, 1}}, {}, 1},
        {"the last pixel of a row in a partial tile", {{202, 70, 1, 1}}, {}, 1},
        {"a pulse across tiles", {{60, 10, 40, 30}}, {}, 1},
        {"two far apart", {{0, 0, 3, 3}, {190, 60, 5, 5}}, {}, 2},
        {"two frames between draws", {{5, 5, 2, 2}}, {{150, 50, 2, 2}}, 2},
        {"the whole frame", {{0, 0, kWidth, kHeight}}, {}, 1},
        {"an L of tiles", {{0, 0, 64, 16}, {0, 16, 32, 16}}, {}, 2},
    };
    uint32_t seed = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresentedFrame frame;
        std::vector<uint8_t> source = randomFrame(kHeight, kPitch, seed++);
        ASSERT_EQ(frame.store(source.data(), kWidth, kHeight, kPitch, PixelFormat::Argb8888),
                  PresentedFrame::Stored::Changed);
        // The first frame counts as changed throughout. Taking that away here leaves just the
        // later changes to be handed over.
        ASSERT_TRUE(frame.takeChanged([](const uint32_t*, int32_t, int32_t, const std::vector<FrameRect>&) {}));
        std::vector<bool> changed(static_cast<size_t>(kWidth * kHeight));
        // Both frames are stored before anything is taken. The second builds on the first in the
        // same source, and an empty list stores an identical picture, which must answer Same
        // without dropping earlier changes.
        for (const auto* spots : {&c.firstFrame, &c.secondFrame}) {
            for (const Spot& s : *spots)
                for (int32_t y = s.y; y < s.y + s.height; ++y)
                    for (int32_t x = s.x; x < s.x + s.width; ++x) {
                        // Only the alpha byte stays as it was: the kept pixel is opaque anyway.
                        source[static_cast<size_t>(y * kPitch + x * 4)] ^= 0x5A;
                        changed[static_cast<size_t>(y * kWidth + x)] = true;
                    }
            const PresentedFrame::Stored stored =
                frame.store(source.data(), kWidth, kHeight, kPitch, PixelFormat::Argb8888);
            EXPECT_EQ(stored, spots->empty() ? PresentedFrame::Stored::Same : PresentedFrame::Stored::Changed);
        }
        bool taken = false;
        // The return value is not needed, because taken records whether the callback ran. With
        // nothing changed it must not run at all.
        frame.takeChanged([&](const uint32_t* pixels, int32_t, int32_t, const std::vector<FrameRect>& rects) {
            taken = true;
            EXPECT_LE(rects.size(), c.rects);
            const std::vector<bool> handed = covered(rects, kWidth, kHeight);
            size_t area = 0;
            for (const FrameRect& r : rects)
                area += static_cast<size_t>(r.width * r.height);
            // The sum counts a shared pixel once for each rectangle, the bitmap counts it once, so
            // the two agree only without overlap.
            EXPECT_EQ(area, static_cast<size_t>(std::count(handed.begin(), handed.end(), true))) << "overlap";
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    const size_t i = static_cast<size_t>(y * kWidth + x);
                    // The whole kept picture is compared, not just the rectangles, so a change
                    // that was reported but not copied is found as well.
                    ASSERT_EQ(pixels[i], pixelAt(source, kPitch, x, y) | 0xFF000000u) << x << ", " << y;
                    if (changed[i]) {
                        ASSERT_TRUE(handed[i]) << x << ", " << y;
                    }
                    // Nothing handed over lies outside a changed tile.
                    bool tileChanged = false;
                    // Integer division rounds down to the tile's left edge: with tiles 32 wide, x
                    // = 100 gives 3 * 32 = 96.
                    const int32_t tx = x / PresentedFrame::kTileWidth * PresentedFrame::kTileWidth;
                    const int32_t ty = y / PresentedFrame::kTileHeight * PresentedFrame::kTileHeight;
                    // Cut off at the frame's edge, as the last tiles of a row or column may be
                    // partial.
                    for (int32_t v = ty; v < std::min(ty + PresentedFrame::kTileHeight, kHeight); ++v)
                        for (int32_t u = tx; u < std::min(tx + PresentedFrame::kTileWidth, kWidth); ++u)
                            tileChanged = tileChanged || changed[static_cast<size_t>(v * kWidth + u)];
                    if (handed[i]) {
                        ASSERT_TRUE(tileChanged) << x << ", " << y;
                    }
                }
        });
        EXPECT_EQ(taken, c.rects > 0);
        // Nothing is pending after the draw above, so this shows that a full redraw can be asked
        // for without storing a new picture, and comes as one rectangle.
        frame.markAllChanged();
        EXPECT_TRUE(frame.takeChanged([&](const uint32_t*, int32_t, int32_t, const std::vector<FrameRect>& rects) {
            ASSERT_EQ(rects.size(), 1u);
            EXPECT_EQ(rects[0].width, kWidth);
            EXPECT_EQ(rects[0].height, kHeight);
        }));
    }
}

// Frames that differ from the one before only inside the parts named,
// which lie at odd places about the tiles and the frame's edges: the kept
// frame equals each new one, and every tile with a change is handed over.
TEST_P(PresentedFrameTest, LookingOnlyInsideTheWrittenPartsStillFindsEveryChange)
{
    for (const PixelFormat format : {PixelFormat::Argb8888, PixelFormat::Rgb565}) {
        SCOPED_TRACE(format == PixelFormat::Rgb565 ? "16-bit" : "32-bit");
        constexpr int32_t kWidth = 101, kHeight = 53;
        // Both formats run the same rounds; the pitch is 416 bytes at 32 bits and 214 at 16 bits.
        const int32_t bytes = format == PixelFormat::Rgb565 ? 2 : 4;
        const int32_t pitch = kWidth * bytes + 12;
        std::vector<uint8_t> source = randomFrame(kHeight, pitch, 9);
        PresentedFrame frame;
        frame.store(source.data(), kWidth, kHeight, pitch, format);
        // Clears the change left by the first store, so each round below reports its own changes
        // alone.
        frame.takeChanged([](const uint32_t*, int32_t, int32_t, const std::vector<FrameRect>&) {});
        uint32_t seed = 77;
        for (int32_t round = 0; round < 40; ++round) {
            SCOPED_TRACE(round);
            std::vector<FrameArea> parts;
            // One flag a tile, rounded up to take in partial tiles: (101 + 31) / 32 = 4 columns
            // and (53 + 15) / 16 = 4 rows.
            std::vector<uint8_t> tileChanged(static_cast<size_t>((kWidth + 31) / 32 * ((kHeight + 15) / 16)), 0);
            // From 0 to 3 parts. With none, the source stays as it was and the store must answer
            // Same.
            const int32_t count = static_cast<int32_t>(nextRandom(seed) % 4);
            for (int32_t i = 0; i < count; ++i) {
                // The left edge runs from -10 to 110 and the top from -5 to 57, so parts may stick
                // out of the frame or miss it altogether. They go to store() uncut. Braces
                // evaluate from left to right, so the numbers are drawn in a fixed order.
                FrameArea part{static_cast<int32_t>(nextRandom(seed) % (kWidth + 20)) - 10,
                               static_cast<int32_t>(nextRandom(seed) % (kHeight + 10)) - 5,
                               static_cast<int32_t>(nextRandom(seed) % 40) + 1,
                               static_cast<int32_t>(nextRandom(seed) % 20) + 1};
                parts.push_back(part);
                // Changes every pixel of the part inside the frame.
                for (int32_t y = std::max(part.y, 0); y < std::min(part.y + part.height, kHeight); ++y) {
                    for (int32_t x = std::max(part.x, 0); x < std::min(part.x + part.width, kWidth); ++x) {
                        uint8_t* p = source.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch) +
                                     static_cast<size_t>(x * bytes);
                        p[0] = static_cast<uint8_t>(p[0] ^ 0x5A);
                        // Tiles are numbered row by row: pixel (70, 20) lies in column 2 of row 1,
                        // which is index 1 * 4 + 2 = 6.
                        tileChanged[static_cast<size_t>(y / 16 * ((kWidth + 31) / 32) + x / 32)] = 1;
                    }
                }
            }
            const PresentedFrame::Stored stored = frame.store(source.data(), kWidth, kHeight, pitch, format,
                                                              parts.data(), static_cast<int32_t>(parts.size()));
            // A new frame given the whole source without any parts serves as the reference. If the
            // parts made the store above skip a changed pixel, the two copies differ.
            PresentedFrame whole;
            whole.store(source.data(), kWidth, kHeight, pitch, format);
            int32_t w = 0, h = 0;
            ASSERT_EQ(frame.copy(w, h), whole.copy(w, h));
            std::vector<FrameRect> handed;
            // The list is copied out because the checks come after the callback has returned.
            const bool taken = frame.takeChanged(
                [&](const uint32_t*, int32_t, int32_t, const std::vector<FrameRect>& rects) { handed = rects; });
            const bool anyChange = std::find(tileChanged.begin(), tileChanged.end(), 1) != tileChanged.end();
            EXPECT_EQ(stored == PresentedFrame::Stored::Changed, anyChange);
            EXPECT_EQ(taken, anyChange);
            // Looks for changed tiles that were missed. Tiles handed over needlessly do not fail
            // here; the test before this one covers those.
            for (int32_t ty = 0; ty < (kHeight + 15) / 16; ++ty) {
                for (int32_t tx = 0; tx < (kWidth + 31) / 32; ++tx) {
                    if (!tileChanged[static_cast<size_t>(ty * ((kWidth + 31) / 32) + tx)])
                        continue;
                    // Tests just the tile's top left corner, which is enough as long as the
                    // rectangles are made of whole tiles.
                    const bool covered = std::any_of(handed.begin(), handed.end(), [&](const FrameRect& r) {
                        return tx * 32 >= r.x && tx * 32 < r.x + r.width && ty * 16 >= r.y && ty * 16 < r.y + r.height;
                    });
                    EXPECT_TRUE(covered) << "tile " << tx << ", " << ty;
                }
            }
        }
    }
}

// Runs each TEST_P of the fixture with false and then true, and names the runs after the
// instruction set. The plain TEST for RGB565 is not part of this and runs once.
INSTANTIATE_TEST_SUITE_P(BaselineAndWidest, PresentedFrameTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Avx2" : "Sse2"; });
