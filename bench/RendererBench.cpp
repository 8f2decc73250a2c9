// The loops a frame spends its time in, at 800 x 600: each of our blits
// beside the same work done by pixman and by SDL's software blitter, and
// memcpy of a whole screen (the bandwidth limit). Figures are megapixels per
// second ("Mpx/s"). Last, the present path: a frame handed from the back
// buffer to the host's window.

#include "graphics/Canvas32.h"
#include "graphics/ChannelMask.h"
#include "graphics/MemorySurface32.h"
#include "platform/CpuFeatures.h"
#include "platform/DisplayDevice.h"
#include "platform/MemoryWindow.h"
#include "platform/Process.h"
#include "platform/SdlBlitter.h"

#include "SpriteGrid.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <initializer_list>
#include <memory>
#include <vector>

using namespace tessaly2;
using namespace korvane::bench;

namespace {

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
    Ref<MemorySurface32> screen(createSurface32(kScreenW, kScreenH));
    uint32_t state = 9;
    for (int32_t y = 0; y < kScreenH; ++y)
        for (int32_t x = 0; x < kScreenW; ++x)
            screen->row32(y)[x] = nextRandom(state) | 0xFF000000u;
    return screen;
}

// An opaque source is pixman's x8r8g8b8.
pixman_image_t* wrap(Surface& surface, bool hasAlpha = true)
{
    return pixman_image_create_bits(hasAlpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, surface.getWidth(),
                                    surface.getHeight(), static_cast<uint32_t*>(surface.getPixels()),
                                    surface.getPitch());
}

// The same memory for SDL's blitter; without alpha it is SDL's RGB888.
std::unique_ptr<platform::SdlBlitter> sdlWrap(Surface& surface, bool hasAlpha = true)
{
    return std::make_unique<platform::SdlBlitter>(static_cast<uint32_t*>(surface.getPixels()), surface.getWidth(),
                                                  surface.getHeight(), surface.getPitch(), hasAlpha);
}

// Whether SDL made every surface; the benchmark is skipped otherwise.
bool sdlReady(benchmark::State& state, std::initializer_list<const platform::SdlBlitter*> surfaces)
{
    for (const platform::SdlBlitter* surface : surfaces)
        if (!surface->isValid()) {
            state.SkipWithError("no SDL surface");
            return false;
        }
    return true;
}

// The three kinds of sprite work, and how each anchor is set up for it.
enum class Work { PixelAlpha, GlobalAlpha, Opaque };

constexpr int32_t kGlobalAlpha = 128;

int32_t canvasAlpha(Work work)
{
    return work == Work::GlobalAlpha ? kGlobalAlpha : 255;
}

// pixman: an opaque source is x8r8g8b8 (its OVER is then a copy that sets
// the alpha byte), and the global alpha a solid mask of it.
struct PixmanWork {
    pixman_image_t* mask = nullptr;
    explicit PixmanWork(Work work)
    {
        const pixman_color_t weight{0, 0, 0, static_cast<uint16_t>(kGlobalAlpha * 257)};
        if (work == Work::GlobalAlpha)
            mask = pixman_image_create_solid_fill(&weight);
    }
    ~PixmanWork()
    {
        if (mask)
            pixman_image_unref(mask);
    }
    PixmanWork(const PixmanWork&) = delete;
    PixmanWork& operator=(const PixmanWork&) = delete;
};

// SDL: per-pixel alpha is its blend of an ARGB source; the global alpha the
// blend of an RGB888 source with the alpha modulation; opaque its copy.
std::unique_ptr<platform::SdlBlitter> sdlSource(Surface& sprite, Work work)
{
    auto source = sdlWrap(sprite, work != Work::GlobalAlpha);
    source->setBlending(work != Work::Opaque);
    source->setAlphaMod(canvasAlpha(work));
    return source;
}

// The yardstick is one size for every row: some processors' string copy
// has a slow case at a few hundred KiB, which a copy of a whole screen
// (1.9 MB, two buffers that fit the last-level cache) stays clear of.
void BM_ScreenMemcpy(benchmark::State& state)
{
    const size_t pixels = size_t{kScreenW} * kScreenH;
    std::vector<uint32_t> from(pixels, 0x12345678u), to(pixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), pixels * 4);
        benchmark::ClobberMemory();
    }
    reportPixels(state, static_cast<int64_t>(pixels));
}

