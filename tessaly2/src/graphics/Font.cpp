/*
 * Turns a resource entry into a drawable font. The constructor keeps the font's own keys beside
 * those the image base reads; load then has the base decode the sheet and hands it to a FontData
 * with the definition file. The result is published through finishLoad.
 */
#include "graphics/Font.h"

#include "core/ObjectFactory.h"

#include <cstdio>

namespace tessaly2 {

// A font is built on the image's fields but is no Image: the two never
// share an object.
TESSALY2_DEFINE_CLASS_INFO(Font, &Resource::kClassInfo);

Font::Font(const Node& entry) : Image(entry)
{
    // The two forms exclude each other: with a format, size stays 0 and the attached file empty.
    if (entry.hasChild("format")) {
        m_formatFile = entry.getValue("format")->toString();
    } else {
        m_size = entry.getValue("size")->toBoundedInt();
        m_attachedFile = entry.getValue("attached")->toString();
    }
}

Object* Font::create(Abstract& entry)
{
    return createFromNode<Font>(entry);
}

void Font::load()
{
    Ref<FontData> fontData;
    if (!m_formatFile.empty()) {
        if (Ref<MemorySurface32> sheet = decodeSurface()) {
            fontData = new FontData();
            if (!fontData->load(m_formatFile, isOnlyMask(), sheet.get(), getColor(), getStorageMode()))
                fontData = nullptr;
        }
    }
    // The font is built completely in a local first, so a failed definition never reaches the
    // member.
    finishLoad(!fontData, [&] { m_fontData = fontData; });
}

bool Font::equals(const Resource& other) const
{
    const Font* font = kindCast<Font>(&other);
    return font && font->m_attachedFile == m_attachedFile && font->m_formatFile == m_formatFile &&
           font->getFileName() == getFileName();
}

std::string Font::toString() const
{
    char size[16];
    std::snprintf(size, sizeof size, "%d", m_size);
    return Resource::toString() + "Object: " + (m_fontData ? "not 0" : "NULL") + "; Font Size: " + size +
           "; Attached File: " + m_attachedFile + "; Format File: " + m_formatFile + "; ";
}

} // namespace tessaly2
