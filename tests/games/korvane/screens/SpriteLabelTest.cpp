/*
 * Checks how a SpriteLabel turns text into child sprites and where these come to lie. A small font
 * is written to a scratch folder and loaded with a hand-painted sheet, so positions and pixels can
 * be worked out by hand. A test sets font and text, runs a frame, then reads the glyph list, the
 * tree or the painted screen. Setting text builds glyphs and setting a font does not, so the font
 * has to come first.
 */
#include "FileBytes.h"
#include "ScratchFolder.h"
#include "SurfaceFixtures.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "graphics/Canvas.h"
#include "graphics/FontData.h"
#include "rules/GameClasses.h"
#include "scene/SceneRemovalTask.h"
#include "screens/SpriteLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using korvane::SpriteLabel;
using korvane::testing::pixel32;
using tessaly2::Point;
using tessaly2::Ref;

namespace {

// These three repeat sidepad, toppad and spacewidth from the font's XML below and must change
// together with it.
constexpr int32_t kSidePad = 3;
constexpr int32_t kTopPad = 2;
constexpr int32_t kSpaceWidth = 5;

// Three glyphs side by side on a sheet of their own colours: "A" 8 x 12
// advancing 10 with a bearing of 1, "B" 9 x 12 advancing 11 with a bearing
// of 2, "C" 6 x 12 advancing 7 with a bearing of 0. No "?".
Ref<tessaly2::FontData> makeFont()
{
    korvane::testing::ScratchFolder folder("glyphs");
    korvane::testing::writeBytes(folder.path() / "font.xml",
                                 "<font>\n  <Node id=\"charsetinfo\" sidepad=\"3\" charspacing=\"4\" spacewidth=\"5\" "
                                 "toppad=\"2\" bottompad=\"1\" lineheight=\"16\"/>\n  <Vector id=\"charset\">\n"
                                 "    <Glyph id=\"A\" x=\"0\" y=\"0\" w=\"8\" h=\"12\" width=\"10\" offsetx=\"1\"/>\n"
                                 "    <Glyph id=\"B\" x=\"8\" y=\"0\" w=\"9\" h=\"12\" width=\"11\" offsetx=\"2\"/>\n"
                                 "    <Glyph id=\"C\" x=\"17\" y=\"0\" w=\"6\" h=\"12\" width=\"7\" offsetx=\"0\"/>\n"
                                 "  </Vector>\n</font>\n");
    // The width 23 is 8 + 9 + 6, the three glyph widths. The fill stays as A's cell, and the loop
    // repaints from x = 8: B up to 16, C up to 22.
    Ref<tessaly2::MemorySurface32> sheet = korvane::testing::makeSurface32(23, 12, 0x80A00000u);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 8; x < 23; ++x)
            korvane::testing::setPixel32(*sheet, x, y, x < 17 ? 0xFF00B000u : 0x4000000Cu);
    }
    Ref<tessaly2::FontData> font = new tessaly2::FontData();
    font->load(folder.file("font.xml"), false, sheet.get(), 0xFFFFFF, tessaly2::kStorageFile);
    return font;
}

class SpriteLabelTest : public testing::Test {
protected:
    SpriteLabelTest()
    {
        // Comes first because the factory below has to know the class by the name "SpriteLabel".
        korvane::registerScreenClasses();
        Ref<tessaly2::Node> data = new tessaly2::Node("", "SpriteLabel");
        label = tessaly2::ObjectFactory::createObjectOfKind<SpriteLabel>(*data);
        label->setPosition(50, 60);
        root->addChild(label.get());
    }

    // One draw pass and the removal pass after it, as a scene runs them.
    void frame()
    {
        Ref<tessaly2::Canvas> canvas = screen->createCanvas();
        root->draw(*canvas);
        tessaly2::SceneRemovalTask(root.get(), nullptr).update(16);
    }
    // The glyphs' centres, relative to the label.
    std::vector<Point> centres() const
    {
        std::vector<Point> points;
        for (const Ref<tessaly2::Sprite>& glyph : label->getGlyphs())
            points.push_back({glyph->getX(), glyph->getY()});
        return points;
    }
    // at() throws when the layout has fewer lines than a case expects, so the test fails instead
    // of reading past the end.
    int32_t lineX(size_t line) const { return static_cast<int32_t>(label->getLinePositions().at(line).x); }
    int32_t lineY(size_t line) const { return static_cast<int32_t>(label->getLinePositions().at(line).y); }

    Ref<tessaly2::MemorySurface32> screen = korvane::testing::makeSurface32(200, 100);
    Ref<tessaly2::GameNodeLayer> root{new tessaly2::GameNodeLayer()};
    Ref<SpriteLabel> label;
    Ref<tessaly2::FontData> font = makeFont();
};

