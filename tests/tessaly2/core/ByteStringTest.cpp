/*
 * Pins down how ByteString and DataBuffer manage their memory: when a block grows, when it is kept
 * and what an empty or refused one looks like. The expected capacities are exact, so a change of
 * growth policy fails here even if the text stays right.
 */
#include "core/ByteString.h"
#include "core/DataBuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using namespace tessaly2;

TEST(ByteString, AppendingBytesGrowsTwicePlusTwo)
{
    ByteString text(nullptr);
    EXPECT_EQ(text.capacity(), 0);
    EXPECT_STREQ(text.c_str(), "");
    // Growth is twice the old capacity plus two: 0 gives 2, which holds "ab", and the third byte
    // makes it 6.
    text.append('a');
    EXPECT_EQ(text.capacity(), 2);
    text.append('b');
    text.append('c');
    EXPECT_EQ(text.capacity(), 6);
    EXPECT_EQ(text.length(), 3);
    EXPECT_STREQ(text.c_str(), "abc");
    // A zero byte would end the C text early, so it is refused and the length stays.
    EXPECT_FALSE(text.append('\0'));
    EXPECT_EQ(text.length(), 3);
}

TEST(ByteString, AppendingAStringSizesTheBlockExactly)
{
    ByteString text("ab");
    text.append(ByteString("cde"));
    EXPECT_STREQ(text.c_str(), "abcde");
    EXPECT_EQ(text.capacity(), 5);
    // Here the source is the very string being enlarged, so its bytes must outlast the change of
    // block.
    text.append(text);
    EXPECT_STREQ(text.c_str(), "abcdeabcde");
    text.appendInt(-42);
    EXPECT_STREQ(text.c_str(), "abcdeabcde-42");
}

TEST(ByteString, NumbersAreWrittenInFull)
{
    // INT_MIN has no positive counterpart in int, so negating it first would overflow. Its text is
    // a sign and ten digits.
    EXPECT_STREQ(ByteString::fromInt(INT_MIN).c_str(), "-2147483648");
    EXPECT_EQ(ByteString::fromInt(INT_MIN).length(), 11);
    EXPECT_STREQ(ByteString::fromUnsigned(4294967295u).c_str(), "4294967295");
    EXPECT_STREQ(ByteString::fromInt(0).c_str(), "0");
}

TEST(ByteString, AssignKeepsABlockLargeEnough)
{
    ByteString target("ab");
    target.assign(ByteString("longer text"));
    EXPECT_EQ(target.capacity(), 11);
    EXPECT_STREQ(target.c_str(), "longer text");
    // The shorter text reuses the block of 11, and only the length drops.
    target.assign(ByteString("xy"));
    EXPECT_EQ(target.capacity(), 11);
    EXPECT_EQ(target.length(), 2);
    EXPECT_STREQ(target.c_str(), "xy");
    target.assign(target);
    EXPECT_STREQ(target.c_str(), "xy");

    // A copy is sized by the length, 2, and not by the source's capacity of 11.
    const ByteString copy(target);
    EXPECT_EQ(copy.capacity(), 2);
    EXPECT_EQ(copy, target);

    const ReportEndpoint endpoint("docs.example", nullptr);
    EXPECT_STREQ(endpoint.documentHost.c_str(), "docs.example");
    EXPECT_STREQ(endpoint.codebaseHost.c_str(), "");
}

TEST(DataBuffer, HoldsAZeroByteBehindTheContent)
{
    DataBuffer buffer;
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_STREQ(buffer.text(), "");

    ASSERT_TRUE(buffer.assign("hello", 5));
    EXPECT_EQ(buffer.size(), 5);
    EXPECT_EQ(buffer.data()[5], 0);
    EXPECT_EQ(buffer.view(), "hello");

    // An allocation of 0 still makes a block for the closing zero byte, unlike a new buffer, whose
    // data is null.
    ASSERT_TRUE(buffer.allocate(0));
    ASSERT_NE(buffer.data(), nullptr);
    EXPECT_EQ(buffer.data()[0], 0);
    EXPECT_EQ(buffer.size(), 0);
}

TEST(DataBuffer, RefusesSizesThatWouldWrap)
{
    DataBuffer buffer;
    ASSERT_TRUE(buffer.assign("x", 1));
    // INT32_MAX is refused too, since the extra zero byte would take the block's size past the
    // int32_t range. A refusal also drops the content held before.
    for (const int64_t size : {int64_t{-1}, int64_t{INT32_MAX}, int64_t{INT32_MAX} + 1, int64_t{UINT32_MAX}}) {
        EXPECT_FALSE(buffer.allocate(size)) << size;
        EXPECT_EQ(buffer.size(), 0);
        EXPECT_EQ(buffer.data(), nullptr);
    }
    EXPECT_TRUE(buffer.isKindOf(Object::kClassInfo));
    EXPECT_TRUE(buffer.isKindOf(DataBuffer::kClassInfo));
}
