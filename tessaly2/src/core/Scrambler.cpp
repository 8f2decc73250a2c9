/*
 * Turns seeds into 256-entry byte permutations and XORs texts, buffers and single 32-bit numbers
 * with them. A seed runs through the 48-bit generator to give a 256-byte key, from which
 * keySchedule builds the table; clock, key text and fixed seed differ only in where the seed comes
 * from. The process-wide table is only read once built, but a keyed call rewrites its stream's
 * table, so threads must not share a stream.
 */
#include "core/Scrambler.h"

#include "core/Crc32.h"
#include "platform/Clock.h"

#include <mutex>
#include <utility>

namespace tessaly2 {

namespace {

constexpr size_t kTableSize = 256;

// Reads key[i] without wrapping, so the key must hold all 256 bytes. Entries only swap places, so
// each value stays in the table exactly once.
void keySchedule(uint8_t* table, const uint8_t* key)
{
    for (size_t i = 0; i < kTableSize; ++i)
        table[i] = static_cast<uint8_t>(i);
    uint32_t j = 0;
    for (size_t i = 0; i < kTableSize; ++i) {
        j = (j + key[i] + table[i]) & 0xFFu;
        std::swap(table[i], table[j]);
    }
}

uint32_t absoluteOffset(int32_t keyOffset)
{
    // Unsigned, so that the most negative offset does not overflow.
    return keyOffset < 0 ? 0u - static_cast<uint32_t>(keyOffset) : static_cast<uint32_t>(keyOffset);
}

ByteString scrambleWith(const uint8_t* table, const ByteString& text, int32_t keyOffset)
{
    const uint32_t k = absoluteOffset(keyOffset);
    ByteString result;
    for (int32_t i = 0; i < text.length(); ++i) {
        // The top bit of each byte survives the seven-bit mask. With mask 0x41, 'A' (0x41) gives 0
        // and is stored as 0x80, so a reader must turn 0x80 back into 0 before applying the mask
        // again.
        const uint8_t mask = table[(k + static_cast<uint32_t>(i)) & 0xFFu] & 0x7Fu;
        const uint8_t byte = static_cast<uint8_t>(mask ^ text[i]);
        // Zero would end the text; 0x80 stands for it.
        result.append(static_cast<char>(byte == 0 ? 0x80 : byte));
    }
    return result;
}

struct FilePermutation {
    FilePermutation()
    {
        generator.setSeed(kStorageSeed);
        uint8_t key[kTableSize];
        generator.nextBytes(key, kTableSize);
        keySchedule(table, key);
    }

    ScrambleRandom generator;
    uint8_t table[kTableSize];
};

} // namespace

void ScrambleRandom::setSeed(uint64_t value)
{
    m_seed = (value ^ kMultiplier) & kMask;
}

int32_t ScrambleRandom::next(int32_t bits)
{
    // The product may wrap at 64 bits, since only its low 48 bits are kept.
    m_seed = (m_seed * kMultiplier + kAddend) & kMask;
    return static_cast<int32_t>(static_cast<uint32_t>(m_seed >> (48 - bits)));
}

void ScrambleRandom::nextBytes(uint8_t* buffer, size_t count)
{
    for (size_t i = 0; i < count;) {
        // A draw of 0x11223344 yields 44, 33, 22, 11; bytes of the last draw beyond count are
        // dropped.
        const uint32_t r = static_cast<uint32_t>(next(32));
        for (int shift = 0; shift < 32 && i < count; shift += 8)
            buffer[i++] = static_cast<uint8_t>(r >> shift);
    }
}

// The key takes 64 draws from m_generator, and MaskedValue::set carries on from there.
ScramblePermutation::ScramblePermutation()
    : m_table(new uint8_t[kTableSize]), m_seed(platform::timeGetTime()), m_generator(new ScrambleRandom(m_seed))
{
    uint8_t key[kTableSize];
    m_generator->nextBytes(key, kTableSize);
    keySchedule(m_table.get(), key);
}

ScramblePermutation::~ScramblePermutation() = default;

void ScramblePermutation::keyScheduleWithKey(const uint8_t* key)
{
    if (key)
        keySchedule(m_table.get(), key);
}

void ScramblePermutation::permutationFromText(const ByteString& keyText)
{
    int32_t sum = 0;
    if (!(keyText.length() == 1 && keyText[0] == '0')) {
        uint32_t total = 0;
        // Bytes count as signed, so 0xFF adds -1.
        for (int32_t i = 0; i < keyText.length(); ++i)
            total += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(keyText[i])));
        sum = static_cast<int32_t>(total);
    }
    permutationFromSeed(static_cast<uint64_t>(static_cast<int64_t>(sum)));
}

