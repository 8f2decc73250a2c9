#pragma once
// Fonts whose metrics break the habits of the game's own, for tests that
// hold a faster measure or layout to the plain one: side pads, negative
// spacing, cells wider than their advance and advances wider than their
// cell, bearings either way, a glyph of no width, characters without a glyph
// ('x' and everything outside a-e, W, the full stop and the space), and
// metrics huge enough to saturate. Header-only.

#include "ScratchFolder.h"
#include "SurfaceFixtures.h"
#include "core/MediaArchive.h"
#include "core/Ref.h"
#include "graphics/FontData.h"

#include <fstream>
#include <string>
#include <vector>

namespace korvane::testing {

inline tessaly2::Ref<tessaly2::FontData> makeFontFromDefinition(const std::string& body)
{
    ScratchFolder folder("odd-font");
    const std::string path = folder.file("font.xml");
    std::ofstream(path) << "<font>\n" << body << "</font>\n";
    tessaly2::Ref<tessaly2::FontData> font = new tessaly2::FontData();
    font->load(path, true, makeSurface32(16, 16, 0xFFFFFFFFu).get(), 0xFFFFFF, tessaly2::kStorageFile);
    return font;
}

struct OddFont {
    const char* title;
    tessaly2::Ref<tessaly2::FontData> font;
};

inline std::vector<OddFont> makeOddFonts()
{
    return {
        {"pads, negative spacing, cells and advances apart", makeFontFromDefinition(R"(
  <Node id="charsetinfo" sidepad="2" charspacing="-1" spacewidth="3" lineheight="12"/>
  <Vector id="charset">
    <Glyph id="a" w="14" h="10" width="8" offsetx="3"/>
    <Glyph id="b" w="3" h="10" width="12" offsetx="-2"/>
    <Glyph id="c" w="0" h="10" width="0"/>
    <Glyph id="d" w="2" h="10" width="-5" offsetx="1"/>
    <Glyph id="e" w="9" h="10" width="9"/>
    <Glyph id="W" w="24" h="10" width="25" offsetx="1"/>
    <Glyph id="." w="3" h="10" width="4"/>
  </Vector>
)")},
        {"a space narrower than nothing", makeFontFromDefinition(R"(
  <Node id="charsetinfo" charspacing="2" spacewidth="-6" lineheight="12"/>
  <Vector id="charset">
    <Glyph id="a" w="5" h="10" width="6" offsetx="-1"/>
    <Glyph id="b" w="11" h="10" width="7"/>
    <Glyph id="W" w="20" h="10" width="20"/>
    <Glyph id="." w="2" h="10" width="3" offsetx="2"/>
  </Vector>
)")},
        {"metrics that saturate", makeFontFromDefinition(R"(
  <Node id="charsetinfo" charspacing="1000000000" spacewidth="2000000000" lineheight="12"/>
  <Vector id="charset">
    <Glyph id="a" w="2" h="10" width="2000000000" offsetx="-2000000000"/>
    <Glyph id="b" w="2" h="10" width="-2000000000" offsetx="2000000000"/>
    <Glyph id="." w="2" h="10" width="3"/>
  </Vector>
)")},
    };
}

} // namespace korvane::testing