TEST_F(SpriteLabelTest, PlacesOneCentredGlyphSpritePerCharacterAlongTheLaidOutLines)
{
    label->setFont(font.get());
    struct Case {
        const char* name;
        std::wstring text;
        // Each glyph's left edge from the pen start and its line.
        std::vector<std::pair<int32_t, size_t>> lefts;
        // Parallel to lefts, with the same length and index.
        std::vector<int32_t> widths;
    };
    // After a glyph the pen has moved by its advance less its bearing, and the next glyph adds its
    // own bearing: after A that is 10 - 1 = 9, so B begins at 9 + 2 = 11. The first glyph of a
    // line ignores its bearing, which is why A is at 0 and not 1.
    const Case cases[] = {
        {"the first at the pen, the next past the advance less the bearing, at its own bearing",
         L"AB", {{0, 0}, {9 + 2, 0}}, {8, 9}},
        {"a space moves on by the space width", L"A C", {{0, 0}, {9 + kSpaceWidth, 0}}, {8, 6}},
        {"a character the font lacks leaves no gap", L"A?B", {{0, 0}, {9 + 2, 0}}, {8, 9}},
        {"a line break starts again from the next line's x", L"AB\nCA", {{0, 0}, {11, 0}, {0, 1}, {7 + 1, 1}},
         {8, 9, 6, 8}},
        {"no text", L"", {}, {}},
        {"only spaces", L"   ", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        label->setText(c.text);
        frame();
        std::vector<Point> expected;
        for (size_t i = 0; i < c.lefts.size(); ++i) {
            const auto [left, line] = c.lefts[i];
            // For B in "AB" the x is 3 + lineX + 11 + 4, where 4 is 9 / 2 in integers. The final 6
            // is half the glyph height of 12.
            expected.push_back({kSidePad + lineX(line) + left + c.widths[i] / 2, lineY(line) - kTopPad + 6});
        }
        EXPECT_EQ(centres(), expected);
        // Counted apart from getGlyphs, as a sprite dropped from that list might still hang in the
        // tree.
        size_t children = 0;
        for (tessaly2::GameNode* child = label->getFirstChild(); child; child = child->getNextSibling())
            ++children;
        EXPECT_EQ(children, c.lefts.size()) << "the last build's glyphs alone are the label's children";
    }
}

TEST_F(SpriteLabelTest, GlyphsAreRawCopiesOfTheSheetAndTheLabelDrawsNothingItself)
{
    label->setFont(font.get());
    // A colour that none of the cells has, so tinting would change the pixels compared below.
    label->setColor(0x00FF00FF);
    label->setText(L"BC");
    frame();
    ASSERT_EQ(label->getGlyphs().size(), 2u);
    EXPECT_EQ(pixel32(*label->getGlyphs()[0]->getImage(), 0, 0), 0xFF00B000u);
    EXPECT_EQ(pixel32(*label->getGlyphs()[1]->getImage(), 5, 11), 0x4000000Cu) << "alpha and colour as they are";
    EXPECT_EQ(label->getGlyphs()[0]->getAnchor(), tessaly2::SpriteAnchor::Center);

    // Only the glyphs' pixels reach the screen: the B cell is opaque.
    const tessaly2::Rect drawn = korvane::testing::paintedBounds(*screen);
    // The glyph's centre lies 6 below its top, which puts the top at lineY - 2 within the label,
    // and the label is at y = 60.
    EXPECT_EQ(drawn.y, 60 + lineY(0) - kTopPad);
    EXPECT_EQ(drawn.h, 12);
}

TEST_F(SpriteLabelTest, TheSameTextAgainRebuildsAndAFontAloneWaitsForTheNextText)
{
    label->setFont(font.get());
    label->setText(L"AB");
    frame();
    const tessaly2::Sprite* first = label->getGlyphs()[0].get();
    const std::vector<Point> before = centres();
    label->setText(L"AB");
    frame();
    EXPECT_NE(label->getGlyphs()[0].get(), first) << "built anew";
    EXPECT_EQ(centres(), before);

    // The temporary Ref keeps the node alive until the constructor has returned.
    Ref<SpriteLabel> bare = new SpriteLabel(*Ref<tessaly2::Node>(new tessaly2::Node("", "SpriteLabel")));
    root->addChild(bare.get());
    bare->setText(L"AB");
    frame();
    EXPECT_TRUE(bare->getGlyphs().empty()) << "no font, no glyphs";
    bare->setFont(font.get());
    frame();
    EXPECT_TRUE(bare->getGlyphs().empty());
    // The same text as before, yet now it builds glyphs, since setting text rebuilds without
    // regard to whether it changed.
    bare->setText(L"AB");
    frame();
    EXPECT_EQ(bare->getGlyphs().size(), 2u);
}

} // namespace
