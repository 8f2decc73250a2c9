/*
 * Checks the record a back buffer keeps of where it was drawn on, which lets a frame put back only
 * the changed parts of its background. The first test runs single drawing calls and compares
 * device pixels before and after with the rectangles noted. The second draws the same frames on a
 * recording back buffer and on a plain memory surface and expects equal pixels. In both,
 * presented() closes a frame, so it has to follow the drawing that belongs to that frame.
 */
#include "graphics/Canvas.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/MemorySurface32.h"
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace tessaly2;
using korvane::testing::fill32;
using korvane::testing::fillRandom32;
using korvane::testing::makeSurface32;
using korvane::testing::PaddedSurfaces;
using korvane::testing::pixel32;
using korvane::testing::TestRandom;

namespace {

// A recording back buffer over a padded device surface, as the display makes it.
struct BackBuffer {
    // The order of these members matters: the device comes from surfaces and surface wraps the
    // device, so each must be built after the one above it and is destroyed before it.
    PaddedSurfaces surfaces;
    platform::DeviceRef<platform::HeadlessDisplaySurface> device;
    Ref<DirectDrawSurface32> surface;
    Ref<Canvas> canvas;

    BackBuffer(int32_t width, int32_t height)
        : device(surfaces.create(width, height, PixelFormat::Argb8888)), surface(wrapDirectDrawSurface32(device.get()))
    {
        surface->setRecording(true);
        canvas = surface->createCanvas();
    }
};

std::vector<uint32_t> pixelsOf(Surface& surface)
{
    std::vector<uint32_t> pixels;
    // One lock is held over the whole read. Pixels are listed row by row, the same order as in the
    // other overload, so the two results can be compared directly.
    SurfaceLock lock(surface, SurfaceLock::Reading);
    for (int32_t y = 0; y < surface.getHeight(); ++y)
        for (int32_t x = 0; x < surface.getWidth(); ++x)
            pixels.push_back(pixel32(surface, x, y));
    return pixels;
}

// The back buffer's pixels read from the device, past the wrapper, which
// would count a lock of its own as a write.
std::vector<uint32_t> pixelsOf(BackBuffer& back)
{
    platform::SurfaceDescription d;
    back.device->getDescription(d);
    std::vector<uint32_t> pixels(static_cast<size_t>(d.width) * static_cast<size_t>(d.height));
    // Rows in the device lie d.pitch bytes apart, which can be more than width * 4, so they are
    // copied one at a time into a vector without gaps.
    for (int32_t y = 0; y < d.height; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(d.width),
                    back.device->bytes() + static_cast<ptrdiff_t>(y) * d.pitch, static_cast<size_t>(d.width) * 4);
    return pixels;
}

bool insideAny(const std::vector<Rect>& rects, int32_t x, int32_t y)
{
    for (const Rect& r : rects)
        if (r.contains(x, y))
            return true;
    return false;
}

} // namespace

