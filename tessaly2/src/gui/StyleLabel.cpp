#include "gui/StyleLabel.h"

#include "core/ConstantRegistry.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "core/Value.h"
#include "graphics/Canvas.h"
#include "graphics/MemorySurface32.h"
#include "gui/TagRegistry.h"

#include <algorithm>
#include <array>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(StyleLabel, &Sprite::kClassInfo);

namespace {

// In the order of the wrap styles and alignments.
constexpr std::array<const char*, 3> kWrapStyleNames = {"none", "truncate", "wordwrap"};
constexpr std::array<const char*, 3> kAlignVNames = {"top", "center", "bottom"};
constexpr std::array<const char*, 3> kAlignHNames = {"left", "center", "right"};

// Each backslash-n pair becomes a newline, looking again from the start
// after each one.
std::wstring withNewlines(std::wstring text)
{
    for (size_t at = text.find(L"\\n"); at != std::wstring::npos; at = text.find(L"\\n"))
        text.replace(at, 2, 1, L'\n');
    return text;
}

bool overlaps(const Sprite& image, int32_t x, int32_t y, int32_t w, int32_t h)
{
    return image.getX() + image.getWidth() > x && image.getY() + image.getHeight() > y &&
           image.getX() < x + w && image.getY() < y + h;
}

} // namespace

StyleLabel::StyleLabel(const Node& data) : Sprite(data)
{
    if (data.hasChild("font")) {
        const std::string section = data.getValue("section")->toString();
        if (ResourceManager* resources = ResourceManager::instance())
            m_font = kindCast<FontData>(resources->getResource(data.getValue("font")->toString(), section).get());
    }
    if (data.hasChild("autofitsize"))
        m_autoFit = data.getValue("autofitsize")->toBool();
    if (const int32_t style = data.getChoice("wrapstyle", kWrapStyleNames); style >= 0) {
        m_wrapStyle = style;
        if (style != TextWrap::None)
            m_autoFit = false;
    }
    // Nothing to wrap against: the width follows the text.
    if (getWidth() == 0)
        m_autoFit = true;
    if (const int32_t align = data.getChoice("alignv", kAlignVNames); align >= 0)
        m_alignV = align;
    if (const int32_t align = data.getChoice("alignh", kAlignHNames); align >= 0)
        m_alignH = align;
    if (data.hasChild("text"))
        setText(data.getValue("text")->getText());
    else if (data.hasChild("value"))
        setText(data.getValue("value")->getText());
    else if (data.hasChild("textid"))
        if (const ConstantRegistry* registry = ConstantRegistry::instance())
            setText(registry->getText(data.getValue("textid")->toString()));
}

StyleLabel::~StyleLabel() = default;

Object* StyleLabel::create(Abstract& entry)
{
    return createFromNode<StyleLabel>(entry);
}

void StyleLabel::setText(const std::wstring& text)
{
    std::wstring converted = withNewlines(text);
    if (converted == m_text)
        return;
    m_text = std::move(converted);
    update();
}

void StyleLabel::update()
{
    layout();
    render();
}

void StyleLabel::pushFont(FontData* font)
{
    m_fontStack.emplace_back(m_font);
    if (font)
        m_font = font;
}

void StyleLabel::popFont()
{
    if (m_fontStack.empty())
        return;
    m_font = m_fontStack.back();
    m_fontStack.pop_back();
}

int32_t StyleLabel::getStyle(Style style) const
{
    switch (style) {
    case Style::Color:
        return getColor();
    case Style::WrapStyle:
        return m_wrapStyle;
    case Style::AlignV:
        return m_alignV;
    case Style::AlignH:
        return m_alignH;
    }
    return 0;
}

void StyleLabel::pushStyle(Style style, std::optional<int32_t> value)
{
    switch (style) {
    case Style::Color:
        m_colorStack.push_back(getColor());
        if (value)
            setColor(*value);
        return;
    case Style::WrapStyle:
        m_wrapStyleStack.push_back(m_wrapStyle);
        m_wrapStyle = value.value_or(m_wrapStyle);
        return;
    case Style::AlignV:
        m_alignVStack.push_back(m_alignV);
        m_alignV = value.value_or(m_alignV);
        return;
    case Style::AlignH:
        m_alignHStack.push_back(m_alignH);
        m_alignH = value.value_or(m_alignH);
        return;
    }
}

void StyleLabel::popStyle(Style style)
{
    auto pop = [](std::vector<int32_t>& stack, int32_t& into) {
        if (stack.empty())
            return;
        into = stack.back();
        stack.pop_back();
    };
    switch (style) {
    case Style::Color:
        if (!m_colorStack.empty()) {
            setColor(m_colorStack.back());
            m_colorStack.pop_back();
        }
        return;
    case Style::WrapStyle:
        pop(m_wrapStyleStack, m_wrapStyle);
        return;
    case Style::AlignV:
        pop(m_alignVStack, m_alignV);
        return;
    case Style::AlignH:
        pop(m_alignHStack, m_alignH);
        return;
    }
}

