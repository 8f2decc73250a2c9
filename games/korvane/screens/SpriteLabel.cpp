#include "screens/SpriteLabel.h"

#include "screens/GameUtilities.h"

#include "core/ObjectFactory.h"
#include "graphics/Canvas.h"
#include "graphics/FontData.h"
#include "graphics/MemorySurface32.h"
#include "scene/Sprite.h"

namespace korvane {

using tessaly2::Ref;
using tessaly2::Sprite;

TESSALY2_DEFINE_CLASS_INFO(SpriteLabel, &tessaly2::Label::kClassInfo);

SpriteLabel::SpriteLabel(const tessaly2::Node& data) : Label(data) {}

SpriteLabel::~SpriteLabel()
{
    removeGlyphs();
}

tessaly2::Object* SpriteLabel::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<SpriteLabel>(entry);
}

void SpriteLabel::setText(const std::wstring& text)
{
    // The label ignores its present text; laid out again here, a font set
    // since shows as a new text would show it.
    if (text == getText()) {
        if (isAutoFit())
            renderFitSize();
        else
            render();
    } else {
        Label::setText(text);
    }
    m_glyphsStale = true;
}

void SpriteLabel::drawSelf(tessaly2::Canvas&)
{
    if (!m_glyphsStale)
        return;
    m_glyphsStale = false;
    removeGlyphs();
    // An empty text is not laid out: the lines are those of the text before.
    if (getFont() && !getText().empty())
        buildGlyphs();
}

void SpriteLabel::removeGlyphs()
{
    // The removal pass unlinks them; drawing skips them until then.
    for (const Ref<Sprite>& glyph : m_glyphs)
        glyph->setRemoved(true);
    m_glyphs.clear();
}

void SpriteLabel::buildGlyphs()
{
    const tessaly2::FontData& font = *getFont();
    tessaly2::Surface* const sheet = font.getSheet();
    const std::vector<std::wstring>& lines = getLines();
    const std::vector<tessaly2::PointF>& positions = getLinePositions();
    const tessaly2::PointF anchor = getAnchorPoint();
    for (size_t line = 0; line < lines.size() && line < positions.size(); ++line) {
        int32_t penX = font.getSidePad() + static_cast<int32_t>(positions[line].x - anchor.x);
        const int32_t penY = static_cast<int32_t>(positions[line].y - anchor.y) - font.getTopPad();
        const std::wstring& text = lines[line];
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L' ') {
                penX += font.getSpaceWidth();
                continue;
            }
            const tessaly2::FontData::Glyph* glyph = font.findGlyph(text[i]);
            if (!glyph)
                continue;
            // The first glyph of a line starts at the pen, its bearing taken
            // off the advance instead.
            const int32_t bearing = i == 0 ? 0 : glyph->offsetX;
            Ref<tessaly2::Surface> cell = tessaly2::createSurface32(glyph->w, glyph->h);
            if (cell && sheet) {
                Ref<tessaly2::Canvas> canvas = cell->createCanvas();
                canvas->copyImage(sheet, 0, 0, glyph->x, glyph->y, glyph->w, glyph->h);
            }
            Ref<Sprite> sprite = new Sprite({penX + bearing, penY}, cell.get());
            m_glyphs.push_back(sprite);
            addChild(sprite.get());
            setAnchorInPlace(*sprite, tessaly2::SpriteAnchor::Center);
            penX += glyph->width - (i == 0 ? glyph->offsetX : 0);
        }
    }
}

} // namespace korvane