// Raw copy of a full-screen background.
void BM_BackgroundCopy_Ours(benchmark::State& state)
{
    Ref<MemorySurface32> background = makeScreen();
    Ref<MemorySurface32> screen = makeScreen();
    Ref<Canvas> canvas(screen->createCanvas());
    for (auto _ : state) {
        canvas->copyImage(background.get(), 0, 0, 0, 0, kScreenW, kScreenH);
        benchmark::ClobberMemory();
    }
    reportPixels(state, int64_t{kScreenW} * kScreenH);
}

void BM_BackgroundCopy_Pixman(benchmark::State& state)
{
    Ref<MemorySurface32> background = makeScreen();
    Ref<MemorySurface32> screen = makeScreen();
    pixman_image_t* src = wrap(*background);
    pixman_image_t* dst = wrap(*screen);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kScreenW, kScreenH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    reportPixels(state, int64_t{kScreenW} * kScreenH);
}

void BM_BackgroundCopy_Sdl(benchmark::State& state)
{
    Ref<MemorySurface32> background = makeScreen();
    Ref<MemorySurface32> screen = makeScreen();
    auto src = sdlSource(*background, Work::Opaque);
    auto dst = sdlWrap(*screen);
    if (!sdlReady(state, {src.get(), dst.get()}))
        return;
    for (auto _ : state) {
        src->blit(0, 0, kScreenW, kScreenH, *dst, 0, 0);
        benchmark::ClobberMemory();
    }
    reportPixels(state, int64_t{kScreenW} * kScreenH);
}

// Our sprites' target is marked as the display marks its back buffer:
// nothing reads its alpha byte, so opaque rows write the source's pixels
// whole; the other rows are the same either way.
void markAsBackBuffer(Surface& screen)
{
    screen.setAlphaUnused(true);
}

// Sprites blended by their own alpha (canvas alpha 255), at a global
// alpha, and copied.
void spritesOurs(benchmark::State& state, Work work)
{
    Ref<MemorySurface32> sprite = makeSprite(kSprite);
    sprite->setPerPixelAlpha(work == Work::PixelAlpha);
    Ref<MemorySurface32> screen = makeScreen();
    markAsBackBuffer(*screen);
    Ref<Canvas> canvas(screen->createCanvas());
    canvas->setAlpha(canvasAlpha(work));
    int64_t pixels = 0;
    for (auto _ : state) {
        pixels = eachSprite([&](int32_t x, int32_t y) { canvas->drawImage(sprite.get(), x, y); });
        benchmark::ClobberMemory();
    }
    reportPixels(state, pixels);
}

