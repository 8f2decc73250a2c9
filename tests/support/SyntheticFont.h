#pragma once
// A mask font made on the spot for text layout tests: every printable
// character is a solid cell of its advance (10 pixels unless the metrics
// say otherwise), a space is 5, and there is no side pad or spacing, so the
// exact width of a text that starts and ends with a glyph is the sum of its
// advances ("Hel..." is 30 + 3 x the full stop's). A text that starts with
// a space measures one pixel more and one that ends with a space one less:
// the exact measure takes the first glyph's bearing (1) off and counts the
// last glyph's cell + 1. Header-only: only tests that draw text link the
// graphics.

#include "ScratchFolder.h"
#include "SurfaceFixtures.h"
#include "core/MediaArchive.h"
#include "core/Ref.h"
#include "graphics/FontData.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>

namespace korvane::testing {

struct SyntheticFontMetrics {
    int32_t size = 12; // the cells' height
    int32_t lineHeight = 16;
    int32_t topPad = 2;
    int32_t bottomPad = 3;
    int32_t spaceWidth = 5;
    int32_t advance = 10;
    std::map<char, int32_t> advances = {{'.', 4}};
};

inline tessaly2::Ref<tessaly2::FontData> makeSyntheticFont(const SyntheticFontMetrics& metrics = {})
{
    ScratchFolder folder("font");
    const std::string path = folder.file("synthetic.xml");
    int32_t widest = metrics.advance;
    {
        std::ofstream out(path);
        out << "<font>\n  <Node id=\"charsetinfo\" sidepad=\"0\" charspacing=\"0\" spacewidth=\"" << metrics.spaceWidth
            << "\" toppad=\"" << metrics.topPad << "\" bottompad=\"" << metrics.bottomPad << "\" lineheight=\""
            << metrics.lineHeight << "\"/>\n  <Vector id=\"charset\">\n";
        for (int code = 33; code < 127; ++code) {
            const auto given = metrics.advances.find(static_cast<char>(code));
            const int32_t advance = given == metrics.advances.end() ? metrics.advance : given->second;
            widest = std::max(widest, advance);
            char id[8];
            std::snprintf(id, sizeof id, "#%02X", code);
            out << "    <Glyph id=\"" << id << "\" x=\"0\" y=\"0\" w=\"" << advance - 1 << "\" h=\"" << metrics.size
                << "\" width=\"" << advance << "\" offsetx=\"1\"/>\n";
        }
        out << "  </Vector>\n</font>\n";
    }
    tessaly2::Ref<tessaly2::FontData> font = new tessaly2::FontData();
    font->load(path, true, makeSurface32(widest, metrics.size, 0xFFFFFFFFu).get(), 0xFFFFFF, tessaly2::kStorageFile);
    return font;
}

} // namespace korvane::testing
