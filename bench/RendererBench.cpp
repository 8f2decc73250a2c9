// The loops a frame spends its time in, at 800 x 600: each of our blits
// beside the same work done by pixman and by memcpy of the same bytes (the
// bandwidth limit). Figures are megapixels per second ("Mpx/s").

#include "graphics/Canvas32.h"
#include "graphics/ChannelMask.h"
#include "graphics/MemorySurface32.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace tessaly2;

namespace {

constexpr int32_t SCREEN_W = 800;
constexpr int32_t SCREEN_H = 600;
constexpr int32_t SPRITE = 64;

uint32_t nextRandom(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state;
}

// A sprite with a soft round edge: transparent corners, an opaque middle and
// a band of partial alpha, as the game's sprites have.
Ref<MemorySurface32> makeSprite(int32_t size)
{
    Ref<MemorySurface32> sprite(createSurface32(size, size));
    uint32_t state = 5;
    const float centre = (size - 1) / 2.0f;
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            const float d = std::hypot(x - centre, y - centre) / centre;
            const int32_t alpha = d < 0.8f ? 255 : d < 1.0f ? static_cast<int32_t>((1.0f - d) * 5 * 255) : 0;
            sprite->row32(y)[x] = static_cast<uint32_t>(alpha) << 24 | (nextRandom(state) & 0xFFFFFF);
        }
    }
    return sprite;
}

Ref<MemorySurface32> makeScreen()
{
    Ref<MemorySurface32> screen(createSurface32(SCREEN_W, SCREEN_H));
    uint32_t state = 9;
    for (int32_t y = 0; y < SCREEN_H; ++y)
        for (int32_t x = 0; x < SCREEN_W; ++x)
            screen->row32(y)[x] = nextRandom(state) | 0xFF000000u;
    return screen;
}

pixman_image_t* wrap(Surface& surface)
{
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, surface.getWidth(), surface.getHeight(),
                                    static_cast<uint32_t*>(surface.getPixels()), surface.getPitch());
}

void reportPixels(benchmark::State& state, int64_t pixelsPerIteration)
{
    state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(pixelsPerIteration) * 1e-6 *
                                                     static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

// A grid of sprites over the screen: 12 x 9 sprites of 64 x 64.
template <typename Draw>
int64_t eachSprite(Draw&& draw)
{
    int64_t pixels = 0;
    for (int32_t y = 0; y + SPRITE <= SCREEN_H; y += SPRITE + 2)
        for (int32_t x = 0; x + SPRITE <= SCREEN_W; x += SPRITE + 2) {
            draw(x, y);
            pixels += SPRITE * SPRITE;
        }
    return pixels;
}

void memcpyOf(benchmark::State& state, int64_t pixels)
{
    std::vector<uint32_t> from(static_cast<size_t>(pixels), 0x12345678u), to(static_cast<size_t>(pixels));
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), static_cast<size_t>(pixels) * 4);
        benchmark::ClobberMemory();
    }
    reportPixels(state, pixels);
}

// Raw copy of a full-screen background.
void BM_BackgroundCopy_Ours(benchmark::State& state)
{
    Ref<MemorySurface32> background = makeScreen();
    Ref<MemorySurface32> screen = makeScreen();
    Ref<Canvas> canvas(screen->createCanvas());
    for (auto _ : state) {
        canvas->copyImage(background.get(), 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        benchmark::ClobberMemory();
    }
    reportPixels(state, int64_t{SCREEN_W} * SCREEN_H);
}

void BM_BackgroundCopy_Pixman(benchmark::State& state)
{
    Ref<MemorySurface32> background = makeScreen();
    Ref<MemorySurface32> screen = makeScreen();
    pixman_image_t* src = wrap(*background);
    pixman_image_t* dst = wrap(*screen);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    reportPixels(state, int64_t{SCREEN_W} * SCREEN_H);
}

void BM_BackgroundCopy_Memcpy(benchmark::State& state)
{
    memcpyOf(state, int64_t{SCREEN_W} * SCREEN_H);
}

// Sprites blended by their own alpha (canvas alpha 255), and at a global alpha.
void spritesOurs(benchmark::State& state, int32_t alpha, bool perPixelAlpha)
{
    Ref<MemorySurface32> sprite = makeSprite(SPRITE);
    sprite->setPerPixelAlpha(perPixelAlpha);
    Ref<MemorySurface32> screen = makeScreen();
    Ref<Canvas> canvas(screen->createCanvas());
    canvas->setAlpha(alpha);
    int64_t pixels = 0;
    for (auto _ : state) {
        pixels = eachSprite([&](int32_t x, int32_t y) { canvas->drawImage(sprite.get(), x, y); });
        benchmark::ClobberMemory();
    }
    reportPixels(state, pixels);
}

void spritesPixman(benchmark::State& state, int32_t alpha)
{
    Ref<MemorySurface32> sprite = makeSprite(SPRITE);
    Ref<MemorySurface32> screen = makeScreen();
    pixman_image_t* src = wrap(*sprite);
    pixman_image_t* dst = wrap(*screen);
    const pixman_color_t weight{0, 0, 0, static_cast<uint16_t>(alpha * 257)};
    pixman_image_t* mask = alpha == 255 ? nullptr : pixman_image_create_solid_fill(&weight);
    int64_t pixels = 0;
    for (auto _ : state) {
        pixels = eachSprite([&](int32_t x, int32_t y) {
            pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, x, y, SPRITE, SPRITE);
        });
        benchmark::ClobberMemory();
    }
    if (mask)
        pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    reportPixels(state, pixels);
}

