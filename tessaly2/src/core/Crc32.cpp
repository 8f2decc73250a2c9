/*
 * Computes the checksum a byte at a time through a 256-entry table that the constructor fills
 * before any update. The update() overloads carry m_state forward, and getValue() complements a
 * copy, so more data can follow a reading.
 */
#include "core/Crc32.h"

namespace tessaly2 {

namespace {
constexpr uint32_t kPolynomial = 0x04C11DB7u;
}

Crc32::Crc32()
{
    buildTable();
}

void Crc32::buildTable()
{
    for (uint32_t i = 0; i < 256; ++i) {
        // The polynomial is in unreflected bit order, so the index is mirrored going in and the
        // remainder coming out. For i = 1, x starts as 0x80000000, ends the loop as 0x690CE0EE and
        // is stored as 0x77073096.
        uint32_t x = reflect(i, 8) << 24;
        for (int step = 0; step < 8; ++step)
            x = (x & 0x80000000u) ? (x << 1) ^ kPolynomial : x << 1;
        m_table[i] = reflect(x, 32);
    }
}

uint32_t Crc32::reflect(uint32_t value, int32_t bits) const
{
    uint32_t result = 0;
    for (int32_t i = 0; i < bits && i < 32; ++i) {
        result = (result << 1) | (value & 1u);
        value >>= 1;
    }
    return result;
}

uint32_t Crc32::updateByte(uint32_t crc, uint8_t byte) const
{
    return (crc >> 8) ^ m_table[(crc ^ byte) & 0xFFu];
}

void Crc32::update(const void* buffer, size_t length)
{
    m_state = compute(m_state, buffer, length, 0);
}

void Crc32::update(const void* buffer, size_t length, size_t offset)
{
    m_state = compute(m_state, buffer, length, offset);
}

void Crc32::update(uint8_t byte)
{
    m_state = updateByte(m_state, byte);
}

void Crc32::reset()
{
    m_state = 0xFFFFFFFFu;
}

uint32_t Crc32::getValue() const
{
    return ~m_state;
}

uint32_t Crc32::compute(uint32_t crc, const void* buffer, size_t length, size_t offset) const
{
    // With length 0 the offset is ignored, so no pointer is formed beyond an empty or null buffer.
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer) + (length ? offset : 0);
    for (size_t i = 0; i < length; ++i)
        crc = updateByte(crc, bytes[i]);
    return crc;
}

uint32_t Crc32::of(const void* buffer, size_t length)
{
    Crc32 crc;
    crc.update(buffer, length);
    return crc.getValue();
}

} // namespace tessaly2
