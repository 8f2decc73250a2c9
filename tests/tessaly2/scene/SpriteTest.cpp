/*
 * Checks a Sprite by drawing it on a small in-memory screen and reading back which pixels were
 * painted and in what colour. The images are stacks of plainly coloured frames, so a colour on the
 * screen tells which frame was drawn and the painted bounds tell where. SpriteDrawingTest keeps
 * one screen and canvas for a whole test, so a second draw adds to the first unless the test wipes
 * the screen between them. Hit tests, frame stepping, the dirty mark and copies are asked of the
 * sprite itself. SpriteDataTest builds sprites from key-value definitions instead, and sets up a
 * resource manager for their images that its destructor removes again.
 */
#include "PresetResource.h"
#include "SurfaceFixtures.h"
#include "core/Node.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "graphics/Canvas.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using korvane::testing::makeSurface32;
using korvane::testing::paintedBounds;
using korvane::testing::pixel32;
using tessaly2::Canvas;
using tessaly2::GameNode;
using tessaly2::MemorySurface32;
using tessaly2::Node;
using tessaly2::Point;
using tessaly2::Rect;
using tessaly2::Ref;
using tessaly2::Size;
using tessaly2::Sprite;
using tessaly2::Value;
using tessaly2::WrapStyle;
namespace SpriteAnchor = tessaly2::SpriteAnchor;

using korvane::testing::PresetResource;

namespace {

// Indexed by frame number in stackedFrames, which does no range check: an image of more than four
// frames needs more colours here first.
constexpr uint32_t kFrameColors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

// An opaque image of `frames` stacked frames of w x h, each one colour.
Ref<MemorySurface32> stackedFrames(int32_t w, int32_t h, int32_t frames)
{
    Ref<MemorySurface32> image = makeSurface32(w, h * frames);
    // The frame count travels with the image: a sprite made from it takes its layout from there,
    // so 30 x 90 pixels with a count of 3 give a sprite of 30 x 30.
    image->setPerPixelAlpha(false);
    image->setFrameCount(frames);
    for (int32_t y = 0; y < h * frames; ++y)
        for (int32_t x = 0; x < w; ++x)
            korvane::testing::setPixel32(*image, x, y, kFrameColors[y / h]);
    return image;
}

// The colour without the alpha byte, which blits leave as the target had it.
uint32_t colorAt(const tessaly2::Surface& surface, int32_t x, int32_t y)
{
    return pixel32(surface, x, y) & 0xFFFFFF;
}


class SpriteDrawingTest : public testing::Test {
protected:
    // The bounds are those of everything on the screen, not just of this draw. Wipe the screen
    // with fill32 before a second call when the earlier picture could reach outside the new one.
    Rect drawn(GameNode& node)
    {
        node.draw(*canvas);
        return paintedBounds(*screen);
    }

    // Must stay above canvas, whose initialiser uses it; members are initialised in the order they
    // are declared.
    Ref<MemorySurface32> screen = makeSurface32(200, 200);
    Ref<Canvas> canvas = screen->createCanvas();
};

// One anchor and the corner it should give for a node at (100, 100). pointX and pointY count only
// when anchor is -1; the named anchors leave them at 0.
struct AnchorCase {
    const char* title;
    Size size;
    int32_t anchor; // SpriteAnchor, or -1 for the explicit point
    float pointX, pointY;
    Point topLeft;
};

class SpriteAnchors : public SpriteDrawingTest, public testing::WithParamInterface<AnchorCase> {};

TEST_P(SpriteAnchors, DrawTheFrameWithTheRoundedAnchorAtTheNodesPosition)
{
    const AnchorCase& c = GetParam();
    // The temporary Ref lets go of the image at the end of this statement, so the sprite must hold
    // a reference of its own to be able to draw it afterwards.
    Ref<Sprite> sprite = new Sprite({100, 100}, stackedFrames(c.size.w, c.size.h, 1).get());
    if (c.anchor < 0)
        sprite->setAnchorPoint(c.pointX, c.pointY);
    else
        sprite->setAnchor(c.anchor);
    EXPECT_EQ(drawn(*sprite), Rect(c.topLeft, c.size));
}

// Each expected corner is (100, 100) less the rounded anchor: bottomRight of 30 x 20 gives (70,
// 80). The explicit point has one half of each sort: 12.5 goes down to 12 and 13.5 up to 14,
// giving (88, 86), where always rounding up would give 87 for x and always rounding down 87 for y.
// The titles become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteAnchors,
    testing::Values(AnchorCase{"topLeft", {30, 30}, SpriteAnchor::TopLeft, 0, 0, {100, 100}},
                    AnchorCase{"centre", {30, 30}, SpriteAnchor::Center, 0, 0, {85, 85}},
                    // 16.5 rounds to the even 16.
                    AnchorCase{"centreOfAnOddSize", {33, 33}, SpriteAnchor::Center, 0, 0, {84, 84}},
                    AnchorCase{"top", {30, 20}, SpriteAnchor::Top, 0, 0, {85, 100}},
                    AnchorCase{"bottomRight", {30, 20}, SpriteAnchor::BottomRight, 0, 0, {70, 80}},
                    AnchorCase{"left", {30, 20}, SpriteAnchor::Left, 0, 0, {100, 90}},
                    AnchorCase{"explicitHalfRoundsToEven", {30, 30}, -1, 12.5f, 13.5f, {88, 86}}),
    [](const testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.title); });

