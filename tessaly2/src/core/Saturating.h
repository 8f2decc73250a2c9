#pragma once
// 32-bit arithmetic that holds at the ends of the range instead of wrapping.
// Numbers from data files, profiles, saved states and the host can be as
// large as a damaged or hostile file makes them; sums, products and counts
// built on them go through these, so a game goes on with the largest
// number rather than a negative one (and a sanitizer build does not stop).

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tessaly2 {

constexpr int32_t saturateToInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// NaN reads as 0; infinities and numbers beyond the range hold at its ends.
constexpr int32_t saturateToInt32(double value)
{
    if (!(value == value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

constexpr int32_t addSaturated(int32_t a, int32_t b)
{
    return saturateToInt32(int64_t{a} + b);
}

constexpr int32_t subtractSaturated(int32_t a, int32_t b)
{
    return saturateToInt32(int64_t{a} - b);
}

constexpr int32_t multiplySaturated(int32_t a, int32_t b)
{
    return saturateToInt32(int64_t{a} * b);
}

// A count that goes up by one and stays at the largest number once there.
constexpr void incrementSaturated(int32_t& count)
{
    if (count < std::numeric_limits<int32_t>::max())
        ++count;
}

} // namespace tessaly2
