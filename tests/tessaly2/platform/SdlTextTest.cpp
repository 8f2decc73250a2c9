/*
 * Checks the conversion of clipboard text between UTF-8 and Latin-1 with mappable, unmappable and
 * broken byte sequences, and then there and back for single-byte characters.
 */
#include "platform/SdlWindow.h"

#include <gtest/gtest.h>

using tessaly2::platform::latin1FromUtf8;
using tessaly2::platform::utf8FromLatin1;

TEST(ClipboardText, Utf8BecomesLatin1WithAQuestionMarkForWhatHasNoLatin1Form)
{
    // Some literals are split, as in "\x82\xac" "b", because a hex escape would otherwise take the
    // b as a further digit.
    const struct {
        const char* name;
        std::string utf8;
        std::string latin1;
    } cases[] = {
        {"plain ASCII", "Hello, 42!", "Hello, 42!"},
        {"Latin-1 letters", "caf\xc3\xa9 \xc3\x9f\xc3\xbf", "caf\xe9 \xdf\xff"},
        {"beyond Latin-1, two bytes", "\xc5\x93", "?"},
        {"three and four bytes", "a\xe2\x82\xac" "b\xf0\x9f\x98\x80" "c", "a?b?c"},
        {"a stray continuation byte", "a\x80" "b", "a?b"},
        {"a sequence cut short at the end", "ab\xc3", "ab?"},
        {"a lead byte before ASCII", "\xe2(x", "?(x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(latin1FromUtf8(c.utf8), c.latin1);
    }
}

TEST(ClipboardText, Latin1SurvivesTheRoundTrip)
{
    std::string all;
    // Starts at 1, so the zero byte is not covered; bytes from 128 up become two in UTF-8 and must
    // return as one.
    for (int c = 1; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    EXPECT_EQ(latin1FromUtf8(utf8FromLatin1(all)), all);
}
