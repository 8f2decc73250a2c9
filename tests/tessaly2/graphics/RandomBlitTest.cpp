// Blits of every kind with random rectangles, clips, origins, scales and
// angles onto device surfaces with padded rows and onto heap surfaces: run
// under the address and undefined-behaviour sanitizers, they show that no
// loop reads or writes outside its surfaces; in any build the guard bytes
// show that no row runs into the padding and no write leaves a heap block.

#include "graphics/Canvas16.h"
#include "graphics/Canvas32.h"
#include "graphics/ChannelMask.h"
#include "graphics/ChannelView.h"
#include "ScratchFolder.h"
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace tessaly2;
using korvane::testing::PaddedSurfaces;
using korvane::testing::TestRandom;

namespace {

// Each round sets fresh canvas state and then makes one of sixteen kinds of call. Nothing is
// checked here: callers inspect guard bytes or padding afterwards. The rounds share one random
// sequence, so adding or removing a draw changes everything after it. Arguments may be evaluated
// in any order, so another compiler can get different calls from the same seed.
void drawRandomly(Canvas& canvas, TestRandom& random, const std::vector<Ref<MemorySurface32>>& images,
                  ChannelMask& mask, int32_t rounds)
{
    // Reaches past both sides of the targets, which are 83 x 61 and 50 x 40.
    const auto coordinate = [&] { return random.range(-60, 140); };
    // Zero and negative sizes are included, so the drawing calls must cope with empty rectangles.
    const auto size = [&] { return random.range(-5, 90); };
    for (int32_t round = 0; round < rounds; ++round) {
        // Adding 20 keeps the clip size at 15 or more. The clip may still lie wholly outside the
        // target.
        canvas.setClip(coordinate(), coordinate(), size() + 20, size() + 20);
        canvas.setOrigin(random.range(-20, 20), random.range(-20, 20));
        // One round in three is forced to full alpha, which a plain draw from 0 to 255 would
        // seldom hit.
        canvas.setAlpha(random.next() % 3 == 0 ? 255 : random.range(0, 255));
        canvas.setColor(Color(random.next()));
        Surface* image = images[random.next() % images.size()].get();
        // The flag stays on the image, which later rounds and other canvases use as well.
        image->setPerPixelAlpha(random.next() % 2);
        // Runs below 0 and beyond the four channels of a 32-bit pixel, so unusable channel numbers
        // are passed too.
        const int32_t channel = random.range(-1, 5);
        // A quarter of the rounds shrink, with scales from 0.01 to 0.40. The rest range from 0.01
        // to 8.
        const double scale = random.next() % 4 == 0 ? random.range(1, 40) / 100.0 : random.range(1, 800) / 100.0;
        const double angle = random.range(-700, 700) / 100.0;
        const int32_t x = coordinate(), y = coordinate(), sx = random.range(-10, 40), sy = random.range(-10, 40);
        const int32_t sw = size(), sh = size();
        switch (random.next() % 16) {
        case 0:
            canvas.drawImage(image, x, y, sx, sy, sw, sh);
            break;
        case 1:
            canvas.copyImage(image, x, y, sx, sy, sw, sh);
            break;
        case 2:
            canvas.drawImageRotated(image, angle, scale, x, y, sx, sy, sw, sh, random.range(-10, 40),
                                    random.range(-10, 40));
            break;
        case 3:
            canvas.drawImageRotatedSmooth(image, angle, scale, x, y, sx, sy, sw, sh, random.range(-10, 40),
                                          random.range(-10, 40));
            break;
        case 4:
            canvas.drawImageStretched(image, sx, sy, sw, sh, x, y, size() * random.range(1, 8), size());
            break;
        case 5:
            // The width can reach 90 * 30 = 2700 pixels, far wider than any target, and can also
            // be negative.
            canvas.drawImageStretchedSmooth(image, sx, sy, sw, sh, x, y, size() * random.range(1, 30), size());
            break;
        case 6:
            canvas.fillMasked(&mask, x, y, sx, sy, sw, sh);
            break;
        case 7:
            canvas.copyChannel(image, channel, x, y, sx, sy, sw, sh);
            canvas.setChannel(&mask, channel, x, y, sx, sy, sw, sh);
            break;
        case 8:
            canvas.minChannel(image, channel, x, y, sx, sy, sw, sh);
            canvas.maxChannel(image, channel, x, y, sx, sy, sw, sh);
            break;
        case 9:
            canvas.fillRect(x, y, sw, sh);
            canvas.drawRect(x, y, sw, sh);
            canvas.fillChannelRect(channel, random.range(0, 255), x, y, sw, sh);
            break;
        case 10:
            canvas.drawLine(x, y, coordinate(), coordinate());
            canvas.drawChannelLine(channel, 77, x, y, coordinate(), coordinate());
            canvas.drawHLine(x, coordinate(), y);
            break;
        case 11:
            canvas.drawSmoothLine(float(x) + 0.3f, float(y) - 0.7f, float(coordinate()) / 1.5f, float(coordinate()));
            break;
        case 12: {
            // Four independent points, so the path may cross itself or lie entirely off the
            // surface.
            const PointF path[] = {{float(x), float(y)},
                                   {float(coordinate()), float(coordinate())},
                                   {float(coordinate()) + 0.5f, float(coordinate())},
                                   {float(coordinate()), float(coordinate()) - 0.25f}};
            if (random.next() % 2)
                canvas.fillPolygon(path, random.next() % 2);
            else
                canvas.fillPolygonChannel(channel, 150, path, random.next() % 2);
            canvas.drawPath(path, true);
            break;
        }
        case 13:
            canvas.setPixel(x, y);
            canvas.setPixelChannel(channel, 9, x, y);
            break;
        case 14:
            // Sets the flag on the source just before it is drawn, so drawing also meets images
            // marked as modified.
            image->setModified(true);
            canvas.drawImage(image, x, y);
            break;
        // Only the value 15 gets here.
        default:
            canvas.clear();
            break;
        }
    }
}

// A zeroed block with guard bytes before and after it.
class GuardedBlock {
public:
    // The whole block is first filled with the guard value, then the middle part is zeroed, which
    // leaves 1024 guard bytes on each side.
    explicit GuardedBlock(size_t size) : m_bytes(size + 2 * kGuard, kGuardByte)
    {
        std::fill(data(), data() + size, uint8_t{0});
    }
    uint8_t* data() { return m_bytes.data() + kGuard; }
    // A stray write shows up when it lands within the guard and changes a byte. For a surface 50
    // pixels wide with 4 bytes each, a row is 200 bytes, so the guard spans five rows.
    bool intact() const
    {
        const auto isGuard = [](uint8_t b) { return b == kGuardByte; };
        return std::all_of(m_bytes.begin(), m_bytes.begin() + kGuard, isGuard) &&
               std::all_of(m_bytes.end() - kGuard, m_bytes.end(), isGuard);
    }

private:
    // Several rows of the surfaces below, so that a row too many lands in it.
    static constexpr ptrdiff_t kGuard = 1024;
    static constexpr uint8_t kGuardByte = 0xA5;
    std::vector<uint8_t> m_bytes;
};

// Both factors are widened before multiplying, so the product is not computed in 32-bit signed
// arithmetic. Neither may be negative.
size_t pixelCount(int32_t width, int32_t height)
{
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// Heap surfaces laid out as the engine's own (rows without gaps, the 16-bit
// alpha plane apart), their blocks between guard bytes.
class GuardedSurface32 : public MemorySurface32 {
public:
    GuardedSurface32(int32_t width, int32_t height) : m_pixels(pixelCount(width, height) * 4)
    {
        // allocate() sets the surface up with a pixel block of its own. That block is released and
        // the guarded one put in its place, so the order of these three calls matters.
        allocate(width, height);
        MemorySurface32::freePixels();
        setPixels(m_pixels.data());
    }
    // The block belongs to m_pixels, which is destroyed before the base class. Clearing the
    // pointer keeps the base destructor from touching or freeing that memory.
    ~GuardedSurface32() override { setPixels(nullptr); }
    bool guardsIntact() const { return m_pixels.intact(); }

private:
    GuardedBlock m_pixels;
};

class GuardedSurface16 : public MemorySurface16 {
public:
    // Two bytes per pixel for the colours and one for the separate alpha plane, each in a guarded
    // block of its own.
    GuardedSurface16(int32_t width, int32_t height)
        : m_pixels(pixelCount(width, height) * 2), m_alpha(pixelCount(width, height))
    {
        allocate(width, height);
        MemorySurface16::freePixels();
        setPixels(m_pixels.data());
        setAlphaPlane(m_alpha.data());
    }
    // Both pointers are cleared, since both blocks belong to members that are gone when the base
    // destructor runs.
    ~GuardedSurface16() override
    {
        setPixels(nullptr);
        setAlphaPlane(nullptr);
    }
    bool guardsIntact() const { return m_pixels.intact() && m_alpha.intact(); }

private:
    GuardedBlock m_pixels;
    GuardedBlock m_alpha;
};

// Callers pick images by index, 2 for the 33 x 17 one and 3 for the 64 x 64 one, so the order of
// the sizes must be kept. The last is larger than the 50 x 40 heap targets in both directions, and
// the first is a single pixel.
std::vector<Ref<MemorySurface32>> randomImages(TestRandom& random)
{
    std::vector<Ref<MemorySurface32>> images;
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {7, 3}, {33, 17}, {64, 64}}) {
        images.push_back(korvane::testing::makeSurface32(w, h));
        korvane::testing::fillRandom32(*images.back(), random);
    }
    return images;
}

} // namespace

