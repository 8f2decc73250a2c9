#pragma once
// The text component: a sprite that lays a wide text out in lines with a
// bitmap font and renders them into an image of its own, drawn like any
// sprite. Three wrap styles (none, truncate with "...", word wrap), two
// alignments, a line height, a text colour, and an automatic size that
// follows the text (autofit). A layout runs only when the text, the colour,
// the wrap style or (with autofit) an alignment changes; changing the font
// or the size waits for the next of those. Game thread only.

#include "core/Ref.h"
#include "graphics/FontData.h"
#include "graphics/Geometry.h"
#include "scene/Sprite.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly2 {

namespace TextWrap {
enum : int32_t { None = 0, Truncate = 1, WordWrap = 2 };
}
namespace TextAlignV {
enum : int32_t { Top = 0, Center = 1, Bottom = 2 };
}
namespace TextAlignH {
enum : int32_t { Left = 0, Center = 1, Right = 2 };
}

class TextMeasure;

class Label : public Sprite {
    TESSALY2_CLASS_INFO
public:
    // The sprite's keys, then "font" with "section", "color", "wrapstyle",
    // "autofitsize", "alignv", "alignh", "lineheight", and the text from
    // "text", else "value", else the display text of "textid". A missing key
    // or a name outside its list leaves the field as it is. The text is set
    // through Label's own setText: a subclass's override runs only later.
    explicit Label(const Node& data);
    // At (x, y) with no size and no image; autofit on whatever the style.
    Label(int32_t x, int32_t y, FontData* font, int32_t wrapStyle);
    ~Label() override;

    // The factory's creator for "Label".
    static Object* create(Abstract& entry);

    // The text colour (0x00RRGGBB), apart from the sprite's own colour;
    // renders when it changes.
    void setColor(int32_t color) override;
    int32_t getTextColor() const { return m_textColor; }

    virtual int32_t getAlignV() const { return m_alignV; }
    virtual int32_t getAlignH() const { return m_alignH; }
    // A value outside its list is ignored. With autofit the text is
    // rendered again (the vertical one fits the width, the horizontal one
    // the height); without it nothing is rendered until the next change.
    virtual void setAlignV(int32_t align);
    virtual void setAlignH(int32_t align);
    // Where the last layout put the text: the smallest line x (before an
    // autofit shift), the first line's y, the widest line, the text height.
    virtual const Rect& getTextBounds() const { return m_textBounds; }
    // "\n" written as backslash and n becomes a newline. The same text again
    // changes nothing; a new one renders (and with autofit fits the size).
    virtual void setText(const std::wstring& text);
    virtual const std::wstring& getText() const { return m_text; }
    // None allowed; nothing is rendered until the next change.
    virtual void setFont(FontData* font);
    virtual FontData* getFont() const { return m_font.get(); }
    // TextWrap; truncate and word wrap switch autofit off, and an autofit
    // label renders and fits its size. A value outside the list is ignored.
    // These hide the sprite's frame wrap style (Sprite::getWrapStyle).
    virtual void setWrapStyle(int32_t style);
    virtual int32_t getWrapStyle() const { return m_wrapStyle; }
    // render, then the size from the text bounds: width + 1, height.
    virtual void renderFitSize();
    virtual void renderFitWidth();
    virtual void renderFitHeight();
    // Lays the text out and draws it into the image; without a font, with
    // an empty text or with a text of no extent the image is removed and
    // the width kept.
    virtual void render();

    // Stored only; the next change renders by it.
    void setAutoFit(bool autoFit) { m_autoFit = autoFit; }
    bool isAutoFit() const { return m_autoFit; }
    // Pixels between the tops of two lines; 0 or less: the font's.
    void setLineHeight(int32_t lineHeight) { m_lineHeight = lineHeight; }
    int32_t getLineHeight() const { return m_lineHeight; }
    // The line height in use: the label's when positive or without a font,
    // else the font's.
    int32_t getEffectiveLineHeight() const;
    // Bottom pad + (lines - 1) x line height + the font's size.
    int32_t getTextHeight(int32_t lines) const;

    // The last layout: the lines top to bottom, and where each is drawn in
    // the image (whole numbers).
    const std::vector<std::wstring>& getLines() const { return m_lines; }
    const std::vector<PointF>& getLinePositions() const { return m_linePositions; }

protected:
    // The image drawn as a sprite's, shifted up by the font's top pad, so
    // that the glyphs' top rows of padding sit above the label; nothing at
    // all without a font.
    void drawSelf(Canvas& canvas) override;

private:
    void layoutText();
    void truncateLines(const std::wstring& text);
    void wrapLines(const std::wstring& text);
    void computeLinePositions();
    void renderLines();
    // The image removed, the width kept.
    void clearImage();
    int32_t lineWidth(const std::wstring& line) const;
    // The count of characters from `start` of the measured piece that
    // becomes the next line; `spaces` holds the piece's next space from
    // each index.
    size_t findBreak(const TextMeasure& measure, const std::vector<size_t>& spaces, size_t start,
                     int32_t width) const;

    std::vector<std::wstring> m_lines;
    std::vector<PointF> m_linePositions;
    Ref<FontData> m_font;
    std::wstring m_text;
    int32_t m_textColor = 0;
    Rect m_textBounds;
    int32_t m_alignV = TextAlignV::Top;
    int32_t m_alignH = TextAlignH::Left;
    int32_t m_wrapStyle = TextWrap::None;
    bool m_autoFit = true;
    int32_t m_lineHeight = 0;
};

// The pieces of `text` between the separators. An empty stretch between two
// separators becomes a piece only with keepEmpty; the rest after the last
// separator always does, so an empty text gives one empty piece and a text
// ending in a separator ends with one.
std::vector<std::wstring> splitWideString(std::wstring_view text, wchar_t separator, bool keepEmpty);
// The text without the leading run of `character`.
std::wstring trimLeadingChar(std::wstring_view text, wchar_t character);

// Twice what a whole screen holds in the game's smallest font (about 160
// characters by 54 lines at 800 x 600). A longer text (damaged media) is
// laid out cut to this many with "..." after them, so that its layout and
// its image stay bounded.
inline constexpr size_t kLongestLaidOutText = 16384;
// The text as the labels lay it out: itself, or cut as above.
std::wstring cutForLayout(const std::wstring& text);

} // namespace tessaly2
