#pragma once
// The easing curves of the timed modifiers: plain functions of a progress t
// in [0, 1] that give 0 at 0 and 1 at 1.

namespace tessaly2 {

using EasingFunction = float (*)(float t);

inline float easeLinear(float t)
{
    return t;
}

// Smoothstep: flat at both ends.
inline float easeSmooth(float t)
{
    return static_cast<float>((3.0 - 2.0 * t) * t * t);
}

} // namespace tessaly2
