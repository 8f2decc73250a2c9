/*
 * Checks where a board square puts its tokens: stacked on its centre, spread over the hub's
 * places, stepped aside for an arrival, or dropped into a gap. The fixture gives ring square 5 a
 * known centre and pass-through point and square 73 its hub places; place() stands recording
 * tokens on them, and a test then calls one square operation and compares positions or recorded
 * moves. Moves that take time are run by runTokens(), which steps the tokens' modifiers and not
 * the square's own.
 */
#include "screens/UIBoardPosition.h"

#include "BoardViewFixture.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "scene/ModifierWait.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

using namespace korvane;
using korvane::testing::BoardViewTest;
using korvane::testing::RecordingToken;
using tessaly2::Point;
using tessaly2::Ref;

namespace {

using Places = std::vector<Point>;

class UIBoardPositionTest : public BoardViewTest {
protected:
    UIBoardPositionTest()
    {
        // Hub layouts for one to three tokens.
        tessaly2::ConstantRegistry::create();
        // The order of the three layouts matters: the first serves one token, the second two and
        // the third three.
        Ref<tessaly2::Vector> layouts = new tessaly2::Vector("HUBPOSITIONS");
        for (const Places& places : {Places{{50, 20}}, Places{{40, 20}, {60, 20}},
                                     Places{{50, 10}, {40, 30}, {60, 30}}}) {
            auto* layout = static_cast<tessaly2::Vector*>(layouts->add(new tessaly2::Vector("")));
            for (const Point& p : places) {
                auto* place = static_cast<tessaly2::Node*>(layout->add(new tessaly2::Node("", "Place")));
                place->add(new tessaly2::Value("x", std::to_string(p.x), true));
                place->add(new tessaly2::Value("y", std::to_string(p.y), true));
            }
        }
        tessaly2::ConstantRegistry::storeVector(*layouts);
        makeBoard();
        square = board->getSquare(5);
        square->setCenter(30, 100);
        // Two pixels below the centre, so that a landing (y 102) can be told from a settled token
        // (y 100).
        square->setPassThrough(31, 102);
        hub = board->getSquare(73);
    }

    ~UIBoardPositionTest() override
    {
        // The tokens go first, while their players and the base class's board still exist.
        tokens.clear();
        flow = nullptr;
    }

    // A token of a player of its own standing on the square.
    RecordingToken& place(UIBoardPosition& on, int32_t x, int32_t y, float scale = 1.0f)
    {
        players.push_back(new GamePlayer("P" + std::to_string(players.size()), 0));
        tokens.push_back(new RecordingToken(players.back().get(), x, y, scale));
        // Adding a token does not lay the square out: it stays at (x, y) until a test calls an
        // operation that moves it.
        on.addToken(tokens.back().get());
        return *tokens.back();
    }

    // A game whose current player owns the token.
    void makeCurrent(const RecordingToken& token)
    {
        flow = GameFlow::create();
        flow->release();
        Ref<PlayerList> list = new PlayerList;
        // With one player in the list, the started game has no other to make current. A test that
        // needs its own token positions sets them after this call.
        list->add(token.getPlayer());
        flow->startGame(Ref<GameSettings>(new GameSettings).get(), Ref<GameProgress>(new GameProgress).get(),
                        list.get());
    }

    // The tokens' own modifiers, frame by frame.
    void runTokens(int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += 10)
            for (const auto& token : tokens)
                token->runModifiers(10);
    }

    static Point at(const RecordingToken& token) { return {token.getX(), token.getY()}; }

    std::vector<Ref<GamePlayer>> players;
    // These references keep the tokens alive; a square's own list hands out plain pointers.
    std::vector<Ref<RecordingToken>> tokens;
    Ref<GameFlow> flow;
    UIBoardPosition* square = nullptr;
    UIBoardPosition* hub = nullptr;
};

