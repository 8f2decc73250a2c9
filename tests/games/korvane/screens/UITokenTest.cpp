/*
 * Plays board tokens through whole games on a clock that moves only when a test asks for a frame,
 * and checks where they stand, when they get there and how they look. The walk test starts a game,
 * puts the player in the moving state and sends the token off, then reads the planned segments
 * from its modifiers and compares them with the times seen while stepping frames. The other tests
 * cover scale, leaving a square, the composed picture and the appear callback. Player and token
 * share an index, and player 0 is the one that walks.
 */
#include "screens/UIToken.h"

#include "TokenFixture.h"
#include "graphics/Canvas.h"
#include "rules/GameConstants.h"
#include "scene/ModifierPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace korvane;
using korvane::testing::TokenTest;
using tessaly2::Point;
using tessaly2::Ref;

namespace {

class UITokenTest : public TokenTest {
protected:
    // The squares of each segment of the walk just begun, from the points of
    // its path modifiers (a square is ten samples).
    std::vector<int32_t> segmentSquares(const UIToken& walker) const
    {
        // Modifiers of other kinds are skipped, so the result has one entry per path, in the order
        // the modifiers are held.
        std::vector<int32_t> squares;
        for (const auto& modifier : walker.getModifiers()) {
            // The first sample is the starting point, so it is not counted: 21 samples are 20
            // steps, or 2 squares.
            if (const auto* path = tessaly2::kindCast<tessaly2::ModifierPath>(modifier.get()))
                squares.push_back((path->getPath()->getCount() - 1) / 10);
        }
        return squares;
    }

