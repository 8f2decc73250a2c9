#pragma once
// The tokens' tests: a board view whose squares 1-10 run up the screen in a
// line (square i centred on (40 i, 520 - 40 i), its pass-through point 5
// pixels to the right), a board graph of the same line from the hub, 73,
// with square 3 a wedge square; square 24 stands level with y 100, so that
// the depth scale runs from there to square 6 (y 280). Token parts of the
// shadow's size in "scenegame", and a running game whose players stand
// where a test puts them.

#include "../rules/BoardFixture.h"
#include "BoardViewFixture.h"

#include "SurfaceFixtures.h"
#include "rules/BoardGraph.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "screens/UIToken.h"

#include <string>
#include <vector>

namespace korvane::testing {

class TokenTest : public BoardViewTest {
protected:
    static constexpr int32_t kShadowW = 8;
    static constexpr int32_t kShadowH = 10;
    static constexpr int32_t kWedgeSquare = 3;

    TokenTest()
    {
        std::map<std::string, tessaly2::Surface*> images;
        auto keep = [this, &images](const std::string& id, uint32_t pixel) {
            parts[id] = makeSurface32(kShadowW, kShadowH, pixel);
            images[id] = parts[id].get();
        };
        keep("TOKEN_SHADOW", 0x40000000u);
        for (int32_t color = 0; color < 6; ++color)
            keep("ADULT_TOKEN_COLOR" + std::to_string(color), 0xFF101010u * static_cast<uint32_t>(color + 1));
        for (int32_t category = 0; category < 6; ++category)
            keep("TOKEN_WEDGE_COLOR" + std::to_string(category), 0x00000000u);
        giveImages(images);
        makeBoard(positions());
        scene->getRootLayer()->addChild(tokenNode.get());
        flow = GameFlow::create(lineGraph().get());
        flow->release(); // the holder keeps the caller's reference
    }

    ~TokenTest() override
    {
        tokens.clear();
        flow = nullptr;
    }

    static int32_t centreX(int32_t id) { return 40 * id; }
    static int32_t centreY(int32_t id) { return 520 - 40 * id; }
    static tessaly2::Point passThrough(int32_t id) { return {centreX(id) + 5, centreY(id)}; }

    static std::string positions()
    {
        std::string xml = "<Vector id=\"positions\">";
        auto square = [&xml](int32_t id, int32_t x, int32_t y) {
            xml += "<Position idPosition=\"" + std::to_string(id) + "\" centerx=\"" + std::to_string(x) +
                   "\" centery=\"" + std::to_string(y) + "\" passthroughx=\"" + std::to_string(x + 5) +
                   "\" passthroughy=\"" + std::to_string(y) + "\"/>";
        };
        for (int32_t id = 1; id <= 10; ++id)
            square(id, centreX(id), centreY(id));
        square(24, 0, 100);
        square(73, 0, 520);
        return xml + "</Vector>";
    }

    // 73 - 1 - 2 - ... - 10.
    static tessaly2::Ref<BoardGraph> lineGraph()
    {
        return korvane::testing::board(lineFromHub(10), [](int id, tessaly2::Node& square) {
            if (id == kWedgeSquare) {
                setKey(square, "isWedge", "true");
                setKey(square, "category", "0");
            }
        });
    }

    // Players standing on the given squares, the game started; each player's
    // token shown, standing in its square's layout.
    void startGame(const std::vector<int32_t>& squares)
    {
        tessaly2::Ref<PlayerList> players = new PlayerList;
        for (size_t i = 0; i < squares.size(); ++i)
            players->add(new GamePlayer("P" + std::to_string(i), static_cast<int32_t>(i)));
        tessaly2::Ref<GameSettings> settings = new GameSettings;
        settings->mode = GameMode::TIME_ATTACK;
        settings->wedgesNeeded = 6;
        flow->startGame(settings.get(), tessaly2::Ref<GameProgress>(new GameProgress).get(), players.get());
        for (size_t i = 0; i < squares.size(); ++i) {
            GamePlayer* player = players->get(static_cast<int32_t>(i));
            player->square = squares[i];
            tokens.push_back(new UIToken(player));
            tokenNode->addChild(tokens.back().get());
            tokens.back()->setVisible(true);
        }
        for (int32_t id = 1; id <= UIBoard::kSquareCount; ++id)
            board->getSquare(id)->layoutTokens();
        flow->post(GameFlowEvent::BEGIN);
    }

    UIToken& token(size_t index) { return *tokens[index]; }
    GamePlayer& player(size_t index) { return *flow->getPlayers()->get(static_cast<int32_t>(index)); }

    tessaly2::Ref<GameFlow> flow;
    std::map<std::string, tessaly2::Ref<tessaly2::MemorySurface32>> parts;
    tessaly2::Ref<tessaly2::GameNode> tokenNode = new tessaly2::GameNode();
    std::vector<tessaly2::Ref<UIToken>> tokens;
};

} // namespace korvane::testing
