#include "gui/Label.h"

#include "core/Color.h"
#include "core/ConstantRegistry.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "graphics/Canvas32.h"
#include "graphics/MemorySurface32.h"
#include "graphics/TextMeasure.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Label, &Sprite::kClassInfo);

namespace {

// In the order of the numbered codes.
constexpr std::array<const char*, 3> kWrapNames = {"none", "truncate", "wordwrap"};
constexpr std::array<const char*, 3> kAlignVNames = {"top", "center", "bottom"};
constexpr std::array<const char*, 3> kAlignHNames = {"left", "center", "right"};

constexpr wchar_t kNewline = L'\n';
constexpr wchar_t kSpace = L' ';
const std::wstring kEllipsis = L"...";

bool isWrapStyle(int32_t style)
{
    return style >= TextWrap::None && style <= TextWrap::WordWrap;
}

bool isAlign(int32_t align)
{
    return align >= 0 && align <= 2;
}

// Backslash and n, as data files and texts write a line break, become one
// newline. A replacement cannot make a new pair (the newline is no "n"), so
// one pass gives what searching again from the start would.
std::wstring convertNewlines(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
            out += kNewline;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::vector<std::wstring> splitWideString(std::wstring_view text, wchar_t separator, bool keepEmpty)
{
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator)
            continue;
        if (i > start || keepEmpty)
            pieces.emplace_back(text.substr(start, i - start));
        start = i + 1;
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

std::wstring trimLeadingChar(std::wstring_view text, wchar_t character)
{
    const size_t first = text.find_first_not_of(character);
    return first == std::wstring_view::npos ? std::wstring() : std::wstring(text.substr(first));
}

std::wstring cutForLayout(const std::wstring& text)
{
    if (text.size() <= kLongestLaidOutText)
        return text;
    return text.substr(0, kLongestLaidOutText) + kEllipsis;
}

Label::Label(const Node& data) : Sprite(data)
{
    if (data.hasChild("font")) {
        const std::string section = data.hasChild("section") ? data.getValue("section")->toString() : std::string();
        // Only a font is a font: an id that names an image leaves none.
        if (ResourceManager* resources = ResourceManager::instance())
            setFont(kindCast<FontData>(resources->getResource(data.getValue("font")->toString(), section).get()));
    }
    if (data.hasChild("color"))
        setColor(data.getValue("color")->toInt());
    if (const int32_t style = data.getChoice("wrapstyle", kWrapNames); style >= 0) {
        m_wrapStyle = style;
        if (style != TextWrap::None)
            m_autoFit = false;
    }
    if (data.hasChild("autofitsize"))
        m_autoFit = data.getValue("autofitsize")->toBool();
    if (const int32_t align = data.getChoice("alignv", kAlignVNames); align >= 0)
        m_alignV = align;
    if (const int32_t align = data.getChoice("alignh", kAlignHNames); align >= 0)
        m_alignH = align;
    if (data.hasChild("lineheight"))
        m_lineHeight = data.getValue("lineheight")->toBoundedInt();
    if (data.hasChild("text")) {
        setText(data.getValue("text")->getText());
    } else if (data.hasChild("value")) {
        setText(data.getValue("value")->getText());
    } else if (data.hasChild("textid")) {
        const ConstantRegistry* registry = ConstantRegistry::instance();
        setText(registry ? registry->getText(data.getValue("textid")->toString()) : std::wstring());
    }
}

Label::Label(int32_t x, int32_t y, FontData* font, int32_t wrapStyle)
    : Sprite(Point{x, y}, Size{0, 0}), m_font(font), m_wrapStyle(isWrapStyle(wrapStyle) ? wrapStyle : TextWrap::None)
{
}

Label::~Label() = default;

Object* Label::create(Abstract& entry)
{
    return createFromNode<Label>(entry);
}

void Label::setColor(int32_t color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    render();
}

void Label::setAlignV(int32_t align)
{
    if (!isAlign(align))
        return;
    m_alignV = align;
    if (m_autoFit)
        renderFitWidth();
}

void Label::setAlignH(int32_t align)
{
    if (!isAlign(align))
        return;
    m_alignH = align;
    if (m_autoFit)
        renderFitHeight();
}

void Label::setText(const std::wstring& text)
{
    std::wstring converted = convertNewlines(text);
    if (converted == m_text)
        return;
    m_text = std::move(converted);
    if (m_autoFit)
        renderFitSize();
    else
        render();
}

void Label::setFont(FontData* font)
{
    m_font = font;
}

void Label::setWrapStyle(int32_t style)
{
    if (!isWrapStyle(style))
        return;
    m_wrapStyle = style;
    if (style != TextWrap::None)
        m_autoFit = false;
    if (m_autoFit)
        renderFitSize();
}

void Label::renderFitSize()
{
    render();
    setWidth(m_textBounds.w + 1);
    setHeight(m_textBounds.h);
}

void Label::renderFitWidth()
{
    render();
    setWidth(m_textBounds.w + 1);
}

void Label::renderFitHeight()
{
    render();
    setHeight(m_textBounds.h);
}

void Label::render()
{
    if (m_font && !getText().empty()) {
        layoutText();
        if (m_textBounds.w > 0 && m_textBounds.h > 0) {
            renderLines();
            return;
        }
    }
    clearImage();
}

int32_t Label::getEffectiveLineHeight() const
{
    if (m_lineHeight > 0 || !m_font)
        return m_lineHeight;
    return m_font->getLineHeight();
}

int32_t Label::getTextHeight(int32_t lines) const
{
    if (!m_font)
        return (lines - 1) * getEffectiveLineHeight();
    return m_font->getBottomPad() + (lines - 1) * getEffectiveLineHeight() + m_font->getSize();
}

void Label::drawSelf(Canvas& canvas)
{
    if (!m_font)
        return;
    const int32_t topPad = m_font->getTopPad();
    canvas.moveOriginY(-topPad);
    Sprite::drawSelf(canvas);
    canvas.moveOriginY(topPad);
}

void Label::layoutText()
{
    m_lines.clear();
    const std::wstring text = cutForLayout(getText());
    switch (m_wrapStyle) {
    case TextWrap::Truncate:
        truncateLines(text);
        break;
    case TextWrap::WordWrap:
        wrapLines(text);
        break;
    default:
        m_lines = splitWideString(text, kNewline, true);
        break;
    }
    computeLinePositions();
}

int32_t Label::lineWidth(const std::wstring& line) const
{
    return m_font ? m_font->textWidth(line, 0, static_cast<int32_t>(line.size()), true) : 0;
}

void Label::truncateLines(const std::wstring& text)
{
    const int32_t width = getWidth();
    const TextMeasure ellipsis(*m_font, kEllipsis);
    for (const std::wstring& piece : splitWideString(text, kNewline, true)) {
        const TextMeasure measure(*m_font, piece);
        if (measure.width(0, piece.size()) <= width) {
            m_lines.push_back(piece);
            continue;
        }
        // The longest prefix that still fits with the ellipsis after it.
        size_t keep = 0;
        while (keep < piece.size() && measure.widthFollowedBy(0, keep + 1, ellipsis) <= width)
            ++keep;
        m_lines.push_back(piece.substr(0, keep) + kEllipsis);
    }
    setHeight(getTextHeight(static_cast<int32_t>(m_lines.size())));
}

namespace {

// For each index of the piece, the first space at or after it (the piece's
// length when there is none): the breaks of a long word are found without
// walking the word again for each of its lines.
std::vector<size_t> nextSpaces(const std::wstring& piece)
{
    std::vector<size_t> next(piece.size() + 1, piece.size());
    for (size_t i = piece.size(); i-- > 0;)
        next[i] = piece[i] == kSpace ? i : next[i + 1];
    return next;
}

} // namespace

size_t Label::findBreak(const TextMeasure& measure, const std::vector<size_t>& spaces, size_t start,
                        int32_t width) const
{
    // The candidates are the spaces of the rest from `start`, then its end;
    // counts are from `start`.
    const size_t length = measure.size() - start;
    size_t fitted = 0;
    for (size_t at = spaces[start];; at = spaces[at + 1]) {
        const size_t candidate = at - start;
        if (measure.width(start, candidate) <= width) {
            fitted = candidate;
            if (candidate == length)
                break;
            continue;
        }
        // The first word alone is too wide: break it between characters.
        // A fitted break of 0 (a leading space) counts as none, or a piece
        // that starts with a space would never be broken.
        if (fitted == 0)
            fitted = measure.longestFit(start, candidate, width);
        break;
    }
    return fitted;
}

void Label::wrapLines(const std::wstring& text)
{
    const int32_t width = getWidth();
    for (const std::wstring& piece : splitWideString(text, kNewline, true)) {
        const TextMeasure measure(*m_font, piece);
        if (measure.width(0, piece.size()) <= width) {
            m_lines.push_back(trimLeadingChar(piece, kSpace));
            continue;
        }
        // The rest of the piece is the part from `start` on.
        const std::vector<size_t> spaces = nextSpaces(piece);
        size_t start = 0;
        bool broken = false;
        for (;;) {
            const size_t cut = findBreak(measure, spaces, start, width);
            if (cut == 0)
                break;
            m_lines.push_back(trimLeadingChar(std::wstring_view(piece).substr(start, cut), kSpace));
            start += cut;
            while (start < piece.size() && piece[start] == kSpace)
                ++start;
            broken = true;
            if (measure.width(start, piece.size() - start) <= width)
                break;
        }
        // Trailing spaces after the last break leave nothing to show: no
        // empty line for them.
        std::wstring rest = trimLeadingChar(std::wstring_view(piece).substr(start), kSpace);
        if (!rest.empty() || !broken)
            m_lines.push_back(std::move(rest));
    }
    setHeight(getTextHeight(static_cast<int32_t>(m_lines.size())));
}

void Label::computeLinePositions()
{
    m_linePositions.clear();
    const int32_t count = static_cast<int32_t>(m_lines.size());
    const int32_t lineHeight = getEffectiveLineHeight();
    const int32_t size = m_font ? m_font->getSize() : 0;
    const int32_t width = getWidth();
    const int32_t height = getHeight();

    int32_t firstY = 0;
    if (m_alignV == TextAlignV::Center)
        firstY = (height - (count - 1) * lineHeight - size) / 2;
    else if (m_alignV == TextAlignV::Bottom)
        firstY = height - (count - 1) * lineHeight - size;

    int32_t smallestX = INT32_MAX;
    int32_t widest = 0;
    int32_t y = firstY;
    for (const std::wstring& line : m_lines) {
        const int32_t w = lineWidth(line);
        int32_t x = 0;
        if (m_alignH == TextAlignH::Center)
            x = m_autoFit ? -(w / 2) : (width - w) / 2;
        else if (m_alignH == TextAlignH::Right)
            x = m_autoFit ? -w : width - w;
        m_linePositions.push_back({static_cast<float>(x), static_cast<float>(y)});
        smallestX = std::min(smallestX, x);
        widest = std::max(widest, w);
        y += lineHeight;
    }

    // With autofit the image is the text's own box: the leftmost line starts
    // at its left edge and the first line at its top, whatever the label's
    // size was before (a vertical alignment against an old height would cut
    // the text off the image).
    if (m_autoFit) {
        for (PointF& at : m_linePositions) {
            at.x -= static_cast<float>(smallestX);
            at.y -= static_cast<float>(firstY);
        }
    }

    if (count == 0) {
        m_textBounds.x = 0;
        return;
    }
    m_textBounds = {smallestX, firstY, widest, getTextHeight(count)};
}

void Label::clearImage()
{
    const int32_t width = getWidth();
    setImage(nullptr);
    setWidth(width);
}

void Label::renderLines()
{
    const Size target = m_autoFit ? m_textBounds.size() : getSize();
    if (target.isEmpty()) {
        clearImage();
        return;
    }
    Surface* image = getImage();
    if (!image || image->getWidth() != target.w || image->getHeight() != target.h || image->bytesPerPixel() != 4) {
        Ref<MemorySurface32> made = createSurface32(target.w, target.h);
        if (!made) {
            clearImage();
            return;
        }
        setImage(made.get());
        image = made.get();
    }

    {
        SurfaceLock lock(*image);
        if (!lock)
            return;
        for (int32_t row = 0; row < target.h; ++row)
            std::memset(image->row32(row), 0, static_cast<size_t>(target.w) * 4);
    }

    Ref<Canvas> canvas = new Canvas32(image);
    canvas->setFont(m_font.get());
    // The colour channels carry the text colour under alpha 0, so that the
    // glyphs' blended edges fade to the text colour rather than to black.
    canvas->setColor(Color(m_font->textColor(static_cast<uint32_t>(m_textColor))));
    canvas->clear();
    canvas->setColor(Color(static_cast<uint32_t>(m_textColor)));
    for (size_t i = 0; i < m_lines.size(); ++i)
        canvas->drawText(m_lines[i], roundToInt(m_linePositions[i].x), roundToInt(m_linePositions[i].y));
    image->setModified(true);
    // A buffered dialog redraws only for a dirty component; the image
    // object itself may be the same as before.
    setDirty(true);
}

} // namespace tessaly2