    // Frames of 10 ms from the start of a walk: the first time the walker
    // stood on each of the points, and the time its player's square changed.
    struct Trace {
        // Runs parallel to the points given to follow(); an entry stays at -1 while its point has
        // not been reached.
        std::vector<int32_t> reachedAt;
        int32_t arrivedAt = -1;
    };
    // Steps until the player's square changes or 5000 ms have passed, in which case arrivedAt
    // stays -1. Points are compared exactly, so a point counts only if some frame leaves the token
    // right on it. They are checked before the square, so a point reached in the very frame of the
    // arrival is still recorded.
    Trace follow(size_t index, const std::vector<Point>& points)
    {
        Trace trace;
        trace.reachedAt.assign(points.size(), -1);
        // Read before the first frame, because the arrival is recognised only as a difference from
        // this square.
        const int32_t from = player(index).square;
        for (int32_t t = 10; t <= 5000 && trace.arrivedAt < 0; t += 10) {
            frame(10);
            for (size_t i = 0; i < points.size(); ++i) {
                if (trace.reachedAt[i] < 0 && Point{token(index).getX(), token(index).getY()} == points[i])
                    trace.reachedAt[i] = t;
            }
            if (player(index).square != from)
                trace.arrivedAt = t;
        }
        return trace;
    }
};

TEST_F(UITokenTest, AWalkGoesInSegmentsOfTheTokenSpeedASquareEndingWhereTheWalkMustLookAround)
{
    // The segments add up to the whole walk. From 1 to 6 they are 2 and 3, so the token pauses its
    // path on square 3; from 4 to 7 with a token on 5 they are 1 and 2, ending on 5 and 7.
    struct Walk {
        const char* name;
        int32_t from;
        int32_t to;
        std::vector<int32_t> others; // where the other players stand
        std::vector<int32_t> segments;
    };
    const Walk walks[] = {
        {"one square", 1, 2, {}, {1}},
        {"past the wedge square after two", 1, 6, {}, {2, 3}},
        {"from the wedge square", 3, 5, {}, {2}},
        {"past a square with a token", 4, 7, {5}, {1, 2}},
        {"out of the hub", 73, 2, {}, {2}},
    };
    const int32_t speed = s_gameConstants.tokenSpeed;
    for (const Walk& walk : walks) {
        // The walker comes first so that it is player 0; the others follow and only stand in the
        // way.
        std::vector<int32_t> squares = {walk.from};
        squares.insert(squares.end(), walk.others.begin(), walk.others.end());
        startGame(squares);
        player(0).getStateMachine()->enterState(PlayerState::MOVING);
        token(0).moveAlongPath(flow->getBoard()->getPosition(walk.to));
        EXPECT_TRUE(token(0).isWalking()) << walk.name;
        EXPECT_EQ(segmentSquares(token(0)), walk.segments) << walk.name;

        // The segments' ends, each TOKEN_SPEED a square after the one
        // before, and the arrival 100 ms after the last; to the frame.
        std::vector<Point> ends;
        std::vector<int32_t> expectedAt;
        // The hub counts as square 0 here, so that two steps out of 73 end on square 2 rather than
        // 75.
        int32_t square = walk.from == 73 ? 0 : walk.from;
        int32_t time = 0;
        // Both sums are cumulative. For segments 2 and 3 from square 1, the ends are squares 3 and
        // 6, due at 2 and 5 times the speed, with the arrival 100 ms after the latter.
        for (const int32_t count : walk.segments) {
            square += count;
            time += count * speed;
            ends.push_back(passThrough(square));
            expectedAt.push_back(time);
        }
        const Trace trace = follow(0, ends);
        // Stops here on a mismatch, since the loop below indexes both lists with one counter.
        ASSERT_EQ(trace.reachedAt.size(), expectedAt.size());
        for (size_t i = 0; i < expectedAt.size(); ++i)
            EXPECT_NEAR(trace.reachedAt[i], expectedAt[i], 10) << walk.name << " segment " << i;
        EXPECT_NEAR(trace.arrivedAt, time + 100, 10) << walk.name;

        EXPECT_FALSE(token(0).isWalking()) << walk.name;
        EXPECT_EQ(player(0).square, walk.to) << walk.name;
        EXPECT_EQ(player(0).previousSquare, walk.from) << walk.name;
        EXPECT_EQ(player(0).getStateMachine()->getCurrentState(), PlayerState::ANSWERING) << walk.name;
        const auto& standing = board->getSquare(walk.to)->getTokens();
        EXPECT_EQ(std::count(standing.begin(), standing.end(), &token(0)), 1) << walk.name;
        const auto& left = board->getSquare(walk.from)->getTokens();
        EXPECT_EQ(std::count(left.begin(), left.end(), &token(0)), 0) << walk.name;
        run(1000);
        // All cases share one fixture, so the tokens are marked removed while the list still
        // reaches them, then the list is emptied and a frame of no length runs before the next
        // case starts its game.
        for (auto& made : tokens)
            made->setRemoved(true);
        tokens.clear();
        frame(0);
    }
}

TEST_F(UITokenTest, TheScaleFollowsTheHeightBetweenSquares24And6AndIsOneWhenTheyAreLevel)
{
    startGame({1});
    // Square 24 at y 100, square 6 at y 280.
    const std::pair<int32_t, float> heights[] = {{100, 0.625f}, {280, 1.0f}, {190, 0.8125f}, {460, 1.375f}};
    // The scale is linear in y, rising by 0.375 over the 180 pixels between the squares. Halfway,
    // at 190, it is 0.8125; at 460, twice as far again below, it is 1.375, so it is not clamped to
    // the range between them.
    for (const auto& [y, scale] : heights) {
        token(0).setY(y);
        token(0).updateScale();
        EXPECT_FLOAT_EQ(token(0).getScale(), scale) << y;
    }
    // With both squares at one height there is no distance to divide by, and the scale must fall
    // back to 1. At y 100 the earlier heights gave 0.625.
    board->getSquare(24)->setCenter(0, centreY(6));
    token(0).setY(100);
    token(0).updateScale();
    EXPECT_FLOAT_EQ(token(0).getScale(), 1.0f);
}

TEST_F(UITokenTest, ADestroyedTokenTakesItselfOffItsSquare)
{
    startGame({4, 4});
    ASSERT_EQ(board->getSquare(4)->getTokens().size(), 2u);
    // Taken before the erase, which shifts the remaining token to a different index.
    BoardToken* const second = &token(1);
    token(0).setRemoved(true);
    tokens.erase(tokens.begin());
    frame(0);
    // Comparing the whole list shows both that the first token's pointer is gone and that its
    // neighbour on the square was left alone.
    EXPECT_EQ(board->getSquare(4)->getTokens(), (std::vector<BoardToken*>{second}));
}

TEST_F(UITokenTest, ThePictureIsTheShadowTheBodyAndTheWonWedgesFromTheBottomUp)
{
    // The shadow is a soft dark pixel everywhere; the body covers the middle
    // row, the wedges of categories 0 and 3 one pixel each, overlapping at
    // (1, 1); category 3 is drawn first, so 0 covers it.
    auto paint = [this](const std::string& id, Point at, uint32_t color) {
        parts[id]->row32(at.y)[at.x] = color;
    };
    for (int32_t x = 0; x < kShadowW; ++x)
        paint("ADULT_TOKEN_COLOR0", {x, 5}, 0xFFCC2020u);
    for (int32_t x = 0; x < kShadowW; ++x) {
        for (int32_t y = 0; y < kShadowH; ++y) {
            if (y != 5)
                paint("ADULT_TOKEN_COLOR0", {x, y}, 0x00000000u);
        }
    }
    paint("TOKEN_WEDGE_COLOR3", {1, 1}, 0xFF00FF00u);
    paint("TOKEN_WEDGE_COLOR3", {2, 1}, 0xFF00FF00u);
    paint("TOKEN_WEDGE_COLOR0", {1, 1}, 0xFF0000FFu);
    // Shares pixel (2, 1) with category 3, so drawing this unwon wedge by mistake could show up
    // there as magenta instead of green.
    paint("TOKEN_WEDGE_COLOR1", {2, 1}, 0xFFFF00FFu); // not won
    startGame({1});
    player(0).setWedge(0, true);
    player(0).setWedge(3, true);
    token(0).composeImage();
    const tessaly2::Surface& image = *token(0).getImage();
    EXPECT_EQ(image.getWidth(), kShadowW);
    EXPECT_EQ(image.getHeight(), kShadowH);
    // Opaque parts blend all but fully over the white.
    auto near = [](uint32_t pixel, uint32_t expected) {
        // Compares the four 8-bit channels one by one, allowing a difference of 3: 0xFC passes for
        // 0xFF. The casts to int keep the subtraction from wrapping below zero.
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>((pixel >> shift) & 0xFFu);
            const int b = static_cast<int>((expected >> shift) & 0xFFu);
            if (std::abs(a - b) > 3)
                return false;
        }
        return true;
    };
    EXPECT_PRED2(near, image.row32(5)[3], 0xFFCC2020u);
    EXPECT_PRED2(near, image.row32(1)[1], 0xFF0000FFu);
    EXPECT_PRED2(near, image.row32(1)[2], 0xFF00FF00u);
    // Elsewhere the shadow's alpha over white.
    EXPECT_EQ(image.row32(8)[6] >> 24, 0x40u);
}

