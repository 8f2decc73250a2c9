/*
 * Checks the 32-bit canvas and the row loops in rows32 that process its pixels. The first tests
 * draw on tiny surfaces and compare with literal words. The later ones run random rows and blits
 * with AVX2 disallowed and then allowed, comparing with plain reference code, with the other form
 * or with a second target. That switch outlives a single call, so these tests set it before the
 * drawing under test and allow AVX2 again at their end.
 */
#include "graphics/Canvas32.h"
#include "graphics/ChannelMask.h"
#include "graphics/MemorySurface16.h"
#include "graphics/Pixel.h"
#include "graphics/Rows32.h"
#include "platform/CpuFeatures.h"
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessaly2;
using korvane::testing::makeSurface32;
using korvane::testing::pixel32;
using korvane::testing::setPixel32;
using korvane::testing::TestRandom;

namespace {

// The per-pixel rules written plainly, pair rule included, to hold the
// vector loops to.
uint32_t referenceGlobal(uint32_t d, uint32_t s, int32_t a)
{
    // Blends all four bytes alike, alpha included. The two products are shifted separately, which
    // matters for rounding: target 1, source 2 and alpha 128 give 1 + 1 - 0 = 2, while one shift
    // of the difference would leave 1.
    uint32_t r = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const int32_t dc = (d >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
        r |= static_cast<uint32_t>(std::min(255, dc + ((sc * a) >> 8) - ((dc * a) >> 8))) << shift;
    }
    return r;
}

void referencePixelAlpha(uint32_t* d, const uint32_t* s, int32_t n, int32_t g)
{
    // Pixels are taken in pairs from the start of the row, so the result for a pixel can depend on
    // its neighbour.
    for (int32_t i = 0; i < n; i += 2) {
        // The product never reaches 255: full pixel alpha with full global alpha gives 255 * 255
        // >> 8 = 254.
        const int32_t a0 = ((s[i] >> 24) * g) >> 8;
        // A last pixel without a partner is blended even when it is opaque.
        if (i + 1 == n) {
            d[i] = blend32(d[i], s[i], a0);
            break;
        }
        const int32_t a1 = ((s[i + 1] >> 24) * g) >> 8;
        // 254 arises only when both the pixel's alpha and the global alpha are 255, so this is the
        // test for a fully opaque pair. Such a pair takes the source colours exactly; blending
        // with 254 would lose a little.
        if (a0 == 254 && a1 == 254) {
            d[i] = keepAlpha32(d[i], s[i]);
            d[i + 1] = keepAlpha32(d[i + 1], s[i + 1]);
        } else {
            d[i] = blend32(d[i], s[i], a0);
            d[i + 1] = blend32(d[i + 1], s[i + 1], a1);
        }
    }
}

} // namespace

TEST(Canvas32, OpaqueSourcePairsAreCopiedAndTheOddLastPixelIsBlended)
{
    Ref<MemorySurface32> source = makeSurface32(5, 1, 0xFFFF0000u);
    // The alpha of 0x22 shows whether a copy or a blend touches the target's top byte; neither
    // may.
    Ref<MemorySurface32> target = makeSurface32(5, 1, 0x22000000u);
    Ref<Canvas> canvas(target->createCanvas());
    canvas->drawImage(source.get(), 0, 0);
    // Five pixels make two pairs, copied exactly, and one pixel left over.
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(pixel32(*target, x, 0), 0x22FF0000u);
    EXPECT_EQ(pixel32(*target, 4, 0), 0x22FD0000u) << "blended with 254: 253";
}

TEST(Canvas32, APairWithOneTranslucentPixelBlendsBoth)
{
    Ref<MemorySurface32> source = makeSurface32(2, 1, 0xFFFF0000u);
    // This pixel's alpha becomes 128 * 255 >> 8 = 127, so its red is 255 * 127 >> 8 = 126, or
    // 0x7E. Its opaque partner loses the exact copy and is blended with 254, giving 0xFD.
    setPixel32(*source, 1, 0, 0x80FF0000u);
    Ref<MemorySurface32> target = makeSurface32(2, 1);
    Ref<Canvas> canvas(target->createCanvas());
    canvas->drawImage(source.get(), 0, 0);
    EXPECT_EQ(pixel32(*target, 0, 0), 0x00FD0000u);
    EXPECT_EQ(pixel32(*target, 1, 0), 0x007E0000u);
}