TEST_F(UIBoardPositionTest, AStackSettlesOnTheCentreEachTokenRaisedByTheHeightsBelowIt)
{
    RecordingToken& bottom = place(*square, 0, 0, 1.0f);
    RecordingToken& middle = place(*square, 10, 0, 1.0f);
    RecordingToken& top = place(*square, 20, 0, 0.9f);
    top.walking = true; // a walking token settles too
    // A token of scale 1 counts 20 pixels high, so the three settle at y 100, 100 - 20 = 80 and 80
    // - 20 = 60. The top token's own scale of 0.9 would matter only to a token above it. The
    // square gets one modifier per token.
    square->settleTokens(0);
    EXPECT_EQ(square->getModifiers().size(), 3u);
    runTokens(120);
    EXPECT_EQ(at(bottom), (Point{30, 100}));
    EXPECT_EQ(at(middle), (Point{30, 80}));
    EXPECT_EQ(at(top), (Point{30, 60}));

    // A delay beyond one token move waits for the rest first.
    bottom.setPosition(0, 0);
    square->settleTokens(250);
    // The token has not started after 140 ms and has arrived after 260 ms, so the delay of 250 ms
    // includes the move itself.
    runTokens(140);
    EXPECT_EQ(at(bottom), (Point{0, 0}));
    runTokens(120);
    EXPECT_EQ(at(bottom), (Point{30, 100}));
}

TEST_F(UIBoardPositionTest, LayingOutStacksByScaledHeightsAndPutsHubTokensOnTheirPlaces)
{
    RecordingToken& bottom = place(*square, 0, 0, 1.0f);
    RecordingToken& above = place(*square, 0, 0, 0.5f);
    RecordingToken& top = place(*square, 0, 0, 1.0f);
    square->layoutTokens();
    EXPECT_EQ(at(bottom), (Point{30, 100}));
    EXPECT_EQ(at(above), (Point{30, 80}));
    EXPECT_EQ(at(top), (Point{30, 70})); // 0.5 x 20 below it
    // One layout refreshes the token's scale and its picture once each.
    EXPECT_EQ(top.scaleUpdates, 1);
    EXPECT_EQ(top.compositions, 1);

    RecordingToken& first = place(*hub, 0, 0);
    RecordingToken& second = place(*hub, 0, 5);
    // Two tokens take the second layout, in the order of their y. The positions are set directly,
    // so that no slide is recorded.
    hub->layoutTokens();
    EXPECT_EQ(at(first), (Point{40, 20}));
    EXPECT_EQ(at(second), (Point{60, 20}));
    EXPECT_TRUE(first.slides.empty());
}

TEST_F(UIBoardPositionTest, ATokenLandsOnThePassThroughPointOrOnTopOfTheStackAndOnTheHubOnAHubPlace)
{
    // With nobody on the square the landing point is the pass-through point's y, not the centre's
    // 100.
    EXPECT_EQ(square->getLandingY(), 102);
    place(*square, 30, 100, 1.0f);
    place(*square, 30, 80, 0.5f);
    // The top token stands at y 80 and is 0.5 x 20 = 10 high, so the next one lands at 70.
    EXPECT_EQ(square->getLandingY(), 70);

    // Two on the hub, the arriving one far to the lower right: the third
    // layout's nearest place, never the stack rule (10 - 20).
    RecordingToken& first = place(*hub, 0, 0);
    RecordingToken& second = place(*hub, 0, 0);
    RecordingToken& arriving = place(*board->getSquare(1), 0, 0);
    makeCurrent(arriving); // the game's setup lays every square out
    EXPECT_EQ(at(first), (Point{40, 20}));
    EXPECT_EQ(at(second), (Point{60, 20}));
    first.setPosition(50, 10);
    second.setPosition(40, 30);
    arriving.setPosition(100, 100);
    // From (100, 100) the squared distances to the third layout's places are 10600 for (50, 10),
    // 8500 for (40, 30) and 6500 for (60, 30), so the last one wins.
    EXPECT_EQ(hub->getHubLandingX(), 60);
    EXPECT_EQ(hub->getLandingY(), 30);
    EXPECT_EQ(hub->getHubLandingY(), 30);
}

