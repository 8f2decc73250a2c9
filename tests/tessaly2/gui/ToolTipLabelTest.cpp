/*
 * Checks how a tip's label lays out and draws its text. The fixture registers a font of known
 * letter widths in the process-wide resource manager, and the labels name that font in their
 * definitions, so the expected sizes can be worked out by hand. Setting a tip lays it out anew;
 * the tests then compare the lines, the size or the drawn pixels.
 */
#include "PresetResource.h"
#include "SurfaceFixtures.h"
#include "SyntheticFont.h"
#include "core/Node.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "graphics/Canvas.h"
#include "gui/ToolTipLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using korvane::testing::makeSurface32;
using korvane::testing::pixel32;
using korvane::testing::PresetResource;
using tessaly2::Node;
using tessaly2::Ref;
using tessaly2::Size;
using tessaly2::ToolTipLabel;
using tessaly2::Value;
namespace TextWrap = tessaly2::TextWrap;

namespace {

// The synthetic font (letters 10 wide, the space 5, one line 15 high, top
// pad 2) as "FONT" of the section "ui".
class ToolTipLabelTest : public testing::Test {
protected:
    // Members are initialised before this body runs, so font already exists when it is registered,
    // although it is declared last.
    ToolTipLabelTest()
    {
        tessaly2::ResourceManager* manager = tessaly2::ResourceManager::create();
        Ref<Node> entry = new Node("", "Section");
        entry->add(new Value("name", "ui", true));
        Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
        section->addResource("FONT", new PresetResource(font.get()));
        manager->addSection(section.get());
    }
    ~ToolTipLabelTest() override { tessaly2::ResourceManager::destroy(); }

    static Ref<ToolTipLabel> made(std::vector<std::pair<const char*, const char*>> keys)
    {
        Ref<Node> data = new Node("", "ToolTipLabel");
        data->add(new Value("font", "FONT", true));
        data->add(new Value("section", "ui", true));
        for (const auto& [key, value] : keys)
            data->add(new Value(key, value, true));
        return tessaly2::kindCast<ToolTipLabel>(ToolTipLabel::create(*data));
    }

    Ref<tessaly2::FontData> font = korvane::testing::makeSyntheticFont();
};

// Five words of 60 with spaces of 5: 320 in all, 190 for the first three.
const std::wstring kLongTip = L"aaaaaa bbbbbb cccccc dddddd eeeeee";

TEST_F(ToolTipLabelTest, WrapsAtTheWidthOfItsDefinitionAndShrinksToTheWidestLine)
{
    // Three words take 190; a fourth would make 190 + 5 + 60 = 255, over 200, so the line breaks
    // there. The second line takes 125, so the label narrows to 190, and two lines are 15 + 16 =
    // 31 high.
    Ref<ToolTipLabel> label = made({{"width", "200"}});
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getMaxWidth(), 200);
    EXPECT_EQ(label->getWrapStyle(), TextWrap::WordWrap);
    EXPECT_FALSE(label->isAutoFit());
    label->setTooltip(kLongTip);
    EXPECT_EQ(label->getLines(), (std::vector<std::wstring>{L"aaaaaa bbbbbb cccccc", L"dddddd eeeeee"}));
    EXPECT_EQ(label->getSize(), (Size{190, 31}));

    label->setTooltip(L"ab");
    EXPECT_EQ(label->getSize(), (Size{20, 15})) << "a short tip gets a small box";
    // The box is now 20 wide; wrapping at that width instead of 200 would leave no room for even
    // one word of 60.
    label->setTooltip(kLongTip);
    EXPECT_EQ(label->getLines().size(), 2u) << "laid out at the maximum width again";
}

TEST_F(ToolTipLabelTest, WithAMaximumWidthAloneKeepsAutofitAndDoesNotWrap)
{
    // A width in the definition switches word wrap on and autofit off. A maxwidth does neither, so
    // the line runs to its full 320, past the 200.
    Ref<ToolTipLabel> label = made({{"maxwidth", "200"}});
    EXPECT_EQ(label->getWrapStyle(), TextWrap::None);
    EXPECT_TRUE(label->isAutoFit());
    label->setTooltip(kLongTip);
    EXPECT_EQ(label->getLines(), std::vector<std::wstring>{kLongTip});
    EXPECT_EQ(label->getWidth(), 320);
}

TEST_F(ToolTipLabelTest, DrawsItsTextInABorderedBoxGrownByThePadding)
{
    Ref<ToolTipLabel> label =
        made({{"backgroundcolor", "#FFFFE1"}, {"bordercolor", "#102030"}, {"padding", "3"}, {"color", "#0000FF"}});
    label->setTooltip(L"ab");
    ASSERT_EQ(label->getSize(), (Size{21, 15}));

    Ref<tessaly2::MemorySurface32> screen = makeSurface32(100, 100);
    Ref<tessaly2::Canvas> canvas = screen->createCanvas();
    canvas->setColor(tessaly2::Color(0x777777));
    // The origin is the label's own corner and the padding grows the box outwards, from 50 - 3 =
    // 47 to 73 across and 67 down.
    canvas->setOrigin(50, 50);
    label->draw(*canvas);
    const auto at = [&](int32_t x, int32_t y) { return pixel32(*screen, x, y) & 0xFFFFFFu; };
    EXPECT_EQ(at(47, 47), 0x102030u) << "the border's corner, the padding out";
    EXPECT_EQ(at(47 + 27 - 1, 47 + 21 - 1), 0x102030u) << "the far corner: 21 + 6 by 15 + 6";
    EXPECT_EQ(at(46, 47), 0u) << "nothing outside the border";
    EXPECT_EQ(at(48, 48), 0xFFFFE1u) << "the background inside it";
    // This point lies within the background, so the text has to be painted after it.
    EXPECT_EQ(at(50, 48), 0x0000FFu) << "the text, up by the font's top pad";
    EXPECT_EQ(canvas->getColor().rgb(), 0x777777u) << "the canvas keeps its colour";
}

} // namespace
