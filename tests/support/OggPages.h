#pragma once
// Ogg pages edited in place: the checksum of every page recomputed after its
// bytes were changed, the last page's granule position (the sound's length
// in frames, as a decoder reads it) forged, and a codebook's code lengths
// broken. Header-only, for the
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

// Lengthens (by > 0) or shortens the code of the first entry of the setup
// header's last codebook, so that its codes no longer fill the code tree
// exactly, and reseals the page; false when the setup header does not lie
// in one page or that book does not give every length in turn.
inline bool changeLastCodeLength(std::vector<uint8_t>& bytes, int by)
{
    // The setup header is the third packet.
    size_t setupAt = 0;
    size_t setupEnd = 0;
    size_t setupPage = 0;
    size_t setupPageLength = 0;
    int packets = 0;
    forEachOggPage(bytes, [&](size_t at, size_t length) {
        size_t body = at + 27 + bytes[at + 26];
        for (size_t i = 0; i < bytes[at + 26] && packets < 3; ++i) {
            if (packets == 2 && setupAt == 0) {
                setupAt = body;
                setupPage = at;
                setupPageLength = length;
            }
            body += bytes[at + 27 + i];
            if (bytes[at + 27 + i] < 255 && ++packets == 3 && setupPage == at)
                setupEnd = body;
        }
    });
    if (setupEnd == 0)
        return false;
    size_t bit = setupAt * 8;
    bool past = false;
    auto read = [&](int count) {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i, ++bit) {
            if (bit >= setupEnd * 8) {
                past = true;
                return uint64_t{0};
            }
            value |= static_cast<uint64_t>((bytes[bit / 8] >> (bit % 8)) & 1) << i;
        }
        return value;
    };
    auto bitsFor = [](uint64_t value) {
        int count = 0;
        for (; value; value >>= 1)
            ++count;
        return count;
    };
    read(56); // type and "vorbis"
    const uint64_t books = read(8) + 1;
    size_t lastLength = 0;
    for (uint64_t book = 0; book < books && !past; ++book) {
        read(24);
        const uint64_t dim = read(16);
        const uint64_t entries = read(24);
        lastLength = 0;
        if (read(1)) { // ordered
            read(5);
            for (uint64_t entry = 0; entry < entries && !past;)
                entry += read(bitsFor(entries - entry));
        } else if (read(1)) { // sparse
            for (uint64_t entry = 0; entry < entries && !past; ++entry)
                if (read(1))
                    read(5);
        } else {
            lastLength = bit;
            bit += 5 * entries;
        }
        const uint64_t lookup = read(4);
        if (lookup == 1 || lookup == 2) {
            read(64);
            const uint64_t valueBits = read(4) + 1;
            read(1);
            uint64_t values = entries * dim;
            if (lookup == 1) {
                values = 1;
                auto fits = [&](uint64_t v) {
                    uint64_t power = 1;
                    for (uint64_t i = 0; i < dim && power <= entries; ++i)
                        power *= v;
                    return power <= entries;
                };
                while (fits(values + 1))
                    ++values;
            }
            bit += values * valueBits;
        }
    }
    if (past || lastLength == 0 || bit > setupEnd * 8)
        return false;
    bit = lastLength;
    const int stored = static_cast<int>(read(5)) + by;
    if (stored < 0 || stored > 31)
        return false;
    for (int i = 0; i < 5; ++i) {
        const size_t at = lastLength + static_cast<size_t>(i);
        const uint8_t mask = static_cast<uint8_t>(1 << (at % 8));
        bytes[at / 8] = static_cast<uint8_t>((stored >> i) & 1 ? bytes[at / 8] | mask : bytes[at / 8] & ~mask);
    }
    sealOggPage(bytes, setupPage, setupPageLength);
    return true;
}

} // namespace korvane::testing