TEST_F(UIBoardPositionTest, OnTheHubAPlaceGoesToTheNearestTokenTheEarlierOneOfEquals)
{
    // The hub sorts by y: a, then b, both 10 from the place (50, 10).
    RecordingToken& b = place(*hub, 50, 20);
    RecordingToken& a = place(*hub, 50, 0);
    ASSERT_EQ(hub->getTokens()[0], &a);
    // The place (60, 30) is kept free for the arriving token, which leaves (50, 10) and (40, 30)
    // of the three-token layout. The first goes to a, the earlier of two equally near tokens, and
    // b gets what remains.
    hub->makeRoomOnHub(60, 30);
    EXPECT_EQ(a.slides, (std::vector<Point>{{50, 10}}));
    EXPECT_EQ(b.slides, (std::vector<Point>{{40, 30}}));

    // Back to the two places of two tokens, each waited for on the hub: b,
    // now at (40, 30), is the nearer to the first.
    hub->settleTokens(0);
    // From (40, 30) to (40, 20) is 10 pixels, from a's (50, 10) about 14, so b takes the first
    // place although a comes earlier in the list.
    EXPECT_EQ(b.slides.back(), (Point{40, 20}));
    EXPECT_EQ(a.slides.back(), (Point{60, 20}));
    EXPECT_EQ(hub->getModifiers().size(), 2u);
}

TEST_F(UIBoardPositionTest, StandingTokensStepTowardsTheFirstMarkerAndHubTokensToTheNearestOnes)
{
    square->markerPoints() = {{40.4f, 95.6f}, {0.0f, 0.0f}};
    RecordingToken& standing = place(*square, 30, 100);
    RecordingToken& walker = place(*square, 30, 80);
    walker.walking = true;
    square->makeWay(0);
    runTokens(120);
    // The marker (40.4, 95.6) is rounded to the nearest pixel, (40, 96). The walker is skipped, so
    // the square has a single modifier to wait for.
    EXPECT_EQ(at(standing), (Point{40, 96}));
    EXPECT_EQ(at(walker), (Point{30, 80}));
    EXPECT_EQ(square->getModifiers().size(), 1u);

    // Three standing hub tokens, two marker points: the third stays.
    hub->markerPoints() = {{20.0f, 20.0f}, {80.0f, 20.0f}};
    // On the hub each marker point takes the nearest token still free, so two points move two
    // tokens.
    RecordingToken& left = place(*hub, 30, 15);
    RecordingToken& right = place(*hub, 70, 16);
    RecordingToken& last = place(*hub, 50, 40);
    hub->makeWay(0);
    EXPECT_EQ(left.slides, (std::vector<Point>{{20, 20}}));
    EXPECT_EQ(right.slides, (std::vector<Point>{{80, 20}}));
    EXPECT_TRUE(last.slides.empty());
}

TEST_F(UIBoardPositionTest, TheTokensAboveTheLeavingOneDropIntoThePlaceBelowThem)
{
    RecordingToken& under = place(*square, 30, 100);
    RecordingToken& leaving = place(*square, 30, 80);
    RecordingToken& next = place(*square, 30, 60);
    RecordingToken& top = place(*square, 30, 40);
    // The stack already stands where the game's setup lays it out (y 100, 80, 60, 40), so starting
    // the game does not disturb it.
    makeCurrent(leaving);
    // The leaving token is still in the square's list here: its place in the list tells which
    // tokens are above it, and each of those takes the position of the one below.
    square->closeGap();
    EXPECT_TRUE(under.settles.empty());
    EXPECT_TRUE(leaving.settles.empty());
    EXPECT_EQ(next.settles, (std::vector<Point>{{30, 80}}));
    EXPECT_EQ(top.settles, (std::vector<Point>{{30, 60}}));

    // The top token leaving moves nothing.
    makeCurrent(top);
    square->closeGap();
    EXPECT_EQ(next.settles.size(), 1u);
    EXPECT_EQ(under.settles.size(), 0u);
}

TEST_F(UIBoardPositionTest, TheHubKeepsItsTokensByHeightAndAnyListLosesOnlyTheFirstOccurrence)
{
    RecordingToken& low = place(*hub, 0, 30);
    RecordingToken& high = place(*hub, 0, 10);
    // A smaller y comes first, whatever the order of adding.
    EXPECT_EQ(hub->getTokens(), (std::vector<BoardToken*>{&high, &low}));
    RecordingToken& a = place(*square, 0, 0);
    RecordingToken& b = place(*square, 0, 0);
    // The list is now a, b, a; removing a takes the front one and leaves b, a.
    square->addToken(&a);
    square->removeToken(&a);
    EXPECT_EQ(square->getTokens(), (std::vector<BoardToken*>{&b, &a}));
    // This token stands on the hub and not here, so removing it changes nothing.
    square->removeToken(&high);
    EXPECT_EQ(square->getTokens().size(), 2u);
}

} // namespace
