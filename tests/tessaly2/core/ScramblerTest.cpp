/*
 * Pins the checksum, the table-driven scrambling, the hex form and the masked 32-bit values to
 * literal results and to a second, plain implementation. The reference helpers form a chain: a key
 * text gives a seed, the seed a 256-byte table, and the table with an offset the scrambled bytes.
 * Tests compare the chain stage by stage, so a failure shows whether the table or its use has
 * changed. The tests share the process-wide table and only read it, so they need no order among
 * themselves.
 */
#include "FakeClock.h"
#include "core/Crc32.h"
#include "core/Scrambler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

using namespace tessaly2;

namespace {

// The stored formats written out plainly from their definition, apart from
// the code under test, so that a change on either side shows: key bytes from
// the 48-bit congruential generator, the RC4 key schedule over them, and the
// XOR with the low seven bits of the table.
using Table = std::array<uint8_t, 256>;

Table referencePermutation(uint64_t seed)
{
    constexpr uint64_t multiplier = 0x5DEECE66Dull;
    constexpr uint64_t mask = (1ull << 48) - 1;
    // The seed is XORed with the multiplier before the first step, as java.util.Random does, so
    // seed 0 starts from the multiplier itself.
    uint64_t state = (seed ^ multiplier) & mask;
    uint8_t key[256];
    for (int i = 0; i < 256; i += 4) {
        // The product may overflow 64 bits, but unsigned wrapping keeps the low 48 bits exact, and
        // the mask needs only those.
        state = (state * multiplier + 0xB) & mask;
        // Each step yields the upper 32 of its 48 bits, stored low byte first: 0x11223344 becomes
        // 44 33 22 11. The 256 key bytes therefore take 64 steps.
        const uint32_t r = static_cast<uint32_t>(state >> 16);
        for (int b = 0; b < 4; ++b)
            key[i + b] = static_cast<uint8_t>(r >> (8 * b));
    }
    Table p;
    std::iota(p.begin(), p.end(), 0);
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + key[i] + p[i]) % 256;
        // Swapping is the only change made after the fill with 0 to 255, so every byte value stays
        // in the table exactly once.
        std::swap(p[i], p[j]);
    }
    return p;
}

// The seed of a key text: its bytes as signed values, summed; "0" is seed 0.
uint64_t referenceTextSeed(const std::string& text)
{
    // Without this case "0" would be summed like other text and give seed 48, its character code.
    if (text == "0")
        return 0;
    int64_t sum = 0;
    for (const char c : text)
        sum += static_cast<int8_t>(c);
    // The sum is cut to 32 bits and then sign-extended, so a total of -23 becomes
    // 0xFFFFFFFFFFFFFFE9 and sets the high seed bits too.
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(sum)));
}

std::string referenceScramble(const Table& p, const std::string& text, int64_t k)
{
    // The sign must go before the unsigned cast: -17 starts at entry 17, whereas casting it
    // directly would start at entry 239.
    k = k < 0 ? -k : k;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>((p[static_cast<size_t>(k + static_cast<int64_t>(i)) % 256] & 0x7F) ^
                                               static_cast<uint8_t>(text[i]));
        // A byte equal to its mask would XOR to zero and end a C string early, so 0x80 stands in
        // for it. With ASCII text and a 7-bit mask no other XOR result reaches 0x80.
        out += static_cast<char>(b == 0 ? 0x80 : b);
    }
    return out;
}

std::string hexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        // The cast comes first because a plain char may be negative, and shifting it would index
        // before the digits.
        hex += digits[static_cast<uint8_t>(c) >> 4];
        hex += digits[static_cast<uint8_t>(c) & 0xF];
    }
    return hex;
}

// The storage seed as written into every scrambled file so far.
constexpr uint64_t kStoredSeed = 0x4B56524Eu;

} // namespace

