/*
 * Checks a label's layout, its drawing and its reading of keys against a synthetic font whose
 * widths are simple enough to work out each expected number by hand. The layout test runs a table
 * of settings through fresh labels and compares lines, positions, bounds and image size. The
 * rendering test instead takes one label through steps that build on each other, and tells from a
 * marked pixel and two flags whether it was drawn again. The tests of keys need a resource manager
 * and a text table, which their fixture sets up first and tears down afterwards.
 */
#include "PresetResource.h"
#include "SurfaceFixtures.h"
#include "SyntheticFont.h"
#include "core/ConstantRegistry.h"
#include "core/Node.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "gui/Label.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using korvane::testing::makeSurface32;
using korvane::testing::paintedBounds;
using korvane::testing::makeSyntheticFont;
using korvane::testing::pixel32;
using korvane::testing::PresetResource;
using tessaly2::FontData;
using tessaly2::Label;
using tessaly2::Node;
using tessaly2::Point;
using tessaly2::Rect;
using tessaly2::Ref;
using tessaly2::Size;
using tessaly2::Value;
namespace TextAlignH = tessaly2::TextAlignH;
namespace TextAlignV = tessaly2::TextAlignV;
namespace TextWrap = tessaly2::TextWrap;

namespace {

// Letters 10 wide, the full stop 4, the space 5; cells 12 high, lines 16
// apart, bottom pad 3 (one line of text is 15 high), top pad 2.
const Ref<FontData>& font()
{
    // Made at the first call and kept until the program ends, so the plain pointers handed to
    // labels stay valid. The font test further down also relies on getting the same object each
    // time.
    static const Ref<FontData> s_font = makeSyntheticFont();
    return s_font;
}

// Line positions are kept as fractions and rounded here, so that the tables can state whole
// pixels.
std::vector<Point> positionsOf(const Label& label)
{
    std::vector<Point> points;
    for (const tessaly2::PointF& at : label.getLinePositions())
        points.push_back(tessaly2::roundToPoint(at));
    return points;
}

// A label without an image yields a default Size, which lets a comparison fail cleanly instead of
// reading through a null pointer.
Size imageSize(const Label& label)
{
    const tessaly2::Surface* image = label.getImage();
    return image ? Size{image->getWidth(), image->getHeight()} : Size{};
}


// One row of settings and what they must lead to. Wrapping rows give a width and leave the height
// at 0, and autofit rows leave the size empty because it comes from the text.
struct LayoutCase {
    const char* title;
    int32_t wrap;
    bool autoFit;
    Size size;
    int32_t alignH;
    int32_t alignV;
    const wchar_t* text;
    std::vector<std::wstring> lines;
    // Measured from the top left of the image, so with autofit they are not below zero even when
    // the bounds are.
    std::vector<Point> positions;
    // With autofit these are measured from the label's own position, which the alignment makes the
    // left edge, centre or right edge of the text: a widest line of 100 starts at 0, -50 or -100.
    // In a fixed box they are measured from the box's corner.
    Rect bounds;
};

TEST(Label, LaysTextOutByWrapStyleAndAlignment)
{
    using namespace TextAlignH;
    // Center exists among both the horizontal and the vertical alignments, and only the horizontal
    // names are brought in above, so the vertical ones get names of their own.
    constexpr int32_t top = TextAlignV::Top, middle = TextAlignV::Center, bottom = TextAlignV::Bottom;
    // Line n starts at 16 * n, and the bounds end with a cell of 12 and the pad of 3, so two lines
    // are 31 high and three 47. Vertical alignment leaves the pad out: two lines count as 28,
    // which puts the first at (100 - 28) / 2 = 36 when centred in a box of 100, at 100 - 28 = 72
    // when set to the bottom, and the bounds at -14 when centred with autofit.
    const LayoutCase cases[] = {
        {"a blank line between two keeps its place", TextWrap::None, true, {}, Left, top, L"one\n\ntwo",
         {L"one", L"", L"two"}, {{0, 0}, {0, 16}, {0, 32}}, {0, 0, 30, 3 + 2 * 16 + 12}},
        {"backslash and n break the line", TextWrap::None, true, {}, Left, top, L"a\\nb c", {L"a", L"b c"},
         {{0, 0}, {0, 16}}, {0, 0, 25, 31}},
        {"truncate ends a long line in what fits with the ellipsis", TextWrap::Truncate, false, {45, 0}, Left, top,
         L"Hello world", {L"Hel..."}, {{0, 0}}, {0, 0, 42, 15}},
        {"truncate leaves the ellipsis alone when no character fits with it", TextWrap::Truncate, false, {15, 0},
         Left, top, L"Hello", {L"..."}, {{0, 0}}, {0, 0, 12, 15}},
        // "Hel..." is 42 wide, "H..." 22 and "Hello" 50: each fits a label of
        // exactly its width, and one pixel less takes a character off.
        {"truncate at the exact width of a prefix and the ellipsis", TextWrap::Truncate, false, {42, 0}, Left, top,
         L"Hello world", {L"Hel..."}, {{0, 0}}, {0, 0, 42, 15}},
        {"truncate one pixel below that width", TextWrap::Truncate, false, {41, 0}, Left, top, L"Hello world",
         {L"He..."}, {{0, 0}}, {0, 0, 32, 15}},
        {"truncate at the exact width of one character and the ellipsis", TextWrap::Truncate, false, {22, 0}, Left,
         top, L"Hello", {L"H..."}, {{0, 0}}, {0, 0, 22, 15}},
        {"truncate one pixel below one character and the ellipsis", TextWrap::Truncate, false, {21, 0}, Left, top,
         L"Hello", {L"..."}, {{0, 0}}, {0, 0, 12, 15}},
        {"truncate keeps a line exactly as wide as the label", TextWrap::Truncate, false, {50, 0}, Left, top,
         L"Hello", {L"Hello"}, {{0, 0}}, {0, 0, 50, 15}},
        {"truncate one pixel below the whole line", TextWrap::Truncate, false, {49, 0}, Left, top, L"Hello",
         {L"Hel..."}, {{0, 0}}, {0, 0, 42, 15}},
        {"truncate keeps a line that fits, leading spaces and all", TextWrap::Truncate, false, {45, 0}, Left, top,
         L"  ab\nHello world", {L"  ab", L"Hel..."}, {{0, 0}, {0, 16}}, {0, 0, 42, 31}},
        {"word wrap breaks at the last space that fits", TextWrap::WordWrap, false, {70, 0}, Left, top,
         L"aaa bbb ccc", {L"aaa bbb", L"ccc"}, {{0, 0}, {0, 16}}, {0, 0, 65, 31}},
        {"word wrap breaks an over-wide word after the last character that fits", TextWrap::WordWrap, false,
         {35, 0}, Left, top, L"abcdefghij", {L"abc", L"def", L"ghi", L"j"},
         {{0, 0}, {0, 16}, {0, 32}, {0, 48}}, {0, 0, 30, 3 + 3 * 16 + 12}},
        {"word wrap breaks an over-wide word between its neighbours", TextWrap::WordWrap, false, {50, 0}, Left, top,
         L"ab cdefghijkl mn", {L"ab", L"cdefg", L"hijkl", L"mn"}, {{0, 0}, {0, 16}, {0, 32}, {0, 48}},
         {0, 0, 50, 63}},
        // Leading spaces count in the measure ("  aaa bbb" is 76), not in the line.
        {"word wrap strips leading spaces, also from a line that fits", TextWrap::WordWrap, false, {70, 0}, Left,
         top, L"  ab\n  aaa bbb ccc", {L"ab", L"aaa", L"bbb ccc"}, {{0, 0}, {0, 16}, {0, 32}}, {0, 0, 65, 47}},
        {"word wrap leaves a word whole when not one character fits", TextWrap::WordWrap, false, {5, 0}, Left, top,
         L"ab", {L"ab"}, {{0, 0}}, {0, 0, 20, 15}},
        {"word wrap leaves no empty line for trailing spaces", TextWrap::WordWrap, false, {45, 0}, Left, top,
         L"aaaa bbbb  ", {L"aaaa", L"bbbb "}, {{0, 0}, {0, 16}}, {0, 0, 44, 31}},
        {"autofit centres the lines on the widest", TextWrap::None, true, {}, Center, top, L"aaaaaaaaaa\nbbbbbb",
         {L"aaaaaaaaaa", L"bbbbbb"}, {{0, 0}, {20, 16}}, {-50, 0, 100, 31}},
        {"autofit right-aligns the lines on the widest", TextWrap::None, true, {}, Right, top,
         L"aaaaaaaaaa\nbbbbbb", {L"aaaaaaaaaa", L"bbbbbb"}, {{0, 0}, {40, 16}}, {-100, 0, 100, 31}},
        {"autofit starts the first line at the top whatever the vertical alignment", TextWrap::None, true, {},
         Left, middle, L"ab\ncd", {L"ab", L"cd"}, {{0, 0}, {0, 16}}, {0, -14, 20, 31}},
        {"a fixed box right-aligns a line on its width", TextWrap::None, false, {200, 40}, Right, top, L"bbbbbb",
         {L"bbbbbb"}, {{140, 0}}, {140, 0, 60, 15}},
        {"a fixed box centres lines both ways", TextWrap::None, false, {200, 100}, Center, middle, L"aaaa\nbb",
         {L"aaaa", L"bb"}, {{80, 36}, {90, 52}}, {80, 36, 40, 31}},
        {"a fixed box puts the last cell on its bottom", TextWrap::None, false, {200, 100}, Left, bottom,
         L"aa\nbb", {L"aa", L"bb"}, {{0, 72}, {0, 88}}, {0, 72, 20, 31}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.title);
        Ref<Label> label = new Label(0, 0, font().get(), TextWrap::None);
        // Autofit goes in before the wrap style, since a wrapping style switches it off.
        label->setAutoFit(c.autoFit);
        label->setWrapStyle(c.wrap);
        label->setSize(c.size.w, c.size.h);
        label->setAlignH(c.alignH);
        label->setAlignV(c.alignV);
        // The text goes in last. On a label without autofit a later change of alignment would not
        // draw it again, as the rendering test below shows, and the image would keep the old
        // layout.
        label->setText(c.text);

        EXPECT_EQ(label->getLines(), c.lines);
        EXPECT_EQ(positionsOf(*label), c.positions);
        EXPECT_EQ(label->getTextBounds(), c.bounds);
        if (c.autoFit) {
            // The image covers the text exactly, while the label itself is one pixel wider: 30
            // wide text gives a label of 31.
            EXPECT_EQ(imageSize(*label), c.bounds.size());
            EXPECT_EQ(label->getSize(), (Size{c.bounds.w + 1, c.bounds.h}));
        } else {
            // A fixed box gets an image of its whole size, with room around the text, which is why
            // the positions above can start at 140 or 72.
            EXPECT_EQ(imageSize(*label), label->getSize());
        }
        // Each wrapping row starts with a height of 0, so the height found here can only come from
        // the layout.
        if (c.wrap != TextWrap::None) {
            EXPECT_EQ(label->getHeight(), c.bounds.h) << "a wrapping label takes its text's height";
        }
    }
}

TEST(Label, SplitsAndTrimsWideStrings)
{
    using Pieces = std::vector<std::wstring>;
    EXPECT_EQ(tessaly2::splitWideString(L"a", L'\n', true), Pieces{L"a"});
    // Without the last argument, the empty piece between two separators is dropped. The expected
    // value is in parentheses because the macro would otherwise take the comma between the braces
    // for one between its own arguments.
    EXPECT_EQ(tessaly2::splitWideString(L"a\n\nb", L'\n', false), (Pieces{L"a", L"b"}));
    EXPECT_EQ(tessaly2::splitWideString(L"a\n\nb", L'\n', true), (Pieces{L"a", L"", L"b"}));
    // The piece after the last separator is kept even when it is empty and empty pieces are
    // otherwise dropped. An empty string likewise gives one empty piece, not none.
    EXPECT_EQ(tessaly2::splitWideString(L"a\n", L'\n', false), (Pieces{L"a", L""}));
    EXPECT_EQ(tessaly2::splitWideString(L"", L'\n', false), Pieces{L""});
    // Only the run at the front goes; spaces inside and at the end stay.
    EXPECT_EQ(tessaly2::trimLeadingChar(L"  a b ", L' '), L"a b ");
    EXPECT_EQ(tessaly2::trimLeadingChar(L"   ", L' '), L"");
}

// A sentinel pixel in the image survives unless the label draws into it again.
TEST(Label, RendersAgainOnlyWhenWhatItShowsChanges)
{
    struct Step {
        const char* title;
        std::function<void(Label&)> act;
        bool renders;
    };
    // The steps share one label and run in order, so each starts from what the one before left.
    // The alignment to the right has to come while autofit is still on, and the centring after
    // word wrap has switched it off. Moving a step can change whether it should render.
    const Step steps[] = {
        {"the same text", [](Label& l) { l.setText(L"ab\ncd"); }, false},
        {"the same text spelt with backslash and n", [](Label& l) { l.setText(L"ab\\ncd"); }, false},
        {"the same colour", [](Label& l) { l.setColor(0x123456); }, false},
        {"another font", [](Label& l) { l.setFont(makeSyntheticFont().get()); }, false},
        {"another size", [](Label& l) { l.setSize(300, 300); }, false},
        {"another colour", [](Label& l) { l.setColor(0x654321); }, true},
        {"another text", [](Label& l) { l.setText(L"ef\ngh"); }, true},
        {"an alignment with autofit", [](Label& l) { l.setAlignH(TextAlignH::Right); }, true},
        {"word wrap, which switches autofit off", [](Label& l) { l.setWrapStyle(TextWrap::WordWrap); }, false},
        {"an alignment without autofit", [](Label& l) { l.setAlignH(TextAlignH::Center); }, false},
    };
    Ref<Label> label = new Label(0, 0, font().get(), TextWrap::None);
    label->setColor(0x123456);
    label->setText(L"ab\ncd");
    // The sentinel goes to row 14, between the first line's cells, which end at row 11, and the
    // second's, which start at row 16. No glyph covers it, so it disappears only if a new
    // rendering clears the background as well.
    constexpr uint32_t kSentinel = 0x0BADF00D;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title);
        tessaly2::Surface* image = label->getImage();
        ASSERT_NE(image, nullptr);
        korvane::testing::setPixel32(*image, 0, 14, kSentinel);
        // Both flags are cleared right before the step, so one that is set afterwards was set by
        // the step.
        image->setModified(false);
        label->setDirty(false);
        step.act(*label);
        // The texts all have two lines of two letters, which keeps the image at 20 by 31. The test
        // stops here on a different image, because the checks below still read through the old
        // pointer.
        ASSERT_EQ(label->getImage(), image) << "an image of the same size is drawn into again";
        EXPECT_EQ(pixel32(*image, 0, 14) != kSentinel, step.renders);
        EXPECT_EQ(image->isModified(), step.renders);
        EXPECT_EQ(label->isDirty(), step.renders) << "a buffered dialog redraws for a dirty component";
    }
    // Confirms that the last step really did change an alignment without autofit.
    EXPECT_FALSE(label->isAutoFit());
}

