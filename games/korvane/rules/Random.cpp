/*
 * Draws all pass through next(), which steps m_seed once per call, so how many calls a method
 * makes, and in what order, is part of the sequence that follows.
 */
#include "rules/Random.h"

#include "platform/Clock.h"

namespace korvane {

Random::Random(int64_t seed)
{
    setSeed(seed);
}

Random* Random::create()
{
    return create(static_cast<int64_t>(static_cast<uint64_t>(tessaly2::platform::timeGetTime())));
}

Random* Random::create(int64_t seed)
{
    destroy();
    return install(new Random(seed));
}

int32_t Random::next(int32_t bits)
{
    // The product may wrap at 64 bits; the low 48 bits that the mask keeps are unaffected.
    m_seed = (m_seed * m_multiplier + m_addend) & m_mask;
    return static_cast<int32_t>(static_cast<uint32_t>(m_seed >> (48 - bits)));
}

void Random::setSeed(int64_t seed)
{
    // The seed is mixed with the multiplier, so seed 0 starts from state 0x5DEECE66D.
    m_seed = (static_cast<uint64_t>(seed) ^ m_multiplier) & m_mask;
}

void Random::nextBytes(uint8_t* buffer, int32_t length)
{
    // A length of 5 takes two draws and drops three bytes of the second.
    for (int32_t i = 0; i < length;) {
        const uint32_t r = static_cast<uint32_t>(next(32));
        for (int shift = 0; shift < 32 && i < length; shift += 8)
            buffer[i++] = static_cast<uint8_t>(r >> shift);
    }
}

int32_t Random::nextIntBelow(int32_t n)
{
    if (n <= 0)
        return 0;
    // For a power of two the result is the draw's top bits: n = 8 keeps the upper 3 of 31.
    if ((n & -n) == n)
        return static_cast<int32_t>((static_cast<int64_t>(n) * next(31)) >> 31);
    int32_t bits = 0;
    int32_t value = 0;
    do {
        bits = next(31);
        // For n = 3 the draws 2147483646 and 2147483647 are rejected.
        value = bits % n;
        // Wrapping arithmetic: a negative sum marks a draw from the last,
        // incomplete block of n values, which would bias the result.
    } while (static_cast<int32_t>(static_cast<uint32_t>(bits) - static_cast<uint32_t>(value) +
                                  static_cast<uint32_t>(n - 1)) < 0);
    return value;
}

int32_t Random::nextInt()
{
    return next(32);
}

int64_t Random::nextLong()
{
    const int64_t high = next(32);
    // Sign-extended, so a negative low half takes one from the high half.
    const int64_t low = next(32);
    // Unsigned, so that the sum wraps instead of overflowing.
    return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) + static_cast<uint64_t>(low));
}

bool Random::nextBoolean()
{
    return next(1) != 0;
}

float Random::nextFloat()
{
    return static_cast<float>(next(24)) * (1.0f / 16777216.0f);
}

double Random::nextDouble()
{
    // 26 and 27 bits make 53, which a double holds exactly; the result stays below 1.
    const int64_t high = static_cast<int64_t>(next(26)) << 27;
    const int64_t low = next(27);
    return static_cast<double>(high + low) * (1.0 / 9007199254740992.0);
}

} // namespace korvane
