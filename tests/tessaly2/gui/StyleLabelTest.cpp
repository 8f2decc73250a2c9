#include "StyleLabelFixture.h"

#include "SurfaceFixtures.h"
#include "core/ConstantRegistry.h"
#include "graphics/Surface.h"
#include "gui/StyleLabel.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane::testing {
namespace {

using tessaly2::Ref;
using tessaly2::StyleLabel;

struct LayoutCase {
    const char* title;
    const wchar_t* width;
    const wchar_t* wrapStyle;
    const wchar_t* text;
    const char* layout; // see describe
};

// SMALL: a word of n letters is 10n wide, a space 5, lines 16 apart.
const LayoutCase kLayoutCases[] = {
    {"wordsAndSpaces", L"200", L"none", L"ab cd", "ab(0,0) cd(25,0)"},
    {"spacesAtALineStartTakeNoRoomButEachLaterOneDoes", L"200", L"none", L"  ab  cd", "ab(0,0) cd(30,0)"},
    {"newlinesEndLines", L"200", L"none", L"ab\ncd", "ab(0,0) | cd(0,16)"},
    {"backslashNIsANewline", L"200", L"none", L"ab\\ncd", "ab(0,0) | cd(0,16)"},
    {"breakTagEndsTheLine", L"200", L"none", L"ab[br]cd", "ab(0,0) | cd(0,16)"},
    {"anEmptyLineTakesTheLastWordsHeight", L"200", L"none", L"ab\n\ncd", "ab(0,0) |  | cd(0,32)"},
    {"unknownTagsShowNothing", L"200", L"none", L"[foo]ab [bar=1]cd", "ab(0,0) cd(25,0)"},
    {"aTagEndsTheWord", L"200", L"none", L"ab[foo]cd", "ab(0,0) cd(20,0)"},
    {"closingTagsThatNoHandlerOwns", L"200", L"none", L"ab[/br][/image][/tab][/width]cd", "ab(0,0) cd(20,0)"},
    {"tagNamesAreCaseSensitive", L"200", L"none", L"ab[BR]cd", "ab(0,0) cd(20,0)"},
    {"anEscapedBracketIsText", L"200", L"none", L"a\\[b]", "a[b](0,0)"},
    {"aClosingBracketAloneIsText", L"200", L"none", L"a]b", "a]b(0,0)"},
    {"aTagLeftOpenRunsToTheEnd", L"200", L"none", L"ab[br", "ab(0,0) | "},
    {"noneLetsALineRunPastTheWidth", L"50", L"none", L"aa bb cc", "aa(0,0) bb(25,0) cc(50,0)"},
    {"wordwrapMovesAWordThatDoesNotFit", L"50", L"wordwrap", L"aa bb cc", "aa(0,0) bb(25,0) | cc(0,16)"},
    {"wordwrapDropsAWordWiderThanTheLabel", L"50", L"wordwrap", L"aa bbbbbb cc", "aa(0,0) cc(30,0)"},
    {"wordwrapDropsAnOverWideFirstWord", L"50", L"wordwrap", L"bbbbbb", ""},
    {"truncateCutsTheFirstWordThatDoesNotFit", L"80", L"truncate", L"aa bbbbbb cc", "aa(0,0) b...(25,0)"},
    {"truncateShortensTheLastWordWhenNotEvenALetterFits", L"60", L"truncate", L"aaaaa bbbbbb", "aa...(0,0)"},
    {"truncateStartsEachLineAfresh", L"50", L"truncate", L"aaaaaaaa cc\nbb", "a...(0,0) | bb(0,16)"},
    {"alignmentAtTheLineEndAppliesToTheWholeLine", L"100", L"none", L"ab [alignh=right]cd", "ab(55,0) cd(80,0)"},
    {"theLastLineIsAlignedToo", L"100", L"none", L"[alignh=center]ab\nabcd", "ab(40,0) | abcd(30,16)"},
};

TEST_F(StyleLabelTest, LaysTextOutInLinesOfWordRuns)
{
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.title);
        Ref<StyleLabel> label = makeLabel({{"width", c.width}, {"wrapstyle", c.wrapStyle}, {"text", c.text}});
        EXPECT_EQ(describe(*label), c.layout);
    }
}

// The runs' boxes carry the text colour in transparent pixels, the glyphs
// are opaque in their run's colour, and images keep their own opacity.
TEST_F(StyleLabelTest, RendersRunsAndImagesIntoItsImage)
{
    Ref<StyleLabel> label = makeLabel(
        {{"width", L"100"}, {"color", L"#0000FF"}, {"text", L"a [color=#ff0000]b [image=DOT,art,right,multi]"}});
    tessaly2::Surface* image = label->getImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(label->getSize(), (tessaly2::Size{100, 12}));
    EXPECT_EQ(pixel32(*image, 2, 2), 0xFF0000FFu);   // glyph a
    EXPECT_EQ(pixel32(*image, 9, 2), 0x000000FFu);   // its run, beside the glyph
    EXPECT_EQ(pixel32(*image, 12, 2), 0u);           // the space
    EXPECT_EQ(pixel32(*image, 17, 2), 0xFFFF0000u);  // glyph b
    EXPECT_EQ(pixel32(*image, 95, 5), kIconPixel);   // the image
    EXPECT_EQ(pixel32(*image, 50, 5), 0u);
    EXPECT_TRUE(image->isModified());
}