TEST_F(SpriteDrawingTest, ShowsTheCurrentFrameOfAStackedImage)
{
    Ref<Sprite> sprite = new Sprite({10, 20}, stackedFrames(30, 30, 3).get());
    EXPECT_EQ(sprite->getSize(), (Size{30, 30}));
    // Jumps ahead by two and then back by one, so a sprite that merely stepped to the following
    // frame would fail.
    for (int32_t frame : {0, 2, 1}) {
        sprite->setCurrentFrame(frame);
        EXPECT_TRUE(sprite->isDirty());
        korvane::testing::fill32(*screen, 0);
        EXPECT_EQ(drawn(*sprite), (Rect{10, 20, 30, 30})) << "frame " << frame;
        // The first and last pixels of the frame, the last at (10 + 29, 20 + 29). Were the source
        // off by a row, one of the two would show a neighbouring frame's colour or none.
        EXPECT_EQ(colorAt(*screen, 10, 20), kFrameColors[frame] & 0xFFFFFF) << "frame " << frame;
        EXPECT_EQ(colorAt(*screen, 39, 49), kFrameColors[frame] & 0xFFFFFF) << "frame " << frame;
        // Drawing lowers the mark, which makes the check at the top of the next pass prove that
        // setCurrentFrame raised it again.
        EXPECT_FALSE(sprite->isDirty());
    }
}

TEST_F(SpriteDrawingTest, AHorizontalLayoutStepsAcrossAndACountOfZeroIsOneFrame)
{
    Ref<MemorySurface32> image = stackedFrames(40, 10, 1);
    // Turns the right half green, so that the two halves of this single stacked frame can serve as
    // two frames side by side.
    for (int32_t x = 20; x < 40; ++x)
        for (int32_t y = 0; y < 10; ++y)
            korvane::testing::setPixel32(*image, x, y, kFrameColors[1]);
    Ref<Sprite> sprite = new Sprite({0, 0}, image.get());
    // Overrides the layout the image brought along: 40 pixels across two frames are 20 each, and
    // frame 1 starts 20 to the right, where the green begins.
    sprite->setFrameLayout(2, true);
    sprite->setCurrentFrame(1);
    EXPECT_EQ(sprite->getSize(), (Size{20, 10}));
    EXPECT_EQ(sprite->getFrameStep(), (Point{20, 0}));
    EXPECT_EQ(drawn(*sprite), (Rect{0, 0, 20, 10}));
    EXPECT_EQ(colorAt(*screen, 0, 0), kFrameColors[1] & 0xFFFFFF);

    // A count of zero must not be used as a divisor. It is taken as one frame whether it comes
    // from the image or, below, from setFrameLayout, and the whole 40 x 10 image stays visible.
    image->setFrameCount(0);
    Ref<Sprite> whole = new Sprite({0, 0}, image.get());
    EXPECT_EQ(whole->getFrameCount(), 1);
    EXPECT_EQ(whole->getSize(), (Size{40, 10}));
    whole->setFrameLayout(0, true);
    EXPECT_EQ(whole->getSize(), (Size{40, 10}));
}