TEST(Crc32, StandardCheckValues)
{
    EXPECT_EQ(Crc32::of("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32::of(nullptr, 0), 0u);

    // The same value fed piecewise, by offset and byte by byte.
    Crc32 crc;
    // The arguments are length 4, then offset 2: the "xx" is skipped and "1234" is fed.
    crc.update("xx1234", 4, 2);
    crc.update(static_cast<uint8_t>('5'));
    crc.update("6789", 4);
    EXPECT_EQ(crc.getValue(), 0xCBF43926u);
    crc.reset();
    EXPECT_EQ(crc.getValue(), 0u);
    // compute works on the raw register: it is given the all-ones start value and returns the
    // result before the final inversion, so the test inverts it.
    EXPECT_EQ(~crc.compute(0xFFFFFFFFu, "123456789", 9), 0xCBF43926u);
}

TEST(Crc32, ReflectReversesTheLowBits)
{
    Crc32 crc;
    EXPECT_EQ(crc.reflect(0x1, 8), 0x80u);
    EXPECT_EQ(crc.reflect(0xF0, 8), 0x0Fu);
    EXPECT_EQ(crc.reflect(0x1, 32), 0x80000000u);
    // A width of zero takes no bits at all, so the result is 0 whatever the input.
    EXPECT_EQ(crc.reflect(0xFF, 0), 0u);
}

TEST(Scrambler, FilePermutationIsAPermutationOfAllBytes)
{
    const uint8_t* table = getFilePermutation();
    std::vector<bool> seen(256, false);
    for (int i = 0; i < 256; ++i)
        seen[table[i]] = true;
    // 256 entries can mark all 256 slots only if none repeats.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
    // This compares addresses, not contents: a second call must hand back the same table.
    EXPECT_EQ(getFilePermutation(), table);
}

TEST(Scrambler, DescramblingTwiceRestoresAndRepeatsEvery256Bytes)
{
    // 700 bytes run through the table twice and 188 bytes into a third pass, so the wrap at 256 is
    // covered.
    std::vector<uint8_t> original(700);
    std::iota(original.begin(), original.end(), 0);
    std::vector<uint8_t> bytes = original;
    descrambleBuffer(bytes.data(), bytes.size());
    EXPECT_NE(bytes, original);
    const uint8_t* table = getFilePermutation();
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], original[i] ^ (table[i % 256] & 0x7F)) << i;
    // XOR with the same mask undoes itself, so one function serves both directions, provided the
    // buffer starts at table position 0 each time.
    descrambleBuffer(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, original);
}

TEST(Scrambler, ScrambledTextNeverHoldsZeroAndHexShowsItsEscape)
{
    EXPECT_EQ(scrambleText(ByteString(""), 3).length(), 0);
    const uint8_t* table = getFilePermutation();
    // Byte 2 equals its mask, so its scrambled form must be the escape.
    std::string plain = "ab?defgh";
    // With offset 5, byte 2 meets table entry 7. The assertion below matters because a zero here
    // would end the text at c_str.
    plain[2] = static_cast<char>(table[7] & 0x7F);
    ASSERT_NE(plain[2], 0);
    const ByteString text(plain.c_str());
    const ByteString scrambled = scrambleText(text, 5);
    ASSERT_EQ(scrambled.length(), text.length());
    for (int32_t i = 0; i < scrambled.length(); ++i) {
        const uint8_t mask = table[(5 + i) % 256] & 0x7F;
        const uint8_t expected = static_cast<uint8_t>(mask ^ text[i]);
        EXPECT_EQ(scrambled[i], expected == 0 ? 0x80 : expected) << i;
        EXPECT_NE(scrambled[i], 0);
    }
    EXPECT_EQ(scrambleText(text, -5), scrambled);
    const ByteString hex = hexEncode(scrambled);
    EXPECT_EQ(hex.length(), 2 * scrambled.length());
    EXPECT_EQ(scrambled[2], 0x80);
    // Byte 2 fills hex digits 4 and 5. The hex form has no trouble with zeros, so the escape 0x80
    // is written as the 00 it stands for.
    EXPECT_EQ(std::string(hex.c_str() + 4, 2), "00");
}

