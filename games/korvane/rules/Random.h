#pragma once
// The game's random generator: a 48-bit linear congruential generator
// (multiplier 0x5DEECE66D, addend 0xB, modulus 2^48) whose outputs come from
// the high bits of the state. Stored deck seeds rebuild stored deck orders,
// so every sequence must stay bit for bit as it is.
// Game thread only; no lock.

#include "core/Object.h"
#include "core/Service.h"

#include <cstdint>

namespace korvane {

class Random : public tessaly2::Object, public tessaly2::Service<Random> {
public:
    explicit Random(int64_t seed);

    // The process-wide generator, seeded from the millisecond clock,
    // replacing an earlier one. Made and destroyed on the host thread.
    static Random* create();
    // The same, seeded with `seed`.
    static Random* create(int64_t seed);
    using Service::destroy;

    // The top `bits` (1..32) of the state after one step.
    virtual int32_t next(int32_t bits);
    virtual void setSeed(int64_t seed);
    // Each group of up to four bytes from one next(32), lowest byte first.
    virtual void nextBytes(uint8_t* buffer, int32_t length);
    // Uniform in 0..n-1; 0 without a draw for n <= 0.
    virtual int32_t nextIntBelow(int32_t n);
    virtual int32_t nextInt();
    virtual int64_t nextLong();
    virtual bool nextBoolean();
    virtual float nextFloat();
    virtual double nextDouble();

    uint64_t state() const { return m_seed; }

private:
    uint64_t m_seed = 0;
    uint64_t m_multiplier = 0x5DEECE66Dull;
    uint64_t m_mask = (1ull << 48) - 1;
    uint64_t m_addend = 0xBull;
};

} // namespace korvane