TEST_F(SpriteDrawingTest, AClipRectangleIsMovedByTheAncestorsAndCanBeCleared)
{
    Ref<GameNode> root = new GameNode;
    root->setPosition(20, 30);
    // The tree holds the children from addChild on, and the raw pointers here are good only as
    // long as root lives.
    auto* parent = new GameNode;
    parent->setPosition(10, 5);
    root->addChild(parent);
    auto* sprite = new Sprite({0, 0}, stackedFrames(40, 40, 1).get());
    parent->addChild(sprite);
    // In the parent's coordinates, whose origin is (30, 35) on the screen.
    sprite->setClipRect({5, 10, 20, 15});
    EXPECT_EQ(drawn(*root), (Rect{35, 45, 20, 15}));

    sprite->clearClipRect();
    EXPECT_TRUE(sprite->isDirty());
    EXPECT_EQ(sprite->getClipRect(), nullptr);
    // No wipe is needed before this draw: the clipped picture at (35, 45) lies wholly inside the
    // full one, so it cannot widen the bounds.
    EXPECT_EQ(drawn(*root), (Rect{30, 35, 40, 40}));
}

TEST_F(SpriteDrawingTest, TheClipCoversTheSpritesChildren)
{
    Ref<Sprite> sprite = new Sprite({50, 50}, stackedFrames(10, 10, 1).get());
    sprite->addChild(new Sprite({20, 0}, stackedFrames(10, 10, 1).get()));
    // The rectangle is read in the coordinates the sprite itself is placed in, not from its top
    // left corner. It ends at x = 75, halfway through the child, which spans 70 to 79, so 25
    // columns remain. Counted from the sprite's corner it would reach x = 125 and cut nothing,
    // leaving 30.
    sprite->setClipRect({0, 0, 75, 200});
    EXPECT_EQ(drawn(*sprite), (Rect{50, 50, 25, 10}));
}

TEST_F(SpriteDrawingTest, ADisplayWidthStretchesAboutTheAnchorUnlessRotatedOrScaled)
{
    Ref<Sprite> sprite = new Sprite({100, 50}, stackedFrames(100, 20, 1).get());
    sprite->setAnchor(SpriteAnchor::Center);
    // The anchor shrinks with the width: the centre of 100 pixels becomes the centre of 50, so the
    // left edge is 100 - 25 = 75. After setX(60) below it follows to 60 - 25 = 35.
    sprite->setDisplayWidth(50);
    ASSERT_NE(sprite->getDisplayRect(), nullptr);
    EXPECT_EQ(*sprite->getDisplayRect(), (Rect{75, 50, 50, 20}));
    // The display rectangle sits where the node is; the anchor does not
    // move it vertically, since only the width was set.
    EXPECT_EQ(drawn(*sprite), (Rect{75, 50, 50, 20}));

    sprite->setX(60);
    EXPECT_EQ(*sprite->getDisplayRect(), (Rect{35, 50, 50, 20}));

    // The earlier picture reaches to x = 124 and would widen the bounds of the next draw. The
    // scale is so near 1 that the full width of about 99.9 can be told from the display width of
    // 50.
    korvane::testing::fill32(*screen, 0);
    sprite->setScale(0.999f);
    EXPECT_GE(drawn(*sprite).w, 99) << "the scaled path ignores the display rectangle";
}

TEST_F(SpriteDrawingTest, RotatedAndStretchedFramesReadNothingBeyondTheImage)
{
    // The frame reaches 20 rows past the end of the image: the canvas clamps
    // it to the image (the sanitiser builds catch a read beyond).
    Ref<Sprite> sprite = new Sprite({40, 40}, stackedFrames(30, 30, 1).get());
    sprite->setFrameRect({0, 20, 30, 30});
    sprite->setCurrentFrame(1);
    sprite->setCurrentFrame(0);
    sprite->setDisplayRect({40, 40, 60, 60});
    // Four draws cover both smoothing settings on both paths: with no rotation the frame is
    // stretched into the display rectangle, and with 0.5 it goes through the rotating path.
    for (bool smooth : {false, true}) {
        sprite->setSmooth(smooth);
        sprite->setRotation(0.0f);
        sprite->draw(*canvas);
        sprite->setRotation(0.5f);
        sprite->draw(*canvas);
    }
    // This point lies near the top of the stretched frame, which starts at image row 20, so there
    // are real rows to show there. It proves that the clamping trims the frame and does not drop
    // it.
    EXPECT_EQ(colorAt(*screen, 45, 45), kFrameColors[0] & 0xFFFFFF);
}

