/*
 * Holds TextMeasure, which is built once for a font and a text and then asked about many stretches
 * of it, against the font's own textWidth, which measures afresh at every call. The tests try each
 * start and count on a list of short texts, under a set of odd fonts and the synthetic one. The
 * widths must be equal to the pixel, so the font's handling of single characters is never restated
 * here.
 */
#include "graphics/TextMeasure.h"

#include "OddFonts.h"
#include "SyntheticFont.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using korvane::testing::makeOddFonts;
using korvane::testing::makeSyntheticFont;
using korvane::testing::OddFont;
using tessaly2::FontData;
using tessaly2::TextMeasure;

std::vector<OddFont> fonts()
{
    std::vector<OddFont> all = makeOddFonts();
    all.push_back({"the synthetic font of the layout tests", makeSyntheticFont()});
    return all;
}

// The loops below grow with the square of the length: the longest text has 10 characters, which
// gives 12 starts times 13 counts, 156 comparisons for each font.
const std::vector<std::wstring> kTexts = {
    L"", L"a", L" ", L"ab", L"a b", L"  ab ", L"abcde", L"xax", L"x", L"W.W", L"da.bx W", L"ad  cb.. e",
};

// The plain measure, walking the characters at every call.
int32_t plainWidth(const FontData& font, const std::wstring& text)
{
    return font.textWidth(text, 0, static_cast<int32_t>(text.size()), true);
}

TEST(TextMeasure, EveryStretchMeasuresAsTheFontMeasuresIt)
{
    for (const OddFont& odd : fonts()) {
        for (const std::wstring& text : kTexts) {
            SCOPED_TRACE(testing::Message() << odd.title << ", text " << testing::PrintToString(text));
            const TextMeasure measure(*odd.font, text);
            ASSERT_EQ(measure.size(), text.size());
            // Starts and counts run past the end on purpose: a stretch that sticks out or begins
            // outside must measure as the font measures it, and not read beyond the text.
            for (size_t start = 0; start <= text.size() + 1; ++start) {
                for (size_t count = 0; count <= text.size() + 2; ++count) {
                    EXPECT_EQ(measure.width(start, count),
                              odd.font->textWidth(text, static_cast<int32_t>(start), static_cast<int32_t>(count), true))
                        << "from " << start << " count " << count;
                }
            }
            // A count of SIZE_MAX does not fit textWidth's int32_t, so it is compared with the
            // whole text. Adding it to a start must not wrap around.
            EXPECT_EQ(measure.width(0, SIZE_MAX), plainWidth(*odd.font, text));
        }
    }
}

TEST(TextMeasure, AStretchWithATailMeasuresAsTheTwoWrittenTogether)
{
    const std::vector<std::wstring> tails = {L"", L"...", L"a", L" x", L"Wb"};
    for (const OddFont& odd : fonts()) {
        for (const std::wstring& tail : tails) {
            const TextMeasure tailMeasure(*odd.font, tail);
            for (const std::wstring& text : kTexts) {
                SCOPED_TRACE(testing::Message() << odd.title << ", text " << testing::PrintToString(text)
                                                << ", tail " << testing::PrintToString(tail));
                const TextMeasure measure(*odd.font, text);
                for (size_t start = 0; start <= text.size(); ++start) {
                    for (size_t count = 0; start + count <= text.size(); ++count) {
                        // The reference is the joined string rather than the sum of two widths, so
                        // whatever the font does where the stretch and the tail meet is counted.
                        // Empty stretches and the empty tail are included.
                        EXPECT_EQ(measure.widthFollowedBy(start, count, tailMeasure),
                                  plainWidth(*odd.font, text.substr(start, count) + tail))
                            << "from " << start << " count " << count;
                    }
                }
            }
        }
    }
}

TEST(TextMeasure, TheLongestFitIsTheLastCountThatFitsEvenWhenWidthsFallBack)
{
    // Negative limits ask for less than nothing, and those next to INT32_MAX would overflow if
    // anything were added to them.
    const std::vector<int32_t> limits = {INT32_MIN, -20, -1, 0, 1, 5, 9, 10, 11, 17, 24, 30, 41, 60,
                                         1000000000, INT32_MAX - 1, INT32_MAX};
    for (const OddFont& odd : fonts()) {
        for (const std::wstring& text : kTexts) {
            SCOPED_TRACE(testing::Message() << odd.title << ", text " << testing::PrintToString(text));
            const TextMeasure measure(*odd.font, text);
            for (size_t start = 0; start <= text.size(); ++start) {
                for (size_t most = 0; most <= text.size() - start + 1; ++most) {
                    for (const int32_t limit : limits) {
                        size_t expected = 0;
                        // Searches from the longest count down, because widths need not grow with
                        // the count. With widths 10, 12 and 9 for counts 1 to 3 and a limit of 9,
                        // the answer is 3, which a search stopping at the first misfit would miss.
                        // If no count fits, the answer stays 0.
                        for (size_t count = std::min(most, text.size() - start); count > 0; --count) {
                            if (odd.font->textWidth(text, static_cast<int32_t>(start), static_cast<int32_t>(count),
                                                    true) <= limit) {
                                expected = count;
                                break;
                            }
                        }
                        EXPECT_EQ(measure.longestFit(start, most, limit), expected)
                            << "from " << start << " at most " << most << " in " << limit;
                    }
                }
            }
        }
    }
}

} // namespace
