/*
 * Runs an alpha pulse on small sprites in fixed time steps and compares the alpha values, plus the
 * number of the update that finished the modifier, with a trace worked out by hand. Each test
 * gives runOn a new modifier and the alpha function, which turns the sprite into text. An update
 * shows the value for the time before it, so a trace opens with the low value. A finish of 0 means
 * the modifier was still running at the end.
 */
#include "SpriteModifierRun.h"
#include "scene/ModifierCycle.h"

#include <gtest/gtest.h>

using korvane::testing::runOn;
using korvane::testing::Trace;
using tessaly2::ModifierCycle;
using tessaly2::Ref;
using tessaly2::Size;
using tessaly2::Sprite;

namespace {

std::string alpha(const Sprite& sprite)
{
    return std::to_string(sprite.getAlpha());
}

TEST(ModifierCycle, PulsesTheWantedTimesAndEndsOnTheLowValue)
{
    Ref<Sprite> sprite = new Sprite({0, 0}, Size{4, 4});
    // One pass is 600 + 600 = 1200 ms, or four updates of 300. Two passes use the time of eight
    // updates, so the ninth finishes on 0.
    EXPECT_EQ(runOn(*sprite, new ModifierCycle(0, 255, 600, 600, 0, 0, 2), 10, 300, alpha),
              (Trace{"0 127 255 127 0 127 255 127 0 0", 9}));
}

TEST(ModifierCycle, ARampTruncatesItsWholeValueNotItsStep)
{
    struct Case {
        const char* name;
        int32_t low, high, ramp;
        int updates;
        Trace trace;
    };
    // low + (high - low) x t / d up, high + (low - high) x t / d down, each
    // truncated toward zero as a whole: 255 - 42.5 is 212, and -100 + 33.3
    // is -66.
    const Case cases[] = {
        {"the board's pulse in 100 ms steps",
         0,
         255,
         600,
         14,
         {"0 42 85 127 170 212 255 212 170 127 85 42 0 42", 0}},
        {"a ramp below zero", -100, 0, 300, 7, {"-100 -66 -33 0 -33 -66 -100", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Sprite> sprite = new Sprite({0, 0}, Size{4, 4});
        EXPECT_EQ(runOn(*sprite, new ModifierCycle(c.low, c.high, c.ramp, c.ramp, 0, 0, 0), c.updates, 100, alpha),
                  c.trace);
    }
}

TEST(ModifierCycle, HoldsAndWithoutALoopCountNeverFinishes)
{
    Ref<Sprite> sprite = new Sprite({0, 0}, Size{4, 4});
    // A pass lasts 400 ms: up, hold high, down, hold low. At 250 ms the fall is halfway, giving
    // 70, and at 450 ms the next rise gives 70 again.
    EXPECT_EQ(runOn(*sprite, new ModifierCycle(20, 120, 100, 100, 100, 100, 0), 10, 50, alpha),
              (Trace{"20 70 120 120 120 70 20 20 20 70", 0}));
}

TEST(ModifierCycle, FourZeroDurationsStillUseTimeUp)
{
    Ref<Sprite> sprite = new Sprite({0, 0}, Size{4, 4});
    EXPECT_EQ(runOn(*sprite, new ModifierCycle(10, 20, 0, 0, 0, 0, 3), 2, 16, alpha), (Trace{"10 10", 2}));
}

TEST(ModifierCycle, ASpriteListIsDrivenInsteadOfTheTarget)
{
    Ref<Sprite> target = new Sprite({0, 0}, Size{4, 4});
    Ref<Sprite> a = new Sprite({0, 0}, Size{4, 4});
    Ref<Sprite> b = new Sprite({0, 0}, Size{4, 4});
    auto* cycle = new ModifierCycle(0, 200, 100, 100, 0, 0, 0);
    cycle->addSprite(a.get());
    cycle->addSprite(b.get());
    runOn(*target, cycle, 2, 50, alpha);
    // The target keeps the full alpha it started with, while both listed sprites stand at 50 of
    // 100 ms, half of 200.
    EXPECT_EQ(target->getAlpha(), 255);
    EXPECT_EQ(a->getAlpha(), 100);
    EXPECT_EQ(b->getAlpha(), 100);
}

} // namespace
