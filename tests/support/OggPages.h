#pragma once
// Ogg pages edited in place: the checksum of every page recomputed after its
// bytes were changed, and the last page's granule position (the sound's
// length in frames, as a decoder reads it) forged. Header-only, for the
// tests, the fuzzers and their seed writer alike.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace korvane::testing {

inline uint32_t oggChecksum(const uint8_t* bytes, size_t size)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t value = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 0x80000000u) ? (value << 1) ^ 0x04C11DB7u : value << 1;
            entries[i] = value;
        }
        return entries;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFF];
    return crc;
}

// Calls visit(offset, length) for each whole page in order; stops at bytes
// that are no page.
template <typename Visit>
void forEachOggPage(const std::vector<uint8_t>& bytes, Visit visit)
{
    size_t at = 0;
    while (at + 27 <= bytes.size() && std::memcmp(&bytes[at], "OggS", 4) == 0) {
        const size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size())
            return;
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i)
            length += bytes[at + 27 + i];
        if (at + length > bytes.size())
            return;
        visit(at, length);
        at += length;
    }
}

// Recomputes the checksum of the page at `at`, `length` bytes long.
inline void sealOggPage(std::vector<uint8_t>& bytes, size_t at, size_t length)
{
    std::memset(&bytes[at + 22], 0, 4);
    const uint32_t crc = oggChecksum(&bytes[at], length);
    for (int i = 0; i < 4; ++i)
        bytes[at + 22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
}

// Every page of bytes that starts with pages: anywhere "OggS" begins a whole
// page, so that changed bytes reach the decoder instead of a checksum test.
inline void resealOggPages(std::vector<uint8_t>& bytes)
{
    for (size_t at = 0; at + 27 <= bytes.size(); ++at) {
        if (std::memcmp(&bytes[at], "OggS", 4) != 0)
            continue;
        const size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size())
            continue;
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i)
            length += bytes[at + 27 + i];
        if (at + length <= bytes.size())
            sealOggPage(bytes, at, length);
    }
}

// The last page claims `frames` as its granule position; false when the
// bytes hold no page.
inline bool forgeOggLength(std::vector<uint8_t>& bytes, uint64_t frames)
{
    size_t last = 0;
    size_t lastLength = 0;
    forEachOggPage(bytes, [&](size_t at, size_t length) {
        last = at;
        lastLength = length;
    });
    if (lastLength == 0)
        return false;
    for (int i = 0; i < 8; ++i)
        bytes[last + 6 + static_cast<size_t>(i)] = static_cast<uint8_t>(frames >> (8 * i));
    sealOggPage(bytes, last, lastLength);
    return true;
}

} // namespace korvane::testing