TEST(Scrambler, HexEncodeWritesUpperCaseAndTheZeroEscape)
{
    const char bytes[] = {'\x01', '\xFF', '\x80', '\0'};
    EXPECT_STREQ(hexEncode(ByteString(bytes)).c_str(), "01FF00");
}

TEST(Scrambler, KeyedScrambleEndsWithTheChecksum)
{
    ScrambleStream stream(ByteString("ignored"));
    const ByteString text("score=1200");
    const ByteString result = scrambleTextWithKey(stream, text, 17, ByteString("key"));
    const std::string whole = result.toStdString();
    // Scrambling keeps the length, so the 'C' sits right after the text. Requiring more than
    // length + 1 also demands at least one checksum digit.
    ASSERT_GT(whole.size(), static_cast<size_t>(text.length()) + 1);
    EXPECT_EQ(whole[static_cast<size_t>(text.length())], 'C');
    EXPECT_EQ(whole.substr(static_cast<size_t>(text.length()) + 1), std::to_string(Crc32::of("score=1200", 10)));

    // The stream's text plays no part; only the key does.
    ScrambleStream other(ByteString("something else"));
    EXPECT_EQ(scrambleTextWithKey(other, text, 17, ByteString("key")), result);
    // The byte sums are 329 for "key" and 330 for "kez". An anagram such as "yek" would give the
    // same sum and so the same result.
    EXPECT_NE(scrambleTextWithKey(other, text, 17, ByteString("kez")), result);
}

TEST(Scrambler, PermutationFromTextDependsOnTheByteSum)
{
    ScramblePermutation a, b, zero, fortyEight;
    a.permutationFromText(ByteString("ab"));
    b.permutationFromText(ByteString("ba"));
    EXPECT_EQ(std::memcmp(a.table(), b.table(), 256), 0);

    zero.permutationFromText(ByteString("0"));
    fortyEight.permutationFromText(ByteString("\x18\x18")); // byte sum 48, as "0" would give
    EXPECT_NE(std::memcmp(zero.table(), fortyEight.table(), 256), 0);
    ScramblePermutation seedZero;
    ScrambleRandom generator(0);
    uint8_t key[256];
    // The same table built by hand: the generator at seed 0 supplies the key bytes, and the key
    // schedule then shuffles with them.
    generator.nextBytes(key, 256);
    seedZero.keyScheduleWithKey(key);
    EXPECT_EQ(std::memcmp(zero.table(), seedZero.table(), 256), 0);

    // A null key leaves the table alone.
    std::vector<uint8_t> before(seedZero.table(), seedZero.table() + 256);
    seedZero.keyScheduleWithKey(nullptr);
    EXPECT_EQ(std::memcmp(seedZero.table(), before.data(), 256), 0);
}

TEST(Scrambler, MaskWordUsesSignedBytesInWrappingArithmetic)
{
    uint8_t table[256] = {};
    table[254] = 0x80; // -128
    table[255] = 0xFF; // -1
    table[0] = 0x01;
    table[1] = 0x7F;
    // Four bytes are read from the offset, lowest first, wrapping at 256: offset 254 takes entries
    // 254, 255, 0 and 1. Joining them as unsigned bytes would give 0x7F01FF80, so the first check
    // tells the two rules apart.
    table[4] = 0x80;
    // ((127*256 + 1)*256 - 1)*256 - 128: the negative bytes borrow.
    EXPECT_EQ(maskWordAt(table, 254), 0x7F00FE80u);
    // ((-128*256 + 0)*256 + 0)*256 + 127 wraps into the sign bit.
    EXPECT_EQ(maskWordAt(table, 1), 0x8000007Fu);
    EXPECT_EQ(maskWordAt(table, 8), 0u);
}