TEST_F(SpriteDrawingTest, AlphaBlendsAndTheCanvasAlphaIsRestored)
{
    korvane::testing::fill32(*screen, 0xFF000000);
    Ref<Sprite> sprite = new Sprite({0, 0}, stackedFrames(4, 4, 1).get());
    sprite->setAlpha(128);
    // A value unlike the sprite's own, for two reasons: it shows whether the draw puts the canvas
    // back as it was, and that the sprite's 128 is used in its place. Were the two multiplied, the
    // red would come out darker than 0x7F.
    canvas->setAlpha(200);
    sprite->draw(*canvas);
    // 255 x 128 >> 8 = 127 over black.
    EXPECT_EQ(pixel32(*screen, 0, 0), 0xFF7F0000u);
    EXPECT_EQ(canvas->getAlpha(), 200);
}

struct HitCase {
    Point at;
    bool hit;
};

TEST(Sprite, HitTestsCountTheFirstAndLastPixelsInAndTheOnesBeyondOut)
{
    Ref<GameNode> parent = new GameNode;
    parent->setPosition(100, 200);
    auto* sprite = new Sprite({10, 20}, Size{30, 10});
    sprite->setAnchor(SpriteAnchor::Center); // (15, 5): left 95, top 215
    parent->addChild(sprite);
    // The anchor is at (110, 220) on the screen, so the sprite covers x from 95 to 124 and y from
    // 215 to 224. The hits are its two opposite corners. Each miss is one pixel out in one
    // coordinate and well inside in the other, so each edge is tried alone.
    const HitCase cases[] = {{{95, 215}, true},  {{124, 224}, true},  {{125, 220}, false},
                             {{94, 220}, false}, {{110, 225}, false}, {{110, 214}, false}};
    for (const HitCase& c : cases)
        EXPECT_EQ(sprite->hitTest(c.at.x, c.at.y), c.hit) << c.at.x << ", " << c.at.y;
}

// `shown` lists the frame after each nextFrame call, without the starting frame, and its length
// sets how many calls are made.
struct WrapCase {
    const char* title;
    WrapStyle style;
    int32_t frames;
    int32_t start;
    bool reverse;
    std::vector<int32_t> shown;
};

class SpriteFramesTest : public testing::TestWithParam<WrapCase> {};

TEST_P(SpriteFramesTest, NextFrameFollowsTheWrapStyle)
{
    const WrapCase& c = GetParam();
    // Needs no image: a size of 10 x 10 per frame is enough for the layout, since only the frame
    // numbers are read.
    Ref<Sprite> sprite = new Sprite({0, 0}, Size{10, 10 * c.frames});
    sprite->setFrameLayout(c.frames, false);
    sprite->setWrapStyle(c.style);
    sprite->setCurrentFrame(c.start);
    sprite->setReverse(c.reverse);
    std::vector<int32_t> shown;
    for (size_t n = 0; n < c.shown.size(); ++n) {
        sprite->nextFrame();
        shown.push_back(sprite->getCurrentFrame());
    }
    EXPECT_EQ(shown, c.shown);
}

// Switch turns round at the ends without repeating them (2, 3, 2), and with a single frame must
// stay at 0 and not step outside the layout. Once is lopsided: forwards it goes from the last
// frame back to 0, but backwards it stops at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteFramesTest,
    testing::Values(WrapCase{"loop", WrapStyle::Loop, 4, 0, false, {1, 2, 3, 0, 1}},
                    WrapCase{"loopBackwards", WrapStyle::Loop, 4, 1, true, {0, 3, 2}},
                    WrapCase{"switch", WrapStyle::Switch, 4, 0, false, {1, 2, 3, 2, 1, 0, 1}},
                    WrapCase{"switchWithOneFrame", WrapStyle::Switch, 1, 0, false, {0, 0, 0}},
                    WrapCase{"onceStartsAgainPastTheEnd", WrapStyle::Once, 3, 1, false, {2, 0, 1}},
                    WrapCase{"onceBackwardsStaysOnFrameZero", WrapStyle::Once, 3, 1, true, {0, 0}}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.title); });

