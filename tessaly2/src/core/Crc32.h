#pragma once
// The standard reflected CRC-32 (polynomial 0x04C11DB7, as in zip and PNG).

#include <cstddef>
#include <cstdint>

namespace tessaly2 {

class Crc32 {
public:
    Crc32();
    virtual ~Crc32() = default;

    virtual void buildTable();
    // The low `bits` bits of value in reverse order; 0 when bits < 1.
    virtual uint32_t reflect(uint32_t value, int32_t bits) const;
    virtual uint32_t updateByte(uint32_t crc, uint8_t byte) const;
    virtual void update(const void* buffer, size_t length);
    virtual void update(const void* buffer, size_t length, size_t offset);
    virtual void update(uint8_t byte);
    virtual void reset();
    // The complement of the running state: the checksum so far.
    virtual uint32_t getValue() const;
    // crc carried over `length` bytes from buffer + offset.
    virtual uint32_t compute(uint32_t crc, const void* buffer, size_t length, size_t offset = 0) const;

    // The checksum of one block, from a fresh state.
    static uint32_t of(const void* buffer, size_t length);

private:
    uint32_t m_state = 0xFFFFFFFFu;
    uint32_t m_table[256] = {};
};

} // namespace tessaly2
