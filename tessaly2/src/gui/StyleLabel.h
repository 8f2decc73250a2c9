#pragma once
// The rich-text component: a sprite whose wide text carries markup tags
// ([name], [name=value], [/name]) that change font, colour, alignment and
// wrap style mid-text, insert images, set tab stops and break lines. The text
// is laid out word by word into lines of word runs (each run a Label, in the
// component's coordinates) and every run and image is rendered into one image
// of the component's own, drawn like any sprite.
//
// Font, colour, alignments, wrap style, the tags' stacks and the tab stops
// persist across texts: a tag left open carries into the next layout.
// Game thread only.

#include "core/Ref.h"
#include "graphics/FontData.h"
#include "gui/Label.h"
#include "gui/StyleLabelLine.h"
#include "scene/Sprite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly2 {

class Node;

// The vertical alignment of a run within its line: Label's three, plus the
// shared baseline of the line's fonts.
namespace StyleAlignV {
enum : int32_t { Top = TextAlignV::Top, Center = TextAlignV::Center, Bottom = TextAlignV::Bottom, Baseline = 3 };
}

class StyleLabel : public Sprite {
    TESSALY2_CLASS_INFO
public:
    // The two styles whose tags push and pop a plain value (the colour,
    // carried by the sprite's colour, and the font have their own stacks).
    enum class Style { Color, WrapStyle, AlignV, AlignH };

    // The sprite's keys, then "font" with "section", "autofitsize",
    // "wrapstyle", "alignv", "alignh" and one of "text", "value", "textid".
    explicit StyleLabel(const Node& data);
    ~StyleLabel() override;

    // The factory's creator for "StyleLabel".
    static Object* create(Abstract& entry);

    // "\n" (backslash, n) becomes a newline; an unchanged text does nothing.
    virtual void setText(const std::wstring& text);
    // Lays the text out again and renders it.
    virtual void update();
    using GameNode::update;

    const std::wstring& getText() const { return m_text; }
    const std::vector<Ref<StyleLabelLine>>& getLines() const { return m_lines; }
    const std::vector<Ref<Sprite>>& getImages() const { return m_images; }
    bool isAutoFit() const { return m_autoFit; }
    void setAutoFit(bool autoFit) { m_autoFit = autoFit; }

    // The layout state that the markup tags act on, and what they call.

    // Finishes the current line and starts the next.
    void newLine();
    FontData* getFont() const { return m_font.get(); }
    void setFont(FontData* font) { m_font = font; }
    // Pushes the current font and makes `font` current; a null font (a
    // failed lookup) keeps the current one, still pushed so that the
    // closing tag balances.
    void pushFont(FontData* font);
    void popFont();
    int32_t getStyle(Style style) const;
    // Pushes the current value of the style and, when `value` is one, sets it.
    void pushStyle(Style style, std::optional<int32_t> value);
    // Back to the stacked value; nothing with an empty stack.
    void popStyle(Style style);
    int32_t getTextWrapStyle() const { return m_wrapStyle; }
    int32_t getAlignV() const { return m_alignV; }
    int32_t getAlignH() const { return m_alignH; }
    int32_t getPenX() const { return m_penX; }
    void setPenX(int32_t x) { m_penX = x; }
    int32_t getPenY() const { return m_penY; }
    void setPenY(int32_t y) { m_penY = y; }
    int32_t getLineHeight() const { return m_lineHeight; }
    void setLineHeight(int32_t height) { m_lineHeight = height; }
    void addImage(Sprite* image) { m_images.emplace_back(image); }
    const std::vector<int32_t>& getTabStops() const { return m_tabStops; }
    void setTabStops(std::vector<int32_t> stops) { m_tabStops = std::move(stops); }

private:
    void layout();
    // Places the pending word as a run on the current line (or drops it).
    void placeWord(const std::wstring& word);
    // Moves the run past every image it overlaps; false when it is dropped.
    bool avoidImages(Label& run);
    // Vertical placement and horizontal alignment of the current line's
    // runs, then the line joins the lines.
    void finishLine();
    void render();

    std::vector<int32_t> m_colorStack;
    std::vector<int32_t> m_wrapStyleStack;
    std::vector<int32_t> m_alignVStack;
    std::vector<int32_t> m_alignHStack;
    std::vector<Ref<FontData>> m_fontStack;
    std::vector<Ref<Sprite>> m_images;
    std::vector<int32_t> m_tabStops;
    std::vector<Ref<StyleLabelLine>> m_lines;
    Ref<FontData> m_font;
    int32_t m_penX = 0;
    int32_t m_penY = 0;
    int32_t m_lineHeight = 0;
    int32_t m_alignV = StyleAlignV::Top;
    int32_t m_alignH = TextAlignH::Left;
    int32_t m_wrapStyle = TextWrap::None;
    bool m_autoFit = false;
    std::wstring m_text;
    int32_t m_nextLineHeight = 0;
    int32_t m_lineRightEdge = 0;
    bool m_lineTruncated = false;
    Ref<StyleLabelLine> m_currentLine;
};

} // namespace tessaly2
