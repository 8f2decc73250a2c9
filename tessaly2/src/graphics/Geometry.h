#pragma once
// The value types of drawing calls: integer points, sizes and rectangles,
// and a float point for paths and smooth lines. Passed by value.

#include <algorithm>
#include <cstdint>

namespace tessaly2 {

struct Point {
    int32_t x = 0;
    int32_t y = 0;

    constexpr Point translated(int32_t dx, int32_t dy) const { return {x + dx, y + dy}; }
    constexpr Point operator+(Point other) const { return {x + other.x, y + other.y}; }
    constexpr Point operator-(Point other) const { return {x - other.x, y - other.y}; }
    constexpr bool operator==(const Point&) const = default;
};

struct Size {
    int32_t w = 0;
    int32_t h = 0;

    constexpr bool isEmpty() const { return w <= 0 || h <= 0; }
    constexpr bool operator==(const Size&) const = default;
};

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
};

// Width or height zero or negative means empty.
struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;

    constexpr Rect() = default;
    constexpr Rect(int32_t left, int32_t top, int32_t width, int32_t height) : x(left), y(top), w(width), h(height) {}
    constexpr Rect(Point location, Size size) : x(location.x), y(location.y), w(size.w), h(size.h) {}

    constexpr Point location() const { return {x, y}; }
    constexpr Size size() const { return {w, h}; }
    constexpr int32_t right() const { return x + w; }
    constexpr int32_t bottom() const { return y + h; }
    constexpr bool isEmpty() const { return w <= 0 || h <= 0; }
    constexpr bool contains(int32_t px, int32_t py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    constexpr bool contains(Point p) const { return contains(p.x, p.y); }
    constexpr Rect translated(Point by) const { return {x + by.x, y + by.y, w, h}; }
    constexpr Rect translated(int32_t dx, int32_t dy) const { return {x + dx, y + dy, w, h}; }

    // The common part; sums are taken in 64 bits so that huge rectangles
    // cannot overflow, and an empty result may have a negative size.
    constexpr Rect intersected(Rect other) const
    {
        const int64_t left = std::max(x, other.x);
        const int64_t top = std::max(y, other.y);
        const int64_t r = std::min(int64_t{x} + w, int64_t{other.x} + other.w);
        const int64_t b = std::min(int64_t{y} + h, int64_t{other.y} + other.h);
        const auto extent = [](int64_t v) {
            return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
        };
        return {static_cast<int32_t>(left), static_cast<int32_t>(top), extent(r - left), extent(b - top)};
    }

    constexpr bool operator==(const Rect&) const = default;
};

inline constexpr Rect intersectRect(Rect a, Rect b)
{
    return a.intersected(b);
}

} // namespace tessaly2
