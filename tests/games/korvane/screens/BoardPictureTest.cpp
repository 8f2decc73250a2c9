// The board view built from the media set the build makes: its pictures,
// its board file and the property files. A player's view of it is written
// into the build tree (board-view.png) for a person to look at.

#include "screens/UIBoard.h"

#include "BoardViewFixture.h"
#include "core/ObjectFactory.h"
#include "graphics/Canvas.h"
#include "graphics/ImageDecoding.h"
#include "platform/PngWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace korvane;
using korvane::testing::BoardViewTest;
using korvane::testing::makeSurface32;
using tessaly2::Ref;

namespace {

// Ends in a slash, so a file name can be appended directly.
const std::string kImages = std::string(KORVANE_GENERATED_MEDIA_DIR) + "/images/";

class BoardPictureTest : public BoardViewTest {
protected:
    // The steps depend on each other: the classes, factory and registry must exist before the
    // property file's objects are created, and the pictures are handed over before the board is
    // built from its XML.
    BoardPictureTest()
    {
        tessaly2::registerEngineClasses();
        tessaly2::ObjectFactory::create();
        tessaly2::ConstantRegistry::create();
        Ref<tessaly2::DataFile> properties = new tessaly2::DataFile(KORVANE_PROPERTIES_DIR "/default.xml");
        properties->load();
        tessaly2::ObjectFactory::instance()->createObjects(*properties);
        loadGameConstants();
        for (const char* id : {"BOARD", "BOARD_EMPTY", "BOARD_EDGES", "BOARD_MAP", "BOARD_HIGHLIGHT"}) {
            std::string name = id;
            // The files carry the ids in lower case: BOARD_EMPTY is read from board_empty.png.
            std::transform(name.begin(), name.end(), name.begin(), [](char c) { return std::tolower(c); });
            m_images[id] = tessaly2::loadPngFile(kImages + name + ".png");
        }
        std::map<std::string, tessaly2::Surface*> given;
        // Plain pointers are passed on here; m_images holds the references for as long as the
        // fixture lives.
        for (const auto& [id, image] : m_images)
            given[id] = image.get();
        giveImages(given);
        board = UIBoard::create(KORVANE_BOARD_XML);
        // Where the game scene puts it: the 500-pixel board centred on the screen.
        boardNode->setPosition(150, 0);
        boardNode->addChild(board);
    }
    ~BoardPictureTest() override { tessaly2::ObjectFactory::destroy(); }

    // Draws into a new surface on each call, so earlier pictures stay unchanged and can be
    // compared. If the background file cannot be loaded, the plain colour remains behind the
    // board.
    Ref<tessaly2::MemorySurface32> screenshot(uint32_t background = 0xFF000000u)
    {
        Ref<tessaly2::MemorySurface32> screen = makeSurface32(800, 600, background);
        if (Ref<tessaly2::MemorySurface32> back = tessaly2::loadPngFile(kImages + "background_game.png")) {
            Ref<tessaly2::Canvas> canvas = screen->createCanvas();
            canvas->copyImage(back.get(), {0, 0}, back->bounds());
        }
        Ref<tessaly2::Canvas> canvas = screen->createCanvas();
        scene->getRootLayer()->draw(*canvas);
        return screen;
    }

