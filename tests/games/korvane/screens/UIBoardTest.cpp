/*
 * Checks the board view on a tiny 12 x 8 map: which square a click hits, how each square's pieces
 * are cut out of the pictures, and how the show, hide and category wheel animations run and
 * report. A test gives the images first and then makes the board from position data, since the
 * pieces are built from both. Completions go through record() into the shared list s_calls, which
 * tests poll while they run frames and clear between effects. The wheel tests seed the random
 * generator so that they can predict the drawn category.
 */
#include "screens/UIBoard.h"

#include "screens/AdditiveSprite.h"

#include "BoardViewFixture.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "graphics/Canvas.h"
#include "rules/BoardGraph.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/Random.h"
#include "scene/ModifierCycle.h"
#include "scene/ModifierPlaySound.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace korvane;
using korvane::testing::BoardViewTest;
using korvane::testing::makeSurface32;
using tessaly2::GameNode;
using tessaly2::Ref;
using tessaly2::Surface;

namespace {

// What the completions received, in order.
std::vector<std::pair<GameNode*, GameNode*>> s_calls;

// The handler is a plain function without state of its own, which is why its calls are kept in a
// list outside the fixture.
void record(GameNode* owner, GameNode* node)
{
    s_calls.emplace_back(owner, node);
}

// The red byte carries the square's number and a blue byte of 255 marks a marker pixel: square 2
// gives 0xFF020000, its marker 0xFF0200FF.
uint32_t mapPixel(int id, bool marker = false)
{
    return 0xFF000000u | static_cast<uint32_t>(id) << 16 | (marker ? 0xFFu : 0x00u);
}

// A 12 x 8 map: square 1 is an L over (0, 0, 6, 4) with a hole at (1, 1);
// square 2 fills (3, 2, 7, 4), so it owns the lower right of square 1's box.
// Square 1 has a marker pixel far outside its box, square 2 one inside.
Ref<tessaly2::MemorySurface32> fixtureMap()
{
    Ref<tessaly2::MemorySurface32> map = makeSurface32(12, 8, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            if (y < 2 || x < 2)
                map->row32(y)[x] = mapPixel(1);
    // Carries square 1's number with alpha 0, so the number alone must not make a pixel part of a
    // square.
    map->row32(1)[1] = 0x00010000u;
    for (int y = 2; y < 6; ++y)
        for (int x = 3; x < 10; ++x)
            map->row32(y)[x] = mapPixel(2);
    // Inside square 2's box, this pixel is both a marker and part of the square.
    map->row32(4)[5] = mapPixel(2, true);
    map->row32(7)[10] = mapPixel(1, true);
    map->row32(0)[11] = mapPixel(0);  // no square
    map->row32(1)[11] = mapPixel(80); // no square either
    return map;
}

// Every pixel tells where it came from: x, y and the picture's tag.
Ref<tessaly2::MemorySurface32> tagged(uint32_t tag)
{
    // The pixel (3, 1) with the tag 0x11, for example, is 0xFF030111, so a cut-out taken from the
    // wrong place or picture shows in its colour.
    Ref<tessaly2::MemorySurface32> image = makeSurface32(12, 8, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            image->row32(y)[x] = 0xFF000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 | tag;
    return image;
}

// The entry with the number 99 and the one without a number belong to no square, and the board has
// to pass over both.
const char* const kPositions = "<Vector id=\"positions\">"
                               "<Position idPosition=\"1\" centerx=\"3\" centery=\"1\" passthroughx=\"2\" passthroughy=\"2\"/>"
                               "<Position idPosition=\"2\" centerx=\"8\" centery=\"4\" passthroughx=\"7\" passthroughy=\"5\"/>"
                               "<Position idPosition=\"99\" centerx=\"1\" centery=\"1\"/>"
                               "<Position centerx=\"5\" centery=\"5\"/>"
                               "</Vector>";

// Holds the map and the four pictures for as long as a board uses them. A test can leave one
// picture out, and the board itself is made by the test, after the images are given.
class UIBoardTest : public BoardViewTest {
protected:
    UIBoardTest()
    {
        // The pictures' anchor 4 pixels left of the view's x 250: every
        // cut-out is drawn 4 pixels right of its place in the map.
        s_gameConstants.boardAnchorX = 246.0f;
        boardNode->setPosition(150, 10);
        // The list outlives each test, so calls left by an earlier one must go before this one
        // counts its own.
        s_calls.clear();
    }
    // The generator is global; without this a seed set by one test would carry over into the next.
    ~UIBoardTest() override { Random::destroy(); }

    void giveAllImages(const char* without = "")
    {
        // The image table gets plain pointers; the fixture's members own the surfaces.
        std::map<std::string, Surface*> images{{"BOARD", boardImage.get()},
                                               {"BOARD_EMPTY", emptyImage.get()},
                                               {"BOARD_EDGES", edgesImage.get()},
                                               {"BOARD_MAP", map.get()},
                                               {"BOARD_HIGHLIGHT", highlightImage.get()}};
        images.erase(without);
        giveImages(images);
    }

    // The square under the map pixel (x, y), as a click on the screen finds it.
    int32_t squareAtMap(int32_t x, int32_t y) const
    {
        // The board node stands at (150, 10) and the cut-outs 4 pixels further right, so the map
        // pixel (0, 0) is the screen point (154, 10).
        const UIBoardPosition* square = board->squareAt(150 + 4 + x, 10 + y);
        return square ? square->getId() : 0;
    }

    // The scene stands in as the owner, so a call shows up as the scene paired with the node that
    // reports.
    NodeCallback recorder() { return {scene.get(), &record}; }

    Ref<tessaly2::MemorySurface32> map = fixtureMap();
    Ref<tessaly2::MemorySurface32> boardImage = tagged(0x11);
    Ref<tessaly2::MemorySurface32> highlightImage = tagged(0x22);
    Ref<tessaly2::MemorySurface32> emptyImage = makeSurface32(12, 8, 0xFF333333u);
    Ref<tessaly2::MemorySurface32> edgesImage = makeSurface32(12, 8, 0x80FFFFFFu);
};

TEST_F(UIBoardTest, ASquareIsHitOnlyOnThePixelsThatTheMapGivesIt)
{
    giveAllImages();
    makeBoard(kPositions);
    const struct {
        int x, y;
        int32_t square;
    } clicks[] = {
        {0, 0, 1}, {5, 0, 1}, {0, 3, 1}, {1, 1, 0},  // the hole
        {4, 3, 2},                                   // square 1's box, square 2's rim
        {3, 2, 2}, {9, 5, 2}, {5, 4, 2},             // a marker inside the box counts
        {10, 7, 0}, {11, 0, 0}, {11, 1, 0}, {-1, 0, 0}, {12, 7, 0},
    };
    // The misses cover a clear pixel, square 1's marker outside its box, the numbers 0 and 80, and
    // points just outside the map on either side.
    for (const auto& click : clicks)
        EXPECT_EQ(squareAtMap(click.x, click.y), click.square) << click.x << ", " << click.y;
    // Hidden squares answer as well as shown ones.
    board->showNormalBoard();
    // The normal board shows one whole picture in place of the single squares, yet clicks must
    // still find them.
    EXPECT_FALSE(board->getSquare(1)->isVisible());
    EXPECT_EQ(squareAtMap(0, 0), 1);
}

TEST_F(UIBoardTest, EachSquareIsCutOutOfThePicturesAlongItsShapeAndPlacedOverIt)
{
    giveAllImages();
    makeBoard(kPositions);
    // The marker pixel at (10, 7) does not widen square 1's box.
    const UIBoardPosition& one = *board->getSquare(1);
    // Square 1's box starts at x 0 in the map and square 2's at x 3, so with the shift of 4 they
    // stand at 4 and 7.
    EXPECT_EQ(one.getX(), 4);
    EXPECT_EQ(one.getY(), 0);
    // If the marker at (10, 7) counted, the box would be 11 x 8.
    EXPECT_EQ(one.getSize(), (tessaly2::Size{6, 4}));
    EXPECT_EQ(board->getSquare(2)->getX(), 7);
    EXPECT_EQ(board->getSquare(2)->getY(), 2);
    EXPECT_EQ(board->getGlow(2)->getX(), 7);
    EXPECT_EQ(board->getHighlight(2)->getY(), 2);

    const auto at = [](const tessaly2::Sprite* sprite, int x, int y) { return sprite->getImage()->row32(y)[x]; };
    // Square 1's box starts at the map's corner, so its own pixel (3, 1) is also the picture's
    // pixel (3, 1). The glow is plain white whatever the picture holds.
    EXPECT_EQ(at(&one, 3, 1), 0xFF030111u);
    EXPECT_EQ(at(board->getHighlight(1), 3, 1), 0xFF030122u);
    EXPECT_EQ(at(board->getGlow(1), 3, 1), 0xFFFFFFFFu);
    // Square 2's pixel and the hole are clear in square 1's pieces.
    const tessaly2::Sprite* const pieces[] = {&one, board->getGlow(1), board->getHighlight(1)};
    for (const tessaly2::Sprite* piece : pieces) {
        // The pixel (4, 3) lies in square 1's box but belongs to square 2, and (1, 1) is the hole;
        // both must be clear, or a lit square would spill onto its neighbour.
        EXPECT_EQ(at(piece, 4, 3) >> 24, 0u);
        EXPECT_EQ(at(piece, 1, 1) >> 24, 0u);
    }
    // The clear part of the glow keeps its white colour and loses just its alpha.
    EXPECT_EQ(at(board->getGlow(1), 4, 3), 0x00FFFFFFu);
    // A square the map does not paint has no pieces.
    EXPECT_EQ(board->getSquare(3)->getImage(), nullptr);
    EXPECT_EQ(board->getGlow(3)->getImage(), nullptr);
    EXPECT_EQ(board->getHighlight(3)->getImage(), nullptr);
}

TEST_F(UIBoardTest, SquaresTakeTheirPointsFromTheBoardFileAndMarkersSpreadFromTheCentre)
{
    giveAllImages();
    makeBoard(kPositions);
    const UIBoardPosition& one = *board->getSquare(1);
    EXPECT_EQ(one.getCenterX(), 3);
    EXPECT_EQ(one.getCenterY(), 1);
    EXPECT_EQ(one.getPassThroughX(), 2);
    EXPECT_EQ(one.getPassThroughY(), 2);
    // The pixel (10, 7), moved 4 right to (14, 7), then 1.5 times as far
    // from the centre (3, 1).
    ASSERT_EQ(one.getMarkerPoints().size(), 1u);
    // x is 3 + 1.5 x (14 - 3) = 19.5 and y is 1 + 1.5 x (7 - 1) = 10. The results stay fractions;
    // nothing is rounded here.
    EXPECT_EQ(one.getMarkerPoints()[0].x, 19.5f);
    EXPECT_EQ(one.getMarkerPoints()[0].y, 10.0f);
    ASSERT_EQ(board->getSquare(2)->getMarkerPoints().size(), 1u);
    // The marker at (5, 4) moves to (9, 4), and 8 + 1.5 x (9 - 8) = 9.5.
    EXPECT_EQ(board->getSquare(2)->getMarkerPoints()[0].x, 9.5f);
    // Square 5 has no entry of its own and keeps 0; the entry without a number, centred on (5, 5),
    // must not end up here.
    EXPECT_EQ(board->getSquare(5)->getCenterX(), 0);
    EXPECT_EQ(board->getSquare(1)->getParent(), board);
}

TEST_F(UIBoardTest, ABoardWithoutAnyOfItsFivePicturesDrawsNothingAndTheMapsAbsenceHitsNothing)
{
    for (const char* missing : {"BOARD", "BOARD_EMPTY", "BOARD_EDGES", "BOARD_MAP", "BOARD_HIGHLIGHT"}) {
        giveAllImages(missing);
        makeBoard(kPositions);
        board->playShowAnimation(false, recorder());
        frame(10);
        // The completion still comes, once, although nothing can be drawn: a caller waiting for it
        // is not left hanging.
        EXPECT_EQ(s_calls.size(), 1u) << missing;
        // Large enough to hold the board's whole area, which starts at (154, 10) and is 12 x 8, so
        // anything drawn would be found.
        Ref<tessaly2::MemorySurface32> screen = makeSurface32(200, 40, 0);
        Ref<tessaly2::Canvas> canvas = screen->createCanvas();
        scene->getRootLayer()->draw(*canvas);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                ASSERT_EQ(screen->row32(y)[x], 0u) << missing << " at " << x << ", " << y;
        // The map gives the squares their shapes, whatever else is missing.
        EXPECT_EQ(squareAtMap(0, 0), std::string(missing) == "BOARD_MAP" ? 0 : 1) << missing;
        // The next round makes a new board from another set of images, so this one has to go
        // first.
        dropBoard();
        s_calls.clear();
    }
}

TEST_F(UIBoardTest, TheBoardRegistersOnceAndCollectsTargetsUntilATokenLandsWhichStopsThePulsing)
{
    giveAllImages();
    makeBoard(kPositions);
    GameEventHub& hub = *GameEventHub::instance();
    // A second registration would deliver each event twice and double the targets collected below.
    EXPECT_EQ(std::count(hub.getPlayerListeners().begin(), hub.getPlayerListeners().end(), board), 1);
    EXPECT_EQ(std::count(hub.getGameListeners().begin(), hub.getGameListeners().end(), board), 1);

    for (int roll = 0; roll < 2; ++roll)
        hub.sendPlayerEvent(std::make_unique<PlayerEventTargets>(3, nullptr, std::vector<int32_t>{1, 2}));
    // The lists of two rolls are appended as they come, duplicates included.
    EXPECT_EQ(board->getTargets(), (std::vector<int32_t>{1, 2, 1, 2}));
    board->pulseTargets(-1);
    // Square 1 is listed twice and pulses once.
    ASSERT_EQ(board->getHighlight(1)->getModifiers().size(), 1u);
    // The single modifier is a cycle, so the pulse repeats until something removes it.
    EXPECT_NE(tessaly2::kindCast<tessaly2::ModifierCycle>(board->getHighlight(1)->getModifiers()[0].get()), nullptr);
    EXPECT_TRUE(board->getHighlight(3)->getModifiers().empty());
    // The alpha is read at a point of the pulse where the highlight is nearly full.
    run(600);
    EXPECT_GT(board->getHighlight(1)->getAlpha(), 200);

    // On the hub without a game: no wheel.
    Ref<tessaly2::Node> hubData = new tessaly2::Node("", "Position");
    hubData->add(new tessaly2::Value("idPosition", "73", true));
    hubData->add(new tessaly2::Value("isHub", "true", true));
    Ref<BoardPosition> hubSquare = new BoardPosition(*hubData);
    auto landed = std::make_unique<PlayerEventData>(PlayerEventId::TOKEN_LANDED);
    landed->to = hubSquare.get();
    hub.sendPlayerEvent(std::move(landed));
    // The landing clears the collected targets, removes the pulse and sets the highlights back to
    // alpha 0, so none is left half lit.
    EXPECT_TRUE(board->getTargets().empty());
    for (int32_t id = 1; id <= 2; ++id) {
        EXPECT_EQ(board->getHighlight(id)->getAlpha(), 0);
        EXPECT_TRUE(board->getHighlight(id)->getModifiers().empty());
    }
    EXPECT_FALSE(board->isFinalRunStarted());
}

TEST_F(UIBoardTest, EmptyStepListsShowTheBoardAfterItsPopAndReportTheOtherEffectsAtTheNextUpdate)
{
    giveAllImages();
    makeBoard(kPositions);
    // The position data has no step lists, so the board's pop is all there is to wait for.
    board->playShowAnimation(true, recorder());
    // The two sounds' node comes last; the rims are drawn over the squares.
    GameNode* last = board->getFirstChild();
    while (last->getNextSibling())
        last = last->getNextSibling();
    ASSERT_EQ(last->getModifiers().size(), 4u);
    EXPECT_NE(tessaly2::kindCast<tessaly2::ModifierPlaySound>(last->getModifiers()[1].get()), nullptr);
    EXPECT_NE(tessaly2::kindCast<tessaly2::ModifierPlaySound>(last->getModifiers()[3].get()), nullptr);
    EXPECT_TRUE(board->getEmptyBoardSprite()->isVisible());
    // The pop starts from a picture of width 0.
    EXPECT_EQ(board->getEmptyBoardSprite()->getDisplayRect()->w, 0);

    const int32_t shown = runUntil([] { return !s_calls.empty(); }, 1000);
    // The report comes with the end of the pop, about 500 ms after the start.
    EXPECT_GE(shown, 500);
    EXPECT_LE(shown, 530);
    EXPECT_EQ(s_calls[0], (std::pair<GameNode*, GameNode*>{scene.get(), board}));
    // The full board replaces the empty one with the report or soon after, so one more frame is
    // run before the sprites are checked.
    frame(10);
    EXPECT_TRUE(board->getBoardSprite()->isVisible());
    EXPECT_FALSE(board->getEmptyBoardSprite()->isVisible());
    EXPECT_TRUE(board->getEdgesSprite()->isVisible());
    // Without a display rectangle the sprite is back at its own size, the pop's scaling gone.
    EXPECT_EQ(board->getEdgesSprite()->getDisplayRect(), nullptr);
    EXPECT_FALSE(board->getSquare(1)->isVisible());

    // The hide animation shrinks the board at once.
    s_calls.clear();
    board->playHideAnimation(true, recorder());
    run(30);
    ASSERT_NE(board->getEmptyBoardSprite()->getDisplayRect(), nullptr);
    EXPECT_LT(board->getEmptyBoardSprite()->getDisplayRect()->w, 12);
    // With the 30 ms already run, the hide animation takes at least 500 ms, like the pop.
    EXPECT_GE(runUntil([] { return !s_calls.empty(); }, 1000), 470);
    frame(10);
    EXPECT_FALSE(board->getEdgesSprite()->isVisible());

    s_calls.clear();
    board->playWonWedgeAnimation(recorder());
    // With no steps to play, the report comes in the first frame of 10 ms. It is not sent from
    // inside the call, so a caller can finish its own work first.
    EXPECT_EQ(runUntil([] { return !s_calls.empty(); }, 100), 10);
    s_calls.clear();
    board->playShowTokenAnimation(recorder());
    EXPECT_EQ(runUntil([] { return !s_calls.empty(); }, 100), 10);
}

TEST_F(UIBoardTest, WithoutAnimationTheBoardShowsAndReportsAtOnceAndSilently)
{
    giveAllImages();
    makeBoard(kPositions);
    board->playShowAnimation(false, recorder());
    // The single squares stay shown until the first update, which reports and swaps in the full
    // picture.
    EXPECT_TRUE(board->getSquare(2)->isVisible());
    GameNode* last = board->getFirstChild();
    while (last->getNextSibling())
        last = last->getNextSibling();
    // The rims are still the last child, so no node for sounds has been added behind them.
    EXPECT_EQ(last, board->getEdgesSprite());
    EXPECT_EQ(runUntil([] { return !s_calls.empty(); }, 100), 10);
    EXPECT_TRUE(board->getBoardSprite()->isVisible());
    EXPECT_FALSE(board->getSquare(2)->isVisible());

    board->playHideAnimation(false, recorder());
    // Hiding without animation takes effect inside the call: no frame is run before these checks.
    EXPECT_FALSE(board->getEdgesSprite()->isVisible());
    EXPECT_FALSE(board->getBoardSprite()->isVisible());
}

TEST_F(UIBoardTest, ACompletionRunsOnlyWithBothOwnerAndHandler)
{
    giveAllImages();
    makeBoard(kPositions);
    // One callback lacks its owner and the other its handler; neither may be called, but the
    // effects themselves still run, as the shown board proves.
    board->playShowAnimation(false, {nullptr, &record});
    board->playWonWedgeAnimation({scene.get(), nullptr});
    run(100);
    EXPECT_TRUE(s_calls.empty());
    EXPECT_TRUE(board->getBoardSprite()->isVisible());
}

TEST_F(UIBoardTest, TheShowAnimationBuildsTheBoardStepByStepWithAFlashOfEachSquaresGlow)
{
    giveAllImages();
    // Square 2 has the later step, so it must appear after square 1.
    makeBoard(std::string(kPositions) + stepList("animation_show", {{1, 0}, {2, 3}}) +
              "<Vector id=\"animation_show_extra\"/>");
    board->playShowAnimation(true, recorder());
    UIBoardPosition& one = *board->getSquare(1);
    UIBoardPosition& two = *board->getSquare(2);
    EXPECT_FALSE(one.isVisible());
    // Frames of 5 ms pin the start of each step down more closely than the usual 10.
    const int32_t first = runUntil([&] { return one.isVisible(); }, 1000, 5);
    // The squares wait for the empty board's pop of about 500 ms before the first one appears.
    EXPECT_GE(first, 545);
    EXPECT_LE(first, 570);
    EXPECT_EQ(one.getAlpha(), 255);
    EXPECT_FALSE(two.isVisible());
    const int32_t second = runUntil([&] { return two.isVisible(); }, 1000, 5);
    EXPECT_GE(second, 45);
    EXPECT_LE(second, 70);
    // The glow is already lit in the frame in which its square appears.
    EXPECT_GT(board->getGlow(2)->getAlpha(), 0);
    EXPECT_GE(runUntil([] { return !s_calls.empty(); }, 1000, 5), 0);
    // Each glow has flashed within 100 ms of its step's start.
    run(100);
    EXPECT_EQ(board->getGlow(1)->getAlpha(), 0);
    EXPECT_EQ(board->getGlow(2)->getAlpha(), 0);
}

// Sets up a short wheel of two circles and a seeded generator, so that a test can name the chosen
// square beforehand and see the whole run in little simulated time.
class UIBoardWheelTest : public UIBoardTest {
protected:
    UIBoardWheelTest()
    {
        GameConstants& k = s_gameConstants;
        k.wofInitialFadeTime = 20;
        k.wofInitialHighlightTime = 20;
        k.wofInitialDelayBetweenWedges = 20;
        k.wofAddedFadeTime = 10;
        k.wofAddedDelayHighlights = 10;
        k.wofAddedDelayBetweenWedges = 10;
        // The light passes all wedge squares twice, the second time slowing down, before the last,
        // partial circle to the chosen one.
        k.wofCircleCount = 2;
        k.wofCirclesBeforeSlowingDown = 1;
        Random::create()->setSeed(kSeed);
        giveAllImages();
        makeBoard(kPositions);
    }

    static int32_t drawnCategory()
    {
        // A second generator with the same seed repeats the wheel's draw. This holds only while
        // the wheel's draw is the first one taken from the global generator after seeding.
        Random generator(kSeed);
        // The number is made unsigned before the remainder, since a negative one would give a
        // negative category.
        return static_cast<int32_t>(static_cast<uint32_t>(generator.nextInt()) % 6u);
    }

    // Runs until the report and a while after; the wedge squares in the
    // order their lights came on.
    std::vector<int32_t> runWheel()
    {
        // A square is noted when its highlight goes from dark to lit, not for every frame it stays
        // lit, so one pass of the light gives one entry. The list of calls must be empty at the
        // start, or the loop ends at once.
        std::vector<int32_t> lit;
        std::map<int32_t, bool> on;
        for (int32_t t = 0; t < 20000 && s_calls.empty(); t += 10) {
            for (const int32_t id : UIBoard::kWheelOrder) {
                const bool now = board->getHighlight(id)->getAlpha() > 0;
                if (now && !on[id])
                    lit.push_back(id);
                on[id] = now;
            }
            frame(10);
        }
        // The extra time lets the last fades finish and would bring out a second report.
        run(3000);
        return lit;
    }

    static constexpr int64_t kSeed = 20261219;
};

TEST_F(UIBoardWheelTest, TheLightRunsRoundTheWedgeSquaresAndEndsOnceOnTheDrawnCategory)
{
    board->startCategoryWheel(scene.get(), &record);
    EXPECT_TRUE(board->isFinalRunStarted());
    const int32_t chosen = UIBoard::kWheelOrder[static_cast<size_t>(drawnCategory())];
    // The result is fixed when the wheel starts; the running light only leads up to it.
    EXPECT_EQ(board->getChosenSquare(), chosen);
    EXPECT_TRUE(board->getEmptyBoardSprite()->isVisible());
    EXPECT_FALSE(board->getBoardSprite()->isVisible());

    const std::vector<int32_t> lit = runWheel();
    std::vector<int32_t> expected;
    // Two full circles of six and then a partial one that includes the chosen square: the category
    // 0 gives 12 + 1 = 13 lights, the category 5 gives 12 + 6 = 18.
    for (int circle = 0; circle < 2; ++circle)
        expected.insert(expected.end(), UIBoard::kWheelOrder.begin(), UIBoard::kWheelOrder.end());
    for (const int32_t id : UIBoard::kWheelOrder) {
        expected.push_back(id);
        if (id == chosen)
            break;
    }
    EXPECT_EQ(lit, expected);
    ASSERT_EQ(s_calls.size(), 1u);
    // The wheel reports with the chosen square's highlight, where the show animation reports with
    // the board.
    EXPECT_EQ(s_calls[0], (std::pair<GameNode*, GameNode*>{scene.get(), board->getHighlight(chosen)}));
    // The chosen square stays fully visible while square 1, for one, has faded out.
    EXPECT_EQ(board->getSquare(chosen)->getAlpha(), 255);
    for (const int32_t id : UIBoard::kWheelOrder)
        EXPECT_EQ(board->getHighlight(id)->getAlpha(), 0) << id;
    EXPECT_EQ(board->getSquare(1)->getAlpha(), 0);
    // The wheel leaves nothing behind in the scene's animation tree.
    EXPECT_EQ(scene->getAnimationTree()->getTreeFirstChild(), nullptr);

    // After the answer the faded squares come back and the full board returns.
    board->fadeInHiddenSquares();
    run(350);
    EXPECT_EQ(board->getSquare(1)->getAlpha(), 255);
    EXPECT_TRUE(board->getBoardSprite()->isVisible());
    // Square 1 has its full alpha again but is hidden, because the whole picture now shows it.
    EXPECT_FALSE(board->getSquare(1)->isVisible());
}

TEST_F(UIBoardWheelTest, ABoardWithoutTheDrawnCategoryOnAWedgeSquareChoosesTheWheelsOwnSquare)
{
    // Wedge squares without categories.
    Ref<tessaly2::Node> data = new tessaly2::Node("", "board");
    auto* positions = static_cast<tessaly2::Vector*>(data->add(new tessaly2::Vector("positions")));
    for (int id = 1; id <= 73; ++id) {
        auto* square = static_cast<tessaly2::Node*>(positions->add(new tessaly2::Node("", "Position")));
        square->add(new tessaly2::Value("idPosition", std::to_string(id), true));
        // Marks the squares 6, 12, 18, 24, 30 and 36 as wedge squares, without saying which
        // category each has.
        if (id % 6 == 0 && id <= 36)
            square->add(new tessaly2::Value("isWedge", "true", true));
    }
    Ref<BoardGraph> graph = new BoardGraph(*data);
    Ref<GameFlow> flow = GameFlow::create(graph.get());
    flow->release();

    board->startCategoryWheel(scene.get(), &record);
    // No square matches the drawn category, so the wheel falls back on its own order, with the
    // category as the index.
    EXPECT_EQ(board->getChosenSquare(), UIBoard::kWheelOrder[static_cast<size_t>(drawnCategory())]);
    runWheel();
    EXPECT_EQ(s_calls.size(), 1u);
    // The flow and the graph are locals and end with this test, before the fixture does, so the
    // board is taken down while they still exist.
    dropBoard();
}

TEST_F(UIBoardWheelTest, ANewWheelEndsTheRunningOneAndLeavingTheGameEndsItWithoutAReport)
{
    board->startCategoryWheel(scene.get(), &record);
    run(200);
    // The first wheel is 200 ms into its run; had it gone on, it would have added a report of its
    // own.
    board->startCategoryWheel(scene.get(), &record);
    runWheel();
    EXPECT_EQ(s_calls.size(), 1u);

    s_calls.clear();
    board->startCategoryWheel(scene.get(), &record);
    run(300);
    dropBoard();
    // As long as the limit runWheel() allows a whole wheel, so a report from a surviving one would
    // have come by now.
    run(20000);
    EXPECT_TRUE(s_calls.empty());
    EXPECT_EQ(scene->getAnimationTree()->getTreeFirstChild(), nullptr);
}

TEST_F(UIBoardWheelTest, ALandingOnTheHubStartsTheWheelOnlyWithTheWedgesNeeded)
{
    board->setFinalCategoryHandler(scene.get(), &record);
    Ref<BoardGraph> graph = BoardGraph::fromFile(folder.file("none.xml"));
    Ref<GameFlow> flow = GameFlow::create(graph.get());
    flow->release();
    Ref<PlayerList> players = new PlayerList;
    auto* ann = new GamePlayer("Ann", 0);
    // Two wedges: one too few for the first case below and just enough for the second.
    ann->setWedge(0, true);
    ann->setWedge(4, true);
    players->add(ann);
    Ref<GameSettings> settings = new GameSettings;
    Ref<GameProgress> progress = new GameProgress;
    flow->startGame(settings.get(), progress.get(), players.get());

    Ref<tessaly2::Node> hubData = new tessaly2::Node("", "Position");
    hubData->add(new tessaly2::Value("isHub", "true", true));
    const Ref<BoardPosition> hubSquare = new BoardPosition(*hubData);
    // The case that must not start the wheel comes first, so a flag left set by the other one
    // cannot spoil it.
    for (const auto& [needed, starts] : {std::pair{3, false}, std::pair{2, true}}) {
        // The settings are changed after the game has started, so the number needed has to be read
        // at the landing.
        settings->wedgesNeeded = needed;
        board->pulseTargets(-1);
        PlayerEventData landed(PlayerEventId::TOKEN_LANDED);
        landed.to = hubSquare.get();
        // The landing is handed straight to the board, so the event can stay on the stack.
        board->onTokenLanded(landed);
        EXPECT_EQ(board->isFinalRunStarted(), starts) << needed;
    }
    runWheel();
    EXPECT_EQ(s_calls.size(), 1u);
    // The wheel was started by the landing and not by the test, so its report goes to the owner
    // set with setFinalCategoryHandler().
    EXPECT_EQ(s_calls[0].first, scene.get());
    dropBoard();
}

} // namespace
