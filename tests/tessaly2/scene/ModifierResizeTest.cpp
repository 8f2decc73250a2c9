/*
 * Resizes an anchored sprite over time and checks the display rectangle after each update, or the
 * word "natural" when the sprite has none. Each table row gives the two sizes, the duration and
 * the easing, and runOn drives the modifier in steps of 50 ms.
 */
#include "SpriteModifierRun.h"
#include "scene/Easing.h"
#include "scene/ModifierResize.h"

#include <gtest/gtest.h>

using korvane::testing::runOn;
using korvane::testing::Trace;
using tessaly2::ModifierResize;
using tessaly2::Ref;
using tessaly2::Size;
using tessaly2::Sprite;

namespace {

std::string shown(const Sprite& sprite)
{
    // A null rectangle means the sprite is drawn at its natural size.
    const tessaly2::Rect* r = sprite.getDisplayRect();
    if (!r)
        return "natural";
    return std::to_string(r->x) + "," + std::to_string(r->y) + "," + std::to_string(r->w) + "x" + std::to_string(r->h);
}

struct ResizeCase {
    const char* title;
    Size from, to;
    int32_t duration;
    bool smooth;
    int updates;
    Trace expected;
};

class ModifierResizeRunsTest : public testing::TestWithParam<ResizeCase> {};

// A 100 x 20 sprite at (100, 50) anchored at its centre: the display
// rectangle keeps the centre in place, halves rounding to even.
TEST_P(ModifierResizeRunsTest, StretchesAboutTheAnchorAndDropsTheRectangleAtTheNaturalSize)
{
    const ResizeCase& c = GetParam();
    Ref<Sprite> sprite = new Sprite({100, 50}, Size{100, 20});
    sprite->setAnchor(tessaly2::SpriteAnchor::Center);
    auto* resize = new ModifierResize(c.from.w, c.from.h, c.to.w, c.to.h, c.duration);
    // The easing has to be set before runOn takes the modifier over and starts updating it.
    if (c.smooth)
        resize->setEasing(tessaly2::easeSmooth);
    EXPECT_EQ(runOn(*sprite, resize, c.updates, 50, shown), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModifierResizeRunsTest,
    testing::Values(
        ResizeCase{"shrinks", {100, 20}, {50, 10}, 100, false, 4,
                   {"50,40,100x20 62,42,75x15 75,45,50x10 75,45,50x10", 3}},
        ResizeCase{"growsBackToTheNaturalSize", {50, 10}, {100, 20}, 100, false, 4,
                   {"75,45,50x10 62,42,75x15 natural natural", 3}},
        // 0.5 through the smoothstep is still 0.5; 0.25 would be 0.15625.
        ResizeCase{"eased", {0, 20}, {100, 20}, 200, true, 3, {"100,40,0x20 92,40,16x20 75,40,50x20", 0}},
        ResizeCase{"zeroDurationToNothingKeepsAnEmptyRectangle", {100, 20}, {0, 0}, 0, false, 2,
                   {"100,50,0x0 100,50,0x0", 2}}),
    [](const testing::TestParamInfo<ResizeCase>& info) { return std::string(info.param.title); });

} // namespace