void StyleLabel::layout()
{
    m_penX = 0;
    m_penY = 0;
    m_lineHeight = 0;
    m_nextLineHeight = 0;
    m_lineRightEdge = 0;
    m_lineTruncated = false;
    m_lines.clear();
    // The image tags place them again; kept from an earlier layout they
    // would be drawn and avoided twice.
    m_images.clear();
    m_currentLine = new StyleLabelLine;

    // A copy, only read: an escaped bracket leaves its backslash out of the
    // word, not out of the stored text, so every layout reads the same.
    const std::wstring text = cutForLayout(m_text);
    std::wstring word;
    size_t at = 0;
    while (at < text.size()) {
        const wchar_t c = text[at];
        if (c == L'\n') {
            placeWord(word);
            word.clear();
            newLine();
            ++at;
        } else if (c == L' ') {
            placeWord(word);
            word.clear();
            // Spaces at a line's start take no room.
            if (m_penX != 0 && m_font)
                m_penX += m_font->textWidth(L" ", 0, 1, false) - 6 * m_font->getSidePad();
            ++at;
        } else if (c == L'[' && at > 0 && text[at - 1] == L'\\') {
            word.back() = L'[';
            ++at;
        } else if (c == L'[') {
            placeWord(word);
            word.clear();
            // [name], [name=value] or [/name]; a tag left open runs to the end.
            const size_t nameEnd = std::min(text.find_first_of(L"]=", at + 1), text.size());
            const std::wstring name = text.substr(at + 1, nameEnd - at - 1);
            std::wstring value;
            size_t tagEnd = nameEnd;
            if (nameEnd < text.size() && text[nameEnd] == L'=') {
                tagEnd = std::min(text.find(L']', nameEnd + 1), text.size());
                value = text.substr(nameEnd + 1, tagEnd - nameEnd - 1);
            }
            TagRegistry::instance().dispatch(name, value, *this);
            at = tagEnd + 1;
        } else {
            word += c;
            ++at;
        }
    }
    placeWord(word);
    // The last line is placed and aligned like every other, but ends no line:
    // the pen stays on it.
    finishLine();
    m_currentLine = nullptr;

    if (m_autoFit && m_lineRightEdge > getWidth())
        setWidth(m_lineRightEdge);
    const int32_t fontSize = m_font ? m_font->getSize() : 0;
    setHeight(std::max(getHeight(), fontSize + m_penY));
    if (getHeight() == 0)
        setHeight(1);
    if (getWidth() == 0)
        setWidth(1);
}

void StyleLabel::placeWord(const std::wstring& word)
{
    // Without a font a word has no size and nothing could draw it.
    if (word.empty() || !m_font)
        return;
    const Ref<Label> run = new Label(m_penX, m_penY, m_font.get(), TextWrap::None);
    run->setColor(getColor());
    run->setText(word);
    int32_t w = run->getWidth();
    const int32_t h = run->getEffectiveLineHeight();
    const int32_t available = getWidth();

    if (m_wrapStyle == TextWrap::WordWrap) {
        if (m_penX + w > available) {
            // Words are never broken: one that cannot start a line of its
            // own is not shown.
            if (m_penX == 0 || w > available)
                return;
            m_nextLineHeight = h;
            newLine();
            run->setPosition(m_penX, m_penY);
        }
    } else if (m_wrapStyle == TextWrap::Truncate) {
        m_nextLineHeight = h;
        if (m_lineTruncated)
            return;
        if (m_penX + w > available) {
            // Whatever happens to this word, the line ends here.
            m_lineTruncated = true;
            if (m_lineRightEdge >= available)
                return;
            run->setText(word.substr(0, 1) + L"...");
            w = run->getWidth();
            if (m_penX + w > available) {
                std::vector<StyleLabelLine::Run>& runs = m_currentLine->getRuns();
                if (!runs.empty()) {
                    Label& last = *runs.back().label;
                    const std::wstring& lastText = last.getText();
                    last.setText(lastText.size() > 3 ? lastText.substr(0, lastText.size() - 3) + L"..."
                                                     : lastText.substr(0, 1) + L"...");
                    m_lineRightEdge = last.getX() + last.getWidth();
                }
                return;
            }
        }
    } else {
        m_nextLineHeight = h;
    }

    if (!avoidImages(*run))
        return;
    m_currentLine->getRuns().push_back({run, m_alignV});
    m_lineRightEdge = m_penX + w;
    m_lineHeight = std::max(m_lineHeight, h);
    m_penX += w;
}