// Every drawing call's written pixels lie inside what it noted; a write
// that notes nothing (a raw write through a lock) makes the whole surface
// count as written.
TEST(DamageRecord, EveryWrittenPixelLiesInsideWhatTheCallNoted)
{
    Ref<MemorySurface32> sprite = makeSurface32(13, 9);
    TestRandom random(3);
    fillRandom32(*sprite, random);
    sprite->setPerPixelAlpha(true);
    // Whether the record must know what was written; calls that draw
    // through other calls may be known or not, but never wrongly.
    enum Known { Yes, No, Either };
    struct Case {
        std::string name;
        Known noted;
        std::function<void(Canvas&, Surface&)> draw;
    };
    const std::vector<Case> cases = {
        {"setPixel", Yes, [](Canvas& c, Surface&) { c.setPixel(12, 8); }},
        {"fillRect", Yes, [](Canvas& c, Surface&) { c.fillRect(-5, 10, 30, 12); }},
        {"drawImage", Yes, [&](Canvas& c, Surface&) { c.drawImage(sprite.get(), 30, 20); }},
        {"drawImage past the edge", Yes, [&](Canvas& c, Surface&) { c.drawImage(sprite.get(), 58, -4); }},
        {"copyImage", Yes, [&](Canvas& c, Surface&) { c.copyImage(sprite.get(), 20, 2, 2, 1, 8, 6); }},
        {"stretched", Yes,
         [&](Canvas& c, Surface&) { c.drawImageStretched(sprite.get(), 0, 0, 13, 9, 5, 5, 31, 17); }},
        {"stretched smooth", Yes,
         [&](Canvas& c, Surface&) { c.drawImageStretchedSmooth(sprite.get(), 0, 0, 13, 9, 30, 20, 7, 25); }},
        {"rotated", Yes,
         [&](Canvas& c, Surface&) { c.drawImageRotated(sprite.get(), 0.7, 1.8, 30, 20, 0, 0, 13, 9, 6, 4); }},
        {"rotated smooth", Yes,
         [&](Canvas& c, Surface&) { c.drawImageRotatedSmooth(sprite.get(), 2.3, 2.5, 20, 25, 0, 0, 13, 9, 0, 9); }},
        {"rotated about a far centre", Yes,
         [&](Canvas& c, Surface&) { c.drawImageRotated(sprite.get(), 1.1, 1.0, 10, 10, 0, 0, 13, 9, 20, -5); }},
        {"line", Either, [](Canvas& c, Surface&) { c.drawLine(1, 1, 50, 40); }},
        {"polygon", Either,
         [](Canvas& c, Surface&) {
             const PointF path[] = {{3, 3}, {40, 8}, {20, 40}};
             c.fillPolygon(path, true);
         }},
        {"raw write", No,
         [](Canvas&, Surface& s) {
             // This lock does not ask for Reading, so the surface cannot tell which pixels change
             // under it.
             SurfaceLock lock(s);
             s.row32(7)[9] = 0x12345678u;
         }},
    };
    for (const Case& test : cases) {
        for (const bool clipped : {false, true}) {
            SCOPED_TRACE(test.name + (clipped ? " in a clip" : ""));
            // Each run gets a new back buffer, so no case sees what another one noted.
            BackBuffer back(64, 48);
            {
                SurfaceLock lock(*back.surface);
                fill32(*back.surface, 0xFF102030u);
            }
            // The fill above is itself a raw write. Without this call after it, the record would
            // count the whole surface as written and no case could come out as known.
            back.surface->presented();
            back.canvas->setColor(Color(0xFA0A78u));
            back.canvas->setAlpha(200);
            // With the origin off zero, a rectangle noted in the canvas's coordinates instead of
            // the surface's would miss the written pixels.
            back.canvas->setOrigin(3, 2);
            if (clipped)
                back.canvas->setClip(10, 6, 30, 25);
            const std::vector<uint32_t> before = pixelsOf(back);
            test.draw(*back.canvas, *back.surface);
            const std::vector<uint32_t> after = pixelsOf(back);
            // Only the unclipped run must change something, as the clip can cut a case away whole:
            // the sprite drawn at x 58 lies right of a clip 30 wide from 10.
            if (!clipped) {
                ASSERT_NE(before, after) << "the case draws nothing";
            }
            std::vector<Rect> rects;
            const bool known = back.surface->writtenSincePresent(rects);
            if (test.noted != Either) {
                EXPECT_EQ(known, test.noted == Yes);
            }
            // Without a known record the rectangles promise nothing, so there is nothing more to
            // check.
            if (!known)
                continue;
            // Noted rectangles must already be cut to the surface, even for a call that draws past
            // its edge; cutting them again changes nothing.
            for (const Rect& r : rects)
                EXPECT_EQ(r.intersected(back.surface->bounds()), r);
            for (int32_t y = 0; y < 48; ++y) {
                for (int32_t x = 0; x < 64; ++x) {
                    // The check runs one way only: a rectangle may cover pixels that stayed the
                    // same, but a changed pixel outside them all is an error.
                    if (before[static_cast<size_t>(y * 64 + x)] != after[static_cast<size_t>(y * 64 + x)]) {
                        EXPECT_TRUE(insideAny(rects, x, y)) << x << "," << y;
                    }
                }
            }
        }
    }
}

