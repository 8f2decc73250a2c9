#pragma once
// A mask font for the fuzzers that lay text out: every printable ASCII
// character a cell of its own advance over a small opaque sheet, with a
// side pad, a bearing and cells a little wider than their advance, so that
// the exact measure differs from the plain one. Made once per process.

#include "FuzzInput.h"

#include "core/MediaArchive.h"
#include "core/Ref.h"
#include "graphics/FontData.h"
#include "graphics/MemorySurface32.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace korvane::fuzz {

inline tessaly2::FontData* fuzzFont()
{
    static const tessaly2::Ref<tessaly2::FontData> font = [] {
        // inputPath keeps one name a process: the definition goes beside it.
        const std::string path = inputPath(".xml") + ".font";
        {
            std::ofstream out(path);
            out << "<font><Node id=\"charsetinfo\" sidepad=\"1\" charspacing=\"1\" spacewidth=\"4\" "
                   "bottompad=\"2\" lineheight=\"14\" baseline=\"9\"/>\n<Vector id=\"charset\">\n";
            for (int code = 33; code < 127; ++code) {
                char id[8];
                std::snprintf(id, sizeof id, "#%02X", code);
                const int advance = 3 + code % 9;
                out << "<Glyph id=\"" << id << "\" x=\"" << code % 4 << "\" y=\"0\" w=\"" << advance + code % 3
                    << "\" h=\"12\" width=\"" << advance << "\" offsetx=\"" << code % 3 - 1 << "\"/>\n";
            }
            out << "</Vector></font>\n";
        }
        tessaly2::Ref<tessaly2::MemorySurface32> sheet = tessaly2::createSurface32(16, 12);
        for (int32_t y = 0; y < sheet->getHeight(); ++y)
            for (int32_t x = 0; x < sheet->getWidth(); ++x)
                sheet->row32(y)[x] = 0xFFFFFFFFu;
        tessaly2::Ref<tessaly2::FontData> made = new tessaly2::FontData();
        made->load(path, true, sheet.get(), 0x00FFFFFFu, tessaly2::kStorageFile);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return made;
    }();
    return font.get();
}

} // namespace korvane::fuzz
