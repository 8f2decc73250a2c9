#pragma once
// A bitmap font as the canvas sees it: something that draws a text onto a
// canvas. Loading, glyphs and metrics belong to the font resource.

#include "core/Object.h"

#include <cstdint>
#include <string>

namespace tessaly2 {

class Canvas;

class FontData : public Object {
    TESSALY2_CLASS_INFO
public:
    // Draws `text` with the top of its glyph cells at y, starting at x.
    virtual void drawText(Canvas& canvas, const std::wstring& text, int32_t x, int32_t y);
};

} // namespace tessaly2
