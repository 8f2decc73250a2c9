// The board's glows and sparkles: the additive blit of the screens over an
// 800 x 600 screen, on both pixel formats, beside pixman's saturating add of
// the same sprites. pixman adds premultiplied colour and weights nothing, so
// its figure is the cost of lighter work, not the same pixel values.
// Figures are megapixels per second ("Mpx/s").

#include "screens/AdditiveSprite.h"

#include "graphics/MemorySurface16.h"
#include "graphics/MemorySurface32.h"

#include "SpriteGrid.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>

using namespace tessaly2;
using namespace korvane::bench;

namespace {

// A soft white disc, as a square's glow or a sparkle's frame: clear corners,
// an opaque middle, a band of partial alpha.
Ref<MemorySurface32> makeGlow(bool premultiplied)
{
    Ref<MemorySurface32> glow(createSurface32(kSprite, kSprite));
    const float centre = (kSprite - 1) / 2.0f;
    for (int32_t y = 0; y < kSprite; ++y) {
        for (int32_t x = 0; x < kSprite; ++x) {
            const float d = std::hypot(x - centre, y - centre) / centre;
            const uint32_t alpha = d < 0.8f ? 255u : d < 1.0f ? static_cast<uint32_t>((1.0f - d) * 5 * 255) : 0u;
            const uint32_t grey = premultiplied ? alpha : 0xFFu;
            glow->row32(y)[x] = alpha << 24 | grey << 16 | grey << 8 | grey;
        }
    }
    return glow;
}

// Full alpha takes the pair rule's full-colour path, 128 the weighted one.
template <typename Screen>
void glowsOurs(benchmark::State& state, Screen& screen)
{
    const Ref<MemorySurface32> glow = makeGlow(false);
    const auto alpha = static_cast<int32_t>(state.range(0));
    int64_t pixels = 0;
    for (auto _ : state) {
        pixels = eachSprite([&](int32_t x, int32_t y) {
            korvane::blitAdditive(screen, screen.bounds(), {x, y}, *glow, glow->bounds(), alpha);
        });
        benchmark::ClobberMemory();
    }
    reportPixels(state, pixels);
}

void BM_Glows32_Ours(benchmark::State& state)
{
    Ref<MemorySurface32> screen(createSurface32(kScreenW, kScreenH));
    glowsOurs(state, *screen);
}

void BM_Glows16_Ours(benchmark::State& state)
{
    Ref<MemorySurface16> screen(createSurface16(kScreenW, kScreenH));
    glowsOurs(state, *screen);
}

void BM_Glows32_Pixman(benchmark::State& state)
{
    Ref<MemorySurface32> screen(createSurface32(kScreenW, kScreenH));
    const Ref<MemorySurface32> glow = makeGlow(true);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenW, kScreenH,
                                                      static_cast<uint32_t*>(screen->getPixels()), screen->getPitch());
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite,
                                                      static_cast<uint32_t*>(glow->getPixels()), glow->getPitch());
    int64_t pixels = 0;
    for (auto _ : state) {
        pixels = eachSprite([&](int32_t x, int32_t y) {
            pixman_image_composite32(PIXMAN_OP_ADD, source, nullptr, target, 0, 0, 0, 0, x, y, kSprite, kSprite);
        });
        benchmark::ClobberMemory();
    }
    pixman_image_unref(source);
    pixman_image_unref(target);
    reportPixels(state, pixels);
}

} // namespace

BENCHMARK(BM_Glows32_Ours)->ArgName("alpha")->Arg(255)->Arg(128);
BENCHMARK(BM_Glows16_Ours)->ArgName("alpha")->Arg(255)->Arg(128);
BENCHMARK(BM_Glows32_Pixman);

BENCHMARK_MAIN();
