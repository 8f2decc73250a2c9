/*
 * Fits a label to each tooltip text and draws a bordered, filled box behind it. The constructor
 * settles the maximum width and the wrapping, setTooltip sets the label's width from the text, and
 * drawSelf derives the box from the label's position and size at that moment.
 */
#include "gui/ToolTipLabel.h"

#include "core/Color.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "graphics/Canvas.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ToolTipLabel, &Label::kClassInfo);

ToolTipLabel::ToolTipLabel(const Node& data) : Label(data), m_maxWidth(getWidth())
{
    if (data.hasChild("backgroundcolor"))
        m_backgroundColor = data.getValue("backgroundcolor")->toInt();
    if (data.hasChild("bordercolor"))
        m_borderColor = data.getValue("bordercolor")->toInt();
    if (data.hasChild("padding"))
        m_padding = data.getValue("padding")->toBoundedInt();
    if (data.hasChild("maxwidth"))
        m_maxWidth = data.getValue("maxwidth")->toBoundedInt();
    if (getWidth() > 0 && m_maxWidth > 0) {
        // Autofit off first, so that the style change renders nothing.
        setAutoFit(false);
        setWrapStyle(TextWrap::WordWrap);
    }
}

Object* ToolTipLabel::create(Abstract& entry)
{
    return createFromNode<ToolTipLabel>(entry);
}

void ToolTipLabel::setTooltip(const std::wstring& text)
{
    // The last text left the label as narrow as its own lines, so the full width must return
    // before the new text is laid out.
    if (m_maxWidth > 0)
        setWidth(m_maxWidth);
    setText(text);
    if (m_maxWidth > 0)
        setWidth(getTextBounds().w);
}

void ToolTipLabel::drawSelf(Canvas& canvas)
{
    const int32_t p = m_padding;
    const Point topLeft = Point{getX(), getY()} - roundToPoint(getAnchorPoint());
    // With a padding of 3, a 50 by 12 label at 0, 0 gets a 56 by 18 box from -3, -3, filled from
    // -2, -2 at 54 by 16.
    const int32_t x = topLeft.x - p;
    const int32_t y = topLeft.y - p;
    const int32_t w = getWidth() + 2 * p;
    const int32_t h = getHeight() + 2 * p;
    const int32_t savedAlpha = canvas.getAlpha();
    const Color savedColor = canvas.getColor();
    canvas.setAlpha(getAlpha());
    canvas.setColor(Color(static_cast<uint32_t>(m_borderColor)));
    canvas.drawRect(x, y, w, h);
    canvas.setColor(Color(static_cast<uint32_t>(m_backgroundColor)));
    canvas.fillRect(x + 1, y + 1, w - 2, h - 2);
    canvas.setColor(savedColor);
    canvas.setAlpha(savedAlpha);
    Label::drawSelf(canvas);
}

} // namespace tessaly2
