#include "gui/MarkupTags.h"

#include "core/ResourceManager.h"
#include "core/TextConvert.h"
#include "graphics/FontData.h"
#include "graphics/Surface.h"
#include "gui/StyleLabel.h"
#include "scene/Sprite.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string_view>

namespace tessaly2 {

namespace {

// Every comma-separated piece, empty ones included.
std::vector<std::wstring> splitAtCommas(const std::wstring& value)
{
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(L',', start);
        pieces.push_back(value.substr(start, comma - start));
        if (comma == std::wstring::npos)
            return pieces;
        start = comma + 1;
    }
}

// Far beyond any surface, and small enough that the layout's sums of
// positions and widths stay inside 32 bits.
constexpr long long kFarPosition = 1 << 24;

// Reads an integer as the C "%i" conversion does (leading blanks, a sign,
// 0x for hexadecimal, a leading 0 for octal, trailing text ignored), held
// within kFarPosition; nothing when no digit is there.
std::optional<int32_t> scanInteger(const std::wstring& text)
{
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    const long long read = std::wcstoll(begin, &end, 0);
    if (end == begin)
        return std::nullopt;
    return static_cast<int32_t>(std::clamp(read, -kFarPosition, kFarPosition));
}

// "#rrggbb" or "rrggbb" (the "%x" conversion: an optional 0x, a negative
// value wraps); 0 when no digit can be read.
int32_t scanColor(const std::wstring& value)
{
    const wchar_t* begin = value.c_str() + (value.starts_with(L'#') ? 1 : 0);
    wchar_t* end = nullptr;
    const unsigned long long read = std::wcstoull(begin, &end, 16);
    if (end == begin)
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(read));
}

// The index of the keyword the value names, compared on the low byte of
// each character; nothing for any other text.
template <size_t N>
std::optional<int32_t> keyword(const std::wstring& value, const std::array<std::string_view, N>& keywords)
{
    const std::string narrow = toNarrowString(value);
    for (size_t i = 0; i < N; ++i)
        if (narrow == keywords[i])
            return static_cast<int32_t>(i);
    return std::nullopt;
}

// The payload of a resource, looked up under the resource manager's lock,
// which the loader thread takes while it changes the sections.
template <typename T>
Ref<T> lookUp(const std::wstring& id, const std::wstring& section)
{
    ResourceManager* resources = ResourceManager::instance();
    if (!resources)
        return nullptr;
    const Ref<Object> found = resources->getResource(toNarrowString(id), toNarrowString(section));
    return kindCast<T>(found.get());
}

// A style pushed by its opening tag (name 0) and popped by its closing one.
class StyleTag : public MarkupTag {
public:
    StyleTag(const wchar_t* name, StyleLabel::Style style) : m_style(style)
    {
        addName(name);
        addName(std::wstring(L"/") + name);
    }

    bool apply(int32_t nameIndex, const std::wstring& value, StyleLabel& label) const override
    {
        if (nameIndex == 0)
            label.pushStyle(m_style, read(value));
        else
            label.popStyle(m_style);
        return true;
    }

protected:
    // The new value, or nothing to keep the current one.
    virtual std::optional<int32_t> read(const std::wstring& value) const = 0;

private:
    StyleLabel::Style m_style;
};

class BreakTag : public MarkupTag {
    TESSALY2_CLASS_INFO
public:
    BreakTag() { addName(L"br"); }
    bool apply(int32_t, const std::wstring&, StyleLabel& label) const override
    {
        label.newLine();
        return true;
    }
};

class ColorTag : public StyleTag {
    TESSALY2_CLASS_INFO
public:
    ColorTag() : StyleTag(L"color", StyleLabel::Style::Color) {}

protected:
    std::optional<int32_t> read(const std::wstring& value) const override { return scanColor(value); }
};

class FontTag : public MarkupTag {
    TESSALY2_CLASS_INFO
public:
    FontTag()
    {
        addName(L"font");
        addName(L"/font");
    }
    bool apply(int32_t nameIndex, const std::wstring& value, StyleLabel& label) const override
    {
        if (nameIndex != 0) {
            label.popFont();
            return true;
        }
        // "ID,SECTION"; without a comma the section is empty.
        const size_t comma = value.find(L',');
        const std::wstring section = comma == std::wstring::npos ? std::wstring() : value.substr(comma + 1);
        const Ref<FontData> font = lookUp<FontData>(value.substr(0, comma), section);
        label.pushFont(font.get());
        return font.get() != nullptr;
    }
};

