#pragma once
// The Font resource: a glyph-sheet image read like an Image, plus its font
// definition file (see FontData.h).
//   <Font id="FONT_LABEL" file="media/fonts/label.png" format="media/fonts/label.xml" color="#FFFFFF"/>
//   <Font id="FONT_MASK" mask="media/fonts/label_mask.png" format="media/fonts/label.xml"/>
// A mask-only sheet makes a mask font, drawn in whatever colour the text
// asks for; otherwise the sheet's own colours are drawn. Without "format"
// the font fails to load. Entries with the same file, format and "attached"
// share one font, whatever their colour or mask. The payload is the
// FontData.

#include "core/Node.h"
#include "core/Ref.h"
#include "graphics/FontData.h"
#include "graphics/Image.h"

#include <cstdint>
#include <string>

namespace tessaly2 {

class Font : public Image {
    TESSALY2_CLASS_INFO
public:
    explicit Font(const Node& entry);
    static Object* create(Abstract& entry);

    // Loader thread; see Resource::load. The definition is read in the
    // entry's own storage mode.
    void load() override;
    Object* getData() override { return m_fontData.get(); }
    bool equals(const Resource& other) const override;
    std::string toString() const override;

    int32_t getSize() const { return m_size; }
    const std::string& getAttachedFile() const { return m_attachedFile; }
    const std::string& getFormatFile() const { return m_formatFile; }

protected:
    void releasePayload() override { m_fontData = nullptr; }

private:
    Ref<FontData> m_fontData; // guarded by the state lock
    int32_t m_size = 0;
    std::string m_attachedFile;
    std::string m_formatFile;
};

} // namespace tessaly2
