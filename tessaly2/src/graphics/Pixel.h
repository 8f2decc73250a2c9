#pragma once
// Pixel arithmetic shared by every loop: the two pixel formats as traits and
// the blend, written once over a format.
//
// The blend is d + ((s - d) x a >> 8) per colour channel with an arithmetic
// shift. The divisor is 256, so a = 255 stops one step short of s when s > d;
// callers that mean "opaque" copy instead of blending.

#include <cstdint>

namespace tessaly2 {

struct Argb8888 {
    using Pixel = uint32_t;
    static constexpr int32_t kBytes = 4;
    // Red, green, blue: shift and largest value of each.
    static constexpr int32_t kShifts[3] = {16, 8, 0};
    static constexpr int32_t kMaxima[3] = {255, 255, 255};
    static constexpr Pixel kColorMask = 0x00FFFFFFu;
};

struct Rgb565 {
    using Pixel = uint16_t;
    static constexpr int32_t kBytes = 2;
    static constexpr int32_t kShifts[3] = {11, 5, 0};
    static constexpr int32_t kMaxima[3] = {31, 63, 31};
    static constexpr Pixel kColorMask = 0xFFFFu;
};

// Blends the colour channels of s into d with weight a (0-255); whatever d
// holds outside its colour channels (the alpha byte of ARGB) stays.
template <typename Format>
inline typename Format::Pixel blendColor(typename Format::Pixel d, typename Format::Pixel s, int32_t a)
{
    using Pixel = typename Format::Pixel;
    // Spelled out per channel rather than looped over the tables: the loop
    // is not unrolled at -O2 and then costs more than the arithmetic.
    const auto channel = [d, s, a](int32_t shift, int32_t maximum) {
        const int32_t dc = (d >> shift) & maximum;
        const int32_t sc = (s >> shift) & maximum;
        return static_cast<uint32_t>(dc + (((sc - dc) * a) >> 8)) << shift;
    };
    const uint32_t result = (d & static_cast<Pixel>(~Format::kColorMask)) |
                            channel(Format::kShifts[0], Format::kMaxima[0]) |
                            channel(Format::kShifts[1], Format::kMaxima[1]) | channel(Format::kShifts[2], Format::kMaxima[2]);
    return static_cast<Pixel>(result);
}

// For 0 <= a <= 256, d + floor((s - d) x a / 256) = (d x (256 - a) + s x a)
// >> 8 with no negative term and no lane above 16 bits, so red and blue
// share one multiply and green takes another; other weights take the
// per-channel form. The results are the same bits.
inline uint32_t blend32(uint32_t d, uint32_t s, int32_t a)
{
    if (static_cast<uint32_t>(a) > 256u)
        return blendColor<Argb8888>(d, s, a);
    const auto weight = static_cast<uint32_t>(a);
    const uint32_t redBlue = (((d & 0x00FF00FFu) * (256u - weight) + (s & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    const uint32_t green = (((d & 0x0000FF00u) * (256u - weight) + (s & 0x0000FF00u) * weight) >> 8) & 0x0000FF00u;
    return (d & 0xFF000000u) | redBlue | green;
}

inline uint16_t blend16(uint16_t d, uint16_t s, int32_t a)
{
    return blendColor<Rgb565>(d, s, a);
}

// The target keeps its alpha byte and takes the source's colour.
inline uint32_t keepAlpha32(uint32_t d, uint32_t s)
{
    return (d & 0xFF000000u) | (s & 0x00FFFFFFu);
}

// Channel numbers: 0 alpha, 1 red, 2 green, 3 blue.
struct ChannelBits {
    uint32_t mask;
    uint32_t keep;
    int32_t shift;
};

// The canvas's own channel writes: any number other than 0, 1, 2 means blue.
inline ChannelBits channelBitsLenient(int32_t channel)
{
    switch (channel) {
    case 0:
        return {0xFF000000u, 0x00FFFFFFu, 24};
    case 1:
        return {0x00FF0000u, 0xFF00FFFFu, 16};
    case 2:
        return {0x0000FF00u, 0xFFFF00FFu, 8};
    default:
        return {0x000000FFu, 0xFFFFFF00u, 0};
    }
}

inline bool isChannel(int32_t channel)
{
    return channel >= 0 && channel <= 3;
}

// Wraps a real number to 32 bits as integer hardware would after a
// truncation: the low 32 bits of the truncated value, and the "integer
// indefinite" 0x80000000 for values beyond 64 bits or not a number.
inline int32_t wrapToInt32(double value)
{
    if (!(value > -9.2e18 && value < 9.2e18))
        return INT32_MIN;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value))));
}

} // namespace tessaly2
