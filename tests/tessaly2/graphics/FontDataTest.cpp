#include "graphics/FontData.h"

#include "core/Files.h"
#include "core/Scrambler.h"
#include "core/Value.h"
#include "graphics/Canvas.h"
#include "graphics/ImageDecoding.h"

#include "ScratchFolder.h"
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using korvane::testing::makeSurface32;
using korvane::testing::pixel32;
using tessaly2::FontData;
using tessaly2::Ref;

class FontDataTest : public ::testing::Test {
protected:
    std::string writeDefinition(const std::string& name, const std::string& body) const
    {
        const std::string path = m_folder.file(name);
        std::ofstream(path) << "<font>\n" << body << "</font>\n";
        return path;
    }

    // A font over a 16 x 16 sheet.
    Ref<FontData> loadFont(const std::string& body, bool onlyMask = false, tessaly2::Surface* sheet = nullptr)
    {
        Ref<tessaly2::Surface> ownSheet = sheet ? sheet : makeSurface32(16, 16, 0xFFFFFFFFu).get();
        Ref<FontData> font = new FontData();
        EXPECT_TRUE(font->load(writeDefinition("font.xml", body), onlyMask, ownSheet.get(), 0x123456,
                               tessaly2::kStorageFile));
        return font;
    }

    korvane::testing::ScratchFolder m_folder{"font"};
};

// A 10 wide (cell 8, bearing 2), B 7 wide (cell 9, bearing 1).
const char* const kMeasuredFont = R"(
  <Node id="charsetinfo" charspacing="1" spacewidth="4"/>
  <Vector id="charset">
    <Glyph id="A" x="0" y="0" w="8" h="10" width="10" offsetx="2"/>
    <Glyph id="B" x="8" y="0" w="9" h="11" width="7" offsetx="1"/>
  </Vector>
)";

TEST_F(FontDataTest, MeasuresTexts)
{
    Ref<FontData> font = loadFont(kMeasuredFont);
    struct Case {
        const wchar_t* text;
        int32_t start;
        int32_t count;
        bool exact;
        int32_t width;
    };
    const Case cases[] = {
        {L"", 0, 10, false, 0},
        {L"A B", 0, 3, false, 10 + 1 + 4 + 1 + 7 + 1},
        {L"  ", 0, 2, false, 2 * (4 + 1)},
        {L"AxB", 0, 3, false, 10 + 1 + 7 + 1}, // no glyph for x: nothing
        {L"AB", 0, 2, true, (10 - 2 + 1) + (9 + 1 + 1)},
        {L"BA", 0, 2, true, (7 - 1 + 1) + (10 + 1 + 1)},
        {L"A", 0, 1, true, 10 + 1 + 1 - 2}, // first and last at once: the advance is the wider
        {L"A B", 2, 1, false, 7 + 1},
        {L"AB", 1, 100, false, 7 + 1},
        {L"AB", 2, 1, false, 0},
        {L"AB", 0, -1, false, 0},
        {L"AB", -5, 6, false, 10 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(std::wstring(c.text)) << " from "
                                        << c.start << " count " << c.count << " exact " << c.exact);
        EXPECT_EQ(font->textWidth(c.text, c.start, c.count, c.exact), c.width);
    }
}

TEST_F(FontDataTest, SidePadsCountOnBothSides)
{
    Ref<FontData> font = loadFont(R"(
      <Node id="charsetinfo" sidepad="3" spacewidth="4"/>
      <Vector id="charset"><Glyph id="A" w="8" h="10" width="10"/></Vector>)");
    EXPECT_EQ(font->textWidth(L"", 0, 5, false), 6);
    EXPECT_EQ(font->textWidth(L"A", 0, 1, false), 16);
    EXPECT_EQ(font->getSidePad(), 3);
}

// Metrics come from a file: sums that leave the integers saturate, and a
// pen run far off the surface draws nothing there.
TEST_F(FontDataTest, HugeMetricsNeitherWrapNorDrawOffTheSurface)
{
    Ref<FontData> font = loadFont(R"(
      <Node id="charsetinfo" charspacing="2000000000"/>
      <Vector id="charset"><Glyph id="A" w="2" h="2" width="2000000000" offsetx="-2000000000"/></Vector>)");
    // The metrics are held at the limit of a definition's numbers when they
    // are read, so the widths add up without wrapping.
    constexpr int32_t kLimit = tessaly2::Value::kBoundedLimit;
    EXPECT_EQ(font->textWidth(L"AAA", 0, 3, false), 6 * kLimit);
    EXPECT_EQ(font->textWidth(L"AAA", 0, 3, true), 7 * kLimit + 1);
    Ref<tessaly2::MemorySurface32> target = makeSurface32(8, 4, 0);
    Ref<tessaly2::Canvas> canvas = target->createCanvas();
    font->drawText(*canvas, L"AAA", 0, 0);
    EXPECT_EQ(pixel32(*target, 0, 0), 0xFFFFFFFFu); // only the first glyph lands
    EXPECT_EQ(pixel32(*target, 2, 0), 0u);
}

