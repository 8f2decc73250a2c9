#pragma once
// Appending little-endian fields to a byte buffer, as RIFF files store them.

#include <cstdint>
#include <vector>

namespace tessaly2::platform {

inline void appendLe16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void appendLe32(std::vector<uint8_t>& out, uint32_t value)
{
    appendLe16(out, value & 0xFFFF);
    appendLe16(out, value >> 16);
}

// A four-character chunk tag such as "RIFF".
inline void appendTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

} // namespace tessaly2::platform