TEST_F(UITokenTest, AppearingAtOnceShowsTheTokenAndReportsAtTheNextFrameAnimatedAt800Ms)
{
    // Static so that the lambda below can reach it without a capture; it therefore outlives the
    // test body and is cleared before use.
    static std::vector<tessaly2::GameNode*> s_reports;
    s_reports.clear();
    const NodeCallback done{scene.get(),
                            [](tessaly2::GameNode*, tessaly2::GameNode* node) { s_reports.push_back(node); }};
    startGame({1, 2});
    for (auto& made : tokens)
        made->setVisible(false);

    token(0).playAppearAnimation(false, done);
    EXPECT_TRUE(token(0).isVisible());
    // The token is visible straight away, but the callback must not run inside the call itself,
    // only in a later frame.
    EXPECT_TRUE(s_reports.empty());
    frame(10);
    EXPECT_EQ(s_reports, (std::vector<tessaly2::GameNode*>{&token(0)}));

    s_reports.clear();
    // Saved first, because the animation starts from scale 0 and has to end on the scale the token
    // had before.
    const float scale = token(1).getScale();
    token(1).playAppearAnimation(true, done);
    EXPECT_TRUE(token(1).isVisible());
    EXPECT_FLOAT_EQ(token(1).getScale(), 0.0f);
    EXPECT_NEAR(runUntil([] { return !s_reports.empty(); }, 2000), 800, 10);
    EXPECT_FLOAT_EQ(token(1).getScale(), scale);
}

} // namespace
