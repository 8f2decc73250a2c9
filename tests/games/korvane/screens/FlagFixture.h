/*
 * Builds a complete flag scene in memory for each test: the constants first, then the images, the
 * board view, a started game, and last the positioner, added under a node of the scene's root
 * layer. The square centres go to the board view through the written file, while a second tree
 * made in code gives the rules' graph its hub, roll, wedge and category entries. Both number the
 * squares alike, so one id serves view and rules. Teardown runs backwards: the positioner and the
 * flow go first, then the base class drops the board, the scene and the global objects.
 */
#pragma once
// The flags' tests: a board view standing at (100, 20) whose squares lie
// where a test needs them (the token's square 1 in the middle, square 2
// straight to its right, 3 straight to its left, 5 a wedge square of
// category 0, 6 a roll square, 73 the hub; every other square of category
// id mod 6), one player on square 1, and the flags' images in "scenegame":
// diagonal connectors kDiagonal, straight ones kStraight, banners 48 x 44
// with the margins 6 above and 10 below. The flag area is the whole
// 800 x 600 screen without a logo box unless a test says otherwise.

#include "BoardViewFixture.h"

#include "SurfaceFixtures.h"
#include "core/Node.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "rules/BoardGraph.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "screens/FlagPositioner.h"
#include "screens/UIFlags.h"

#include <map>
#include <string>
#include <vector>

namespace korvane::testing {

class FlagTest : public BoardViewTest {
protected:
    static constexpr tessaly2::Size kDiagonal{20, 24};
    static constexpr tessaly2::Size kStraight{8, 28};
    static constexpr int32_t kFlagW = 48;
    static constexpr int32_t kFlagH = 44;
    static constexpr int32_t kTop = 6;
    static constexpr int32_t kBottom = 10;
    static constexpr int32_t kBoardX = 100;
    static constexpr int32_t kBoardY = 20;
    static constexpr int32_t kWedgeSquare = 5;
    static constexpr int32_t kRollSquare = 6;
    // Comes to 880 ms. The first three terms equal the stretch times the constructor sets and the
    // fourth repeats the 250, so a change to those constants has to be made here as well.
    static constexpr int32_t kAppearMs = 200 + 250 + 180 + 250;

    FlagTest()
    {
        GameConstants& c = s_gameConstants;
        // The base constructor has already reset s_gameConstants and filled in the board's fields,
        // so only the flag fields are added here.
        setBounds({0, 0, 800, 600, 0, 0, 0, 0});
        c.flagTopOffset = kTop;
        c.flagBottomOffset = kBottom;
        c.flagFadeTime = 300;
        c.flagConnectorStretchTime = 200;
        c.flagStretchTimeIn = 250;
        c.flagStretchTimeOut = 180;

        // The map keeps a reference to each surface for the life of the fixture, so a test can
        // look an image up by id and compare it by address.
        auto keep = [this](const std::string& id, int32_t w, int32_t h, uint32_t pixel) {
            images[id] = makeSurface32(w, h, pixel);
        };
        // The index is the placement number, clockwise on the screen from the lower right: 0 lower
        // right, 1 straight down, 2 lower left, 3 upper left, 4 straight up, 5 upper right. Only 1
        // and 4 are straight, hence the other size for them.
        const char* const suffixes[] = {"BR", "BC", "BL", "TL", "TC", "TR"};
        for (const std::string code : {"0", "1", "2", "3", "4", "5", "H", "R"}) {
            for (int32_t p = 0; p < 6; ++p) {
                const tessaly2::Size size = p == 1 || p == 4 ? kStraight : kDiagonal;
                keep("FLAG_CONNECTOR_" + code + "_" + suffixes[p], size.w, size.h, 0xFF202020u);
            }
            keep("FLAG_CATEGORY_" + code, kFlagW, kFlagH, 0xFF3050F0u);
            keep("FLAG_CATEGORY_" + code + "_HIGHLIGHT", kFlagW, kFlagH, 0xFF80A0FFu);
            keep("WEDGE_CATEGORY_" + code, 32, 32, 0xFFF0B030u);
        }
        keep("WEDGE_SHADOW_LEFT", 40, 40, 0x80000000u);
        keep("WEDGE_SHADOW_RIGHT", 40, 40, 0x40000000u);
        keep("WEDGE_HIGHLIGHT", 64, 64, 0xFFFFFFFFu);
        std::map<std::string, tessaly2::Surface*> given;
        for (const auto& [id, image] : images)
            given[id] = image.get();
        giveImages(given);

        boardNode->setPosition(kBoardX, kBoardY);
        makeBoard(positions());
        flow = GameFlow::create(graph().get());
        flow->release(); // the holder keeps the caller's reference
        tessaly2::Ref<PlayerList> players = new PlayerList;
        players->add(new GamePlayer("P0", 0));
        tessaly2::Ref<GameSettings> settings = new GameSettings;
        settings->mode = GameMode::TIME_ATTACK;
        settings->wedgesNeeded = 6;
        flow->startGame(settings.get(), tessaly2::Ref<GameProgress>(new GameProgress).get(), players.get());
        // player() reads the flow's list, so this waits until startGame has been given the
        // players. The square is the point from which the flags' angles are measured.
        player().square = 1;

        positioner = FlagPositioner::create();
        flagsNode->addChild(positioner);
        scene->getRootLayer()->addChild(flagsNode.get());
    }

