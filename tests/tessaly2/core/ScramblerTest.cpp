#include "core/Crc32.h"
#include "core/Scrambler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

using namespace tessaly2;

TEST(Crc32, StandardCheckValues)
{
    EXPECT_EQ(Crc32::of("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32::of(nullptr, 0), 0u);

    // The same value fed piecewise, by offset and byte by byte.
    Crc32 crc;
    crc.update("xx1234", 4, 2);
    crc.update(static_cast<uint8_t>('5'));
    crc.update("6789", 4);
    EXPECT_EQ(crc.getValue(), 0xCBF43926u);
    crc.reset();
    EXPECT_EQ(crc.getValue(), 0u);
    EXPECT_EQ(~crc.compute(0xFFFFFFFFu, "123456789", 9), 0xCBF43926u);
}

TEST(Crc32, ReflectReversesTheLowBits)
{
    Crc32 crc;
    EXPECT_EQ(crc.reflect(0x1, 8), 0x80u);
    EXPECT_EQ(crc.reflect(0xF0, 8), 0x0Fu);
    EXPECT_EQ(crc.reflect(0x1, 32), 0x80000000u);
    EXPECT_EQ(crc.reflect(0xFF, 0), 0u);
}

TEST(Scrambler, FilePermutationIsAPermutationOfAllBytes)
{
    const uint8_t* table = getFilePermutation();
    std::vector<bool> seen(256, false);
    for (int i = 0; i < 256; ++i)
        seen[table[i]] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
    EXPECT_EQ(getFilePermutation(), table);
}

TEST(Scrambler, DescramblingTwiceRestoresAndRepeatsEvery256Bytes)
{
    std::vector<uint8_t> original(700);
    std::iota(original.begin(), original.end(), 0);
    std::vector<uint8_t> bytes = original;
    descrambleBuffer(bytes.data(), bytes.size());
    EXPECT_NE(bytes, original);
    const uint8_t* table = getFilePermutation();
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], original[i] ^ (table[i % 256] & 0x7F)) << i;
    descrambleBuffer(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, original);
}

TEST(Scrambler, ScrambledTextNeverHoldsZeroAndHexShowsItsEscape)
{
    EXPECT_EQ(scrambleText(ByteString(""), 3).length(), 0);
    const uint8_t* table = getFilePermutation();
    // Byte 2 equals its mask, so its scrambled form must be the escape.
    std::string plain = "ab?defgh";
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
    ASSERT_GT(whole.size(), static_cast<size_t>(text.length()) + 1);
    EXPECT_EQ(whole[static_cast<size_t>(text.length())], 'C');
    EXPECT_EQ(whole.substr(static_cast<size_t>(text.length()) + 1), std::to_string(Crc32::of("score=1200", 10)));

    // The stream's text plays no part; only the key does.
    ScrambleStream other(ByteString("something else"));
    EXPECT_EQ(scrambleTextWithKey(other, text, 17, ByteString("key")), result);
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
        value.set(v);
        EXPECT_EQ(value.get(), v);
        EXPECT_GE(value.offset(), 0);
        EXPECT_LE(value.offset(), 255);
        const std::string text = value.toText().toStdString();
        const size_t i = text.find('i');
        ASSERT_NE(i, std::string::npos);
        EXPECT_EQ(std::stoi(text.substr(i + 1)), value.offset());
        const uint32_t sent = static_cast<uint32_t>(std::stol(text.substr(0, i)));
        EXPECT_EQ(sent ^ maskWordAt(getFilePermutation(), value.offset()), v);
    }
}
