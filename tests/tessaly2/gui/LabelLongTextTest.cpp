// Wrapping and truncation measure each stretch once (TextMeasure), and a
// text longer than any screen is cut before its layout. The lines must stay
// those that measuring every cut again gave, which the reference below
// still does.
#include "OddFonts.h"
#include "StyleLabelFixture.h"
#include "SyntheticFont.h"
#include "gui/Label.h"
#include "gui/StyleLabel.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using korvane::testing::makeOddFonts;
using korvane::testing::makeSyntheticFont;
using korvane::testing::OddFont;
using korvane::testing::StyleLabelTest;
using tessaly2::FontData;
using tessaly2::Label;
using tessaly2::Ref;
using tessaly2::trimLeadingChar;
namespace TextWrap = tessaly2::TextWrap;

namespace {

// The layout as it was written first: every candidate cut measured from
// the start of the rest, the first word counted down one character at a
// time.
class ReferenceLayout {
public:
    ReferenceLayout(const FontData& font, int32_t width) : m_font(font), m_width(width) {}

    // Takes the text line by line. One that fits stays whole; a longer one grows character by
    // character for as long as it fits with the ellipsis behind it. At 10 a letter and 4 a full
    // stop, "Hello world" in 45 keeps "Hel", 30 + 12 = 42, as a fourth letter would make 52.
    std::vector<std::wstring> truncate(const std::wstring& text) const
    {
        std::vector<std::wstring> lines;
        for (const std::wstring& piece : tessaly2::splitWideString(text, L'\n', true)) {
            if (lineWidth(piece) <= m_width) {
                lines.push_back(piece);
                continue;
            }
            size_t keep = 0;
            // If not even one character fits beside it, the ellipsis stands alone, however narrow
            // the width.
            while (keep < piece.size() && lineWidth(piece.substr(0, keep + 1) + L"...") <= m_width)
                ++keep;
            lines.push_back(piece.substr(0, keep) + L"...");
        }
        return lines;
    }

    // Takes one cut after another off the front of each over-wide line until the rest fits or
    // cannot be cut.
    std::vector<std::wstring> wrap(const std::wstring& text) const
    {
        std::vector<std::wstring> lines;
        for (const std::wstring& piece : tessaly2::splitWideString(text, L'\n', true)) {
            if (lineWidth(piece) <= m_width) {
                lines.push_back(trimLeadingChar(piece, L' '));
                continue;
            }
            std::wstring rest = piece;
            bool broken = false;
            for (;;) {
                const size_t cut = findBreak(rest);
                // A cut of 0 means that not even one character fits. The rest then goes out whole;
                // cutting on would take nothing off and never end.
                if (cut == 0)
                    break;
                lines.push_back(trimLeadingChar(rest.substr(0, cut), L' '));
                rest = trimLeadingChar(rest.substr(cut), L' ');
                broken = true;
                if (lineWidth(rest) <= m_width)
                    break;
            }
            rest = trimLeadingChar(rest, L' ');
            // A rest that is empty after a break adds no line, but a piece that was never broken
            // keeps its line even when trimming empties it, as with one of spaces only.
            if (!rest.empty() || !broken)
                lines.push_back(rest);
        }
        return lines;
    }

private:
    int32_t lineWidth(const std::wstring& line) const { return prefixWidth(line, line.size()); }
    int32_t prefixWidth(const std::wstring& text, size_t count) const
    {
        return m_font.textWidth(text, 0, static_cast<int32_t>(count), true);
    }

    // Tries a cut before each space and at the end of the rest, and returns the last that fits
    // ahead of the first that does not. In 50, "ab cdefghijkl mn" is cut after "ab", because the
    // next candidate is already 13 characters long.
    size_t findBreak(const std::wstring& rest) const
    {
        size_t fitted = 0;
        for (size_t candidate = 0; candidate <= rest.size(); ++candidate) {
            if (candidate < rest.size() && rest[candidate] != L' ')
                continue;
            if (prefixWidth(rest, candidate) <= m_width) {
                fitted = candidate;
                continue;
            }
            // With no word break to use, the count goes down from the candidate that was too wide,
            // so "cdefghijkl" in 50 is cut after five letters. If no count fits, the result stays
            // 0.
            if (fitted == 0) {
                for (size_t count = candidate; count > 0; --count) {
                    if (prefixWidth(rest, count) <= m_width) {
                        fitted = count;
                        break;
                    }
                }
            }
            break;
        }
        return fitted;
    }

    const FontData& m_font;
    int32_t m_width;
};

// The wrap style goes in before the width because choosing a wrapping style switches autofit off,
// and an autofit label takes its size from its text.
std::vector<std::wstring> laidOut(FontData& font, int32_t wrapStyle, int32_t width, const std::wstring& text)
{
    const Ref<Label> label = new Label(0, 0, &font, TextWrap::None);
    label->setWrapStyle(wrapStyle);
    label->setWidth(width);
    label->setText(text);
    return label->getLines();
}

// An empty text is not laid out at all.
void expectReferenceLines(FontData& font, const std::wstring& text, int32_t width)
{
    if (text.empty())
        return;
    SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(text) << " in " << width);
    const ReferenceLayout reference(font, width);
    EXPECT_EQ(laidOut(font, TextWrap::WordWrap, width, text), reference.wrap(text));
    EXPECT_EQ(laidOut(font, TextWrap::Truncate, width, text), reference.truncate(text));
}

