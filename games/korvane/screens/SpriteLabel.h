#pragma once
// A label that shows its text as one small sprite per character, cut from
// the font's glyph sheet and hung under the label as its children, each
// anchored at its centre: the glyphs keep the sheet's own colours (the text
// colour is not applied) and can be moved, scaled or faded one by one. It
// lays the text out as a Label does and is driven through the same text
// interface; a new font or alignment shows with the next text, as with
// a Label. Created by name as "SpriteLabel" with the label's keys.
// Game thread only.

#include "core/Ref.h"
#include "gui/Label.h"

#include <string>
#include <vector>

namespace tessaly2 {
class Sprite;
} // namespace tessaly2

namespace korvane {

class SpriteLabel : public tessaly2::Label {
    TESSALY2_CLASS_INFO
public:
    explicit SpriteLabel(const tessaly2::Node& data);
    ~SpriteLabel() override;

    // The factory's creator for "SpriteLabel".
    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // The same text again counts as new: it is laid out again (with the
    // present font) and the glyphs are rebuilt at the next draw.
    void setText(const std::wstring& text) override;

    // The glyph sprites of the last build, in text order.
    const std::vector<tessaly2::Ref<tessaly2::Sprite>>& getGlyphs() const { return m_glyphs; }

protected:
    // Rebuilds the glyphs when the text changed, and draws nothing of its
    // own: the draw pass draws the glyphs as the label's children.
    void drawSelf(tessaly2::Canvas& canvas) override;

private:
    void removeGlyphs();
    // Along the lines of the last layout, each line from its aligned x.
    // Spaces advance by the font's space width, a character the font lacks
    // is skipped without a gap, and no character spacing is added.
    void buildGlyphs();

    std::vector<tessaly2::Ref<tessaly2::Sprite>> m_glyphs;
    bool m_glyphsStale = true;
};

} // namespace korvane