TEST_F(StyleLabelTest, AnUnchangedTextIsNeitherLaidOutNorRendered)
{
    Ref<StyleLabel> label = makeLabel({{"width", L"100"}, {"text", L"ab"}});
    tessaly2::Surface* rendered = label->getImage();
    label->setText(L"ab");
    EXPECT_EQ(label->getImage(), rendered);
    label->setText(L"abc");
    EXPECT_NE(label->getImage(), rendered);
}

// The escape and the images come from the stored text, which a layout only
// reads: a second layout finds the same bracket and places each image once.
TEST_F(StyleLabelTest, EveryLayoutOfATextGivesTheSameResult)
{
    Ref<StyleLabel> label = makeLabel({{"width", L"200"}, {"text", L"a\\[b] [image=DOT,art]c"}});
    const std::string first = describe(*label);
    EXPECT_EQ(first, "a[b](0,0) c(56,0) / img(45,0)");
    label->update();
    EXPECT_EQ(describe(*label), first);
    EXPECT_EQ(label->getText(), L"a\\[b] [image=DOT,art]c");
}

// Without a font nothing has a size: words take no room, lines no height,
// and the image is one transparent pixel.
TEST_F(StyleLabelTest, WithoutAFontNothingIsPlacedOrDrawn)
{
    tessaly2::Ref<tessaly2::Node> data = new tessaly2::Node("", "StyleLabel");
    data->add(new tessaly2::Value("text", std::wstring(L"ab cd\n\nef[br] "), true));
    Ref<StyleLabel> label = new StyleLabel(*data);
    EXPECT_EQ(describe(*label), " |  |  | ");
    EXPECT_EQ(label->getSize(), (tessaly2::Size{1, 1}));
    ASSERT_NE(label->getImage(), nullptr);
    EXPECT_EQ(pixel32(*label->getImage(), 0, 0), 0u);
}

// FLAT lines have no height: a word pushed past a left image wraps onto a
// line at the same place, where the image stands again. It is dropped
// rather than moved back and forth for ever.
TEST_F(StyleLabelTest, AWordThatWouldWrapBackOntoTheSameImageIsDropped)
{
    Ref<StyleLabel> label =
        makeLabel({{"font", L"FLAT"}, {"width", L"40"}, {"wrapstyle", L"wordwrap"},
                   {"text", L"[image=ICON,art,left,multi][image=DOT,art,right,none]ab"}});
    EXPECT_EQ(describe(*label), " |  / img(0,0) img(30,0)");
}

struct KeysCase {
    const char* title;
    std::initializer_list<std::pair<const char*, std::wstring>> keys;
    bool autofit;
};

TEST_F(StyleLabelTest, AutofitFromTheKeysAndTheWidth)
{
    const KeysCase cases[] = {
        {"offByDefault", {{"width", L"100"}}, false},
        {"onByKey", {{"width", L"100"}, {"autofitsize", L"true"}}, true},
        {"aWrappingStyleSwitchesItOff", {{"width", L"100"}, {"autofitsize", L"true"}, {"wrapstyle", L"truncate"}},
         false},
        {"aLabelWithoutWidthAlwaysFits", {{"autofitsize", L"false"}, {"wrapstyle", L"wordwrap"}}, true},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(makeLabel(c.keys)->isAutoFit(), c.autofit);
    }
}

// The width follows the widest line end and never shrinks; the height grows
// with every line, also without autofit.
TEST_F(StyleLabelTest, TheSizeOnlyGrows)
{
    Ref<StyleLabel> fitting = makeLabel({{"text", L"ab cd\nabcdef"}});
    EXPECT_EQ(fitting->getSize(), (tessaly2::Size{60, 28}));
    fitting->setText(L"ab");
    EXPECT_EQ(fitting->getSize(), (tessaly2::Size{60, 28}));

    Ref<StyleLabel> fixed = makeLabel({{"width", L"30"}, {"height", L"5"}, {"text", L"abcdef\nab\nab"}});
    EXPECT_EQ(fixed->getSize(), (tessaly2::Size{30, 44}));
}

TEST_F(StyleLabelTest, TheTextComesFromTextThenValueThenTextId)
{
    tessaly2::ConstantRegistry::create();
    tessaly2::Ref<tessaly2::Value> registered = new tessaly2::Value("TEXT_HELLO", std::wstring(L"hi\\nthere"));
    tessaly2::ConstantRegistry::storeText(*registered);
    EXPECT_EQ(makeLabel({{"text", L"a"}, {"value", L"b"}, {"textid", L"TEXT_HELLO"}})->getText(), L"a");
    EXPECT_EQ(makeLabel({{"value", L"b"}, {"textid", L"TEXT_HELLO"}})->getText(), L"b");
    EXPECT_EQ(makeLabel({{"textid", L"TEXT_HELLO"}})->getText(), L"hi\nthere");
    tessaly2::ConstantRegistry::destroy();
}

} // namespace
} // namespace korvane::testing
