/*
 * Pins the generator to exact numbers, because a seed has to give the same sequence as
 * java.util.Random. Some tests compare draws with written-out values, others count the calls of
 * next() or rebuild a larger draw from them. The other draws are built on next(), so one call more
 * or less, or a different order, would shift the draws that follow.
 */
#include "rules/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

using korvane::Random;

TEST(Random, SeedZeroGivesTheReferenceSequence)
{
    Random random(0);
    EXPECT_EQ(random.nextInt(), -1155484576);
    EXPECT_EQ(random.nextInt(), -723955400);
    EXPECT_EQ(random.nextInt(), 1033096058);

    Random dice(0);
    std::vector<int32_t> rolls;
    for (int i = 0; i < 10; ++i)
        rolls.push_back(dice.nextIntBelow(6));
    // Each roll is a 31-bit draw modulo 6: 1569741360 gives 0 and 1785505948 gives 4.
    EXPECT_EQ(rolls, (std::vector<int32_t>{0, 4, 1, 5, 5, 5, 5, 3, 3, 2}));
}

// The seed is xored with the multiplier 0x5DEECE66D: seed 0 leaves the multiplier itself, and the
// multiplier as seed leaves 0. A step multiplies the state and adds 0xB, so 0 becomes 0xB.
TEST(Random, SeedingScramblesTheStateWithTheMultiplier)
{
    Random random(0);
    EXPECT_EQ(random.state(), 0x5DEECE66Dull);
    random.setSeed(0x5DEECE66D);
    EXPECT_EQ(random.state(), 0u);
    EXPECT_EQ(random.next(32), 0); // the state becomes 0xB, whose top bits are 0
    EXPECT_EQ(random.state(), 0xBu);
}

// Counts the draws so that the rejection loop and the byte groups show.
class CountingRandom : public Random {
public:
    using Random::Random;
    // Works because next() is virtual and the other draws call it; the values stay those of
    // Random.
    int32_t next(int32_t bits) override
    {
        ++draws;
        return Random::next(bits);
    }
    int draws = 0;
};

TEST(Random, DrawCountsFollowTheAlgorithm)
{
    CountingRandom random(42);
    // A bound of 1 can only give 0 but still uses up a draw.
    EXPECT_EQ(random.nextIntBelow(1), 0);
    EXPECT_EQ(random.draws, 1);

    random.draws = 0;
    std::array<uint8_t, 5> bytes{};
    random.nextBytes(bytes.data(), 5);
    // A 32-bit draw yields four bytes, so the fifth byte needs a second draw.
    EXPECT_EQ(random.draws, 2);

    random.draws = 0;
    random.nextBytes(bytes.data(), 0);
    // Bounds below 1, like an empty buffer, leave the sequence where it is.
    random.nextIntBelow(0);
    random.nextIntBelow(-7);
    EXPECT_EQ(random.draws, 0);
}

TEST(Random, OnlyADrawPastTheLastWholeBlockIsDrawnAgain)
{
    // Seeds whose first 31-bit draw is 2147483645 (the end of the last whole
    // block of six), then the two values past it.
    struct Case {
        int64_t seed;
        int32_t first;
        int32_t result;
        int draws;
    };
    // 6 * 357913941 is 2147483646, so the draws 0 to 2147483645 form whole blocks of six and two
    // values are left over. Keeping those would favour the results 0 and 1. The draws that replace
    // them leave remainders 4 and 5.
    const Case cases[] = {
        {0x3A9C4704CCC4, 2147483645, 5, 1},
        {0xF22A1E5ECCC4, 2147483646, 4, 2}, // the second draw is 1109799718
        {0xA9C03990CCC4, 2147483647, 5, 2}, // the second draw is 554899859
    };
    for (const Case& c : cases) {
        // A separate generator shows the first draw, so the one under test is not moved.
        Random probe(c.seed);
        ASSERT_EQ(probe.next(31), c.first);
        CountingRandom random(c.seed);
        EXPECT_EQ(random.nextIntBelow(6), c.result) << c.first;
        EXPECT_EQ(random.draws, c.draws) << c.first;
    }
    Random probe(0xF22A1E5ECCC4);
    probe.next(31);
    EXPECT_EQ(probe.next(31), 1109799718);
    probe.setSeed(0xA9C03990CCC4);
    probe.next(31);
    EXPECT_EQ(probe.next(31), 554899859);

    // A power of two never draws again: it takes the top bits of the one draw.
    CountingRandom power(0xA9C03990CCC4);
    EXPECT_EQ(power.nextIntBelow(8), 7);
    EXPECT_EQ(power.draws, 1);
}