TEST(Canvas32, OpaqueAndGlobalAlphaRules)
{
    Ref<MemorySurface32> source = makeSurface32(3, 1, 0xFF123456u);
    // With per-pixel alpha off, the source's 0xFF alpha byte plays no part and the row is drawn as
    // opaque.
    source->setPerPixelAlpha(false);
    Ref<MemorySurface32> target = makeSurface32(3, 1, 0x00000000u);
    Ref<Canvas> canvas(target->createCanvas());
    canvas->drawImage(source.get(), 0, 0);
    EXPECT_EQ(pixel32(*target, 2, 0), 0x00123456u) << "target alpha kept";

    // Start from zero again so that the blend below does not build on the first draw.
    korvane::testing::fill32(*target, 0);
    // Each byte becomes 255 * 128 >> 8 = 127, or 0x7F, over zero.
    canvas->setAlpha(128);
    Ref<MemorySurface32> white = makeSurface32(3, 1, 0xFFFFFFFFu);
    white->setPerPixelAlpha(false);
    canvas->drawImage(white.get(), 0, 0);
    EXPECT_EQ(pixel32(*target, 1, 0), 0x7F7F7F7Fu) << "the global blend takes the alpha byte too";
}

TEST(Canvas32, CopyImageCopiesAll32BitsOfTheClippedBlockAndNothingElse)
{
    // Whole rows of equal widths are copied as one run; the others row by row.
    struct Case {
        const char* name;
        int32_t sourceWidth, targetWidth;
        Rect from;
        Point to;
    };
    // The second case asks for five rows at row 3 of a target five high, so just two may be
    // written. The third has four target columns for six source columns, so a row must not run on
    // into the next.
    const Case cases[] = {
        {"whole rows", 6, 6, {0, 1, 6, 3}, {0, 2}},
        {"whole rows past the target's end", 6, 6, {0, 0, 6, 5}, {0, 3}},
        {"a narrower target", 6, 4, {0, 1, 6, 3}, {0, 2}},
        {"part of each row", 6, 6, {1, 1, 4, 3}, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<MemorySurface32> source = makeSurface32(c.sourceWidth, 5);
        // Each position gets its own value: (2, 1) is 18, or 0x12 in each byte, and becomes
        // 0x92121212. The forced top bit keeps source pixels apart from the 0x5A5A5A5A background.
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < c.sourceWidth; ++x)
                setPixel32(*source, x, y, 0x01010101u * static_cast<uint32_t>(y * 16 + x) | 0x80000000u);
        Ref<MemorySurface32> target = makeSurface32(c.targetWidth, 5, 0x5A5A5A5Au);
        Ref<Canvas> canvas(target->createCanvas());
        canvas->copyImage(source.get(), c.to, c.from);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < c.targetWidth; ++x) {
                // Maps a target position back to the source. In the last case, target (2, 0) comes
                // from (2 - 2 + 1, 0 - 0 + 1) = (1, 1). Positions outside the block must still
                // hold the background.
                const int32_t sx = x - c.to.x + c.from.x, sy = y - c.to.y + c.from.y;
                const bool inside = sx >= c.from.x && sx < c.from.x + c.from.w && sy >= c.from.y &&
                                    sy < c.from.y + c.from.h && sy < 5;
                ASSERT_EQ(pixel32(*target, x, y), inside ? pixel32(*source, sx, sy) : 0x5A5A5A5Au) << x << ", " << y;
            }
    }

    // Within one surface, whole rows one row down: copied row by row from
    // the top, each row takes the one above as it is by then.
    Ref<MemorySurface32> surface = makeSurface32(3, 4);
    // Numbers the pixels from 0, so the top row holds 0, 1, 2. After the copy each row repeats it,
    // which is why the expected value is just x. Copying the block as if through a buffer would
    // instead leave 3, 4, 5 in row 2.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 3; ++x)
            setPixel32(*surface, x, y, static_cast<uint32_t>(y * 3 + x));
    Ref<Canvas> canvas(surface->createCanvas());
    canvas->copyImage(surface.get(), Point{0, 1}, Rect{0, 0, 3, 3});
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(pixel32(*surface, x, y), static_cast<uint32_t>(x)) << x << ", " << y;
}