void ScramblePermutation::permutationFromSeed(uint64_t seed)
{
    // A local generator leaves m_generator and m_seed alone, so seed() still reports the
    // construction value.
    ScrambleRandom generator(seed);
    uint8_t key[kTableSize];
    generator.nextBytes(key, kTableSize);
    keyScheduleWithKey(key);
}

// A negative entry borrows from the one above it: entries 0xFF, 1, 0, 0 give 256 - 1 = 0xFF, where
// joining the bytes by shifts would give 0x1FF.
uint32_t maskWordAt(const uint8_t* table, int32_t offset)
{
    auto s = [&](int32_t k) {
        const uint8_t entry = table[static_cast<uint32_t>(offset + k) & 0xFFu];
        return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(entry)));
    };
    return ((s(3) * 256u + s(2)) * 256u + s(1)) * 256u + s(0);
}

MaskedValue::MaskedValue() : m_masked(maskWordAt(m_table.get(), 0)) {}

ByteString MaskedValue::toText() const
{
    return maskedText(getFilePermutation());
}

ByteString MaskedValue::toText(const ScramblePermutation& permutation) const
{
    return maskedText(permutation.table());
}

ByteString MaskedValue::maskedText(const uint8_t* table) const
{
    // Unmasks with the object's own table and masks again with the given one at the same offset,
    // so a reader needs only the given table and the offset after the "i".
    ByteString text = ByteString::fromInt(static_cast<int32_t>(get() ^ maskWordAt(table, m_offset)));
    text.append('i');
    text.appendInt(m_offset);
    return text;
}

uint32_t MaskedValue::get() const
{
    return m_masked ^ maskWordAt(m_table.get(), m_offset);
}

void MaskedValue::set(uint32_t value)
{
    // next(24) / 2^16: an offset of 0..255.
    m_offset = m_generator->next(24) >> 16;
    // Must follow the new offset, because get() recomputes the mask word from m_offset.
    m_masked = value ^ maskWordAt(m_table.get(), m_offset);
}

ScrambleStream::ScrambleStream(const ByteString&) {}

const uint8_t* getFilePermutation()
{
    static const FilePermutation permutation; // built once, thread-safe
    return permutation.table;
}

void descrambleBuffer(void* buffer, size_t length)
{
    const uint8_t* table = getFilePermutation();
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    // The table index restarts at 0 on each call, so data handled in pieces comes out the same
    // only if every piece but the last is a multiple of 256 bytes long.
    for (size_t i = 0; i < length; ++i)
        bytes[i] ^= table[i & 0xFFu] & 0x7Fu;
}

ByteString scrambleText(const ByteString& text, int32_t keyOffset)
{
    return scrambleWith(getFilePermutation(), text, keyOffset);
}

ByteString scrambleText(const ScramblePermutation& permutation, const ByteString& text, int32_t keyOffset)
{
    return scrambleWith(permutation.table(), text, keyOffset);
}

ByteString hexEncode(const ByteString& text)
{
    static const char digits[] = "0123456789ABCDEF";
    ByteString result;
    for (int32_t i = 0; i < text.length(); ++i) {
        const uint8_t byte = text[i] == 0x80 ? 0 : text[i];
        result.append(digits[byte >> 4]);
        result.append(digits[byte & 0xF]);
    }
    return result;
}

ByteString scrambleTextWithKey(ScrambleStream& stream, const ByteString& text, int32_t keyOffset,
                               const ByteString& keyText)
{
    stream.permutationFromText(keyText);
    // Taken from the plain text, so it can be checked only after unscrambling.
    const uint32_t crc = Crc32::of(text.bytes(), static_cast<size_t>(text.length()));
    ByteString result = scrambleWith(stream.table(), text, keyOffset);
    result.append('C');
    result.append(ByteString::fromUnsigned(crc));
    return result;
}

} // namespace tessaly2
