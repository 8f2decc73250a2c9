#pragma once
// Byte-level obfuscation of stored files and report texts. This is
// obfuscation against casual reading and editing, not encryption: the seed is
// part of the program and anyone holding it can undo every transform here.
// The stored form of scrambled files and the portal server's reading of the
// report both depend on these exact algorithms and on kStorageSeed.

#include "core/ByteString.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tessaly2 {

// The fixed seed of the process-wide file permutation (high half zero).
// Changing it makes every scrambled file written before unreadable.
inline constexpr uint64_t kStorageSeed = 0x4B56524Eu;

// A 48-bit linear congruential generator, kept apart from the game's own
// so that scrambling never disturbs the game's random sequence.
class ScrambleRandom {
public:
    explicit ScrambleRandom(uint64_t seed = 0) { setSeed(seed); }

    void setSeed(uint64_t value);
    // The top `bits` (1..32) of the 48-bit state after one step.
    int32_t next(int32_t bits);
    // Each group of four bytes from one next(32), lowest byte first.
    void nextBytes(uint8_t* buffer, size_t count);
    uint64_t state() const { return m_seed; }

private:
    static constexpr uint64_t kMultiplier = 0x5DEECE66Dull;
    static constexpr uint64_t kAddend = 0xBull;
    static constexpr uint64_t kMask = (1ull << 48) - 1;

    uint64_t m_seed = 0;
};

// A 256-byte permutation mixed by the RC4 key schedule.
class ScramblePermutation {
public:
    // Seeded from the millisecond clock.
    ScramblePermutation();
    ScramblePermutation(const ScramblePermutation&) = delete;
    ScramblePermutation& operator=(const ScramblePermutation&) = delete;
    virtual ~ScramblePermutation();

    // Identity, then mixed with the 256-byte key; a null key changes nothing.
    void keyScheduleWithKey(const uint8_t* key);
    // Re-derives the table from a seed made of the text's byte sum ("0" gives seed 0).
    void permutationFromText(const ByteString& keyText);
    // Re-derives the table from the seed as the process-wide one is built:
    // the seed of kStorageSeed gives the table of getFilePermutation.
    void permutationFromSeed(uint64_t seed);

    const uint8_t* table() const { return m_table.get(); }
    uint64_t seed() const { return m_seed; }

protected:
    std::unique_ptr<uint8_t[]> m_table;
    uint64_t m_seed = 0;
    std::unique_ptr<ScrambleRandom> m_generator;
    int32_t m_offset = 0;
};

// A 32-bit number kept XORed in memory so that scores do not sit in the clear.
class MaskedValue : public ScramblePermutation {
public:
    // Holds 0 at offset 0, drawing nothing: the first set takes the
    // generator's first offset.
    MaskedValue();
    explicit MaskedValue(uint32_t value) { MaskedValue::set(value); }
    ~MaskedValue() override = default;

    // The value XOR the process-wide mask word, "i", and the offset.
    virtual ByteString toText() const;
    // The same with the mask word of another permutation.
    ByteString toText(const ScramblePermutation& permutation) const;
    virtual uint32_t get() const;
    virtual void set(uint32_t value);

    int32_t offset() const { return m_offset; }

private:
    ByteString maskedText(const uint8_t* table) const;

    uint32_t m_masked = 0;
};

// The working permutation of scrambleTextWithKey, which re-derives it from
// its key; the construction text has no influence on results.
class ScrambleStream : public ScramblePermutation {
public:
    explicit ScrambleStream(const ByteString& text = ByteString());
    ~ScrambleStream() override = default;
};

// The word ((s(o+3)*256 + s(o+2))*256 + s(o+1))*256 + s(o) with s(x) the
// table entry x mod 256 read as signed 8-bit, in wrapping 32-bit arithmetic.
uint32_t maskWordAt(const uint8_t* table, int32_t offset);

// The process-wide permutation of kStorageSeed, built once on first use.
// Callable on any thread.
const uint8_t* getFilePermutation();

// XORs byte i with the low 7 bits of permutation entry i mod 256; its own
// inverse, so it both scrambles and unscrambles. Callable on any thread.
void descrambleBuffer(void* buffer, size_t length);

// Output byte i = (entry (|k| + i) mod 256 & 0x7F) XOR input byte i, with a
// result of 0 stored as 0x80. Callable on any thread.
ByteString scrambleText(const ByteString& text, int32_t keyOffset);
// The same over another permutation.
ByteString scrambleText(const ScramblePermutation& permutation, const ByteString& text, int32_t keyOffset);

// Two upper-case hex digits per byte; 0x80 (the scramblers' zero) becomes "00".
ByteString hexEncode(const ByteString& text);

// scrambleText with the permutation derived from the key text, then "C" and
// the CRC-32 of the plain text as unsigned decimal.
ByteString scrambleTextWithKey(ScrambleStream& stream, const ByteString& text, int32_t keyOffset,
                               const ByteString& keyText);

} // namespace tessaly2
