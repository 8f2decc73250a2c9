#pragma once
// A bitmap font: a glyph sheet (a 32-bit surface holding every character),
// the glyph cells and advances read from a font definition file, and a few
// metrics. Measures and draws wide texts, one 16-bit character code per
// glyph. Loaded on the resource loader thread and read-only afterwards, so
// any thread may measure once the font is published.
//
// Definition file: a data file whose root holds a node "charsetinfo" with
// the integer keys sidepad, toppad, bottompad, charspacing, spacewidth,
// lineheight and baseline, and a list "charset" of glyph nodes. A glyph's id
// is its character (one byte) or "#" plus the code in hexadecimal; its keys
// x, y, w, h (the cell), width (the advance) and offsetx (the bearing).

#include "core/MediaArchive.h"
#include "core/Object.h"
#include "core/Ref.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace tessaly2 {

class Canvas;
class ChannelMask;
class Surface;

class FontData : public Object {
    TESSALY2_CLASS_INFO
public:
    struct Glyph {
        int32_t x = 0;
        int32_t y = 0;
        int32_t w = 0;
        int32_t h = 0;
        int32_t width = 0;   // the advance
        int32_t offsetX = 0; // the horizontal bearing
    };

    FontData();
    ~FontData() override;

    // Takes the sheet (and with onlyMask its alpha channel as the glyph
    // mask) and reads the definition file in `storageMode` (0: the default
    // mode). False when the definition cannot be read or parsed; the font
    // then has no glyphs. Loader thread.
    bool load(const std::string& definitionFile, bool onlyMask, Surface* sheet, uint32_t color,
              StorageMode storageMode = kStorageDefault);

    // Glyph cells with their top at y, the first at x + sidePad. A mask font
    // fills its glyphs in the canvas's colour; either kind leaves the target
    // the larger of its alpha and the glyph's. Game thread.
    virtual void drawText(Canvas& canvas, const std::wstring& text, int32_t x, int32_t y);
    // The characters start .. start + count - 1 (cut at the text's end),
    // plus sidePad on both sides. With exact, the last glyph counts its whole
    // cell and the first glyph's bearing is taken off.
    virtual int32_t textWidth(const std::wstring& text, int32_t start, int32_t count, bool exact) const;
    // The space always; any other character when the definition has it.
    virtual bool hasGlyph(wchar_t character) const;
    // A mask font draws in the colour asked for; a coloured sheet in its own.
    virtual uint32_t textColor(uint32_t requested) const;
    virtual int32_t getTopPad() const { return m_topPad; }
    virtual int32_t getBottomPad() const { return m_bottomPad; }
    virtual int32_t getSidePad() const { return m_sidePad; }
    // lineheight when it is positive, else the height of the definition's
    // last glyph.
    virtual int32_t getLineHeight() const;
    virtual int32_t getSpaceWidth() const { return m_spaceWidth; }
    virtual int32_t getCharSpacing() const { return m_charSpacing; }

    // Null when the character has none.
    const Glyph* findGlyph(wchar_t character) const;
    int32_t getSize() const { return m_size; }
    int32_t getBaseline() const { return m_baseline; }
    bool isLoaded() const { return m_loaded; }
    uint32_t getColor() const { return m_color; }
    Surface* getSheet() const { return m_sheet.get(); }
    ChannelMask* getGlyphMask() const { return m_glyphMask.get(); }

private:
    int32_t m_size = 0;
    int32_t m_baseline = 0;
    bool m_loaded = false;
    Ref<Surface> m_sheet;
    Ref<ChannelMask> m_glyphMask;
    std::unordered_map<uint16_t, Glyph> m_glyphs;
    uint32_t m_color = 0;
    int32_t m_sidePad = 0;
    int32_t m_topPad = 0;
    int32_t m_bottomPad = 0;
    int32_t m_charSpacing = 0;
    int32_t m_spaceWidth = 0;
    int32_t m_lineHeight = 0;
};

} // namespace tessaly2
