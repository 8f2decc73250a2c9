/*
 * Runs a rotation modifier on a fresh sprite for a set number of equal time steps and compares the
 * rotations, printed to three decimals, with the trace given in each row of the table.
 */
#include "SpriteModifierRun.h"
#include "scene/ModifierRotate.h"

#include <gtest/gtest.h>

#include <cstdio>

using korvane::testing::runOn;
using korvane::testing::Trace;
using tessaly2::ModifierRotate;
using tessaly2::Ref;
using tessaly2::Size;
using tessaly2::Sprite;

namespace {

std::string rotation(const Sprite& sprite)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", sprite.getRotation());
    return text;
}

struct RotateCase {
    const char* title;
    float from, to;
    int32_t duration;
    // When set, the end angle has no say: 30 ms of a 100 ms turn add 2 pi x 0.3 = 1.885 to the
    // start of 0.5, giving 2.385 although "to" is 0.
    bool spin;
    int32_t ms;
    int updates;
    Trace expected;
};

class ModifierRotateRunsTest : public testing::TestWithParam<RotateCase> {};

TEST_P(ModifierRotateRunsTest, TurnsToItsEndOrSpinsWrappingByTheDuration)
{
    const RotateCase& c = GetParam();
    Ref<Sprite> sprite = new Sprite({0, 0}, Size{4, 4});
    auto* rotate = new ModifierRotate(c.from, c.to, c.duration);
    rotate->setSpin(c.spin);
    EXPECT_EQ(runOn(*sprite, rotate, c.updates, c.ms, rotation), c.expected);
}

// The first update shows time 0, so steps of 50 ms reach the 100 ms end on the third update.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModifierRotateRunsTest,
    testing::Values(RotateCase{"turns", 0.0f, 1.0f, 100, false, 50, 4, {"0.000 0.500 1.000 1.000", 3}},
                    RotateCase{"zeroDurationEndsAtOnce", 0.0f, 2.0f, 0, false, 16, 2, {"2.000 2.000", 2}},
                    // The fifth update is 120 ms in: 20 ms into the second turn.
                    RotateCase{"spinsForEver", 0.5f, 0.0f, 100, true, 30, 5, {"0.500 2.385 4.270 6.155 1.757", 0}}),
    [](const testing::TestParamInfo<RotateCase>& info) { return std::string(info.param.title); });

} // namespace