TEST(Canvas32, MaskFillAtFullCoverageBlendsWith254)
{
    Ref<MemorySurface32> glyphs = makeSurface32(3, 1, 0xFF000000u);
    setPixel32(*glyphs, 1, 0, 0x00000000u);
    // The mask takes its coverage from channel 0, the alpha byte: 255, 0, 255.
    Ref<ChannelMask> mask(createChannelMask(*glyphs, 0));
    Ref<MemorySurface32> target = makeSurface32(3, 1, 0x11000000u);
    Ref<Canvas> canvas(target->createCanvas());
    canvas->setColor(Color(0xFFFFFF));
    canvas->fillMasked(mask.get(), 0, 0);
    // Coverage 255 at canvas alpha 255 gives 254, and 255 * 254 >> 8 is 253, or 0xFD. The target's
    // alpha of 0x11 stays.
    EXPECT_EQ(pixel32(*target, 0, 0), 0x11FDFDFDu);
    EXPECT_EQ(pixel32(*target, 1, 0), 0x11000000u);
}

TEST(Canvas32, ChannelOperations)
{
    Ref<MemorySurface32> source = makeSurface32(2, 1, 0x40506070u);
    Ref<MemorySurface32> target = makeSurface32(2, 1, 0x40102080u);
    Ref<Canvas> canvas(target->createCanvas());
    // Holds the source's blue, 0x70, for use as values for another channel.
    Ref<ChannelMask> mask(createChannelMask(*source, 3));
    // Channels run from 0 for alpha through red and green to 3 for blue. The calls with channel 4
    // must change nothing, which the first check confirms.
    canvas->copyChannel(source.get(), 4, 0, 0);
    canvas->setChannel(mask.get(), 4, 0, 0);
    canvas->minChannel(source.get(), 4, 0, 0);
    canvas->maxChannel(source.get(), 4, 0, 0);
    canvas->maxChannel(source.get(), 0, 0, 0); // equal alphas: untouched
    EXPECT_EQ(pixel32(*target, 0, 0), 0x40102080u);
    // Red becomes max(0x10, 0x50) = 0x50 and blue min(0x80, 0x70) = 0x70; green and alpha stay.
    canvas->maxChannel(source.get(), 1, 0, 0);
    canvas->minChannel(source.get(), 3, 0, 0);
    EXPECT_EQ(pixel32(*target, 0, 0), 0x40502070u);
    // Green is copied as 0x60, then the mask's 0x70 is written into alpha, although it was taken
    // from blue.
    canvas->copyChannel(source.get(), 2, 0, 0);
    canvas->setChannel(mask.get(), 0, 0, 0);
    EXPECT_EQ(pixel32(*target, 1, 0), 0x70506070u);
}

TEST(Canvas32, PrepareSourceDropsAForeignCopyOnly)
{
    Ref<MemorySurface32> image = makeSurface32(2, 2, 0xFF808080u);
    Ref<Canvas> canvas(image->createCanvas());
    // A 32-bit image needs no conversion for this canvas, so it serves as its own display copy.
    canvas->prepareSource(image.get());
    EXPECT_EQ(image->getDisplayCopy(), image.get());
    Ref<MemorySurface16> copy(convertSurfaceTo16(*image));
    // Gives the image a copy in the wrong format, as drawing on a 16-bit canvas would need;
    // preparing it here must replace that copy and clear the modified flag.
    image->setDisplayCopy(copy.get());
    image->setModified(true);
    canvas->prepareSource(image.get());
    EXPECT_EQ(image->getDisplayCopy(), image.get());
    EXPECT_FALSE(image->isModified());
    // Only the local reference is left, so the image has released the copy it held.
    EXPECT_EQ(copy->refCount(), 1);
}