// A resource manager whose section "art" holds an image of three frames and
// a payload that is not a surface.
class SpriteDataTest : public testing::Test {
protected:
    SpriteDataTest()
    {
        tessaly2::ResourceManager* manager = tessaly2::ResourceManager::create();
        Ref<Node> entry = new Node("", "Section");
        entry->add(new Value("name", "art", true));
        Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
        // The image member is declared last in the class but is ready here, because member
        // initialisers run before the constructor's body.
        section->addResource("PIECES", new PresetResource(image.get()));
        section->addResource("FONT", new PresetResource(new Value("", "not a surface", true)));
        manager->addSection(section.get());
    }
    ~SpriteDataTest() override { tessaly2::ResourceManager::destroy(); }

    // Every value is stored as text, numbers and booleans too, so the sprite's constructor has to
    // convert them as it reads each key.
    static Ref<Node> definition(std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        Ref<Node> data = new Node("", "Sprite");
        for (const auto& [key, value] : keys)
            data->add(new Value(key, value, true));
        return data;
    }

    Ref<MemorySurface32> image = stackedFrames(30, 30, 3);
};

TEST_F(SpriteDataTest, ARebuiltLayoutShowsFrameZeroAndWithoutOneTheFrameKeysCount)
{
    // Without an "initanimation" key the layout is built anew after the keys are read, which loses
    // the requested frame 2. Turning it off keeps the frame, and the source starts at 2 x 30 = 60.
    Ref<Sprite> rebuilt = new Sprite(*definition({{"image", "PIECES"}, {"section", "art"}, {"currentframe", "2"}}));
    EXPECT_EQ(rebuilt->getImage(), image.get());
    EXPECT_EQ(rebuilt->getSize(), (Size{30, 30}));
    EXPECT_EQ(rebuilt->getCurrentFrame(), 0);
    EXPECT_EQ(*rebuilt->getSourceRect(), (Rect{0, 0, 30, 30}));

    Ref<Sprite> kept = new Sprite(
        *definition({{"image", "PIECES"}, {"section", "art"}, {"currentframe", "2"}, {"initanimation", "false"}}));
    EXPECT_EQ(kept->getCurrentFrame(), 2);
    EXPECT_EQ(*kept->getSourceRect(), (Rect{0, 60, 30, 30}));
}

TEST_F(SpriteDataTest, AResourceThatIsNotASurfaceGivesNoImage)
{
    // The name is found, but its payload is a plain Value. The sprite must notice the wrong type,
    // go without an image and still read its remaining keys.
    Ref<Sprite> sprite = new Sprite(*definition({{"image", "FONT"}, {"section", "art"}, {"width", "5"}}));
    EXPECT_EQ(sprite->getImage(), nullptr);
    EXPECT_EQ(sprite->getWidth(), 5);
}

TEST_F(SpriteDataTest, AnExplicitAnchorWinsOverANamedOneAndUnknownNamesChangeNothing)
{
    // One coordinate is enough to make the anchor explicit; the missing one stays 0 and is not
    // filled in from "center".
    Ref<Sprite> point =
        new Sprite(*definition({{"width", "30"}, {"anchorpoint_x", "12.5"}, {"anchorpoint", "center"}}));
    EXPECT_EQ(point->getAnchor(), SpriteAnchor::Explicit);
    EXPECT_FLOAT_EQ(point->getAnchorPoint().x, 12.5f);
    EXPECT_FLOAT_EQ(point->getAnchorPoint().y, 0.0f);

    Ref<Sprite> unknown = new Sprite(
        *definition({{"width", "30"}, {"anchorpoint", "middle"}, {"framewrapstyle", "bounce"}, {"framecount", "0"}}));
    EXPECT_EQ(unknown->getAnchor(), SpriteAnchor::TopLeft);
    EXPECT_EQ(unknown->getWrapStyle(), WrapStyle::Loop);
    EXPECT_EQ(unknown->getFrameCount(), 1);

    Ref<Sprite> named = new Sprite(*definition({{"width", "30"}, {"height", "10"}, {"anchorpoint", "bottom"},
                                                {"framewrapstyle", "switch"}}));
    EXPECT_FLOAT_EQ(named->getAnchorPoint().x, 15.0f);
    EXPECT_FLOAT_EQ(named->getAnchorPoint().y, 10.0f);
    EXPECT_EQ(named->getWrapStyle(), WrapStyle::Switch);
}