TEST(Random, PowerOfTwoBoundsAndFloatsTakeTheTopBits)
{
    // Seed 0 draws 1569741360, 1785505948, 516548029, ... as 31-bit values;
    // their low three bits would give 0, 4, 5, 7, 3, 5.
    Random eighths(0);
    std::vector<int32_t> values;
    for (int i = 0; i < 6; ++i)
        values.push_back(eighths.nextIntBelow(8));
    EXPECT_EQ(values, (std::vector<int32_t>{5, 6, 1, 4, 5, 2}));
    Random wide(0);
    // A bound of 2^20 keeps the top 20 of 31 bits: 1569741360 >> 11 is 766475. The bound 2^30
    // drops one bit: 516548029 >> 1 is 258274014.
    EXPECT_EQ(wide.nextIntBelow(1 << 20), 766475);
    EXPECT_EQ(wide.nextIntBelow(1 << 20), 871829);
    EXPECT_EQ(wide.nextIntBelow(1 << 30), 258274014);

    // 24-bit draws 12206493 and 917130, exact in a float.
    Random fractions(42);
    EXPECT_EQ(fractions.nextFloat(), 12206493 * 0x1p-24f);
    EXPECT_EQ(fractions.nextFloat(), 917130 * 0x1p-24f);
}

TEST(Random, NonPositiveBoundsGiveZero)
{
    Random random(7);
    EXPECT_EQ(random.nextIntBelow(0), 0);
    EXPECT_EQ(random.nextIntBelow(-6), 0);
    EXPECT_EQ(random.nextIntBelow(INT_MIN), 0);
}

TEST(Random, BoundedAndFractionalDrawsStayInRange)
{
    Random random(12345);
    for (int i = 0; i < 2000; ++i) {
        // n runs from 1 to 97. The shift below runs from 0 to 30, so the power of two stays within
        // a positive int32_t.
        const int32_t n = 1 + i % 97;
        const int32_t value = random.nextIntBelow(n);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, n);
        const int32_t power = random.nextIntBelow(1 << (i % 31));
        ASSERT_GE(power, 0);
        ASSERT_LT(power, 1 << (i % 31));
        const float f = random.nextFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        const double d = random.nextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
}

TEST(Random, CompositeDrawsAreBuiltFromNextInOrder)
{
    // Both start from one seed. b makes the bare next() calls that each larger draw of a should
    // make, so the two stay in step to the end of the test.
    Random a(99);
    Random b(99);
    const int64_t high = b.next(32);
    const int64_t low = b.next(32);
    // The low half is signed and added, not or-ed: a negative one takes 1 from the high half.
    EXPECT_EQ(a.nextLong(), static_cast<int64_t>((static_cast<uint64_t>(high) << 32) + static_cast<uint64_t>(low)));

    std::array<uint8_t, 6> bytes{};
    a.nextBytes(bytes.data(), 6);
    const uint32_t first = static_cast<uint32_t>(b.next(32));
    const uint32_t second = static_cast<uint32_t>(b.next(32));
    // Bytes come lowest first; the upper two of the second draw are dropped.
    EXPECT_EQ(bytes, (std::array<uint8_t, 6>{uint8_t(first), uint8_t(first >> 8), uint8_t(first >> 16),
                                               uint8_t(first >> 24), uint8_t(second), uint8_t(second >> 8)}));

    const int64_t d26 = b.next(26);
    const int64_t d27 = b.next(27);
    // 26 and 27 bits make a 53-bit number, divided by 2^53.
    EXPECT_EQ(a.nextDouble(), static_cast<double>((d26 << 27) + d27) / 9007199254740992.0);
    EXPECT_EQ(a.nextBoolean(), b.next(1) != 0);
}

TEST(Random, SameSeedSameSequenceWhateverCameBefore)
{
    Random first(2024);
    for (int i = 0; i < 50; ++i)
        first.nextIntBelow(6);
    first.setSeed(2024);
    Random second(2024);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(first.nextInt(), second.nextInt());
}

TEST(Random, SharedInstanceHoldsOneReference)
{
    Random* shared = Random::create();
    ASSERT_EQ(Random::instance(), shared);
    // The one reference is the shared instance's own; the pointer from create() adds none and must
    // not be used after destroy().
    EXPECT_EQ(shared->refCount(), 1);
    Random::destroy();
    EXPECT_EQ(Random::instance(), nullptr);
}