TEST(RandomBlits, StayInsideTheirSurfacesOnPaddedPitches)
{
    for (PixelFormat format : {PixelFormat::Argb8888, PixelFormat::Rgb565}) {
        // A fixed seed for each format keeps the random sequence the same from run to run.
        TestRandom random(format == PixelFormat::Argb8888 ? 11 : 12);
        PaddedSurfaces surfaces;
        platform::DeviceRef<platform::HeadlessDisplaySurface> device = surfaces.create(83, 61, format);
        ASSERT_TRUE(device);
        Ref<Surface> target;
        if (format == PixelFormat::Argb8888)
            target = wrapDirectDrawSurface32(device.get());
        else
            target = wrapDirectDrawSurface16(device.get());
        ASSERT_TRUE(target);
        Ref<Canvas> canvas(target->createCanvas());
        const auto images = randomImages(random);
        // The mask is taken from channel 0 of the 33 x 17 image.
        Ref<ChannelMask> mask(createChannelMask(*images[2], 0));
        drawRandomly(*canvas, random, images, *mask, 3000);
        EXPECT_TRUE(device->paddingIntact()) << "format " << static_cast<int32_t>(format);
        // Every lock taken while drawing must have been released again, including by calls that
        // had nothing to draw.
        EXPECT_EQ(device->lockDepth(), 0);
    }
}