// Numbers of a damaged dialog definition that overflowed the drawing (the
// position with the anchor, the frame rectangle): held at the limit of a
// definition's numbers, so the sprite draws nothing on the screen and
// nothing wraps.
TEST_F(SpriteDataTest, AbsurdNumbersOfADamagedDefinitionAreHeldWhereTheyAreRead)
{
    constexpr int32_t kLimit = tessaly2::Value::kBoundedLimit;
    // Several of these do not fit 32 bits. x would turn into -1 if it were cut to an int, so the
    // check for +kLimit tells holding from wrapping.
    Ref<Sprite> sprite = new Sprite(*definition({{"image", "PIECES"},
                                                 {"section", "art"},
                                                 {"x", "4294967295"},
                                                 {"y", "-2147483648"},
                                                 {"width", "2147483647"},
                                                 {"height", "99999999999"},
                                                 {"anchorpoint_x", "1e30"},
                                                 {"framecount", "2147483647"},
                                                 {"frameoffset_y", "-2147483648"}}));
    EXPECT_EQ(sprite->getX(), kLimit);
    EXPECT_EQ(sprite->getY(), -kLimit);
    EXPECT_EQ(sprite->getWidth(), kLimit);
    // The braces let this compile only if a float can hold the limit exactly, which makes the
    // plain == sound.
    EXPECT_EQ(sprite->getAnchorPoint().x, float{kLimit});
    Ref<MemorySurface32> screen = makeSurface32(40, 40);
    Ref<Canvas> canvas = screen->createCanvas();
    sprite->draw(*canvas);
    // The first draw had x and the anchor cancel out at the limit; this one puts the left edge at
    // minus twice the limit, the farthest the subtraction can go.
    sprite->setX(-kLimit);
    sprite->draw(*canvas);
    EXPECT_TRUE(paintedBounds(*screen).isEmpty());
}

TEST(Sprite, OnlyChangesToWhatItDrawsRaiseTheDirtyMark)
{
    Ref<Sprite> sprite = new Sprite({0, 0}, Size{10, 10});
    sprite->setClipRect({0, 0, 5, 5});
    sprite->setDirty(false);
    // None of these four calls raises the mark on this sprite without an image: the clip is the
    // one already set, and setScale and setWidth leave the mark alone even though their values are
    // new. One more row of clip, below, is enough to raise it.
    sprite->setClipRect({0, 0, 5, 5});
    sprite->setAlpha(255);
    sprite->setScale(2.0f);
    sprite->setWidth(20);
    EXPECT_FALSE(sprite->isDirty());
    sprite->setClipRect({0, 0, 5, 6});
    EXPECT_TRUE(sprite->isDirty());
    sprite->setDirty(false);
    sprite->setVisible(false);
    EXPECT_TRUE(sprite->isDirty());
}

TEST(Sprite, ACopySharesTheImageAndShowsTheSameFrame)
{
    Ref<MemorySurface32> image = stackedFrames(10, 10, 3);
    Ref<Sprite> original = new Sprite({4, 5}, image.get());
    original->setCurrentFrame(2);
    original->setAnchor(SpriteAnchor::Center);
    original->setTooltip(L"tip");
    Ref<Sprite> copy = new Sprite(*original);
    EXPECT_EQ(copy->getImage(), image.get());
    EXPECT_EQ(copy->getX(), 4);
    EXPECT_EQ(copy->getCurrentFrame(), 2);
    EXPECT_EQ(*copy->getSourceRect(), (Rect{0, 20, 10, 10}));
    EXPECT_EQ(copy->getAnchor(), SpriteAnchor::Center);
    EXPECT_EQ(copy->getTooltip(), L"tip");
    // One reference is the test's and one belongs to each sprite; a copy that duplicated the image
    // would leave 2.
    EXPECT_EQ(image->refCount(), 3);
}

} // namespace
