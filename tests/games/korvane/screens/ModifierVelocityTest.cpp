/*
 * Moves nodes with a ModifierVelocity and compares their positions, rounded to whole pixels, after
 * each frame. Speeds count pixels per 50 ms, and both speed changes and distances are scaled by
 * the length of the frame.
 */
#include "screens/ModifierVelocity.h"

#include "scene/GameNode.h"

#include <gtest/gtest.h>

#include <vector>

using namespace korvane;
using tessaly2::Ref;

namespace {

struct Flight {
    const char* name;
    float speed;
    float acceleration;
    float friction;
    int32_t frameMs;
    int32_t durationMs;
    std::vector<int32_t> xs; // after each frame
    bool finished;
};

TEST(ModifierVelocity, FrictionWearsTheSpeedDownWithoutTurningItAndADurationEndsTheFlight)
{
    // The speed changes before the node moves: 5 with friction 1 first drops to 4, then 3, 2 and
    // 1, which gives 4, 7, 9, 10 and then rest. Acceleration works the same way, 2 + 4 + 6 making
    // 12.
    const Flight flights[] = {
        {"friction 1 at 50 ms", 5.0f, 0.0f, 1.0f, 50, -1, {4, 7, 9, 10, 10, 10}, false},
        {"to the left", -5.0f, 0.0f, 1.0f, 50, -1, {-4, -7, -9, -10, -10}, false},
        // Half as far a frame, the speed losing 0.5: 2.25, 4.25, 6, 7.5, 8.75.
        {"frames of 25 ms", 5.0f, 0.0f, 1.0f, 25, -1, {2, 4, 6, 8, 9}, false},
        {"acceleration", 0.0f, 2.0f, 0.0f, 50, -1, {2, 6, 12}, false},
        // Elapsed 40, 80, 120: three moves, then the end without one.
        {"duration 100 at 40 ms", 10.0f, 0.0f, 0.0f, 40, 100, {8, 16, 24, 24}, true},
    };
    for (const Flight& flight : flights) {
        Ref<tessaly2::GameNode> node = new tessaly2::GameNode();
        Ref<ModifierVelocity> move = new ModifierVelocity(0, 7, flight.speed, 0.0f, flight.acceleration, 0.0f,
                                                          flight.friction, flight.friction, flight.durationMs);
        node->addModifier(move.get());
        std::vector<int32_t> xs;
        for (size_t i = 0; i < flight.xs.size(); ++i) {
            node->runModifiers(flight.frameMs);
            xs.push_back(node->getX());
        }
        EXPECT_EQ(xs, flight.xs) << flight.name;
        EXPECT_EQ(node->getY(), 7) << flight.name;
        EXPECT_EQ(move->isFinished(), flight.finished) << flight.name;
    }
}

TEST(ModifierVelocity, AnAxisWhoseFlagIsOffIsNeverWritten)
{
    Ref<tessaly2::GameNode> node = new tessaly2::GameNode();
    node->setPosition(30, 40);
    // The flight starts from the modifier's own point, not the node's. Y therefore runs from 0 to
    // 10 in two frames and the node's 40 is lost, while x keeps its 30.
    auto* move = new ModifierVelocity(0, 0, 5.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1);
    move->setMovingX(false);
    node->addModifier(move);
    node->runModifiers(50);
    node->runModifiers(50);
    EXPECT_EQ(node->getX(), 30);
    EXPECT_EQ(node->getY(), 10);
}

// Friction takes its amount off the size of the speed and stops at 0, so it cannot push a node
// backwards: -3 becomes -2, but -0.5 becomes 0.
TEST(ModifierVelocity, FrictionStopsAtZeroFromEitherSide)
{
    EXPECT_FLOAT_EQ(applyFriction(0.5f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(applyFriction(-0.5f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(applyFriction(-3.0f, 1.0f), -2.0f);
    EXPECT_FLOAT_EQ(applyFriction(0.0f, 1.0f), 0.0f);
}

} // namespace
