/*
 * Fades a sprite's alpha between two values and checks the text of every update together with the
 * update that finished the fade.
 */
#include "SpriteModifierRun.h"
#include "scene/ModifierFade.h"

#include <gtest/gtest.h>

using korvane::testing::runOn;
using korvane::testing::Trace;
using tessaly2::ModifierFade;
using tessaly2::Ref;
using tessaly2::Sprite;

namespace {

std::string alpha(const Sprite& sprite)
{
    return std::to_string(sprite.getAlpha());
}

struct FadeCase {
    int32_t from, to, duration, ms;
    int updates;
    Trace expected;
};

TEST(ModifierFade, ShowsTheValueBeforeEachUpdatesTimeAndEndsOnTheTarget)
{
    const FadeCase cases[] = {
        {0, 200, 100, 25, 5, {"0 50 100 150 200", 5}},
        // Truncated toward zero: 255 - 229.5 gives 25.
        {255, 0, 100, 30, 5, {"255 178 102 25 0", 5}},
        {10, 90, 0, 16, 1, {"90", 1}},
    };
    // In the second case the fifth update comes after 4 x 30 = 120 ms, past the 100 ms duration,
    // and must show exactly 0 instead of running below it. A duration of 0 shows the target and
    // finishes in the first update.
    for (const FadeCase& c : cases) {
        Ref<Sprite> sprite = new Sprite({0, 0}, tessaly2::Size{4, 4});
        EXPECT_EQ(runOn(*sprite, new ModifierFade(c.from, c.to, c.duration), c.updates, c.ms, alpha), c.expected)
            << c.from << " to " << c.to << " over " << c.duration;
    }
}

} // namespace