void BM_SpritePixelAlpha_Ours(benchmark::State& state)
{
    spritesOurs(state, 255, true);
}

void BM_SpritePixelAlpha_Pixman(benchmark::State& state)
{
    spritesPixman(state, 255);
}

void BM_SpriteGlobalAlpha_Ours(benchmark::State& state)
{
    spritesOurs(state, 128, false);
}

void BM_SpriteGlobalAlpha_Pixman(benchmark::State& state)
{
    spritesPixman(state, 128);
}

void BM_Sprites_Memcpy(benchmark::State& state)
{
    memcpyOf(state, eachSprite([](int32_t, int32_t) {}));
}

// One 128 x 128 sprite stretched to 256 x 256 or turned by 30 degrees, many
// times over the screen; nearest (0) or smooth (1).
constexpr int32_t BIG = 128;

void BM_SpriteStretched_Ours(benchmark::State& state)
{
    const bool smooth = state.range(0) != 0;
    Ref<MemorySurface32> sprite = makeSprite(BIG);
    Ref<MemorySurface32> screen = makeScreen();
    Ref<Canvas> canvas(screen->createCanvas());
    for (auto _ : state) {
        for (int32_t x = 0; x + 2 * BIG <= SCREEN_W; x += 2 * BIG) {
            if (smooth)
                canvas->drawImageStretchedSmooth(sprite.get(), 0, 0, BIG, BIG, x, 100, 2 * BIG, 2 * BIG);
            else
                canvas->drawImageStretched(sprite.get(), 0, 0, BIG, BIG, x, 100, 2 * BIG, 2 * BIG);
        }
        benchmark::ClobberMemory();
    }
    reportPixels(state, int64_t{3} * 4 * BIG * BIG);
}

void BM_SpriteStretched_Pixman(benchmark::State& state)
{
    Ref<MemorySurface32> sprite = makeSprite(BIG);
    Ref<MemorySurface32> screen = makeScreen();
    pixman_image_t* src = wrap(*sprite);
    pixman_image_t* dst = wrap(*screen);
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(src, &transform);
    pixman_image_set_filter(src, state.range(0) ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        for (int32_t x = 0; x + 2 * BIG <= SCREEN_W; x += 2 * BIG)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, x, 100, 2 * BIG, 2 * BIG);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    reportPixels(state, int64_t{3} * 4 * BIG * BIG);
}

constexpr double ANGLE = 0.5235987755982988; // 30 degrees

void BM_SpriteRotated_Ours(benchmark::State& state)
{
    const bool smooth = state.range(0) != 0;
    Ref<MemorySurface32> sprite = makeSprite(BIG);
    Ref<MemorySurface32> screen = makeScreen();
    Ref<Canvas> canvas(screen->createCanvas());
    for (auto _ : state) {
        for (int32_t x = 40; x + BIG + 40 <= SCREEN_W; x += BIG + 60) {
            if (smooth)
                canvas->drawImageRotatedSmooth(sprite.get(), ANGLE, 1.0, x, 200, 0, 0, BIG, BIG, BIG / 2, BIG / 2);
            else
                canvas->drawImageRotated(sprite.get(), ANGLE, 1.0, x, 200, 0, 0, BIG, BIG, BIG / 2, BIG / 2);
        }
        benchmark::ClobberMemory();
    }
    reportPixels(state, int64_t{4} * BIG * BIG);
}

void BM_SpriteRotated_Pixman(benchmark::State& state)
{
    Ref<MemorySurface32> sprite = makeSprite(BIG);
    Ref<MemorySurface32> screen = makeScreen();
    pixman_image_t* src = wrap(*sprite);
    pixman_image_t* dst = wrap(*screen);
    // Target to source: about the sprite's centre, turned back by the angle,
    // over the bounding box of the turned sprite.
    const int32_t box = static_cast<int32_t>(std::ceil(BIG * (std::cos(ANGLE) + std::sin(ANGLE))));
    pixman_transform_t transform;
    pixman_transform_init_translate(&transform, pixman_int_to_fixed(-box / 2), pixman_int_to_fixed(-box / 2));
    pixman_transform_rotate(&transform, nullptr, pixman_double_to_fixed(std::cos(ANGLE)),
                            pixman_double_to_fixed(-std::sin(ANGLE)));
    pixman_transform_translate(&transform, nullptr, pixman_int_to_fixed(BIG / 2), pixman_int_to_fixed(BIG / 2));
    pixman_image_set_transform(src, &transform);
    pixman_image_set_filter(src, state.range(0) ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        for (int32_t x = 40; x + BIG + 40 <= SCREEN_W; x += BIG + 60)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, x - (box - BIG) / 2,
                                     200 - (box - BIG) / 2, box, box);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    reportPixels(state, int64_t{4} * BIG * BIG);
}

