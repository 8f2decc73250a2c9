#pragma once
// Style labels over synthetic fonts and images held by a resource manager:
// section "fonts" holds SMALL, BIG and FLAT, section "art" ICON and DOT.
//
// SMALL: every glyph advances 10 and is an opaque 8 x 12 block; a word of n
// letters is a run 10n wide and 14 high (bottom pad 2), on lines 16 apart;
// a space advances 5; baseline 10. BIG: 20 per letter, size 24, lines 30
// apart, baseline 20. FLAT: 10 per letter but no height at all, and lines
// of height 0. ICON is 30 x 20, DOT 10 x 10.

#include "PresetResource.h"
#include "ScratchFolder.h"
#include "SurfaceFixtures.h"
#include "core/Node.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/TextConvert.h"
#include "core/Value.h"
#include "graphics/FontData.h"
#include "gui/StyleLabel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

namespace korvane::testing {

class StyleLabelTest : public ::testing::Test {
protected:
    static constexpr uint32_t kIconPixel = 0xFF123456u;

    StyleLabelTest()
    {
        tessaly2::ResourceManager* manager = tessaly2::ResourceManager::create();
        manager->addSection(section("fonts", {{"SMALL", small.get()}, {"BIG", big.get()}, {"FLAT", flat.get()}}).get());
        manager->addSection(section("art", {{"ICON", icon.get()}, {"DOT", dot.get()}}).get());
    }
    ~StyleLabelTest() override { tessaly2::ResourceManager::destroy(); }

    // A label of these keys, in font SMALL unless they name another of "fonts".
    static tessaly2::Ref<tessaly2::StyleLabel>
    makeLabel(std::initializer_list<std::pair<const char*, std::wstring>> keys)
    {
        tessaly2::Ref<tessaly2::Node> data = new tessaly2::Node("", "StyleLabel");
        data->add(new tessaly2::Value("section", "fonts", true));
        for (const auto& [key, value] : keys)
            data->add(new tessaly2::Value(key, value, true));
        if (!data->hasChild("font"))
            data->add(new tessaly2::Value("font", "SMALL", true));
        return new tessaly2::StyleLabel(*data);
    }

    // "ab(0,0) cd(25,0) | ef(0,16)": the runs of each line with their
    // positions, then " / " and the images' positions, "img(0,0)".
    static std::string describe(const tessaly2::StyleLabel& label)
    {
        std::ostringstream out;
        const char* lineSeparator = "";
        for (const tessaly2::Ref<tessaly2::StyleLabelLine>& line : label.getLines()) {
            out << lineSeparator;
            lineSeparator = " | ";
            const char* runSeparator = "";
            for (const tessaly2::StyleLabelLine::Run& run : line->getRuns()) {
                out << runSeparator << tessaly2::toNarrowString(run.label->getText()) << "(" << run.label->getX()
                    << "," << run.label->getY() << ")";
                runSeparator = " ";
            }
        }
        if (!label.getImages().empty()) {
            out << " /";
            for (const tessaly2::Ref<tessaly2::Sprite>& image : label.getImages())
                out << " img(" << image->getX() << "," << image->getY() << ")";
        }
        return out.str();
    }

    // The n-th run of the whole text, in reading order; null past the end.
    static tessaly2::Label* runAt(const tessaly2::StyleLabel& label, size_t n)
    {
        for (const tessaly2::Ref<tessaly2::StyleLabelLine>& line : label.getLines()) {
            if (n < line->getRuns().size())
                return line->getRuns()[n].label.get();
            n -= line->getRuns().size();
        }
        return nullptr;
    }

    ScratchFolder m_folder{"stylelabel"};
    tessaly2::Ref<tessaly2::FontData> small = font("small", 8, 12, 10, 2, 5, 16, 10);
    tessaly2::Ref<tessaly2::FontData> big = font("big", 16, 24, 20, 2, 8, 30, 20);
    tessaly2::Ref<tessaly2::FontData> flat = font("flat", 8, 0, 10, 2, 5, 0, 0);
    tessaly2::Ref<tessaly2::MemorySurface32> icon = makeSurface32(30, 20, kIconPixel);
    tessaly2::Ref<tessaly2::MemorySurface32> dot = makeSurface32(10, 10, kIconPixel);

private:
    // A mask font over an opaque sheet: each glyph a w x h block at (0, 0)
    // with the advance and bearing given, for the letters, the digits and
    // the brackets, backslash and full stop.
    tessaly2::Ref<tessaly2::FontData> font(const std::string& name, int w, int h, int advance, int bearing,
                                           int spaceWidth, int lineHeight, int baseline)
    {
        const std::string path = m_folder.file(name + ".xml");
        std::ofstream file(path);
        file << "<font><Node id=\"charsetinfo\" spacewidth=\"" << spaceWidth << "\" lineheight=\"" << lineHeight
             << "\" baseline=\"" << baseline << "\" bottompad=\"2\"/>\n<Vector id=\"charset\">\n";
        const std::string characters = "abcdefghijklmnopqrstuvwxyz0123456789[]\\.";
        for (const char c : characters)
            file << "<Glyph id=\"#" << std::hex << static_cast<int>(c) << std::dec << "\" w=\"" << w << "\" h=\""
                 << h << "\" width=\"" << advance << "\" offsetx=\"" << bearing << "\"/>\n";
        file << "</Vector></font>\n";
        file.close();
        tessaly2::Ref<tessaly2::FontData> made = new tessaly2::FontData();
        EXPECT_TRUE(made->load(path, true, makeSurface32(32, 32, 0xFFFFFFFFu).get(), 0, tessaly2::kStorageFile));
        return made;
    }

    static tessaly2::Ref<tessaly2::Section>
    section(const char* name, std::initializer_list<std::pair<const char*, tessaly2::Object*>> payloads)
    {
        tessaly2::Ref<tessaly2::Node> entry = new tessaly2::Node("", "Section");
        entry->add(new tessaly2::Value("name", name, true));
        tessaly2::Ref<tessaly2::Section> made = new tessaly2::Section(*entry);
        for (const auto& [id, payload] : payloads)
            made->addResource(id, new PresetResource(payload));
        return made;
    }
};

} // namespace korvane::testing