TEST_F(FontDataTest, GlyphIdsAndTheSecondDoubleQuote)
{
    Ref<FontData> font = loadFont(R"(
      <Vector id="charset">
        <Glyph id="&quot;" x="1" w="2" h="3" width="3"/>
        <Glyph id="&quot;" x="5" w="2" h="3" width="3"/>
        <Glyph id="#41" x="7" h="4" width="6"/>
        <Glyph id="#263a" x="9" h="4" width="6"/>
        <Glyph id="C" x="1" h="5" width="1"/>
        <Glyph id="C" x="2" h="5" width="2"/>
        <Glyph id="CD" x="3" h="6" width="3"/>
        <Glyph id="#zz" x="3" h="6" width="3"/>
        <Integer id="notaglyph" value="4"/>
      </Vector>)");
    ASSERT_TRUE(font->findGlyph(L'"'));
    ASSERT_TRUE(font->findGlyph(L'\''));
    EXPECT_EQ(font->findGlyph(L'"')->x, 1);
    EXPECT_EQ(font->findGlyph(L'\'')->x, 5);
    ASSERT_TRUE(font->findGlyph(L'A'));
    EXPECT_EQ(font->findGlyph(L'A')->x, 7);
    ASSERT_TRUE(font->findGlyph(0x263A));
    EXPECT_EQ(font->findGlyph(L'C')->width, 2); // the later one replaces
    EXPECT_FALSE(font->findGlyph(L'D'));
    EXPECT_FALSE(font->findGlyph(L'#'));
    EXPECT_FALSE(font->hasGlyph(L'x'));
    EXPECT_TRUE(font->hasGlyph(L' ')); // no glyph, but a space always is one
    EXPECT_FALSE(font->hasGlyph(0x1F600));
    EXPECT_EQ(font->getSize(), 5); // the last glyph entered is the second C
}

TEST_F(FontDataTest, LineHeightFallsBackToTheLastGlyphHeight)
{
    Ref<FontData> zero = loadFont(R"(
      <Node id="charsetinfo" lineheight="0" baseline="9" toppad="2" bottompad="3"/>
      <Vector id="charset"><Glyph id="A" h="10"/><Glyph id="B" h="13"/></Vector>)");
    EXPECT_EQ(zero->getLineHeight(), 13);
    EXPECT_EQ(zero->getBaseline(), 9);
    EXPECT_EQ(zero->getTopPad(), 2);
    EXPECT_EQ(zero->getBottomPad(), 3);
    Ref<FontData> set = loadFont(R"(
      <Node id="charsetinfo" lineheight="17"/>
      <Vector id="charset"><Glyph id="A" h="10"/></Vector>)");
    EXPECT_EQ(set->getLineHeight(), 17);
}

TEST_F(FontDataTest, UnreadableDefinitionFailsAndLeavesNoGlyphs)
{
    Ref<FontData> font = new FontData();
    Ref<tessaly2::Surface> sheet = makeSurface32(4, 4);
    EXPECT_FALSE(font->load(m_folder.file("missing.xml"), false, sheet.get(), 0, tessaly2::kStorageFile));
    EXPECT_FALSE(font->hasGlyph(L'A'));
    const std::string broken = writeDefinition("broken.xml", "<Vector id=\"charset\"><Glyph id=\"A\"");
    EXPECT_FALSE(font->load(broken, false, sheet.get(), 0, tessaly2::kStorageFile));
}

// The loader reads the definition in the storage mode it is given, without
// touching the process-wide default that other threads read.
TEST_F(FontDataTest, DefinitionIsReadInTheGivenStorageMode)
{
    std::string xml = std::string("<font><Vector id=\"charset\"><Glyph id=\"A\" h=\"7\" width=\"5\"/></Vector></font>");
    tessaly2::descrambleBuffer(xml.data(), xml.size()); // its own inverse
    const std::string path = m_folder.file("scrambled.xml");
    std::ofstream(path + ".!", std::ios::binary) << xml;
    const tessaly2::StorageMode before = tessaly2::getDefaultStorageMode();
    Ref<FontData> font = new FontData();
    Ref<tessaly2::Surface> sheet = makeSurface32(4, 4);
    EXPECT_TRUE(font->load(path, false, sheet.get(), 0, tessaly2::kStorageScrambledFile));
    EXPECT_EQ(tessaly2::getDefaultStorageMode(), before);
    EXPECT_TRUE(font->hasGlyph(L'A'));
}

