#pragma once
// What the blit benchmarks share: the 800 x 600 screen, the grid of 64 x 64
// sprites drawn over it, and the rate counter in megapixels a second.

#include <benchmark/benchmark.h>

#include <cstdint>

namespace korvane::bench {

constexpr int32_t kScreenW = 800;
constexpr int32_t kScreenH = 600;
constexpr int32_t kSprite = 64;

inline void reportPixels(benchmark::State& state, int64_t pixelsPerIteration)
{
    state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(pixelsPerIteration) * 1e-6 *
                                                     static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

// 12 x 9 sprites over the screen, two pixels apart; the pixels drawn.
template <typename Draw>
int64_t eachSprite(Draw&& draw)
{
    int64_t pixels = 0;
    for (int32_t y = 0; y + kSprite <= kScreenH; y += kSprite + 2)
        for (int32_t x = 0; x + kSprite <= kScreenW; x += kSprite + 2) {
            draw(x, y);
            pixels += kSprite * kSprite;
        }
    return pixels;
}

} // namespace korvane::bench