TEST(Canvas32, VectorLoopsMatchThePerPixelRulesInEachForm)
{
    for (const bool avx2 : {false, true}) {
        SCOPED_TRACE(avx2 ? "AVX2 where the processor has it" : "SSE2");
        platform::allowAvx2(avx2);
        // Seeded inside the loop, so both forms are given the same rows.
        TestRandom random(7);
        // Widths over several blocks of eight, with each kind of rest.
        for (int32_t round = 0; round < 600; ++round) {
            const int32_t n = random.range(0, 75);
            std::vector<uint32_t> s(n), d(n), mask32(n);
            std::vector<uint8_t> m(n);
            uint32_t pick = 0;
            int32_t run = 0;
            for (int32_t i = 0; i < n; ++i) {
                // Alphas biased to the fast paths' values, in runs so that
                // whole blocks take them.
                if (run-- == 0) {
                    pick = random.next() % 4;
                    run = random.range(0, 11);
                }
                // Picks 2 and 3 both give a random alpha, so the extremes 0 and 255 each take
                // about a quarter of the runs.
                const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : random.next() & 0xFF;
                s[i] = (alpha << 24) | (random.next() & 0xFFFFFF);
                d[i] = random.next();
                m[i] = static_cast<uint8_t>(pick == 0 ? 0 : pick == 1 ? 255 : random.next());
            }
            // Full global alpha is favoured because opaque pairs are copied only then; any lower
            // value turns them into blends.
            const int32_t g = random.next() % 2 ? 255 : random.range(1, 255);
            const uint32_t color = random.next() & 0xFFFFFF;

            std::vector<uint32_t> got = d, want = d;
            rows32::pixelAlpha(got.data(), s.data(), n, g);
            referencePixelAlpha(want.data(), s.data(), n, g);
            ASSERT_EQ(got, want) << "pixel alpha, width " << n << " alpha " << g;

            got = d;
            want = d;
            rows32::globalAlpha(got.data(), s.data(), n, g);
            for (int32_t i = 0; i < n; ++i)
                want[i] = referenceGlobal(d[i], s[i], g);
            ASSERT_EQ(got, want) << "global alpha";

            got = d;
            want = d;
            // The reference has no pair rule here: coverage and alpha are multiplied for each
            // pixel, and full coverage is still a blend with 254.
            rows32::mask(got.data(), m.data(), n, color, g);
            for (int32_t i = 0; i < n; ++i)
                want[i] = blend32(d[i], color, (m[i] * g) >> 8);
            ASSERT_EQ(got, want) << "mask";

            got = d;
            // Takes the source's colours but keeps the target's alpha, unlike the copy below,
            // which takes all 32 bits.
            rows32::opaque(got.data(), s.data(), n);
            for (int32_t i = 0; i < n; ++i)
                ASSERT_EQ(got[i], keepAlpha32(d[i], s[i]));

            // Copied whole from any start in the target, so that the blocks
            // on its boundaries fall at every offset.
            const int32_t start = random.range(0, 7);
            // Eight spare words leave room for the start offset and at least one word behind the
            // row, so a write past either end shows up.
            std::vector<uint32_t> copied(d.size() + 8, 0x5A5A5A5Au);
            rows32::opaqueCopy(copied.data() + start, s.data(), n);
            ASSERT_TRUE(std::equal(s.begin(), s.end(), copied.begin() + start)) << "copy, width " << n;
            const auto untouched = [](uint32_t p) { return p == 0x5A5A5A5Au; };
            ASSERT_TRUE(std::all_of(copied.begin(), copied.begin() + start, untouched));
            ASSERT_TRUE(std::all_of(copied.begin() + start + n, copied.end(), untouched));
        }
    }
    platform::allowAvx2(true);
}