// Frames that start with the base copy and draw moving sprites, now and
// then a change of the base or a raw write: the back buffer that restores
// only the written parts holds, frame after frame, the very pixels of one
// that copies the base whole.
TEST(DamageRecord, RestoringTheBaseEqualsCopyingItWholeFrameAfterFrame)
{
    constexpr int32_t kWidth = 96, kHeight = 72;
    TestRandom random(11);
    Ref<MemorySurface32> base = makeSurface32(kWidth, kHeight);
    fillRandom32(*base, random);
    Ref<MemorySurface32> otherBase = makeSurface32(kWidth, kHeight);
    fillRandom32(*otherBase, random);
    Ref<MemorySurface32> sprite = makeSurface32(17, 11);
    fillRandom32(*sprite, random);
    sprite->setPerPixelAlpha(true);
    BackBuffer back(kWidth, kHeight);
    Ref<MemorySurface32> whole = makeSurface32(kWidth, kHeight);
    Ref<Canvas> wholeCanvas(whole->createCanvas());
    int32_t restored = 0;
    for (int32_t frame = 0; frame < 120; ++frame) {
        SCOPED_TRACE(frame);
        // The base is swapped at frame 60 and back at 70, so in both frames the buffer still holds
        // the other image.
        Surface* shown = frame >= 60 && frame < 70 ? otherBase.get() : base.get();
        if (frame == 40) {
            // The base itself is drawn on: its version moves.
            Ref<Canvas> onBase(base->createCanvas());
            onBase->setColor(Color(0x010203u));
            onBase->fillRect(10, 10, 20, 5);
        }
        std::vector<Rect> since;
        // Asked before this frame's drawing adds to the record. The answer is only counted;
        // nothing passes it on to copyBase.
        const bool restoring = back.surface->writtenSinceBase({shown, shown->getVersion(), {0, 0}, kWidth, kHeight},
                                                              since);
        restored += restoring ? 1 : 0;
        // Both canvases get the same calls, so a difference can come only from how the base was
        // put back.
        for (Canvas* canvas : {back.canvas.get(), wholeCanvas.get()}) {
            canvas->copyBase(shown);
            // x runs from -10 to 105 on a 96 wide surface and y from -5 to 64 on a 72 high one, so
            // the sprite crosses the edges and is at times wholly outside.
            const int32_t x = (frame * 7) % (kWidth + 20) - 10;
            const int32_t y = (frame * 3) % kHeight - 5;
            canvas->setAlpha(frame % 2 ? 255 : 140);
            canvas->drawImage(sprite.get(), x, y);
            canvas->drawImageRotated(sprite.get(), frame * 0.1, 1.5, kWidth - x, y / 2, 0, 0, 17, 11, 8, 5);
            if (frame % 9 == 0) {
                canvas->setColor(Color(0xC86400u));
                canvas->drawLine(2, 3, 60, 50);
            }
            // The white pixel is written behind the record's back. A later frame that restored
            // only noted rectangles would leave it standing at (30, 30).
            if (frame == 80) {
                SurfaceLock lock(*canvas->getSurface());
                canvas->getSurface()->row32(30)[30] = 0xFFFFFFFFu;
            }
        }
        ASSERT_EQ(pixelsOf(back), pixelsOf(*whole));
        back.surface->presented();
    }
    // Without this count the test would also pass if all 120 frames copied the base whole.
    EXPECT_GT(restored, 80) << "most frames restore only what was written";
}
