// The tokens on the board of the media set: a walk along the ring past
// another token, drawn by the token renderer as a player sees it. The
// pictures before and after the walk and its trail (the tokens drawn every
// 80 ms over the board) are written into the build tree
// (token-walk-before.png, token-walk-after.png, token-walk.png).

#include "screens/TokenRenderer.h"
#include "screens/UIToken.h"

#include "MediaBoardFixture.h"
#include "rules/BoardGraph.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korvane;
using tessaly2::Ref;

namespace {

std::vector<std::string> tokenImages()
{
    std::vector<std::string> ids = {"TOKEN_SHADOW", "TOKEN_COLOR_NONE"};
    for (int32_t i = 0; i < 6; ++i) {
        ids.push_back("ADULT_TOKEN_COLOR" + std::to_string(i));
        ids.push_back("TOKEN_WEDGE_COLOR" + std::to_string(i));
    }
    return ids;
}

class TokenPictureTest : public korvane::testing::MediaBoardTest {
protected:
    TokenPictureTest() : MediaBoardTest(tokenImages())
    {
        for (GameNode* node : {tokenNode.get(), rendererNode.get()}) {
            node->setPosition(kBoardX, 0);
            scene->getRootLayer()->addChild(node);
        }
        board->showNormalBoard();
        const Ref<BoardGraph> graph = BoardGraph::fromFile(KORVANE_BOARD_XML);
        flow = GameFlow::create(graph.get());
        flow->release(); // the holder keeps the caller's reference
    }
    ~TokenPictureTest() override
    {
        renderer->setRemoved(true);
        TokenRenderer::destroy();
        tokens.clear();
        flow = nullptr;
    }

    using GameNode = tessaly2::GameNode;

    void startGame(const std::vector<int32_t>& squares)
    {
        Ref<PlayerList> players = new PlayerList;
        for (size_t i = 0; i < squares.size(); ++i)
            players->add(new GamePlayer(std::string(1, static_cast<char>('A' + i)), static_cast<int32_t>(i)));
        Ref<GameSettings> settings = new GameSettings;
        settings->mode = GameMode::TIME_ATTACK;
        settings->wedgesNeeded = 6;
        flow->startGame(settings.get(), Ref<GameProgress>(new GameProgress).get(), players.get());
        for (size_t i = 0; i < squares.size(); ++i) {
            players->get(static_cast<int32_t>(i))->square = squares[i];
            tokens.push_back(new UIToken(players->get(static_cast<int32_t>(i))));
            tokenNode->addChild(tokens.back().get());
            tokens.back()->playAppearAnimation(false);
        }
        renderer = TokenRenderer::create();
        rendererNode->addChild(renderer);
        flow->post(GameFlowEvent::BEGIN);
        board->onGameSetup(GameEvent(GameEventId::GAME_SETUP));
        frame(10);
    }

    // Whether the first token is drawn after the second.
    bool drawnOver(const UIToken& upper, const UIToken& lower) const
    {
        const auto& list = renderer->getDrawList();
        const auto a = std::find(list.begin(), list.end(), &upper);
        const auto b = std::find(list.begin(), list.end(), &lower);
        return a != list.end() && b != list.end() && a > b;
    }

    Ref<GameFlow> flow;
    Ref<GameNode> tokenNode = new GameNode();
    Ref<GameNode> rendererNode = new GameNode();
    std::vector<Ref<UIToken>> tokens;
    TokenRenderer* renderer = nullptr; // the global pointer's reference
};

TEST_F(TokenPictureTest, ATokenWalksAlongTheRingPastAnotherOneGoingFromBehindItToInFrontOfIt)
{
    // A on square 1 walks five squares down the ring to the wedge square 6,
    // past B on square 3, which is nearer the bottom of the screen at first.
    startGame({1, 3});
    UIToken& a = *tokens[0];
    const UIToken& b = *tokens[1];
    const Ref<tessaly2::MemorySurface32> before = screenshot();
    EXPECT_TRUE(writeScreenshot("token-walk-before.png", *before));
    EXPECT_LT(a.getScale(), b.getScale()) << "the farther token is drawn smaller";

    Ref<tessaly2::MemorySurface32> trail = screenshot();
    Ref<tessaly2::Canvas> trailCanvas = trail->createCanvas();
    GamePlayer& walker = *flow->getPlayers()->get(0);
    walker.getStateMachine()->enterState(PlayerState::MOVING);
    a.moveAlongPath(flow->getBoard()->getPosition(6));
    std::vector<bool> over;
    for (int32_t t = 0; t < 4000 && walker.square != 6; t += 10) {
        frame(10);
        const bool now = drawnOver(a, b);
        if (over.empty() || over.back() != now)
            over.push_back(now);
        if (t % 80 == 0)
            rendererNode->draw(*trailCanvas);
    }
    run(600);
    rendererNode->draw(*trailCanvas);
    EXPECT_TRUE(writeScreenshot("token-walk.png", *trail));
    EXPECT_EQ(over, (std::vector<bool>{false, true})) << "B over A while A is higher up, then A over B";

    EXPECT_EQ(walker.square, 6);
    const UIBoardPosition& target = *board->getSquare(6);
    EXPECT_EQ(a.getX(), target.getPassThroughX());
    EXPECT_EQ(a.getY(), target.getPassThroughY());
    // Level with square 6, all but the pixel between its centre and its
    // pass-through point.
    const float depth = static_cast<float>(target.getCenterY() - board->getSquare(24)->getCenterY());
    EXPECT_FLOAT_EQ(a.getScale(),
                    1.0f + 0.375f * static_cast<float>(target.getPassThroughY() - target.getCenterY()) / depth);
    const Ref<tessaly2::MemorySurface32> after = screenshot();
    EXPECT_TRUE(writeScreenshot("token-walk-after.png", *after));
    // The red body of A's token is where it landed, and gone from where it stood.
    auto reddish = [](uint32_t p) {
        const int r = static_cast<int>((p >> 16) & 0xFFu);
        const int g = static_cast<int>((p >> 8) & 0xFFu);
        return r > g + 60;
    };
    EXPECT_TRUE(reddish(after->row32(a.getY())[kBoardX + a.getX()]));
    const UIBoardPosition& start = *board->getSquare(1);
    EXPECT_TRUE(reddish(before->row32(start.getCenterY())[kBoardX + start.getCenterX()]));
    EXPECT_FALSE(reddish(after->row32(start.getCenterY())[kBoardX + start.getCenterX()]));
}

} // namespace
