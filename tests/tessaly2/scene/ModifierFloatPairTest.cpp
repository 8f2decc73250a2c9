/*
 * Drives a sprite's rotation and scale from one modifier and checks both as "rotation/scale" text
 * after each update.
 */
#include "SpriteModifierRun.h"
#include "scene/ModifierFloatPair.h"

#include <gtest/gtest.h>

using korvane::testing::rotationAndScale;
using korvane::testing::runOn;
using korvane::testing::Trace;
using tessaly2::Ref;
using tessaly2::Size;
using tessaly2::Sprite;

namespace {

TEST(ModifierFloatPair, TurnsAndScalesTogetherAndAZeroDurationEndsAtOnce)
{
    Ref<Sprite> sprite = new Sprite({0, 0}, Size{4, 4});
    EXPECT_EQ(runOn(*sprite, new tessaly2::ModifierFloatPair(0.0f, 1.0f, 1.0f, 3.0f, 100), 3, 50, rotationAndScale),
              (Trace{"0.00/1.00 0.50/2.00 1.00/3.00", 3}));

    Ref<Sprite> still = new Sprite({0, 0}, Size{4, 4});
    auto* rotateOnly = new tessaly2::ModifierFloatPair(0.0f, 1.0f, 1.0f, 3.0f, 100);
    rotateOnly->setTweenScale(false);
    // With scale tweening off the scale stays at 1.00 on the way, yet the finishing update still
    // writes both end values, so it jumps to 3.00.
    EXPECT_EQ(runOn(*still, rotateOnly, 3, 50, rotationAndScale), (Trace{"0.00/1.00 0.50/1.00 1.00/3.00", 3}));

    Ref<Sprite> instant = new Sprite({0, 0}, Size{4, 4});
    // The end values show from the first update, but the finish is reported in the second.
    EXPECT_EQ(runOn(*instant, new tessaly2::ModifierFloatPair(0.0f, 1.0f, 1.0f, 3.0f, 0), 2, 16, rotationAndScale),
              (Trace{"1.00/3.00 1.00/3.00", 2}));
}

} // namespace