class ImageTag : public MarkupTag {
    TESSALY2_CLASS_INFO
public:
    ImageTag() { addName(L"image"); }
    bool apply(int32_t, const std::wstring& value, StyleLabel& label) const override
    {
        std::vector<std::wstring> fields = splitAtCommas(value);
        fields.resize(std::max<size_t>(fields.size(), 4));
        const std::wstring& align = fields[2];
        const std::wstring& wrap = fields[3];
        const Ref<Surface> surface = lookUp<Surface>(fields[0], fields[1]);
        if (!surface)
            return false;

        const Ref<Sprite> image = new Sprite(Point{label.getPenX(), label.getPenY()}, surface.get());
        const int32_t width = image->getWidth();
        const int32_t height = image->getHeight();
        // The pen stays: the next word meets the image as an obstacle and
        // moves past its right edge.
        if (align == L"left")
            image->setX(0);
        else if (align == L"center")
            image->setX((label.getWidth() - width) / 2);
        else if (align == L"right")
            image->setX(label.getWidth() - width);

        if (wrap == L"none") {
            // On a row of its own, between lines.
            if (label.getPenX() != 0)
                label.newLine();
            image->setY(label.getPenY());
            label.setPenY(label.getPenY() + height);
        } else if (wrap == L"single") {
            label.setLineHeight(std::max(label.getLineHeight(), height));
        }
        label.addImage(image.get());
        if (label.getHeight() < height)
            label.setHeight(height);
        return true;
    }
};

class WrapStyleTag : public StyleTag {
    TESSALY2_CLASS_INFO
public:
    WrapStyleTag() : StyleTag(L"wrapstyle", StyleLabel::Style::WrapStyle) {}

protected:
    // In the order of the wrap styles.
    std::optional<int32_t> read(const std::wstring& value) const override
    {
        static constexpr std::array<std::string_view, 3> kNames = {"none", "truncate", "wordwrap"};
        return keyword(value, kNames);
    }
};

class AlignVTag : public StyleTag {
    TESSALY2_CLASS_INFO
public:
    AlignVTag() : StyleTag(L"alignv", StyleLabel::Style::AlignV) {}

protected:
    std::optional<int32_t> read(const std::wstring& value) const override
    {
        static constexpr std::array<std::string_view, 4> kNames = {"top", "center", "bottom", "baseline"};
        return keyword(value, kNames);
    }
};

class AlignHTag : public StyleTag {
    TESSALY2_CLASS_INFO
public:
    AlignHTag() : StyleTag(L"alignh", StyleLabel::Style::AlignH) {}

protected:
    std::optional<int32_t> read(const std::wstring& value) const override
    {
        static constexpr std::array<std::string_view, 3> kNames = {"left", "center", "right"};
        return keyword(value, kNames);
    }
};

class TabTag : public MarkupTag {
    TESSALY2_CLASS_INFO
public:
    TabTag()
    {
        addName(L"tabs");
        addName(L"tab");
    }
    bool apply(int32_t nameIndex, const std::wstring& value, StyleLabel& label) const override
    {
        if (nameIndex == 0) {
            // A piece that is no number is skipped; the others keep their order.
            std::vector<int32_t> stops;
            for (const std::wstring& piece : splitAtCommas(value))
                if (const std::optional<int32_t> stop = scanInteger(piece))
                    stops.push_back(*stop);
            label.setTabStops(std::move(stops));
            return true;
        }
        const std::vector<int32_t>& stops = label.getTabStops();
        if (stops.empty())
            return false;
        if (value.empty()) {
            // The next stop at or right of the pen; the pen never moves left.
            const auto next = std::find_if(stops.begin(), stops.end(),
                                           [&](int32_t stop) { return stop >= label.getPenX(); });
            if (next != stops.end() && *next > label.getPenX())
                label.setPenX(*next);
            return true;
        }
        const std::optional<int32_t> k = scanInteger(value);
        if (!k || *k < 1 || *k > static_cast<int64_t>(stops.size()))
            return false;
        label.setPenX(stops[static_cast<size_t>(*k - 1)]);
        return true;
    }
};

class WidthTag : public MarkupTag {
    TESSALY2_CLASS_INFO
public:
    WidthTag() { addName(L"width"); }
    bool apply(int32_t, const std::wstring& value, StyleLabel& label) const override
    {
        const std::optional<int32_t> width = scanInteger(value);
        if (!width)
            return false;
        label.setWidth(*width);
        return true;
    }
};

TESSALY2_DEFINE_CLASS_INFO(BreakTag, &MarkupTag::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(ColorTag, &MarkupTag::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(FontTag, &MarkupTag::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(ImageTag, &MarkupTag::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(WrapStyleTag, &MarkupTag::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(AlignVTag, &MarkupTag::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(AlignHTag, &MarkupTag::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(TabTag, &MarkupTag::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(WidthTag, &MarkupTag::kClassInfo);

} // namespace

std::vector<Ref<MarkupTag>> createMarkupTags()
{
    return {new BreakTag, new ColorTag, new FontTag, new ImageTag, new WrapStyleTag,
            new AlignVTag, new AlignHTag, new TabTag, new WidthTag};
}

} // namespace tessaly2
