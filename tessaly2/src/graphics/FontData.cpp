#include "graphics/FontData.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(FontData, &Object::classInfo);

void FontData::drawText(Canvas&, const std::wstring&, int32_t, int32_t)
{
    // A font without glyphs draws nothing.
}

} // namespace tessaly2
