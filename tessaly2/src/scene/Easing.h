#pragma once
// The easing curves of the timed modifiers: plain functions of the progress
// t in [0, 1], and the progress itself.

#include <cstdint>

namespace tessaly2 {

// A curve that maps the progress to the share of the change done.
using Easing = float (*)(float t);

inline float easeLinear(float t)
{
    return t;
}

// Smoothstep: 0 at 0, 1 at 1, flat at both ends.
inline float easeSmooth(float t)
{
    const double s = t;
    return static_cast<float>((3.0 - 2.0 * s) * s * s);
}

// elapsed / duration. A duration of 0 or less counts as already over, so
// that a zero-length animation shows its end instead of dividing 0 by 0.
inline float getProgress(int32_t elapsedMs, int32_t durationMs)
{
    if (durationMs <= 0)
        return 1.0f;
    return static_cast<float>(static_cast<double>(elapsedMs) / durationMs);
}

} // namespace tessaly2
