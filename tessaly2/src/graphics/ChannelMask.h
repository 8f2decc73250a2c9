#pragma once
// A plain 8-bit plane cut out of one channel of a 32-bit surface: the
// coverage that fonts and masked images draw through.

#include "core/Object.h"

#include <cstddef>
#include <cstdint>

namespace tessaly2 {

class Surface;

class ChannelMask : public Object {
    TESSALY2_CLASS_INFO
public:
    ~ChannelMask() override;

    virtual bool lock() { return true; }
    virtual bool unlock() { return true; }

    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    const uint8_t* getBytes() const { return m_bytes; }
    // Row y: `width` bytes.
    const uint8_t* row(int32_t y) const { return m_bytes + static_cast<ptrdiff_t>(y) * m_width; }

private:
    friend ChannelMask* createChannelMask(Surface& source, int32_t channel);
    ChannelMask() = default;

    uint8_t* m_bytes = nullptr; // owned
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// One channel of each pixel of a 32-bit surface: 1 red, 2 green, 3 blue,
// any other number alpha. Null when the source is not 32-bit or memory runs
// out. The caller locks a source that needs it.
ChannelMask* createChannelMask(Surface& source, int32_t channel);

} // namespace tessaly2
