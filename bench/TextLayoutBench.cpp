// Setting a label's text: a question on the card, and one word too long
// for any line, whose time should grow with its length and no faster (the
// complexity row). Word wrap and truncation, in a font of 10-pixel letters
// like the layout tests', but with glyphs of no height on lines one pixel
// apart: the image stays small and the figures are the layout's rather
// than the drawing's.

#include "graphics/FontData.h"
#include "graphics/MemorySurface32.h"
#include "gui/Label.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tessaly2;

namespace {

FontData& font()
{
    static const Ref<FontData> s_font = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "korvane-bench-text-font.xml";
        {
            std::ofstream out(path);
            out << "<font><Node id=\"charsetinfo\" spacewidth=\"5\" lineheight=\"1\"/>"
                   "<Vector id=\"charset\">";
            for (int code = 33; code < 127; ++code) {
                char id[8];
                std::snprintf(id, sizeof id, "#%02X", code);
                out << "<Glyph id=\"" << id << "\" w=\"9\" h=\"0\" width=\"10\" offsetx=\"1\"/>";
            }
            out << "</Vector></font>";
        }
        Ref<MemorySurface32> sheet(createSurface32(10, 1));
        Ref<FontData> made = new FontData();
        made->load(path.string(), true, sheet.get(), 0xFFFFFF, kStorageFile);
        std::filesystem::remove(path);
        return made;
    }();
    return *s_font;
}

void setTextOnce(benchmark::State& state, int32_t wrap, const std::wstring& text)
{
    for (auto _ : state) {
        const Ref<Label> label = new Label(0, 0, &font(), TextWrap::None);
        label->setWrapStyle(wrap);
        label->setWidth(300);
        label->setText(text);
        benchmark::DoNotOptimize(label->getLines().data());
    }
}

void BM_Question(benchmark::State& state)
{
    setTextOnce(state, static_cast<int32_t>(state.range(0)),
                L"Which composer wrote a set of four violin concertos, each named after one season of the year?");
}

void BM_LongWord(benchmark::State& state)
{
    setTextOnce(state, static_cast<int32_t>(state.range(0)), std::wstring(static_cast<size_t>(state.range(1)), L'a'));
    state.SetComplexityN(state.range(1));
}

} // namespace

BENCHMARK(BM_Question)->ArgName("wrap")->Arg(TextWrap::WordWrap)->Arg(TextWrap::Truncate);
BENCHMARK(BM_LongWord)
    ->ArgNames({"wrap", "length"})
    ->ArgsProduct({{TextWrap::WordWrap}, {1000, 2000, 4000, 8000, 16000}})
    ->Complexity();
BENCHMARK(BM_LongWord)->ArgNames({"wrap", "length"})->ArgsProduct({{TextWrap::WordWrap, TextWrap::Truncate}, {30000}});

BENCHMARK_MAIN();
