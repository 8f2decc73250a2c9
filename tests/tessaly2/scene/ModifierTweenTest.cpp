/*
 * Tweens a sprite's scale from 1 to 2 in 25 ms steps and compares the printed rotation/scale
 * pairs, once with even and once with smooth progress.
 */
#include "SpriteModifierRun.h"
#include "scene/ModifierTween.h"

#include <gtest/gtest.h>

using korvane::testing::rotationAndScale;
using korvane::testing::runOn;
using korvane::testing::Trace;
using tessaly2::Ref;
using tessaly2::Size;
using tessaly2::Sprite;

namespace {

TEST(ModifierTween, ScalesEvenlyOrSmoothlyAndEndsOnTheTarget)
{
    Ref<Sprite> sprite = new Sprite({0, 0}, Size{4, 4});
    // The first update shows time 0, so the fifth is the one at 100 ms.
    EXPECT_EQ(runOn(*sprite, new tessaly2::ModifierTween(100, 1.0f, 2.0f), 5, 25, rotationAndScale),
              (Trace{"0.00/1.00 0.00/1.25 0.00/1.50 0.00/1.75 0.00/2.00", 5}));

    Ref<Sprite> smooth = new Sprite({0, 0}, Size{4, 4});
    auto* tween = new tessaly2::ModifierTween(100, 1.0f, 2.0f);
    tween->setSmooth(true);
    // (3 - 2t) t t at 0.25 is 0.15625.
    EXPECT_EQ(runOn(*smooth, tween, 2, 25, rotationAndScale), (Trace{"0.00/1.00 0.00/1.16", 0}));
}

} // namespace