TEST(Label, ChoosingNoWrapOnAnAutofitLabelRendersAndFitsTheSize)
{
    Ref<Label> label = new Label(0, 0, font().get(), TextWrap::None);
    label->setAutoFit(false);
    label->setText(L"abc");
    EXPECT_EQ(label->getImage(), nullptr) << "a fixed box of no size has nothing to draw into";
    label->setAutoFit(true);
    // The label has had this wrap style since it was made, but choosing it again must still lay
    // the text out. Three letters give an image of 30 by 15. What the label looks like between
    // this call and the one before is not checked.
    label->setWrapStyle(TextWrap::None);
    EXPECT_EQ(imageSize(*label), (Size{30, 15}));
    EXPECT_EQ(label->getSize(), (Size{31, 15}));
}

TEST(Label, DrawsItsLinesInTheTextColourOverTransparentTextColour)
{
    Ref<Label> label = new Label(5, 20, font().get(), TextWrap::None);
    label->setColor(0x123456);
    label->setText(L"a");
    const tessaly2::Surface& image = *label->getImage();
    EXPECT_EQ(pixel32(image, 0, 0), 0xFF123456u) << "the glyph cell";
    // A letter advances by 10 but its cell is only 9 wide, so column 9 is already background: the
    // text colour with an alpha of 0.
    EXPECT_EQ(pixel32(image, 9, 0), 0x00123456u) << "right of the cell";
    EXPECT_EQ(pixel32(image, 0, 12), 0x00123456u) << "the bottom pad";

    Ref<tessaly2::MemorySurface32> screen = makeSurface32(100, 100);
    Ref<tessaly2::Canvas> canvas = screen->createCanvas();
    label->draw(*canvas);
    // The label stands at y = 20 and its image is drawn 2 higher, at 18. Only the cell of 9 by 12
    // shows up, because the transparent background around it leaves the screen as it was.
    EXPECT_EQ(paintedBounds(*screen), (Rect{5, 18, 9, 12})) << "drawn up by the top pad";
    // Drawing must leave the canvas origin as it found it, or whatever is drawn next would be
    // shifted.
    EXPECT_EQ(canvas->getOrigin(), (Point{0, 0}));

    // Cleared first, or the letter painted above would still count in the bounds checked below.
    korvane::testing::fill32(*screen, 0);
    label->setFont(nullptr);
    label->draw(*canvas);
    EXPECT_EQ(paintedBounds(*screen), Rect{}) << "without a font nothing is drawn, not even the old image";
}

