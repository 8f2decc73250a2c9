#pragma once
// Small value types of the drawing code: an integer rectangle and a float point.

#include <algorithm>
#include <cstdint>

namespace tessaly2 {

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
};

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;

    int32_t right() const { return x + w; }
    int32_t bottom() const { return y + h; }
    bool isEmpty() const { return w <= 0 || h <= 0; }
    bool contains(int32_t px, int32_t py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    bool operator==(const Rect&) const = default;
};

// Width and height may come out zero or negative, meaning empty. Sums are
// taken in 64 bits so that huge rectangles cannot overflow.
inline Rect intersectRect(const Rect& a, const Rect& b)
{
    const int64_t left = std::max(a.x, b.x);
    const int64_t top = std::max(a.y, b.y);
    const int64_t right = std::min(int64_t{a.x} + a.w, int64_t{b.x} + b.w);
    const int64_t bottom = std::min(int64_t{a.y} + a.h, int64_t{b.y} + b.h);
    const auto size = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), size(right - left), size(bottom - top)};
}

} // namespace tessaly2
