/*
 * Reads a glyph table and metrics from a definition file, then measures and draws text with them.
 * load fills the table once; textWidth and drawText both walk a string through findGlyph,
 * advancing a 64-bit pen by the same widths and spacing. Whether a glyph mask exists decides if
 * text takes the requested colour or the sheet's own.
 */
#include "graphics/FontData.h"

#include "core/DataFile.h"
#include "graphics/Canvas.h"
#include "graphics/ChannelMask.h"
#include "graphics/Surface.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(FontData, &Object::kClassInfo);

namespace {

constexpr wchar_t kSpace = L' ';
constexpr uint16_t kDoubleQuote = 34;
constexpr uint16_t kApostrophe = 39;

// One character stands for its byte; "#" plus hexadecimal digits for that
// code. Anything else names no character and the glyph is skipped.
std::optional<uint16_t> glyphCode(const std::string& id)
{
    // The cast through an unsigned byte keeps characters above 127 from turning into negative
    // codes.
    if (id.size() == 1)
        return static_cast<uint8_t>(id[0]);
    // At most four digits follow the sign, so the code cannot exceed 0xFFFF and the final
    // narrowing loses nothing.
    if (id.size() < 2 || id[0] != '#' || id.size() > 5)
        return std::nullopt;
    uint32_t code = 0;
    for (size_t i = 1; i < id.size(); ++i) {
        const char c = id[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return std::nullopt;
        // For "#41" the code goes from 0 to 4, then to 4 * 16 + 1 = 65, the letter A.
        code = code * 16 + digit;
    }
    return static_cast<uint16_t>(code);
}

// Far beyond any surface, with room left for the canvas origin.
constexpr int64_t kFarOff = int64_t{1} << 29;

int32_t clampToInt(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A key that is absent leaves the metric at its earlier value, which is 0 for a new font.
void readMetric(const Node& info, const char* key, int32_t& metric)
{
    if (info.hasChild(key))
        metric = info.getValue(key)->toBoundedInt();
}

} // namespace

FontData::FontData() = default;
FontData::~FontData() = default;

bool FontData::load(const std::string& definitionFile, bool onlyMask, Surface* sheet, uint32_t color,
                    StorageMode storageMode)
{
    m_color = color;
    if (onlyMask && sheet) {
        // The mask is built from the sheet's pixels, so they stay locked until it is done. If the
        // lock fails there is no mask, and the font draws as a coloured sheet.
        SurfaceLock lock(*sheet);
        m_glyphMask = lock ? createChannelMask(*sheet, 0) : nullptr;
    }
    m_sheet = sheet;

    Ref<DataFile> file = new DataFile();
    file->setStorageMode(storageMode);
    const bool read = file->loadFile(definitionFile);

    const Node& info = asNode(file->getChild("charsetinfo"));
    readMetric(info, "sidepad", m_sidePad);
    readMetric(info, "toppad", m_topPad);
    readMetric(info, "bottompad", m_bottomPad);
    readMetric(info, "charspacing", m_charSpacing);
    readMetric(info, "spacewidth", m_spaceWidth);
    readMetric(info, "lineheight", m_lineHeight);
    readMetric(info, "baseline", m_baseline);

    Abstract* list = file->getChild("charset");
    if (list && list->isVector()) {
        for (const Ref<Abstract>& element : static_cast<Vector*>(list)->children()) {
            const Node& node = asNode(element.get());
            std::optional<uint16_t> code = glyphCode(node.getId());
            if (!code)
                continue;
            Glyph glyph;
            glyph.x = node.getValue("x")->toBoundedInt();
            glyph.y = node.getValue("y")->toBoundedInt();
            glyph.w = node.getValue("w")->toBoundedInt();
            glyph.h = node.getValue("h")->toBoundedInt();
            glyph.width = node.getValue("width")->toBoundedInt();
            glyph.offsetX = node.getValue("offsetx")->toBoundedInt();
            // Definitions hold two double-quote glyphs: the second is the
            // apostrophe.
            if (*code == kDoubleQuote && m_glyphs.count(kDoubleQuote))
                code = kApostrophe;
            // Apart from the double quote, a repeated code replaces the earlier glyph.
            m_glyphs[*code] = glyph;
            // Overwritten by each accepted glyph, so the last one sets the fallback line height.
            m_size = glyph.h;
        }
    }
    m_loaded = true;
    return read;
}

const FontData::Glyph* FontData::findGlyph(wchar_t character) const
{
    // wchar_t may be signed or wider than 16 bits. Without this test 0x10041 would be cut to 0x41
    // and found as the letter A.
    if (character < 0 || static_cast<uint32_t>(character) > 0xFFFF)
        return nullptr;
    auto found = m_glyphs.find(static_cast<uint16_t>(character));
    return found == m_glyphs.end() ? nullptr : &found->second;
}

bool FontData::hasGlyph(wchar_t character) const
{
    return character == kSpace || findGlyph(character) != nullptr;
}

uint32_t FontData::textColor(uint32_t requested) const
{
    return m_glyphMask ? requested : m_color;
}

int32_t FontData::getLineHeight() const
{
    return m_lineHeight > 0 ? m_lineHeight : m_size;
}

// Example with sidePad 2, charSpacing 1 and two glyphs of advance 10 and 8: the plain width is 11
// + 9 + 4 = 24. With exact, a first bearing of 1 and a last cell 9 wide, it is (10 - 1 + 1) + (9 +
// 1 + 1) + 4 = 25.
int32_t FontData::textWidth(const std::wstring& text, int32_t start, int32_t count, bool exact) const
{
    // In 64 bits: the metrics come from a file, and their sum must not wrap.
    const int64_t first = std::max<int64_t>(start, 0);
    // A negative start still uses up part of the count: start -2 with count 5 measures characters
    // 0 to 2.
    const int64_t end = std::min<int64_t>(int64_t{start} + count, static_cast<int64_t>(text.size()));
    const int64_t pads = 2 * int64_t{m_sidePad};
    // An empty range still measures both side pads.
    if (first >= end)
        return clampToInt(pads);
    int64_t w = 0;
    for (int64_t i = first; i < end; ++i) {
        const wchar_t c = text[static_cast<size_t>(i)];
        if (c == kSpace) {
            w += int64_t{m_spaceWidth} + m_charSpacing;
            continue;
        }
        const Glyph* g = findGlyph(c);
        // A character without a glyph adds neither width nor spacing; drawText skips it the same
        // way, so both agree.
        if (!g)
            continue;
        int64_t advance = int64_t{g->width};
        // The wider of cell and advance counts, so the last glyph's overhang is not cut off. A
        // text ending in a space gets no such correction.
        if (exact && i == end - 1)
            advance = int64_t{std::max(g->w, g->width)} + 1;
        if (exact && i == first)
            advance -= int64_t{g->offsetX};
        w += advance + int64_t{m_charSpacing};
    }
    return clampToInt(w + pads);
}

void FontData::drawText(Canvas& canvas, const std::wstring& text, int32_t x, int32_t y)
{
    if (!m_sheet)
        return;
    const int32_t alpha = canvas.getAlpha();
    canvas.prepareSource(m_sheet.get());
    int64_t pen = int64_t{x} + m_sidePad;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == kSpace) {
            pen += int64_t{m_spaceWidth} + m_charSpacing;
            continue;
        }
        const Glyph* g = findGlyph(c);
        if (!g)
            continue;
        // The first glyph's cell starts exactly at the pen, and its bearing is taken off the pen
        // instead, moving all later glyphs. With the pen at 102, bearing 1, advance 10 and spacing
        // 1, the pen becomes 112; a second glyph with bearing 3 then starts at 115.
        int64_t gx = pen;
        if (i == 0)
            pen -= g->offsetX;
        else
            gx += g->offsetX;
        // A pen run far off any surface draws nothing there anyway.
        if (gx >= -kFarOff && gx <= kFarOff) {
            const int32_t at = static_cast<int32_t>(gx);
            if (m_glyphMask)
                canvas.fillMasked(m_glyphMask.get(), at, y, g->x, g->y, g->w, g->h);
            else
                canvas.drawImage(m_sheet.get(), at, y, g->x, g->y, g->w, g->h);
            // Channel 0 is alpha. This follows the colour drawing for both kinds of font, and
            // takes the glyph's alpha from the sheet even when a mask shaped the fill.
            canvas.maxChannel(m_sheet.get(), 0, at, y, g->x, g->y, g->w, g->h);
        }
        pen += int64_t{g->width} + m_charSpacing;
    }
    // Gives the caller back the alpha read before the first glyph.
    canvas.setAlpha(alpha);
}

} // namespace tessaly2
