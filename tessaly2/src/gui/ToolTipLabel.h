#pragma once
// The usual tooltip renderer: a label whose text sits in a box of a
// background colour with a one-pixel border, the padding apart, wrapped at
// a maximum width when it has one. The tooltip controller hands it the text
// through setTooltip. Game thread only.

#include "gui/Label.h"

#include <cstdint>
#include <string>

namespace tessaly2 {

class ToolTipLabel : public Label {
    TESSALY2_CLASS_INFO
public:
    // The label's keys, then "backgroundcolor", "bordercolor", "padding" and
    // "maxwidth" (the label's width by default). With a width and a maximum
    // width the label word-wraps with autofit off; with a maximum width
    // alone it keeps autofit and its wrap style.
    explicit ToolTipLabel(const Node& data);

    // The factory's creator for "ToolTipLabel".
    static Object* create(Abstract& entry);

    // Shows the text: laid out at the maximum width when there is one, and
    // then as wide as its widest line.
    void setTooltip(const std::wstring& text) override;

    int32_t getBackgroundColor() const { return m_backgroundColor; }
    int32_t getBorderColor() const { return m_borderColor; }
    int32_t getPadding() const { return m_padding; }
    int32_t getMaxWidth() const { return m_maxWidth; }

protected:
    // The box around the label's own box, grown by the padding on each side
    // and in the label's opacity, then the text as a label draws it.
    void drawSelf(Canvas& canvas) override;

private:
    int32_t m_backgroundColor = 0xFFFFE1;
    int32_t m_borderColor = 0;
    int32_t m_padding = 3;
    int32_t m_maxWidth = 0;
};

} // namespace tessaly2