TEST(Scrambler, MaskedValueRoundTripsEveryValue)
{
    MaskedValue value;
    for (const uint32_t v : {0u, 1u, 1200u, 0x80000000u, 0xFFFFFFFFu}) {
        // One object takes all the values in turn, so each set must fully replace the earlier
        // value and offset.
        value.set(v);
        EXPECT_EQ(value.get(), v);
        EXPECT_GE(value.offset(), 0);
        EXPECT_LE(value.offset(), 255);
        const std::string text = value.toText().toStdString();
        const size_t i = text.find('i');
        ASSERT_NE(i, std::string::npos);
        EXPECT_EQ(std::stoi(text.substr(i + 1)), value.offset());
        // The text is the masked number, an 'i' and the offset. The cast to 32 bits makes a
        // negative number usable: -1 reads as 0xFFFFFFFF.
        const uint32_t sent = static_cast<uint32_t>(std::stol(text.substr(0, i)));
        EXPECT_EQ(sent ^ maskWordAt(getFilePermutation(), value.offset()), v);
        EXPECT_EQ(MaskedValue(v).get(), v) << "made from the value";
    }
    EXPECT_EQ(MaskedValue().get(), 0u) << "made empty";
}

// The offsets that set draws, from the rule written out: the constructor's
// generator is seeded with the clock and has drawn the 256 key bytes (64
// steps); each set then takes the top 8 bits of the next 48-bit state.
std::vector<int32_t> referenceOffsets(uint64_t clock, int count)
{
    constexpr uint64_t multiplier = 0x5DEECE66Dull;
    constexpr uint64_t mask = (1ull << 48) - 1;
    uint64_t state = (clock ^ multiplier) & mask;
    for (int i = 0; i < 64; ++i)
        state = (state * multiplier + 0xB) & mask;
    std::vector<int32_t> offsets;
    for (int i = 0; i < count; ++i) {
        state = (state * multiplier + 0xB) & mask;
        // The state is below 2^48, so shifting by 40 leaves 8 bits, a table index from 0 to 255.
        offsets.push_back(static_cast<int32_t>(state >> 40));
    }
    return offsets;
}

TEST(Scrambler, MaskedValueStartsAtOffsetZeroAndEachSetTakesTheNextDraw)
{
    for (const uint32_t clock : {1000u, 123456789u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(clock);
        // The fake clock must be in place before a MaskedValue is made, since the constructor
        // takes its seed from the clock.
        korvane::testing::FakeClock fake(clock);
        const std::vector<int32_t> expected = referenceOffsets(clock, 3);

        MaskedValue empty;
        EXPECT_EQ(empty.offset(), 0);
        EXPECT_EQ(empty.get(), 0u);
        std::vector<int32_t> drawn;
        for (const uint32_t v : {1200u, 3u, 0xFFFFFFFFu}) {
            empty.set(v);
            drawn.push_back(empty.offset());
        }
        EXPECT_EQ(drawn, expected);

        const MaskedValue made(1200);
        // A new object under the same clock restarts the sequence, so it gets the first draw and
        // not a fourth.
        EXPECT_EQ(made.offset(), expected[0]) << "made from a value: its first draw";
    }
}

// Every scrambled file and report written so far depends on these values: a
// change here makes each of them unreadable.
TEST(Scrambler, FilePermutationKeepsItsStoredForm)
{
    EXPECT_EQ(kStorageSeed, kStoredSeed);
    const uint8_t* table = getFilePermutation();
    // Literal bytes back up the comparison below, which would still pass if both implementations
    // changed in the same way.
    const uint8_t first[] = {0x9A, 0x2D, 0x6E, 0xC0, 0xDB, 0x69, 0xC7, 0xFA,
                             0xF0, 0x36, 0x8F, 0x64, 0xE5, 0x99, 0xC2, 0xC9};
    EXPECT_EQ(std::memcmp(table, first, sizeof first), 0);
    const Table reference = referencePermutation(kStoredSeed);
    for (size_t i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], reference[i]) << i;
}

