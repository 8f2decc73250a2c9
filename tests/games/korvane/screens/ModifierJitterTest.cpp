/*
 * Shakes a node with a ModifierJitter and checks its reach, its straight legs between random goals
 * and its return to the resting point. The modifier draws from the shared Random, which the
 * fixture creates with a fixed seed and destroys after each test.
 */
#include "screens/ModifierJitter.h"

#include "graphics/Canvas.h"
#include "rules/Random.h"
#include "scene/GameNode.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace korvane;
using tessaly2::Ref;

namespace {

class ModifierJitterTest : public ::testing::Test {
protected:
    ModifierJitterTest() { Random::create()->setSeed(20261219); }
    ~ModifierJitterTest() override { Random::destroy(); }
};

// A range of 10 means offsets from -5 to 4, hence 195 to 204 round 200. The 45 frames of 20 ms add
// up to the full 900 ms with the shake still running, and the next update ends it and puts the
// node back.
TEST_F(ModifierJitterTest, ShakesWithinItsRangesForItsTimeAndReturnsToItsRestingPoint)
{
    Ref<tessaly2::GameNode> node = new tessaly2::GameNode();
    node->setPosition(200, 100);
    // The wedge piece's shake: legs of one 20 ms frame each for 900 ms.
    Ref<ModifierJitter> shake = new ModifierJitter(10, 10, 20, 900);
    node->addModifier(shake.get());
    std::set<std::pair<int32_t, int32_t>> seen;
    for (int leg = 0; leg < 45; ++leg) {
        node->runModifiers(20);
        ASSERT_FALSE(shake->isFinished()) << leg;
        EXPECT_GE(node->getX(), 195) << leg;
        EXPECT_LE(node->getX(), 204) << leg;
        EXPECT_GE(node->getY(), 95) << leg;
        EXPECT_LE(node->getY(), 104) << leg;
        seen.insert({node->getX(), node->getY()});
        // Someone else moving the node does not move the resting point.
        if (leg == 20)
            node->setPosition(300, 300);
    }
    EXPECT_GT(seen.size(), 10u);
    node->runModifiers(20);
    EXPECT_TRUE(shake->isFinished());
    EXPECT_EQ(node->getX(), 200);
    EXPECT_EQ(node->getY(), 100);
}

TEST_F(ModifierJitterTest, EachLegRunsStraightFromWhereTheLastEndedToAGoalDrawnRoundTheCentre)
{
    // A second generator with the fixture's seed foretells the goals without taking draws from the
    // shared one.
    Random draws(20261219);
    // The cast to unsigned comes before the remainder, since a negative draw would otherwise leave
    // a negative remainder. Offsets run from -20 to 19.
    auto offset = [&draws] { return static_cast<int32_t>(static_cast<uint32_t>(draws.nextInt()) % 40u) - 20; };
    Ref<tessaly2::GameNode> node = new tessaly2::GameNode();
    node->setPosition(100, 100);
    Ref<ModifierJitter> shake = new ModifierJitter(40, 40, 100, -1);
    node->addModifier(shake.get());
    // X is drawn before y. Swapping these lines would mix up the two sequences.
    int32_t goalX = 100 + offset();
    int32_t goalY = 100 + offset();
    EXPECT_EQ(shake->getGoalX(), goalX);
    EXPECT_EQ(shake->getGoalY(), goalY);
    int32_t fromX = 100;
    int32_t fromY = 100;
    for (int leg = 0; leg < 3; ++leg) {
        node->runModifiers(50);
        EXPECT_EQ(node->getX(), tessaly2::roundToInt(static_cast<float>(fromX) + (goalX - fromX) * 0.5f)) << leg;
        EXPECT_EQ(node->getY(), tessaly2::roundToInt(static_cast<float>(fromY) + (goalY - fromY) * 0.5f)) << leg;
        node->runModifiers(50);
        EXPECT_EQ(node->getX(), goalX) << leg;
        EXPECT_EQ(node->getY(), goalY) << leg;
        fromX = goalX;
        fromY = goalY;
        goalX = 100 + offset();
        goalY = 100 + offset();
        // The next goal is already drawn in the update that reaches the last one.
        EXPECT_EQ(shake->getGoalX(), goalX) << leg;
        EXPECT_EQ(shake->getGoalY(), goalY) << leg;
    }
    EXPECT_FALSE(shake->isFinished());
}

TEST_F(ModifierJitterTest, ZeroRangesAndPeriodKeepTheNodeStillInsteadOfDividingByZero)
{
    Ref<tessaly2::GameNode> node = new tessaly2::GameNode();
    node->setPosition(12, 34);
    Ref<ModifierJitter> shake = new ModifierJitter(0, 0, 0, 40);
    node->addModifier(shake.get());
    for (int i = 0; i < 5; ++i) {
        node->runModifiers(10);
        EXPECT_EQ(node->getX(), 12);
        EXPECT_EQ(node->getY(), 34);
    }
    EXPECT_TRUE(shake->isFinished());
}

} // namespace