TEST_F(FontDataTest, MaskFontDrawsTheCanvasColorWithTheMaskAsAlpha)
{
    // Glyph A: a 3 x 2 cell at (1, 1) of the sheet, coverage in the alpha.
    Ref<tessaly2::MemorySurface32> sheet = makeSurface32(8, 4, 0);
    const uint8_t coverage[2][3] = {{255, 128, 0}, {64, 255, 10}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            sheet->row32(1 + y)[1 + x] = uint32_t{coverage[y][x]} << 24;
    Ref<FontData> font = loadFont(R"(
      <Node id="charsetinfo" spacewidth="2"/>
      <Vector id="charset"><Glyph id="A" x="1" y="1" w="3" h="2" width="3" offsetx="1"/></Vector>)",
                                  true, sheet.get());
    EXPECT_EQ(font->textColor(0xABCDEF), 0xABCDEFu);

    Ref<tessaly2::MemorySurface32> target = makeSurface32(16, 4, 0);
    Ref<tessaly2::Canvas> canvas = target->createCanvas();
    canvas->setColor(tessaly2::Color(0x3366CC));
    canvas->setAlpha(255);
    // First A at 0 (pen 0 - 1 + 3 = 2); x has no glyph and no advance; the
    // space moves 2; the second A lands at pen 4 + its bearing 1 = 5.
    font->drawText(*canvas, L"Ax A", 0, 1);
    EXPECT_EQ(canvas->getAlpha(), 255);

    auto expected = [](uint8_t m) {
        const int32_t a = (m * 255) >> 8;
        uint32_t rgb = 0;
        for (int shift = 0; shift < 24; shift += 8)
            rgb |= static_cast<uint32_t>((((0x3366CC >> shift) & 0xFF) * a) >> 8) << shift;
        return uint32_t{m} << 24 | (a ? rgb : 0);
    };
    for (const int32_t left : {0, 5}) {
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                SCOPED_TRACE(testing::Message() << "glyph at " << left << ", cell " << x << ", " << y);
                EXPECT_EQ(pixel32(*target, left + x, 1 + y), expected(coverage[y][x]));
            }
        }
    }
    EXPECT_EQ(pixel32(*target, 3, 1), 0u);
    EXPECT_EQ(pixel32(*target, 4, 1), 0u);
    EXPECT_EQ(pixel32(*target, 8, 1), 0u);
    EXPECT_EQ(pixel32(*target, 0, 0), 0u);
}

TEST_F(FontDataTest, ColoredSheetDrawsItsOwnColors)
{
    Ref<tessaly2::MemorySurface32> sheet = makeSurface32(4, 2, 0);
    sheet->row32(0)[0] = 0xFFFF0000u;
    sheet->row32(0)[1] = 0xFF00FF00u;
    Ref<FontData> font = loadFont(R"(<Vector id="charset"><Glyph id="A" w="2" h="1" width="2"/></Vector>)", false,
                                  sheet.get());
    EXPECT_EQ(font->textColor(0xABCDEF), 0x123456u);
    Ref<tessaly2::MemorySurface32> target = makeSurface32(8, 2, 0);
    Ref<tessaly2::Canvas> canvas = target->createCanvas();
    canvas->setColor(tessaly2::Color(0x0000FF));
    canvas->drawText(L"", 0, 0);
    font->drawText(*canvas, L"AA", 1, 0);
    EXPECT_EQ(pixel32(*target, 0, 0), 0u);
    EXPECT_EQ(pixel32(*target, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel32(*target, 2, 0), 0xFF00FF00u);
    EXPECT_EQ(pixel32(*target, 3, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel32(*target, 4, 0), 0xFF00FF00u);
    EXPECT_EQ(pixel32(*target, 5, 0), 0u);
}

// A line of text with a font of the game's own media, written where a person
// can look at it (the path is printed). The build names the font once the default media set bakes
// its fonts; until then there is nothing to draw with.
TEST_F(FontDataTest, RealFontDrawsALineOfTextToPng)
{
#if defined(KORVANE_TEST_FONT_SHEET) && defined(KORVANE_TEST_FONT_DEFINITION) && defined(KORVANE_TEST_OUTPUT_FOLDER)
    Ref<tessaly2::MemorySurface32> sheet = tessaly2::loadPngFile(KORVANE_TEST_FONT_SHEET);
    ASSERT_TRUE(sheet);
    Ref<FontData> font = new FontData();
    ASSERT_TRUE(font->load(KORVANE_TEST_FONT_DEFINITION, false, sheet.get(), 0xFFFFFF, tessaly2::kStorageFile));
    const std::wstring text = L"Korvane: \"quiz\" 0123456789";
    const int32_t width = font->textWidth(text, 0, static_cast<int32_t>(text.size()), true);
    ASSERT_GT(width, 0);
    Ref<tessaly2::MemorySurface32> target = makeSurface32(width + 8, font->getLineHeight() + 8, 0xFF202040u);
    Ref<tessaly2::Canvas> canvas = target->createCanvas();
    canvas->setColor(tessaly2::Color(font->textColor(0xFFFFFF)));
    font->drawText(*canvas, text, 4, 4);
    // In the build tree: one build's run never meets another's file.
    const std::string out = std::string(KORVANE_TEST_OUTPUT_FOLDER) + "/font-line.png";
    EXPECT_TRUE(korvane::testing::writeSurfacePng(*target, out));
    std::printf("text line written to %s\n", out.c_str());
#else
    GTEST_SKIP() << "no font of the default media set in this build";
#endif
}

} // namespace
