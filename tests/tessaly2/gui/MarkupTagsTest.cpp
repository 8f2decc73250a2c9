/*
 * Lays out marked-up texts in a StyleLabel and compares the outcome with expected values. The
 * fixture's makeLabel builds the label from keys, and the result is read back through describe,
 * which turns runs and images into one string, or through runAt, which gives a single run. The
 * first two tests walk tables with a new label for each row; the last keeps one label over three
 * texts, because what a text leaves behind is the thing tested there.
 */
#include "StyleLabelFixture.h"

#include "gui/StyleLabel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::testing {
namespace {

using tessaly2::Ref;
using tessaly2::StyleLabel;

// The positions follow from the font numbers. In a width of 50, aa takes 20 and the space 5, so bb
// stands at 25 and ends at 45; cc would run from 50 to 70 and wraps. In the alignv rows the line
// is 30 high: center gives (30 - 12) / 2 = 9 for SMALL and 3 for BIG, bottom gives 18 and 6.
struct TagCase {
    const char* title;
    const wchar_t* width;
    const wchar_t* wrapStyle;
    const wchar_t* text;
    // Stops are numbered from 1 in the order written, not by size: tabs=0x20,010 sets 32 and 8, so
    // tab=2 goes to 8 and tab=1 to 32.
    const char* layout; // see describe
};

// SMALL: a word of n letters is 10n wide, lines 16 apart; BIG: 20 a letter,
// size 24, lines 30 apart. ICON is 30 x 20, DOT 10 x 10.
const TagCase kTagCases[] = {
    {"tabMovesToTheNextStopAndTabKToTheKth", L"300", L"none", L"[tabs=100,200]a[tab]b[tab=2]c",
     "a(0,0) b(100,0) c(200,0)"},
    {"tabOnAStopStays", L"300", L"none", L"[tabs=10,200]a[tab]b", "a(0,0) b(10,0)"},
    {"tabNeverMovesLeft", L"300", L"none", L"[tabs=5]abc[tab]d", "abc(0,0) d(30,0)"},
    {"tabKMayMoveLeft", L"300", L"none", L"[tabs=5]abc[tab=1]d", "abc(0,0) d(5,0)"},
    {"tabKOutsideTheStopsOrUnreadableDoesNothing", L"300", L"none", L"[tabs=50,150]a[tab=3]b[tab=0]c[tab=x]d",
     "a(0,0) b(10,0) c(20,0) d(30,0)"},
    {"tabsSkipsAnUnreadableStop", L"300", L"none", L"[tabs=50,zz,150]a[tab=2]b", "a(0,0) b(150,0)"},
    {"tabsReadsIntegersAsTheCDoes", L"300", L"none", L"[tabs=0x20,010]a[tab=2]b[tab=1]c", "a(0,0) b(8,0) c(32,0)"},
    {"farStopsAreHeldWithinReach", L"300", L"none", L"[tabs=99999999999]a[tab]b", "a(0,0) b(16777216,0)"},
    {"anEmptyTabsRemovesTheStops", L"300", L"none", L"[tabs=50][tabs=]a[tab]b", "a(0,0) b(10,0)"},
    {"widthWrapsTheWordsAfterIt", L"200", L"wordwrap", L"aa [width=50]bb cc", "aa(0,0) bb(25,0) | cc(0,16)"},
    {"anUnreadableWidthIsIgnored", L"50", L"wordwrap", L"[width=wide]aa bb cc", "aa(0,0) bb(25,0) | cc(0,16)"},
    {"wrapStyleTagsNest", L"50", L"none", L"[wrapstyle=wordwrap]aa bb cc[/wrapstyle] dd ee",
     "aa(0,0) bb(25,0) | cc(0,16) dd(25,16) ee(50,16)"},
    {"alignHRight", L"100", L"none", L"[alignh=right]ab", "ab(80,0)"},
    {"anUnknownKeywordChangesNothingButStillPushes", L"100", L"none",
     L"[alignh=right][alignh=middle]ab\n[/alignh]cd\n[/alignh]ef", "ab(80,0) | cd(80,16) | ef(0,32)"},
    {"alignVCenter", L"100", L"none", L"[alignv=center]a[font=BIG,fonts]b", "a(0,9) b(10,3)"},
    {"alignVBottom", L"100", L"none", L"[alignv=bottom]a[font=BIG,fonts]b", "a(0,18) b(10,6)"},
    {"alignVBaseline", L"100", L"none", L"[alignv=baseline]a[font=BIG,fonts]b", "a(0,10) b(10,0)"},
    {"fontTagsNest", L"100", L"none", L"[font=BIG,fonts]a[/font]b", "a(0,0) b(20,0)"},
    {"aFontThatIsNotThereKeepsTheFont", L"100", L"none", L"[font=NONE,fonts]a[/font]b", "a(0,0) b(10,0)"},
    {"aFontWithoutSectionIsNotThere", L"100", L"none", L"[font=BIG]a", "a(0,0)"},
    {"anInlineImagePushesTheNextWordPastIt", L"200", L"none", L"[image=ICON,art]ab", "ab(31,0) / img(0,0)"},
    {"aCenteredImage", L"100", L"none", L"[image=ICON,art,center]", " / img(35,0)"},
    {"aWordThatMeetsAnImageWraps", L"100", L"wordwrap", L"[image=ICON,art,right,multi]aa bb ccc",
     "aa(0,0) bb(25,0) | ccc(0,16) / img(70,0)"},
    {"alignedLinesUseOnlyTheRoomLeftOfAnImage", L"100", L"none", L"[alignh=right][image=DOT,art,right,multi]ab",
     "ab(70,0) / img(90,0)"},
    {"anImageOfWrapNoneStandsBetweenLines", L"200", L"none", L"ab[image=ICON,art,left,none]cd",
     "ab(0,0) | cd(0,36) / img(0,16)"},
    {"anImageOfWrapSingleSetsTheLineHeight", L"200", L"none", L"[image=ICON,art,inline,single]ab\ncd",
     "ab(31,0) | cd(0,20) / img(0,0)"},
    {"anImageThatIsNotThereIsNoObstacle", L"200", L"none", L"[image=NONE,art]ab", "ab(0,0)"},
};

TEST_F(StyleLabelTest, MarkupTagsChangeTheLayoutOfTheWordsAfterThem)
{
    for (const TagCase& c : kTagCases) {
        SCOPED_TRACE(c.title);
        // Open styles and tab stops stay with a label, so one shared by the rows would let a row
        // change the layout of those after it.
        Ref<StyleLabel> label = makeLabel({{"width", c.width}, {"wrapstyle", c.wrapStyle}, {"text", c.text}});
        EXPECT_EQ(describe(*label), c.layout);
    }
}

struct ColorCase {
    const wchar_t* text;
    std::vector<int32_t> runColors;
    int32_t colorAfter;
};

TEST_F(StyleLabelTest, ColorTagsColourTheRunsAfterThem)
{
    // Must match the color key given to makeLabel below: the rows expect it wherever no colour tag
    // is in force.
    constexpr int32_t kBefore = 0x0000FF;
    const ColorCase cases[] = {
        {L"a [color=#ff0000]b[/color] c", {kBefore, 0xFF0000, kBefore}, kBefore},
        {L"[color=ff0000]a", {0xFF0000}, 0xFF0000},
        {L"[color=0x00ff00]a", {0x00FF00}, 0x00FF00},
        {L"[color=red]a", {0}, 0},
        {L"[color=#ff0000]a[color=#00ff00]b[/color]c[/color]d", {0xFF0000, 0x00FF00, 0xFF0000, kBefore}, kBefore},
        {L"[/color]a", {kBefore}, kBefore},
        {L"[Color=#ff0000]a", {kBefore}, kBefore},
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.text)));
        Ref<StyleLabel> label = makeLabel({{"width", L"200"}, {"color", L"#0000FF"}, {"text", c.text}});
        std::vector<int32_t> colors;
        // runAt gives null past the last run, which ends the loop; comparing the whole list then
        // also catches a run too many or too few.
        for (size_t n = 0; tessaly2::Label* run = runAt(*label, n); ++n)
            colors.push_back(run->getTextColor());
        EXPECT_EQ(colors, c.runColors);
        EXPECT_EQ(label->getColor(), c.colorAfter);
    }
}

// The styles, their stacks and the tab stops belong to the label: a tag
// left open, or stops once set, hold for the next text.
TEST_F(StyleLabelTest, StylesLeftOpenCarryIntoTheNextText)
{
    Ref<StyleLabel> label = makeLabel({{"width", L"300"}, {"text", L"[color=#00ff00][font=BIG,fonts][tabs=100]a"}});
    // Here b is in BIG and 20 wide, so without the stop kept from the first text c would stand at
    // 20, not 100.
    label->setText(L"b[tab]c");
    EXPECT_EQ(describe(*label), "b(0,0) c(100,0)");
    EXPECT_EQ(runAt(*label, 0)->getTextColor(), 0x00FF00);
    EXPECT_EQ(runAt(*label, 0)->getFont(), big.get());

    // These tags close what the first text opened, so the stacks must outlive two calls of
    // setText. The colour falls back to 0, as this label was given no color key.
    label->setText(L"[/font][/color]d");
    EXPECT_EQ(runAt(*label, 0)->getFont(), small.get());
    EXPECT_EQ(label->getColor(), 0);
}

} // namespace
} // namespace korvane::testing