TEST(Canvas32, ARowBlitAFewPixelsAsideWithinOneRowGivesTheSameInEachForm)
{
    // A row blitted right reads pixels it has written: the result is the
    // four-pixel form's, which the wider form must not change. One blitted
    // left reads pixels before it writes them, whichever block ends its row.
    TestRandom random(9);
    std::vector<uint32_t> row(64);
    for (uint32_t& p : row)
        p = random.next();
    using Row = void (*)(uint32_t*, const uint32_t*, int32_t);
    // The lambdas fix the alpha argument so that all three loops fit one function pointer type.
    const Row forms[] = {
        rows32::opaque,
        [](uint32_t* d, const uint32_t* s, int32_t n) { rows32::globalAlpha(d, s, n, 77); },
        [](uint32_t* d, const uint32_t* s, int32_t n) { rows32::pixelAlpha(d, s, n, 255); },
    };
    for (const Row form : forms)
        for (int32_t shift = -9; shift < 10; ++shift) {
            std::vector<uint32_t> results[2] = {row, row};
            for (const bool avx2 : {false, true}) {
                platform::allowAvx2(avx2);
                // Nine words in, the source leaves room for a shift of -9. At +9 the target starts
                // at 18 and ends before 18 + 45 = 63, inside the 64 words. The flag also picks the
                // result: 0 for SSE2, 1 for AVX2.
                uint32_t* first = results[avx2].data() + 9;
                form(first + shift, first, 45);
            }
            platform::allowAvx2(true);
            ASSERT_EQ(results[0], results[1]) << "shift " << shift;
        }
}

TEST(Canvas32, AnOpaqueBlitOntoAnAlphaUnusedTargetGivesTheSameColoursInEachForm)
{
    // Such a target takes the source's alpha byte; its colours must be
    // those of a normal target, in every form, cut by the edges or not,
    // and for a blit a few pixels aside within the target itself.
    struct Case {
        // Size of the blitted block and where it lands on a 50 x 40 target; negative positions are
        // cut by the left or top edge.
        int32_t w, h, x, y;
        bool withinTarget;
    };
    // The 93-wide case is cut on both sides: at -20, source columns 20 to 69 remain. The cases
    // within the target overlap their own source, moving sideways by one or three pixels and once
    // also down four rows.
    const Case cases[] = {
        {1, 1, 5, 5, false},    {3, 5, 0, 0, false},     {7, 3, 44, 2, false},  {13, 17, -6, -4, false},
        {37, 9, 20, 35, false}, {93, 31, -20, 3, false}, {61, 47, -5, -3, false}, {45, 6, 3, 0, true},
        {45, 6, -3, 0, true},   {9, 40, 1, 0, true},     {45, 6, 3, 4, true},
    };
    // Keeps running across cases and forms, so each pass has new pixels; what is compared is the
    // two targets of one pass.
    TestRandom random(13);
    for (const Case& c : cases)
        for (const bool avx2 : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " at " << c.x << ", " << c.y
                                              << (avx2 ? ", AVX2 where the processor has it" : ", SSE2"));
            platform::allowAvx2(avx2);
            Ref<MemorySurface32> source = makeSurface32(c.w, c.h);
            korvane::testing::fillRandom32(*source, random);
            source->setPerPixelAlpha(false);
            Ref<MemorySurface32> normal = makeSurface32(50, 40);
            korvane::testing::fillRandom32(*normal, random);
            Ref<MemorySurface32> unused = makeSurface32(50, 40);
            // Both targets must start with the same pixels, since uncovered areas are compared too
            // and a blit within the target reads them.
            for (int32_t y = 0; y < 40; ++y)
                for (int32_t x = 0; x < 50; ++x)
                    setPixel32(*unused, x, y, pixel32(*normal, x, y));
            unused->setAlphaUnused(true);
            for (MemorySurface32* target : {normal.get(), unused.get()}) {
                // In the cases within the target it is also the source, so its own alpha has to be
                // off for the blit to be opaque.
                target->setPerPixelAlpha(false);
                Ref<Canvas> canvas(target->createCanvas());
                if (c.withinTarget)
                    canvas->drawImage(target, c.x, c.y, {0, 0, c.w, c.h});
                else
                    canvas->drawImage(source.get(), c.x, c.y);
            }
            // The alpha byte is masked off because it may differ between the two targets; the
            // colours may not.
            for (int32_t y = 0; y < 40; ++y)
                for (int32_t x = 0; x < 50; ++x)
                    ASSERT_EQ(pixel32(*unused, x, y) & 0xFFFFFFu, pixel32(*normal, x, y) & 0xFFFFFFu)
                        << "at " << x << ", " << y;
        }
    platform::allowAvx2(true);
}
