/*
 * Checks how a modifier steps a sprite through its frames, under each wrap style, backwards, and
 * when built from data nodes. framedSprite makes the sprite, and run drives its modifier list and
 * collects the frame numbers and the finishing update. The table cases compare that pair with
 * expected text, while the later tests read the loop count and frame time directly. A modifier has
 * to be in the sprite's list before run is called, because run reaches it through runModifiers.
 */
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/Value.h"
#include "scene/ModifierFrame.h"
#include "scene/SceneClasses.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <string>

using tessaly2::ModifierFrame;
using tessaly2::Node;
using tessaly2::Ref;
using tessaly2::Size;
using tessaly2::Sprite;
using tessaly2::Value;
using tessaly2::WrapStyle;

namespace {

Ref<Sprite> framedSprite(int32_t frames, WrapStyle style)
{
    // The height grows by 8 for each frame, so the frames lie one below the other and each is 8 x
    // 8.
    Ref<Sprite> sprite = new Sprite({0, 0}, Size{8, 8 * frames});
    sprite->setFrameLayout(frames, false);
    sprite->setWrapStyle(style);
    return sprite;
}

// Runs the sprite's modifier list `updates` times; the frame shown after each
// update, and the update (counted from 1) in which the modifier finished, 0
// when it did not.
std::pair<std::string, int> run(Sprite& sprite, const ModifierFrame& modifier, int updates, int32_t ms)
{
    std::string frames;
    int finishedAt = 0;
    for (int n = 1; n <= updates; ++n) {
        sprite.runModifiers(ms);
        frames += (frames.empty() ? "" : " ") + std::to_string(sprite.getCurrentFrame());
        // Only the first finish is recorded; later updates find finishedAt already set and leave
        // it.
        if (!finishedAt && modifier.isFinished())
            finishedAt = n;
    }
    return {frames, finishedAt};
}

struct FrameCase {
    const char* title;
    int32_t frames;
    WrapStyle style;
    int32_t loops;
    int32_t frameTime;
    int32_t updateMs;
    std::string shown; // one frame per update
    int finishedAt;
};

// Has no state of its own: each FrameCase gets a new sprite and modifier.
class ModifierFrameRunsTest : public testing::TestWithParam<FrameCase> {};

TEST_P(ModifierFrameRunsTest, StepsByEarlierTimeAndStopsAtTheEndOfItsPasses)
{
    const FrameCase& c = GetParam();
    Ref<Sprite> sprite = framedSprite(c.frames, c.style);
    // Held here too: the list lets a finished modifier go.
    Ref<ModifierFrame> modifier = new ModifierFrame(c.loops, c.frameTime);
    sprite->addModifier(modifier.get());
    // Each frame takes one digit and a space, the last without the space: 17 characters are (17 +
    // 1) / 2 = 9 updates. Frame numbers of two digits would break this count.
    const int updates = static_cast<int>((c.shown.size() + 1) / 2);
    EXPECT_EQ(run(*sprite, *modifier, updates, c.updateMs), std::make_pair(c.shown, c.finishedAt));
}

// The long update carries its remainder: 250 ms make two steps and leave 50, the next 250 make
// three steps from frame 2, and 5 modulo 4 is frame 1. In the Switch case with two loops, the way
// up is one pass and the way back the other, so it ends on frame 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModifierFrameRunsTest,
    testing::Values(
        // The milliseconds of an update count from the next one on.
        FrameCase{"onePassOfALoop", 4, WrapStyle::Loop, 1, 100, 50, "0 0 1 1 2 2 3 3 3", 9},
        FrameCase{"loopCountZeroPlaysOnePass", 3, WrapStyle::Loop, 0, 10, 10, "0 1 2 2", 4},
        FrameCase{"endlessLoopNeverFinishes", 3, WrapStyle::Loop, -1, 10, 10, "0 1 2 0 1 2 0", 0},
        FrameCase{"endlessOnceStopsOnTheLastFrame", 3, WrapStyle::Once, -1, 10, 10, "0 1 2 2 2", 4},
        FrameCase{"eachSwitchPassCounts", 3, WrapStyle::Switch, 2, 10, 10, "0 1 2 1 0 0", 6},
        FrameCase{"endlessSwitchTurnsAtBothEnds", 3, WrapStyle::Switch, -1, 10, 10, "0 1 2 1 0 1 2", 0},
        FrameCase{"aLongUpdateStepsSeveralFrames", 4, WrapStyle::Loop, -1, 100, 250, "0 2 1 3", 0}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.title); });

TEST(ModifierFrame, ABackwardSpriteEndsItsPassOnFrameZero)
{
    Ref<Sprite> sprite = framedSprite(3, WrapStyle::Loop);
    sprite->setCurrentFrame(2);
    sprite->setReverse(true);
    Ref<ModifierFrame> modifier = new ModifierFrame(1, 10);
    sprite->addModifier(modifier.get());
    EXPECT_EQ(run(*sprite, *modifier, 4, 10), std::make_pair(std::string("2 1 0 0"), 4));
}

TEST(ModifierFrame, ReadsItsKeysAndAFrameTimeBelowOneIsOneMillisecond)
{
    // The factory has to know the scene classes before it can build one from the node's kind name.
    tessaly2::registerSceneClasses();
    Ref<Node> data = new Node("", "ModifierFrame");
    data->add(new Value("loopcount", "2", true));
    data->add(new Value("frametime", "-5", true));
    Ref<ModifierFrame> made = tessaly2::ObjectFactory::createObjectOfKind<ModifierFrame>(*data);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getLoopsLeft(), 2);
    EXPECT_EQ(made->getFrameTime(), 1);

    // A node without the keys gives the defaults: endless, 100 ms per frame.
    const ModifierFrame defaults(tessaly2::DUMMY_NODE);
    EXPECT_EQ(defaults.getLoopsLeft(), -1);
    EXPECT_EQ(defaults.getFrameTime(), 100);

    // A frame time of 0 used to step without using time up; now 5 ms make
    // five steps.
    Ref<Sprite> sprite = framedSprite(4, WrapStyle::Loop);
    Ref<ModifierFrame> zero = new ModifierFrame(-1, 0);
    sprite->addModifier(zero.get());
    // Five steps through four frames end on frame 1, seen in the second update.
    EXPECT_EQ(run(*sprite, *zero, 2, 5).first, "0 1");
}

TEST(ModifierFrame, ASpritesFrameTimeKeyAppendsAnEndlessOne)
{
    Ref<Node> data = new Node("", "Sprite");
    data->add(new Value("frametime", "40", true));
    Ref<Sprite> sprite = new Sprite(*data);
    ASSERT_EQ(sprite->getModifiers().size(), 1u);
    // The cast yields null for another kind, so the pointer is checked before its values are read.
    const auto* modifier = tessaly2::kindCast<ModifierFrame>(sprite->getModifiers()[0].get());
    ASSERT_NE(modifier, nullptr);
    EXPECT_EQ(modifier->getLoopsLeft(), -1);
    EXPECT_EQ(modifier->getFrameTime(), 40);
    EXPECT_EQ(modifier->getTarget(), sprite.get());
}

} // namespace