void BM_Transformed_Memcpy(benchmark::State& state)
{
    memcpyOf(state, int64_t{4} * BIG * BIG);
}

// Text: a line of glyph coverage 600 x 16, drawn in 30 lines down the screen.
constexpr int32_t TEXT_W = 600;
constexpr int32_t TEXT_H = 16;
constexpr int32_t TEXT_LINES = 30;

Ref<MemorySurface32> makeTextLine()
{
    Ref<MemorySurface32> line(createSurface32(TEXT_W, TEXT_H));
    uint32_t state = 3;
    for (int32_t y = 0; y < TEXT_H; ++y)
        for (int32_t x = 0; x < TEXT_W; ++x) {
            // Glyph cells 9 pixels wide with a gap; strokes opaque, edges partial.
            const bool inCell = x % 10 < 8 && y > 2 && y < 14;
            const uint32_t r = nextRandom(state) >> 24;
            const uint32_t alpha = !inCell ? 0 : r < 100 ? 0 : r < 180 ? 255 : r;
            line->row32(y)[x] = alpha << 24;
        }
    return line;
}

void BM_TextMaskFill_Ours(benchmark::State& state)
{
    Ref<MemorySurface32> line = makeTextLine();
    Ref<ChannelMask> mask(createChannelMask(*line, 0));
    Ref<MemorySurface32> screen = makeScreen();
    Ref<Canvas> canvas(screen->createCanvas());
    canvas->setColor(Color(0x203040));
    for (auto _ : state) {
        for (int32_t i = 0; i < TEXT_LINES; ++i)
            canvas->fillMasked(mask.get(), 100, 10 + i * (TEXT_H + 3));
        benchmark::ClobberMemory();
    }
    reportPixels(state, int64_t{TEXT_LINES} * TEXT_W * TEXT_H);
}

void BM_TextMaskFill_Pixman(benchmark::State& state)
{
    Ref<MemorySurface32> line = makeTextLine();
    std::vector<uint8_t> coverage(static_cast<size_t>(TEXT_W) * TEXT_H);
    for (int32_t y = 0; y < TEXT_H; ++y)
        for (int32_t x = 0; x < TEXT_W; ++x)
            coverage[static_cast<size_t>(y) * TEXT_W + x] = static_cast<uint8_t>(line->row32(y)[x] >> 24);
    pixman_image_t* mask =
        pixman_image_create_bits(PIXMAN_a8, TEXT_W, TEXT_H, reinterpret_cast<uint32_t*>(coverage.data()), TEXT_W);
    const pixman_color_t colour{0x2020, 0x3030, 0x4040, 0xFFFF};
    pixman_image_t* src = pixman_image_create_solid_fill(&colour);
    Ref<MemorySurface32> screen = makeScreen();
    pixman_image_t* dst = wrap(*screen);
    for (auto _ : state) {
        for (int32_t i = 0; i < TEXT_LINES; ++i)
            pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 100, 10 + i * (TEXT_H + 3), TEXT_W,
                                     TEXT_H);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(mask);
    pixman_image_unref(dst);
    reportPixels(state, int64_t{TEXT_LINES} * TEXT_W * TEXT_H);
}

void BM_TextMaskFill_Memcpy(benchmark::State& state)
{
    memcpyOf(state, int64_t{TEXT_LINES} * TEXT_W * TEXT_H);
}

} // namespace

BENCHMARK(BM_BackgroundCopy_Ours);
BENCHMARK(BM_BackgroundCopy_Pixman);
BENCHMARK(BM_BackgroundCopy_Memcpy);
BENCHMARK(BM_SpritePixelAlpha_Ours);
BENCHMARK(BM_SpritePixelAlpha_Pixman);
BENCHMARK(BM_SpriteGlobalAlpha_Ours);
BENCHMARK(BM_SpriteGlobalAlpha_Pixman);
BENCHMARK(BM_Sprites_Memcpy);
BENCHMARK(BM_SpriteStretched_Ours)->ArgName("smooth")->Arg(0)->Arg(1);
BENCHMARK(BM_SpriteStretched_Pixman)->ArgName("smooth")->Arg(0)->Arg(1);
BENCHMARK(BM_SpriteRotated_Ours)->ArgName("smooth")->Arg(0)->Arg(1);
BENCHMARK(BM_SpriteRotated_Pixman)->ArgName("smooth")->Arg(0)->Arg(1);
BENCHMARK(BM_Transformed_Memcpy);
BENCHMARK(BM_TextMaskFill_Ours);
BENCHMARK(BM_TextMaskFill_Pixman);
BENCHMARK(BM_TextMaskFill_Memcpy);

BENCHMARK_MAIN();