bool StyleLabel::avoidImages(Label& run)
{
    const int32_t w = run.getWidth();
    const int32_t h = run.getEffectiveLineHeight();
    for (;;) {
        const int32_t startX = run.getX();
        const int32_t startY = run.getY();
        bool overlapped = false;
        for (const Ref<Sprite>& image : m_images) {
            if (!overlaps(*image, run.getX(), run.getY(), w, h))
                continue;
            overlapped = true;
            m_penX = image->getX() + image->getWidth() + 1;
            run.setX(m_penX);
            if (m_wrapStyle == TextWrap::WordWrap && m_penX + w > getWidth()) {
                if (m_penX == 0 || w > getWidth())
                    return false;
                m_nextLineHeight = h;
                newLine();
                run.setPosition(m_penX, m_penY);
            }
        }
        if (!overlapped)
            return true;
        // A pass that leaves the run neither lower nor further right on its
        // line would repeat for ever: a wrap onto a line of no height comes
        // back to the same place.
        const bool moved = run.getY() > startY || (run.getY() == startY && run.getX() > startX);
        if (!moved)
            return false;
    }
}

void StyleLabel::newLine()
{
    finishLine();
    const int32_t advance = m_lineHeight != 0 ? m_lineHeight : (m_font ? m_font->getLineHeight() : 0);
    m_penY += advance;
    if (m_autoFit) {
        if (m_penY > getHeight())
            setHeight(m_penY);
        if (m_lineRightEdge > getWidth())
            setWidth(m_lineRightEdge);
    }
    m_penX = 0;
    m_lineRightEdge = 0;
    m_lineHeight = m_nextLineHeight;
    m_lineTruncated = false;
    m_currentLine = new StyleLabelLine;
}

void StyleLabel::finishLine()
{
    // A break tag met outside a layout has no line to finish.
    if (!m_currentLine)
        return;
    std::vector<StyleLabelLine::Run>& runs = m_currentLine->getRuns();

    // The shared baseline: the first run with the largest positive one.
    const Label* baselineRun = nullptr;
    int32_t baseline = 0;
    for (const StyleLabelLine::Run& run : runs) {
        if (run.label->getFont()->getBaseline() > baseline) {
            baseline = run.label->getFont()->getBaseline();
            baselineRun = run.label.get();
        }
    }
    const int32_t lineBaseline =
        baselineRun ? baseline + m_lineHeight - baselineRun->getEffectiveLineHeight() : 0;
    for (const StyleLabelLine::Run& run : runs) {
        Label& label = *run.label;
        const FontData& font = *label.getFont();
        switch (run.alignV) {
        case StyleAlignV::Center:
            label.setY(label.getY() + (m_lineHeight - font.getSize()) / 2);
            break;
        case StyleAlignV::Bottom:
            label.setY(label.getY() + m_lineHeight - font.getSize());
            break;
        case StyleAlignV::Baseline:
            label.setY(label.getY() + lineBaseline - font.getBaseline());
            break;
        default:
            break;
        }
    }

    // The room right of the last run, less the images that stand in it.
    int32_t freeSpace = getWidth() - m_lineRightEdge;
    for (const Ref<Sprite>& image : m_images) {
        if (image->getX() + image->getWidth() > m_lineRightEdge && image->getY() + image->getHeight() > m_penY &&
            image->getX() < m_lineRightEdge + freeSpace && image->getY() < m_penY + m_lineHeight)
            freeSpace = std::max(0, freeSpace - image->getWidth());
    }
    int32_t shift = 0;
    if (m_alignH == TextAlignH::Center)
        shift = freeSpace / 2;
    else if (m_alignH == TextAlignH::Right && freeSpace > 0)
        shift = freeSpace;
    if (shift != 0)
        for (const StyleLabelLine::Run& run : runs)
            run.label->setX(run.label->getX() + shift);

    m_lines.push_back(m_currentLine);
}

void StyleLabel::render()
{
    const Ref<MemorySurface32> surface = createSurface32(getWidth(), getHeight());
    if (!surface) {
        // A size no surface can have (a negative width tag): nothing to draw.
        const Size size = getSize();
        setImage(nullptr);
        setSize(size.w, size.h);
        return;
    }
    setImage(surface.get());
    const Ref<Canvas> canvas = surface->createCanvas();
    // The runs' boxes take their text colour first, still transparent, so
    // that glyph edges blend toward the text rather than toward black.
    for (const Ref<StyleLabelLine>& line : m_lines) {
        for (const StyleLabelLine::Run& run : line->getRuns()) {
            const Label& label = *run.label;
            canvas->setColor(Color(label.getFont()->textColor(static_cast<uint32_t>(label.getTextColor()))));
            canvas->fillRect(label.getX(), label.getY(), label.getWidth(), label.getHeight());
        }
    }
    for (const Ref<StyleLabelLine>& line : m_lines) {
        for (const StyleLabelLine::Run& run : line->getRuns()) {
            const Label& label = *run.label;
            canvas->setFont(label.getFont());
            canvas->setColor(Color(static_cast<uint32_t>(label.getTextColor())));
            canvas->drawText(label.getText(), label.getX(), label.getY());
        }
    }
    // An image keeps its opacity where it is more opaque than the text.
    for (const Ref<Sprite>& image : m_images) {
        canvas->drawImage(image->getImage(), image->getX(), image->getY());
        canvas->maxChannel(image->getImage(), 0, image->getX(), image->getY());
    }
    canvas->setFont(nullptr);
    surface->setModified(true);
}

} // namespace tessaly2
