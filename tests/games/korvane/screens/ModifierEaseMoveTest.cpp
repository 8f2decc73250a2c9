/*
 * Runs a ModifierEaseMove on a node frame by frame and compares the node's position after each
 * update with a table. Every row of the table is one move with its own node, and its number of
 * steps is the number of updates until the end.
 */
#include "screens/ModifierEaseMove.h"

#include "scene/GameNode.h"

#include <gtest/gtest.h>

#include <vector>

using namespace korvane;
using tessaly2::Point;
using tessaly2::Ref;

namespace {

struct Glide {
    Point from;
    Point to;
    int32_t durationMs;
    int32_t frameMs;
    std::vector<Point> steps; // after each frame; the last one finishes
};

TEST(ModifierEaseMove, StartsFastArrivesSoftlyAndLandsExactlyInTheUpdateAfterItsTime)
{
    const Glide glides[] = {
        // 74.3 and 91.9 truncated.
        {{0, 0}, {100, 0}, 150, 50, {{0, 0}, {74, 0}, {91, 0}, {100, 0}}},
        {{100, 50}, {0, -50}, 150, 50, {{99, 49}, {25, -24}, {8, -41}, {0, -50}}},
        {{5, 5}, {60, 70}, 0, 10, {{60, 70}}},
    };
    // Positions are cut towards zero: from 50 down by 74.3 is -24.3, shown as -24, and 100 less
    // 74.3 shows as 25. The unfinished check before each update pins the end to the very update
    // that lands.
    for (const Glide& glide : glides) {
        Ref<tessaly2::GameNode> node = new tessaly2::GameNode();
        Ref<ModifierEaseMove> move = new ModifierEaseMove(glide.from, glide.to, glide.durationMs);
        node->addModifier(move.get());
        for (size_t i = 0; i < glide.steps.size(); ++i) {
            EXPECT_FALSE(move->isFinished()) << glide.durationMs << " step " << i;
            node->runModifiers(glide.frameMs);
            EXPECT_EQ((Point{node->getX(), node->getY()}), glide.steps[i]) << glide.durationMs << " step " << i;
        }
        EXPECT_TRUE(move->isFinished()) << glide.durationMs;
    }
}

} // namespace