void spritesPixman(benchmark::State& state, Work work)
{
    Ref<MemorySurface32> sprite = makeSprite(kSprite);
    Ref<MemorySurface32> screen = makeScreen();
    pixman_image_t* src = wrap(*sprite, work == Work::PixelAlpha);
    pixman_image_t* dst = wrap(*screen);
    const PixmanWork setup(work);
    int64_t pixels = 0;
    for (auto _ : state) {
        pixels = eachSprite([&](int32_t x, int32_t y) {
            pixman_image_composite32(PIXMAN_OP_OVER, src, setup.mask, dst, 0, 0, 0, 0, x, y, kSprite, kSprite);
        });
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    reportPixels(state, pixels);
}

void spritesSdl(benchmark::State& state, Work work)
{
    Ref<MemorySurface32> sprite = makeSprite(kSprite);
    Ref<MemorySurface32> screen = makeScreen();
    auto src = sdlSource(*sprite, work);
    auto dst = sdlWrap(*screen);
    if (!sdlReady(state, {src.get(), dst.get()}))
        return;
    int64_t pixels = 0;
    for (auto _ : state) {
        pixels = eachSprite([&](int32_t x, int32_t y) { src->blit(0, 0, kSprite, kSprite, *dst, x, y); });
        benchmark::ClobberMemory();
    }
    reportPixels(state, pixels);
}

void BM_SpritePixelAlpha_Ours(benchmark::State& state)
{
    spritesOurs(state, Work::PixelAlpha);
}

void BM_SpritePixelAlpha_Pixman(benchmark::State& state)
{
    spritesPixman(state, Work::PixelAlpha);
}

void BM_SpritePixelAlpha_Sdl(benchmark::State& state)
{
    spritesSdl(state, Work::PixelAlpha);
}

void BM_SpriteGlobalAlpha_Ours(benchmark::State& state)
{
    spritesOurs(state, Work::GlobalAlpha);
}

void BM_SpriteGlobalAlpha_Pixman(benchmark::State& state)
{
    spritesPixman(state, Work::GlobalAlpha);
}

void BM_SpriteGlobalAlpha_Sdl(benchmark::State& state)
{
    spritesSdl(state, Work::GlobalAlpha);
}

void BM_SpriteOpaque_Ours(benchmark::State& state)
{
    spritesOurs(state, Work::Opaque);
}

void BM_SpriteOpaque_Pixman(benchmark::State& state)
{
    spritesPixman(state, Work::Opaque);
}

void BM_SpriteOpaque_Sdl(benchmark::State& state)
{
    spritesSdl(state, Work::Opaque);
}


// Sprites of odd sizes at odd places, some cut by the screen's edges, every
// pixel at a random partial alpha (1-254): no block is skipped or copied.
constexpr int32_t kOddSizes[][2] = {{61, 47}, {37, 59}, {93, 31}, {23, 71}, {47, 29}, {77, 53}, {13, 17}};
constexpr int32_t kOddKinds = static_cast<int32_t>(std::size(kOddSizes));
constexpr int32_t kOddSprites = 150;

struct OddPlace {
    int32_t kind, x, y, w, h;
};

std::vector<OddPlace> oddPlaces()
{
    std::vector<OddPlace> places;
    uint32_t state = 11;
    for (int32_t i = 0; i < kOddSprites; ++i) {
        const int32_t kind = i % kOddKinds;
        const int32_t x = static_cast<int32_t>(nextRandom(state) % (kScreenW + 80)) - 50;
        const int32_t y = static_cast<int32_t>(nextRandom(state) % (kScreenH + 80)) - 50;
        places.push_back({kind, x, y, kOddSizes[kind][0], kOddSizes[kind][1]});
    }
    return places;
}

// The pixels of the places inside the screen.
int64_t oddPixels(const std::vector<OddPlace>& places)
{
    int64_t pixels = 0;
    for (const OddPlace& p : places) {
        const int32_t w = std::min(p.x + p.w, kScreenW) - std::max(p.x, 0);
        const int32_t h = std::min(p.y + p.h, kScreenH) - std::max(p.y, 0);
        pixels += w > 0 && h > 0 ? int64_t{w} * h : 0;
    }
    return pixels;
}

std::vector<Ref<MemorySurface32>> makeOddSprites(bool perPixelAlpha)
{
    std::vector<Ref<MemorySurface32>> sprites;
    uint32_t state = 17;
    for (const auto& size : kOddSizes) {
        Ref<MemorySurface32> sprite(createSurface32(size[0], size[1]));
        for (int32_t y = 0; y < size[1]; ++y)
            for (int32_t x = 0; x < size[0]; ++x) {
                const uint32_t alpha = 1 + (nextRandom(state) >> 8) % 254;
                sprite->row32(y)[x] = alpha << 24 | (nextRandom(state) >> 8 & 0xFFFFFF);
            }
        sprite->setPerPixelAlpha(perPixelAlpha);
        sprites.push_back(sprite);
    }
    return sprites;
}

void BM_OddSprites_Ours(benchmark::State& state, Work work)
{
    const auto sprites = makeOddSprites(work == Work::PixelAlpha);
    const auto places = oddPlaces();
    Ref<MemorySurface32> screen = makeScreen();
    markAsBackBuffer(*screen);
    Ref<Canvas> canvas(screen->createCanvas());
    canvas->setAlpha(canvasAlpha(work));
    for (auto _ : state) {
        for (const OddPlace& p : places)
            canvas->drawImage(sprites[static_cast<size_t>(p.kind)].get(), p.x, p.y);
        benchmark::ClobberMemory();
    }
    reportPixels(state, oddPixels(places));
}

void BM_OddSprites_Pixman(benchmark::State& state, Work work)
{
    auto sprites = makeOddSprites(true);
    const auto places = oddPlaces();
    Ref<MemorySurface32> screen = makeScreen();
    std::vector<pixman_image_t*> sources;
    for (auto& sprite : sprites)
        sources.push_back(wrap(*sprite, work == Work::PixelAlpha));
    pixman_image_t* dst = wrap(*screen);
    const PixmanWork setup(work);
    for (auto _ : state) {
        for (const OddPlace& p : places)
            pixman_image_composite32(PIXMAN_OP_OVER, sources[static_cast<size_t>(p.kind)], setup.mask, dst, 0, 0, 0,
                                     0, p.x, p.y, p.w, p.h);
        benchmark::ClobberMemory();
    }
    for (pixman_image_t* source : sources)
        pixman_image_unref(source);
    pixman_image_unref(dst);
    reportPixels(state, oddPixels(places));
}

void BM_OddSprites_Sdl(benchmark::State& state, Work work)
{
    auto sprites = makeOddSprites(true);
    const auto places = oddPlaces();
    Ref<MemorySurface32> screen = makeScreen();
    std::vector<std::unique_ptr<platform::SdlBlitter>> sources;
    for (auto& sprite : sprites)
        sources.push_back(sdlSource(*sprite, work));
    auto dst = sdlWrap(*screen);
    for (const auto& source : sources)
        if (!sdlReady(state, {source.get(), dst.get()}))
            return;
    for (auto _ : state) {
        for (const OddPlace& p : places)
            sources[static_cast<size_t>(p.kind)]->blit(0, 0, p.w, p.h, *dst, p.x, p.y);
        benchmark::ClobberMemory();
    }
    reportPixels(state, oddPixels(places));
}


// One 128 x 128 sprite stretched to 256 x 256 or turned by 30 degrees, many
// times over the screen; nearest (0) or smooth (1).
constexpr int32_t kBig = 128;

void BM_SpriteStretched_Ours(benchmark::State& state)
{
    const bool smooth = state.range(0) != 0;
    Ref<MemorySurface32> sprite = makeSprite(kBig);
    Ref<MemorySurface32> screen = makeScreen();
    Ref<Canvas> canvas(screen->createCanvas());
    for (auto _ : state) {
        for (int32_t x = 0; x + 2 * kBig <= kScreenW; x += 2 * kBig) {
            if (smooth)
                canvas->drawImageStretchedSmooth(sprite.get(), 0, 0, kBig, kBig, x, 100, 2 * kBig, 2 * kBig);
            else
                canvas->drawImageStretched(sprite.get(), 0, 0, kBig, kBig, x, 100, 2 * kBig, 2 * kBig);
        }
        benchmark::ClobberMemory();
    }
    reportPixels(state, int64_t{3} * 4 * kBig * kBig);
}

void BM_SpriteStretched_Pixman(benchmark::State& state)
{
    Ref<MemorySurface32> sprite = makeSprite(kBig);
    Ref<MemorySurface32> screen = makeScreen();
    pixman_image_t* src = wrap(*sprite);
    pixman_image_t* dst = wrap(*screen);
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(src, &transform);
    pixman_image_set_filter(src, state.range(0) ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        for (int32_t x = 0; x + 2 * kBig <= kScreenW; x += 2 * kBig)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, x, 100, 2 * kBig, 2 * kBig);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    reportPixels(state, int64_t{3} * 4 * kBig * kBig);
}

// SDL's scaled blit is nearest only.
void BM_SpriteStretched_Sdl(benchmark::State& state)
{
    Ref<MemorySurface32> sprite = makeSprite(kBig);
    Ref<MemorySurface32> screen = makeScreen();
    auto src = sdlSource(*sprite, Work::PixelAlpha);
    auto dst = sdlWrap(*screen);
    if (!sdlReady(state, {src.get(), dst.get()}))
        return;
    for (auto _ : state) {
        for (int32_t x = 0; x + 2 * kBig <= kScreenW; x += 2 * kBig)
            src->blitScaled(0, 0, kBig, kBig, *dst, x, 100, 2 * kBig, 2 * kBig);
        benchmark::ClobberMemory();
    }
    reportPixels(state, int64_t{3} * 4 * kBig * kBig);
}

constexpr double kAngle = 0.5235987755982988; // 30 degrees

void BM_SpriteRotated_Ours(benchmark::State& state)
{
    const bool smooth = state.range(0) != 0;
    Ref<MemorySurface32> sprite = makeSprite(kBig);
    Ref<MemorySurface32> screen = makeScreen();
    Ref<Canvas> canvas(screen->createCanvas());
    for (auto _ : state) {
        for (int32_t x = 40; x + kBig + 40 <= kScreenW; x += kBig + 60) {
            if (smooth)
                canvas->drawImageRotatedSmooth(sprite.get(), kAngle, 1.0, x, 200, 0, 0, kBig, kBig, kBig / 2, kBig / 2);
            else
                canvas->drawImageRotated(sprite.get(), kAngle, 1.0, x, 200, 0, 0, kBig, kBig, kBig / 2, kBig / 2);
        }
        benchmark::ClobberMemory();
    }
    reportPixels(state, int64_t{4} * kBig * kBig);
}

void BM_SpriteRotated_Pixman(benchmark::State& state)
{
    Ref<MemorySurface32> sprite = makeSprite(kBig);
    Ref<MemorySurface32> screen = makeScreen();
    pixman_image_t* src = wrap(*sprite);
    pixman_image_t* dst = wrap(*screen);
    // Target to source: about the sprite's centre, turned back by the angle,
    // over the bounding box of the turned sprite.
    const int32_t box = static_cast<int32_t>(std::ceil(kBig * (std::cos(kAngle) + std::sin(kAngle))));
    pixman_transform_t transform;
    pixman_transform_init_translate(&transform, pixman_int_to_fixed(-box / 2), pixman_int_to_fixed(-box / 2));
    pixman_transform_rotate(&transform, nullptr, pixman_double_to_fixed(std::cos(kAngle)),
                            pixman_double_to_fixed(-std::sin(kAngle)));
    pixman_transform_translate(&transform, nullptr, pixman_int_to_fixed(kBig / 2), pixman_int_to_fixed(kBig / 2));
    pixman_image_set_transform(src, &transform);
    pixman_image_set_filter(src, state.range(0) ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        for (int32_t x = 40; x + kBig + 40 <= kScreenW; x += kBig + 60)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, x - (box - kBig) / 2,
                                     200 - (box - kBig) / 2, box, box);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    reportPixels(state, int64_t{4} * kBig * kBig);
}


// Text: a line of glyph coverage 600 x 16, drawn in 30 lines down the screen.
constexpr int32_t kTextW = 600;
constexpr int32_t kTextH = 16;
constexpr int32_t kTextLines = 30;

Ref<MemorySurface32> makeTextLine()
{
    Ref<MemorySurface32> line(createSurface32(kTextW, kTextH));
    uint32_t state = 3;
    for (int32_t y = 0; y < kTextH; ++y)
        for (int32_t x = 0; x < kTextW; ++x) {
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
        for (int32_t i = 0; i < kTextLines; ++i)
            canvas->fillMasked(mask.get(), 100, 10 + i * (kTextH + 3));
        benchmark::ClobberMemory();
    }
    reportPixels(state, int64_t{kTextLines} * kTextW * kTextH);
}

void BM_TextMaskFill_Pixman(benchmark::State& state)
{
    Ref<MemorySurface32> line = makeTextLine();
    std::vector<uint8_t> coverage(static_cast<size_t>(kTextW) * kTextH);
    for (int32_t y = 0; y < kTextH; ++y)
        for (int32_t x = 0; x < kTextW; ++x)
            coverage[static_cast<size_t>(y) * kTextW + x] = static_cast<uint8_t>(line->row32(y)[x] >> 24);
    pixman_image_t* mask =
        pixman_image_create_bits(PIXMAN_a8, kTextW, kTextH, reinterpret_cast<uint32_t*>(coverage.data()), kTextW);
    const pixman_color_t color{0x2020, 0x3030, 0x4040, 0xFFFF};
    pixman_image_t* src = pixman_image_create_solid_fill(&color);
    Ref<MemorySurface32> screen = makeScreen();
    pixman_image_t* dst = wrap(*screen);
    for (auto _ : state) {
        for (int32_t i = 0; i < kTextLines; ++i)
            pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 100, 10 + i * (kTextH + 3), kTextW,
                                     kTextH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(mask);
    pixman_image_unref(dst);
    reportPixels(state, int64_t{kTextLines} * kTextW * kTextH);
}

// SDL: the line as a surface of the colour with the coverage as its alpha,
// blended.
void BM_TextMaskFill_Sdl(benchmark::State& state)
{
    Ref<MemorySurface32> line = makeTextLine();
    for (int32_t y = 0; y < kTextH; ++y)
        for (int32_t x = 0; x < kTextW; ++x)
            line->row32(y)[x] |= 0x203040u;
    Ref<MemorySurface32> screen = makeScreen();
    auto src = sdlSource(*line, Work::PixelAlpha);
    auto dst = sdlWrap(*screen);
    if (!sdlReady(state, {src.get(), dst.get()}))
        return;
    for (auto _ : state) {
        for (int32_t i = 0; i < kTextLines; ++i)
            src->blit(0, 0, kTextW, kTextH, *dst, 100, 10 + i * (kTextH + 3));
        benchmark::ClobberMemory();
    }
    reportPixels(state, int64_t{kTextLines} * kTextW * kTextH);
}


// The present path of one frame: the display device hands the back buffer
// straight to the window, which keeps it as opaque pixels in one pass that
// compares it with the frame before and writes only what differs. The SDL
// window keeps its frame the same way and then, only when something
// changed, wakes its thread to draw the changed tiles. Time per frame, for
// a frame like the one before (a still screen: the pass only reads) and for
// one whose every pixel changed (a cross-fade), two back buffers taking turns.
void BM_Present(benchmark::State& state)
{
    const bool changing = state.range(0) != 0;
    platform::DeviceRef<platform::DisplayDevice> device(new platform::MemoryDisplayDevice());
    platform::MemoryWindow window(kScreenW, kScreenH);
    platform::DeviceRef<platform::DisplaySurface> primary, back[2];
    if (!platform::displaySucceeded(device->createPrimarySurface(platform::DDSCAPS_PRIMARYSURFACE, primary)) ||
        !platform::displaySucceeded(device->setClipper(*primary, &window)) ||
        !platform::displaySucceeded(
            device->createOffscreenSurface(kScreenW, kScreenH, PixelFormat::Argb8888, back[0])) ||
        !platform::displaySucceeded(
            device->createOffscreenSurface(kScreenW, kScreenH, PixelFormat::Argb8888, back[1]))) {
        state.SkipWithError("no display surfaces");
        return;
    }
    for (int32_t i = 0; i < 2; ++i) {
        platform::SurfaceDescription d;
        if (!platform::displaySucceeded(back[i]->lock(d))) {
            state.SkipWithError("no lock");
            return;
        }
        for (int32_t y = 0; y < d.height; ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(d.pixels) + static_cast<ptrdiff_t>(y) * d.pitch);
            for (int32_t x = 0; x < d.width; ++x)
                row[x] = 0xFF000000u | static_cast<uint32_t>((x * 7 + y * 13 + i * 101) * 2654435761u >> 8);
        }
        back[i]->unlock();
    }
    const platform::DisplayRect whole{0, 0, kScreenW, kScreenH};
    device->blt(*primary, whole, *back[0], whole, 0);
    size_t turn = 0;
    for (auto _ : state) {
        if (changing)
            turn ^= 1;
        device->blt(*primary, whole, *back[turn], whole, 0);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_ScreenMemcpy);
BENCHMARK(BM_BackgroundCopy_Ours);
BENCHMARK(BM_BackgroundCopy_Pixman);
BENCHMARK(BM_BackgroundCopy_Sdl);
BENCHMARK(BM_SpritePixelAlpha_Ours);
BENCHMARK(BM_SpritePixelAlpha_Pixman);
BENCHMARK(BM_SpritePixelAlpha_Sdl);
BENCHMARK(BM_SpriteGlobalAlpha_Ours);
BENCHMARK(BM_SpriteGlobalAlpha_Pixman);
BENCHMARK(BM_SpriteGlobalAlpha_Sdl);
BENCHMARK(BM_SpriteOpaque_Ours);
BENCHMARK(BM_SpriteOpaque_Pixman);
BENCHMARK(BM_SpriteOpaque_Sdl);
BENCHMARK_CAPTURE(BM_OddSprites_Ours, pixelAlpha, Work::PixelAlpha);
BENCHMARK_CAPTURE(BM_OddSprites_Pixman, pixelAlpha, Work::PixelAlpha);
BENCHMARK_CAPTURE(BM_OddSprites_Sdl, pixelAlpha, Work::PixelAlpha);
BENCHMARK_CAPTURE(BM_OddSprites_Ours, globalAlpha, Work::GlobalAlpha);
BENCHMARK_CAPTURE(BM_OddSprites_Pixman, globalAlpha, Work::GlobalAlpha);
BENCHMARK_CAPTURE(BM_OddSprites_Sdl, globalAlpha, Work::GlobalAlpha);
BENCHMARK_CAPTURE(BM_OddSprites_Ours, opaque, Work::Opaque);
BENCHMARK_CAPTURE(BM_OddSprites_Pixman, opaque, Work::Opaque);
BENCHMARK_CAPTURE(BM_OddSprites_Sdl, opaque, Work::Opaque);
BENCHMARK(BM_SpriteStretched_Ours)->ArgName("smooth")->Arg(0)->Arg(1);
BENCHMARK(BM_SpriteStretched_Pixman)->ArgName("smooth")->Arg(0)->Arg(1);
BENCHMARK(BM_SpriteStretched_Sdl)->ArgName("smooth")->Arg(0);
BENCHMARK(BM_SpriteRotated_Ours)->ArgName("smooth")->Arg(0)->Arg(1);
BENCHMARK(BM_SpriteRotated_Pixman)->ArgName("smooth")->Arg(0)->Arg(1);
BENCHMARK(BM_TextMaskFill_Ours);
BENCHMARK(BM_TextMaskFill_Pixman);
BENCHMARK(BM_TextMaskFill_Sdl);
BENCHMARK(BM_Present)->ArgName("changed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// --sse2 runs everything as on an x86-64 processor without AVX2 and newer:
// our loops in their baseline form, and, for the anchors, the C library's
// string functions (SDL's row copy, our memcpy row) and pixman's paths held
// to SSE2. Both are chosen as the libraries load, so the benchmark first
// runs itself again with the environment that hides the rest. The other
// arguments are the benchmark library's.
namespace {

// glibc 2.36's names. Its memcpy goes by AVX_Fast_Unaligned_Load, which
// hiding AVX leaves set. ERMS stays: it is how fast the processor copies,
// not an instruction set.
constexpr const char* kBaselineTunables =
    "glibc.cpu.hwcaps=-AVX,-AVX2,-AVX512F,-FMA,-FMA4,-F16C,-SSSE3,-SSE4_1,-SSE4_2,-POPCNT,-BMI1,-BMI2,-LZCNT,-MOVBE,"
    "-AVX_Fast_Unaligned_Load";
constexpr const char* kBaselineMark = "KORVANE_BENCH_BASELINE";

// True when the process already runs so; false when it could not run again.
bool runAsBaseline(char** argv)
{
    if (std::getenv(kBaselineMark))
        return true;
    const char* earlier = std::getenv("GLIBC_TUNABLES");
    const std::string tunables = earlier && *earlier ? std::string(earlier) + ":" + kBaselineTunables
                                                      : std::string(kBaselineTunables);
    if (!platform::setEnvironmentVariable("GLIBC_TUNABLES", tunables) ||
        !platform::setEnvironmentVariable("PIXMAN_DISABLE", "ssse3") ||
        !platform::setEnvironmentVariable(kBaselineMark, "1"))
        return false;
    platform::restartSelf(argv);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--sse2") == 0 && !runAsBaseline(argv)) {
            std::fprintf(stderr, "korvane-bench-renderer: could not run again as a baseline processor\n");
            return 1;
        }
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sse2") == 0)
            platform::allowAvx2(false);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