    ~FlagTest() override
    {
        // This runs ahead of the base destructor, so the scene and its removal task still exist.
        // The node is marked as removed before the global reference is dropped, and one removal
        // pass then takes it out of the tree, as dropBoard does for the board.
        if (positioner) {
            positioner->setRemoved(true);
            positioner = nullptr;
            FlagPositioner::destroy();
            scene->getRemovalTask()->update(0);
        }
        flow = nullptr;
    }

    // Writes all eight fields, so a second call leaves nothing of the earlier area behind. A test
    // may call it after the positioner is made: the next fit uses the new area.
    static void setBounds(const FlagBounds& b)
    {
        GameConstants& c = s_gameConstants;
        c.flagBoundsMinX = b.minX;
        c.flagBoundsMinY = b.minY;
        c.flagBoundsMaxX = b.maxX;
        c.flagBoundsMaxY = b.maxY;
        c.flagBoundsLogoMinX = b.logoMinX;
        c.flagBoundsLogoMinY = b.logoMinY;
        c.flagBoundsLogoMaxX = b.logoMaxX;
        c.flagBoundsLogoMaxY = b.logoMaxY;
    }

    // Board-view centres; the screen adds (kBoardX, kBoardY).
    static tessaly2::Point centre(int32_t id)
    {
        // Squares without a place of their own stand in a row, 20 apart: square 4 at (80, 500),
        // which is (180, 520) on the screen. Those of the row from 36 up lie to the right of the
        // 800 wide screen.
        switch (id) {
        case 1: return {300, 280};
        case 2: return {380, 280};
        case 3: return {220, 280};
        case kWedgeSquare: return {200, 400};
        case kRollSquare: return {450, 150};
        case BoardGraph::kHubId: return {300, 200};
        default: return {20 * id, 500};
        }
    }
    static tessaly2::Point screenPoint(int32_t id) { return {centre(id).x + kBoardX, centre(id).y + kBoardY}; }

    // Each pass-through point equals the centre, so a test has a single point per square to reckon
    // with.
    static std::string positions()
    {
        std::string xml = "<Vector id=\"positions\">";
        for (int32_t id = 1; id <= BoardGraph::kSquareCount; ++id) {
            const tessaly2::Point c = centre(id);
            xml += "<Position idPosition=\"" + std::to_string(id) + "\" centerx=\"" + std::to_string(c.x) +
                   "\" centery=\"" + std::to_string(c.y) + "\" passthroughx=\"" + std::to_string(c.x) +
                   "\" passthroughy=\"" + std::to_string(c.y) + "\"/>";
        }
        return xml + "</Vector>";
    }

    // The hub and the roll square leave the loop early and so carry no category. The neighbours
    // list stays empty, so tests name the target squares themselves.
    static tessaly2::Ref<BoardGraph> graph()
    {
        using tessaly2::Node;
        using tessaly2::Value;
        using tessaly2::Vector;
        tessaly2::Ref<Node> root = new Node("", "board");
        auto* list = static_cast<Vector*>(root->add(new Vector("positions")));
        for (int id = 1; id <= BoardGraph::kSquareCount; ++id) {
            auto* square = static_cast<Node*>(list->add(new Node("", "Position")));
            square->add(new Value("idPosition", std::to_string(id), true));
            if (id == BoardGraph::kHubId) {
                square->add(new Value("isHub", "true", true));
                continue;
            }
            if (id == kRollSquare) {
                square->add(new Value("isRoll", "true", true));
                continue;
            }
            if (id == kWedgeSquare)
                square->add(new Value("isWedge", "true", true));
            // The wedge square needs the exception, as 5 % 6 would make it category 5.
            square->add(new Value("category", std::to_string(id == kWedgeSquare ? 0 : id % 6), true));
        }
        root->add(new Vector("neighbours"));
        return new BoardGraph(*root);
    }

    GamePlayer& player() { return *flow->getPlayers()->get(0); }
    // The index follows the positioner's current list, which a fit sorts from top to bottom, so
    // the same index can name another flag afterwards.
    UIFlags& flag(size_t index) { return *positioner->getFlags().at(index); }

    tessaly2::Ref<GameFlow> flow;
    std::map<std::string, tessaly2::Ref<tessaly2::MemorySurface32>> images;
    tessaly2::Ref<tessaly2::GameNode> flagsNode = new tessaly2::GameNode();
    FlagPositioner* positioner = nullptr; // the global pointer's reference
};

} // namespace korvane::testing