    std::map<std::string, Ref<tessaly2::MemorySurface32>> m_images;
};

TEST_F(BoardPictureTest, EverySquaresCentreHitsItAndTheHubPlacesAndMarkersLieOnTheHub)
{
    // A picture that failed to load is null in the map. Stopping here names the missing id instead
    // of failing later in the hit tests.
    for (const auto& [id, image] : m_images)
        ASSERT_TRUE(image) << id;
    for (int32_t id = 1; id <= UIBoard::kSquareCount; ++id) {
        const UIBoardPosition& square = *board->getSquare(id);
        // Square centres are relative to the board, while squareAt takes screen coordinates. The
        // board stands at x = 150 and y = 0, so only x needs the offset.
        const UIBoardPosition* hit = board->squareAt(150 + square.getCenterX(), square.getCenterY());
        // Compares addresses: the hit must be this very square, not a neighbour that overlaps its
        // centre.
        EXPECT_EQ(hit, &square) << id;
        EXPECT_FALSE(square.getMarkerPoints().empty()) << id;
    }
    // Four players at most: every layout's places and as many markers.
    const UIBoardPosition& hub = *board->getSquare(UIBoard::kHubId);
    EXPECT_GE(hub.getMarkerPoints().size(), 4u);
    for (const tessaly2::PointF& marker : hub.getMarkerPoints())
        EXPECT_EQ(board->squareAt(150 + tessaly2::roundToInt(marker.x), tessaly2::roundToInt(marker.y)), &hub);
    for (int32_t tokens = 1; tokens <= 4; ++tokens) {
        const std::vector<tessaly2::Point> places = UIBoardPosition::getHubPlaces(tokens);
        for (const tessaly2::Point& place : places)
            EXPECT_EQ(board->squareAt(150 + place.x, place.y), &hub) << tokens << ": " << place.x << ", " << place.y;
        // Compares each place with the one before it, so two tokens next to each other in the list
        // cannot share a spot.
        for (size_t i = 1; i < places.size(); ++i)
            EXPECT_FALSE(places[i] == places[i - 1]) << tokens;
    }
}

TEST_F(BoardPictureTest, TheSquaresCutOutsLieExactlyOverTheFullBoard)
{
    board->playShowAnimation(false);
    const Ref<tessaly2::MemorySurface32> pieces = screenshot();
    board->showNormalBoard();
    const Ref<tessaly2::MemorySurface32> whole = screenshot();
    // The cut-outs' edges are the map's hard ones where the full board's are
    // smooth; the rims cover most of them.
    int32_t differing = 0;
    for (int32_t y = 0; y < 600; ++y) {
        for (int32_t x = 0; x < 800; ++x) {
            const uint32_t a = pieces->row32(y)[x];
            const uint32_t b = whole->row32(y)[x];
            // Shifts of 0, 8 and 16 take blue, green and red and leave out alpha. The channels are
            // converted to int before subtracting, since an unsigned difference would wrap when b
            // is larger. The break counts a pixel once even if several channels differ by more
            // than 24.
            for (int shift = 0; shift < 24; shift += 8) {
                if (std::abs(static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu)) > 24) {
                    ++differing;
                    break;
                }
            }
        }
    }
    // 480000 pixels divided by 200 allows fewer than 2400 differing ones, half a percent of the
    // screen.
    EXPECT_LT(differing, 800 * 600 / 200);
}

TEST_F(BoardPictureTest, TheBoardBuildsUpAndItsTargetsPulseForThePlayerToSee)
{
    // The callback captures nothing, so it reaches the flag through static storage. The flag is
    // reset separately because a static keeps its value if the test runs again in the same
    // process.
    static bool shown = false;
    shown = false;
    board->playShowAnimation(true, {scene.get(), [](tessaly2::GameNode*, tessaly2::GameNode*) { shown = true; }});
    // Half built: the spokes are up, the ring's glows flash.
    run(880);
    const std::string folder = KORVANE_TEST_OUTPUT_FOLDER;
    const Ref<tessaly2::MemorySurface32> building = screenshot();
    EXPECT_TRUE(tessaly2::platform::writePng(folder + "/board-view-building.png", building->row32(0), 800, 600,
                                             building->getPitch()));
    ASSERT_GT(runUntil([] { return shown; }, 3000), 0);
    run(20);
    board->addTargets({4, 34, 40, 73});
    board->pulseTargets(-1);
    run(600);
    const Ref<tessaly2::MemorySurface32> screen = screenshot();
    // A lit target is brighter than the same square unlit.
    const UIBoardPosition& target = *board->getSquare(40);
    // Read before the highlight is hidden. The board's offset of 150 is added by hand, as the
    // picture covers the whole screen.
    const uint32_t lit = screen->row32(target.getCenterY())[150 + target.getCenterX()];
    // Hiding this one highlight without running any more time keeps the rest of the scene as it
    // was, so a difference at the centre comes from the highlight.
    board->getHighlight(40)->setAlpha(0);
    const Ref<tessaly2::MemorySurface32> unlit = screenshot();
    const uint32_t plain = unlit->row32(target.getCenterY())[150 + target.getCenterX()];
    // The sum of the three channels ranges from 0 to 765; the lit square has to exceed the unlit
    // one by more than 30.
    const auto brightness = [](uint32_t p) { return ((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu); };
    EXPECT_GT(brightness(lit), brightness(plain) + 30);
    // Writes the earlier picture, in which the highlight on square 40 is still visible.
    EXPECT_TRUE(tessaly2::platform::writePng(folder + "/board-view.png", screen->row32(0), 800, 600, screen->getPitch()));
}

} // namespace