TEST(Label, WithoutFontOrTextHasNoImageAndKeepsItsWidth)
{
    Ref<Label> label = new Label(0, 0, font().get(), TextWrap::None);
    // With autofit off the width of 50 stays when the text goes, but the height still falls from
    // 20 to 0.
    label->setAutoFit(false);
    label->setSize(50, 20);
    label->setText(L"abc");
    ASSERT_NE(label->getImage(), nullptr);
    label->setText(L"");
    EXPECT_EQ(label->getImage(), nullptr);
    EXPECT_EQ(label->getSize(), (Size{50, 0}));

    // A label may be made without a font. It keeps its text but has nothing to draw it with.
    Ref<Label> fontless = new Label(0, 0, nullptr, TextWrap::None);
    fontless->setText(L"abc");
    EXPECT_EQ(fontless->getImage(), nullptr);
    EXPECT_EQ(fontless->getText(), L"abc");
}

// A resource manager whose section "ui" holds the font and an image, and a
// text table with one text.
class LabelDataTest : public testing::Test {
protected:
    LabelDataTest()
    {
        // The manager has to exist before the section can be added to it, and the registry further
        // down before a text can be stored in it.
        tessaly2::ResourceManager* manager = tessaly2::ResourceManager::create();
        Ref<Node> entry = new Node("", "Section");
        entry->add(new Value("name", "ui", true));
        Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
        section->addResource("FONT", new PresetResource(font().get()));
        section->addResource("PICTURE", new PresetResource(makeSurface32(4, 4).get()));
        manager->addSection(section.get());
        tessaly2::ConstantRegistry::create();
        // The stored text holds a backslash and an n, not a line break; the test of the text id
        // expects a real line break from it.
        Ref<Value> text = new Value("GREETING", std::wstring(L"Hi\\nthere"));
        tessaly2::ConstantRegistry::storeText(*text);
    }
    ~LabelDataTest() override
    {
        // Both are shared by the whole program, so they are taken down again, in the reverse order
        // of their creation, to leave nothing behind for other tests.
        tessaly2::ConstantRegistry::destroy();
        tessaly2::ResourceManager::destroy();
    }