TEST(Scrambler, AStoredFileDescramblesToItsText)
{
    std::vector<uint8_t> stored = {
        0x26, 0x5D, 0x02, 0x21, 0x22, 0x0C, 0x35, 0x09, 0x50, 0x40, 0x6A, 0x16, 0x16, 0x70,
        0x2D, 0x27, 0x78, 0x06, 0x13, 0x6C, 0x76, 0x23, 0x4B, 0x65, 0x0E, 0x0F, 0x4C, 0x59,
        0x43, 0x54, 0x16, 0x5F, 0x15, 0x79, 0x01, 0x28, 0x6F, 0x3C, 0x1F, 0x53, 0x69,
    };
    // The first byte traced: table entry 0x9A gives mask 0x1A, and 0x26 ^ 0x1A is 0x3C, the '<' of
    // the text.
    descrambleBuffer(stored.data(), stored.size());
    EXPECT_EQ(std::string(stored.begin(), stored.end()), "<players version=\"3\"><player name=\"Ann\"/>");
}

TEST(Scrambler, KeyedScrambleMatchesAPlainRenderingOfItsAlgorithm)
{
    const std::string text = "score=1200;name=Ann";
    struct Case {
        std::string key;
        const char* hex; // the scrambled bytes of the text at key offset -17
    };
    // "0" takes seed 0; the third key has bytes above 0x7F, which count as negative.
    const Case cases[] = {
        {"key", "59473A046854082644735F0C5456461E4A6266"},
        {"0", "677C6625295427021B0C116C253B367F0A0B18"},
        {"\xE9t\xE9 2026", "2D69194E770F5D611F59735F6A76677D3C2152"},
    };
    // The checksum covers the plain text, so all three keys share the same ending after the 'C'.
    ASSERT_EQ(Crc32::of(text.data(), text.size()), 1838944610u);
    ScrambleStream stream;
    for (const Case& c : cases) {
        const Table reference = referencePermutation(referenceTextSeed(c.key));
        ScramblePermutation derived;
        derived.permutationFromText(ByteString(c.key.c_str()));
        // The table is checked before the text, so a wrong seed or key schedule shows apart from a
        // wrong XOR or offset.
        EXPECT_EQ(std::memcmp(derived.table(), reference.data(), 256), 0) << c.key;

        const std::string scrambled = referenceScramble(reference, text, -17);
        EXPECT_EQ(hexOf(scrambled), c.hex) << c.key;
        const ByteString result =
            scrambleTextWithKey(stream, ByteString(text.c_str()), -17, ByteString(c.key.c_str()));
        EXPECT_EQ(result.toStdString(), scrambled + "C1838944610") << c.key;
    }
}

TEST(Scrambler, APermutationOfTheStorageSeedScramblesAsTheProcessWideOne)
{
    ScramblePermutation seeded;
    seeded.permutationFromSeed(kStoredSeed);
    EXPECT_EQ(std::memcmp(seeded.table(), getFilePermutation(), 256), 0);

    const ByteString text("visitID=7&sound=True");
    EXPECT_EQ(scrambleText(seeded, text, 42), scrambleText(text, 42));
    ScramblePermutation other;
    other.permutationFromSeed(kStoredSeed + 1);
    // A seed only one higher must already give different output, which shows that the passed table
    // is really used.
    EXPECT_NE(scrambleText(other, text, 42), scrambleText(text, 42));

    MaskedValue value;
    value.set(1200);
    EXPECT_EQ(value.toText(seeded), value.toText());
    const std::string otherText = value.toText(other).toStdString();
    const uint32_t sent = static_cast<uint32_t>(std::stol(otherText.substr(0, otherText.find('i'))));
    // The stored value and offset do not depend on the table given to toText; only the number
    // before the 'i' does, and the same table's mask word takes it back to 1200.
    EXPECT_EQ(sent ^ maskWordAt(other.table(), value.offset()), 1200u);
}