TEST(LabelLongText, WrapsAndTruncatesTheGamesTextsAsMeasuringEveryCutDid)
{
    const Ref<FontData> font = makeSyntheticFont();
    const std::vector<std::wstring> texts = {
        L"Hello world",
        L"aaa bbb ccc",
        L"Which instrument has 88 keys in its usual modern form?",
        L"Roll the die, move your token and answer questions from six categories.",
        L"  leading spaces and  double  spaces  ",
        L"one\n\ntwo\n",
        L"\n",
        L" ",
        L"Supercalifragilisticexpialidocious words break between letters",
        L"a verylongwordthatdoesnotfitanywhere b",
        L"trailing spaces after a break      ",
        L"\u00e9t\u00e9 \u00e0 la plage: characters the font lacks",
        L"1. 2. 3. ... full stops are narrower",
    };
    // The widths lie on and beside the points where the result changes: 9, 10 and 11 around one
    // letter, 49, 50 and 51 around five, and -1 and 0 where no letter fits.
    for (const std::wstring& text : texts)
        for (const int32_t width : {-1, 0, 1, 9, 10, 11, 25, 49, 50, 51, 100, 199, 200, 333, 640})
            expectReferenceLines(*font, text, width);
}

TEST(LabelLongText, WrapsAndTruncatesAnyTextInOddFontsAsMeasuringEveryCutDid)
{
    // Drawn from the characters the odd fonts treat oddly, with plenty of
    // spaces and line breaks.
    const std::wstring alphabet = L"abcdeWx.   \n";
    // The fixed seed and the plain remainders below give the same texts on every run, so a failure
    // can be repeated. A library distribution could draw differently from one standard library to
    // the next.
    std::mt19937 random(20261219);
    for (const OddFont& odd : makeOddFonts()) {
        SCOPED_TRACE(odd.title);
        for (int n = 0; n < 300; ++n) {
            std::wstring text(random() % 40, L' ');
            for (wchar_t& c : text)
                c = alphabet[random() % alphabet.size()];
            for (const int32_t width : {-3, 0, 7, 20, 45, 90})
                expectReferenceLines(*odd.font, text, width);
        }
    }
}

const std::wstring kLongWord(30000, L'a');

TEST(LabelLongText, AThirtyThousandCharacterWordIsCutOnceAndLaidOutInEveryStyle)
{
    const Ref<FontData> font = makeSyntheticFont();
    // The ellipsis comes on top of the limit, so the cut text is three characters longer than it.
    // A text of exactly the limit must come back unchanged.
    const std::wstring cut = std::wstring(tessaly2::kLongestLaidOutText, L'a') + L"...";
    EXPECT_EQ(tessaly2::cutForLayout(kLongWord), cut);
    EXPECT_EQ(tessaly2::cutForLayout(cut.substr(0, tessaly2::kLongestLaidOutText)),
              cut.substr(0, tessaly2::kLongestLaidOutText));

    // Letters 10 wide: 20 to a line of 200, the cut's last 12 with "...".
    const std::vector<std::wstring> wrapped = laidOut(*font, TextWrap::WordWrap, 200, L"What is " + kLongWord + L"?");
    // One line for "What is", one for each full 20 letters and one for the remaining letters with
    // the ellipsis. The count holds while at most 18 letters remain, 180 + 12 = 192; with 19 the
    // full stops would spill onto a further line.
    ASSERT_EQ(wrapped.size(), 1 + (tessaly2::kLongestLaidOutText - 8) / 20 + 1);
    EXPECT_EQ(wrapped.front(), L"What is");
    std::wstring joined;
    for (size_t i = 1; i < wrapped.size(); ++i) {
        EXPECT_LE(font->textWidth(wrapped[i], 0, static_cast<int32_t>(wrapped[i].size()), true), 200) << "line " << i;
        joined += wrapped[i];
    }
    // The space at the first break is trimmed away and has to be put back here; breaks inside the
    // word lose nothing.
    EXPECT_EQ(L"What is " + joined, tessaly2::cutForLayout(L"What is " + kLongWord + L"?"));

    // 18 letters and the ellipsis take 192 of the 200, and a 19th letter would make 202.
    EXPECT_EQ(laidOut(*font, TextWrap::Truncate, 200, kLongWord), std::vector<std::wstring>{std::wstring(18, L'a') + L"..."});
    EXPECT_EQ(laidOut(*font, TextWrap::None, 200, kLongWord), std::vector<std::wstring>{cut});

    // The stored text stays whole: only what is laid out is cut.
    const Ref<Label> label = new Label(0, 0, font.get(), TextWrap::None);
    label->setText(kLongWord);
    EXPECT_EQ(label->getText(), kLongWord);
    // An autofit label is one pixel wider than its text.
    EXPECT_EQ(label->getWidth(), font->textWidth(cut, 0, static_cast<int32_t>(cut.size()), true) + 1);
}

TEST_F(StyleLabelTest, AThirtyThousandCharacterWordIsCutOnceAndLaidOut)
{
    // Wider than the label, the word is not shown, nor what lies past the
    // cut; without wrapping it is one run of the cut text.
    const Ref<tessaly2::StyleLabel> wrapping =
        makeLabel({{"width", L"200"}, {"wrapstyle", L"wordwrap"}, {"text", L"a " + kLongWord + L" b"}});
    EXPECT_EQ(describe(*wrapping), "a(0,0)");
    const Ref<tessaly2::StyleLabel> plain = makeLabel({{"width", L"200"}, {"text", kLongWord}});
    ASSERT_NE(runAt(*plain, 0), nullptr);
    EXPECT_EQ(runAt(*plain, 0)->getText(), tessaly2::cutForLayout(kLongWord));
    EXPECT_EQ(runAt(*plain, 1), nullptr);
}

} // namespace