    // Builds a data node with one child value for each key, in the order given, and has
    // Label::create read it, so a case goes through the same path as a label made from data.
    static Ref<Label> made(std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        Ref<Node> data = new Node("", "Label");
        for (const auto& [key, value] : keys)
            data->add(new Value(key, value, true));
        return tessaly2::kindCast<Label>(Label::create(*data));
    }
};

TEST_F(LabelDataTest, ReadsItsKeysInOrder)
{
    struct Case {
        const char* title;
        // The list only refers to its strings' array, which lives as long as the table below
        // because the table is initialised in place. A copy of a case must not outlive the table.
        std::initializer_list<std::pair<const char*, const char*>> keys;
        std::function<void(const Label&)> check;
    };
    const Case cases[] = {
        {"the defaults", {},
         [](const Label& l) {
             EXPECT_EQ(l.getFont(), nullptr);
             EXPECT_TRUE(l.isAutoFit());
             EXPECT_EQ(l.getWrapStyle(), TextWrap::None);
             EXPECT_EQ(l.getAlignH(), TextAlignH::Left);
             EXPECT_EQ(l.getAlignV(), TextAlignV::Top);
             EXPECT_EQ(l.getText(), L"");
         }},
        {"a font of the section, the colour, the text",
         {{"font", "FONT"}, {"section", "ui"}, {"color", "#FF8000"}, {"text", "ab"}},
         [](const Label& l) {
             // The section hands out the very font it was given, not an equal one.
             EXPECT_EQ(l.getFont(), font().get());
             EXPECT_EQ(l.getTextColor(), 0xFF8000);
             EXPECT_EQ(l.getColor(), 0xFF8000) << "the sprite's own colour reads the key too";
             // Two letters are 20 wide, and autofit, which is on by default, adds one pixel.
             EXPECT_EQ(l.getSize(), (Size{21, 15}));
         }},
        {"an image id is no font", {{"font", "PICTURE"}, {"section", "ui"}},
         [](const Label& l) { EXPECT_EQ(l.getFont(), nullptr); }},
        {"word wrap switches autofit off", {{"wrapstyle", "wordwrap"}},
         [](const Label& l) {
             EXPECT_EQ(l.getWrapStyle(), TextWrap::WordWrap);
             EXPECT_FALSE(l.isAutoFit());
         }},
        {"autofit read after the wrap style turns it back on", {{"wrapstyle", "truncate"}, {"autofitsize", "true"}},
         [](const Label& l) {
             EXPECT_EQ(l.getWrapStyle(), TextWrap::Truncate);
             EXPECT_TRUE(l.isAutoFit());
         }},
        {"names outside their lists change nothing",
         {{"wrapstyle", "WordWrap"}, {"alignv", "middle"}, {"alignh", "centre"}},
         [](const Label& l) {
             // Names must match exactly: "wordwrap" and "center" are accepted in other cases here,
             // "WordWrap" and "centre" are not. An unknown name leaves the default in place and
             // the label is still made.
             EXPECT_EQ(l.getWrapStyle(), TextWrap::None);
             EXPECT_EQ(l.getAlignV(), TextAlignV::Top);
             EXPECT_EQ(l.getAlignH(), TextAlignH::Left);
         }},
        {"alignments and the line height", {{"alignv", "bottom"}, {"alignh", "center"}, {"lineheight", "20"}},
         [](const Label& l) {
             EXPECT_EQ(l.getAlignV(), TextAlignV::Bottom);
             EXPECT_EQ(l.getAlignH(), TextAlignH::Center);
             EXPECT_EQ(l.getLineHeight(), 20);
         }},
        {"text before value before text id", {{"text", "t"}, {"value", "v"}, {"textid", "GREETING"}},
         [](const Label& l) { EXPECT_EQ(l.getText(), L"t"); }},
        {"value before text id", {{"value", "v"}, {"textid", "GREETING"}},
         [](const Label& l) { EXPECT_EQ(l.getText(), L"v"); }},
        {"a text id's display text", {{"textid", "GREETING"}},
         [](const Label& l) { EXPECT_EQ(l.getText(), L"Hi\nthere"); }},
        {"a text id without text", {{"textid", "NOTHING"}}, [](const Label& l) { EXPECT_EQ(l.getText(), L""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Ref<Label> label = made(c.keys);
        // Stops at the first label that could not be made, since the check reads through the
        // pointer.
        ASSERT_NE(label, nullptr);
        c.check(*label);
    }
}

} // namespace