TEST(RandomBlits, StayInsideHeapSurfacesOfEveryFormat)
{
    TestRandom random(5);
    const auto images = randomImages(random);
    Ref<ChannelMask> mask(createChannelMask(*images[3], 2));
    Ref<GuardedSurface32> target32(new GuardedSurface32(50, 40));
    Ref<GuardedSurface16> target16(new GuardedSurface16(50, 40));
    // Both targets draw from the same images, mask and random sequence, so the 16-bit rounds
    // depend on how many values the 32-bit ones used.
    for (Surface* target : {static_cast<Surface*>(target32.get()), static_cast<Surface*>(target16.get())}) {
        Ref<Canvas> canvas(target->createCanvas());
        drawRandomly(*canvas, random, images, *mask, 2000);
    }
    EXPECT_TRUE(target32->guardsIntact()) << "32-bit canvas";
    EXPECT_TRUE(target16->guardsIntact()) << "16-bit canvas";
    // The view writes into the pixels of the guarded 32-bit surface, which is why its guards are
    // checked again below.
    Ref<ChannelView> view(target32->createChannelView(2));
    Ref<ChannelView> other(images[3]->createChannelView(2));
    // Offsets and sizes go beyond both the 50 x 40 target and the 64 x 64 source, and sizes may be
    // negative.
    for (int32_t round = 0; round < 200; ++round) {
        view->copyFrom(*other, random.range(-70, 70), random.range(-70, 70), random.range(-10, 70),
                       random.range(-10, 70), random.range(-5, 80), random.range(-5, 80));
        view->maxFrom(*other, random.range(-70, 70), random.range(-70, 70));
        view->fillRect(random.range(-70, 70), random.range(-70, 70), random.range(-5, 80), random.range(-5, 80), 3);
    }
    // The guards held after the canvas rounds, so a failure only here points to the views.
    EXPECT_TRUE(target32->guardsIntact()) << "channel views";
}

// The picture itself is not compared: the test asks only that writing succeeds and the file is not
// empty.
TEST(ScenePng, ADrawnSceneCanBeSavedForALook)
{
    Ref<MemorySurface32> surface(createSurface32(64, 48));
    Ref<Canvas> canvas(surface->createCanvas());
    canvas->setColor(Color(0x203040));
    canvas->clear();
    canvas->setColor(Color(0xE0C020));
    // The points are listed so that the edges cross and form a five-pointed star.
    const PointF star[] = {{32, 4}, {40, 40}, {8, 16}, {56, 16}, {24, 40}};
    canvas->fillPolygon(star, true);
    // Must stay alive until the file size has been read, as the picture lies inside this folder.
    const korvane::testing::ScratchFolder folder{"scene"};
    const std::filesystem::path path = folder / "scene.png";
    ASSERT_TRUE(korvane::testing::writeCanvasPng(*canvas, path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}
