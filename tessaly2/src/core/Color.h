#pragma once

#include "core/Object.h"

namespace tessaly2 {

// One colour as 0x00RRGGBB, passed to images, canvases, labels and dialogs.
// It has no class record of its own and answers with Object's.
class Color : public Object {
public:
    explicit Color(uint32_t rgb) : m_rgb(rgb) {}

    uint32_t rgb() const { return m_rgb; }
    uint8_t red() const { return static_cast<uint8_t>(m_rgb >> 16); }
    uint8_t green() const { return static_cast<uint8_t>(m_rgb >> 8); }
    uint8_t blue() const { return static_cast<uint8_t>(m_rgb); }

private:
    uint32_t m_rgb;
};

} // namespace tessaly2
