// A font definition file, then the font measuring and drawing a text over
// a small sheet, mask and coloured: the glyph cells come from the file.

#include "FuzzInput.h"

#include "core/Ref.h"
#include "graphics/Canvas.h"
#include "graphics/FontData.h"
#include "graphics/MemorySurface32.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = korvane::fuzz::inputPath(".xml");
    if (!korvane::fuzz::writeInput(path, data, size))
        return 0;
    tessaly2::Ref<tessaly2::MemorySurface32> sheet = tessaly2::createSurface32(32, 16);
    tessaly2::Ref<tessaly2::MemorySurface32> target = tessaly2::createSurface32(40, 20);
    if (!sheet || !target)
        return 0;
    for (int32_t y = 0; y < sheet->getHeight(); ++y)
        for (int32_t x = 0; x < sheet->getWidth(); ++x)
            sheet->row32(y)[x] = static_cast<uint32_t>(x * 8) << 24 | static_cast<uint32_t>(y * 16) << 8;

    // Every byte of the input as a character, so glyphs that it defines are
    // drawn, plus characters the definition may name in hexadecimal.
    std::wstring text;
    for (size_t i = 0; i < size && i < 64; ++i)
        text += static_cast<wchar_t>(data[i]);
    text += L" \"'\u263A";

    for (const bool onlyMask : {false, true}) {
        tessaly2::Ref<tessaly2::FontData> font = new tessaly2::FontData();
        font->load(path, onlyMask, sheet.get(), 0x00FF8040u, tessaly2::kStorageFile);
        const int32_t length = static_cast<int32_t>(text.size());
        font->textWidth(text, 0, length, false);
        font->textWidth(text, 1, length, true);
        font->getLineHeight();
        tessaly2::Ref<tessaly2::Canvas> canvas = target->createCanvas();
        canvas->setColor(tessaly2::Color(font->textColor(0x00FFFFFFu)));
        canvas->setOrigin(3, 2);
        font->drawText(*canvas, text, -5, 1);
    }
    return 0;
}
