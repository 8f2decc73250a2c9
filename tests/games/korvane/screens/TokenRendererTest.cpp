#include "screens/TokenRenderer.h"

#include "TokenFixture.h"
#include "graphics/Canvas.h"
#include "rules/GameConstants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korvane;
using korvane::testing::TokenTest;
using tessaly2::Ref;

namespace {

class TokenRendererTest : public TokenTest {
protected:
    TokenRendererTest()
    {
        // The squares stand where their centres are: the renderer orders
        // them by their y.
        for (int32_t id = 1; id <= 10; ++id)
            board->getSquare(id)->setPosition(centreX(id), centreY(id));
    }
    ~TokenRendererTest() override
    {
        if (renderer) {
            renderer->setRemoved(true);
            renderer = nullptr;
            TokenRenderer::destroy();
        }
    }

    void makeRenderer()
    {
        renderer = TokenRenderer::create();
        rendererNode->addChild(renderer);
        scene->getRootLayer()->addChild(rendererNode.get());
    }

    // The draw list by the players' names.
    std::vector<std::string> order() const
    {
        std::vector<std::string> names;
        for (const UIToken* token : renderer->getDrawList())
            names.push_back(token->getPlayer()->getName());
        return names;
    }

    TokenRenderer* renderer = nullptr; // the global pointer's reference
    Ref<tessaly2::GameNode> rendererNode = new tessaly2::GameNode();
};

TEST_F(TokenRendererTest, AWalkerGoesUnderTheTokensItPassesBelowAndOverThoseOnItsTargetAndStartStack)
{
    // A walks from square 1 up to square 5, on which C waits, past B on
    // square 3; D stands on A's square above it; E, hidden, is listed on
    // square 3 before B.
    startGame({1, 3, 3, 5, 1});
    const std::vector<std::string> names = {"A", "E", "B", "C", "D"};
    for (size_t i = 0; i < names.size(); ++i)
        player(i).setName(names[i]);
    token(1).setVisible(false);
    makeRenderer();
    frame(10);
    EXPECT_EQ(order(), (std::vector<std::string>{"C", "B", "A", "D"}));

    player(0).getStateMachine()->enterState(PlayerState::MOVING);
    token(0).moveAlongPath(flow->getBoard()->getPosition(5));
    std::vector<std::vector<std::string>> orders;
    for (int32_t t = 0; t < 2000; t += 10) {
        frame(10);
        if (orders.empty() || orders.back() != order())
            orders.push_back(order());
        for (const UIToken* drawn : renderer->getDrawList())
            EXPECT_TRUE(drawn->isVisible()) << drawn->getPlayer()->getName() << " at " << t;
    }
    EXPECT_EQ(player(0).square, 5);
    EXPECT_EQ(orders, (std::vector<std::vector<std::string>>{
                          {"B", "C", "A", "D"}, // below B: B under A, C on the target under A, D over A
                          {"C", "A", "D", "B"}, // above B: B over A
                          {"C", "A", "B", "D"}, // arrived: A over C on square 5
                      }));
}

TEST_F(TokenRendererTest, HiddenTokensAreNeverDrawnAndTheTokensShowAtTheirPlacesBelowTheRenderersNode)
{
    startGame({2, 4});
    makeRenderer();
    rendererNode->setPosition(150, 0);
    for (auto& made : tokens)
        made->setVisible(false);
    frame(10);
    EXPECT_TRUE(renderer->getDrawList().empty());

    token(1).setVisible(true);
    token(1).setScale(1.0f);
    frame(10);
    ASSERT_EQ(renderer->getDrawList().size(), 1u);
    Ref<tessaly2::MemorySurface32> screen = korvane::testing::makeSurface32(800, 600, 0xFF000000u);
    Ref<tessaly2::Canvas> canvas = screen->createCanvas();
    scene->getRootLayer()->draw(*canvas);
    // Token 1's picture, centred on square 4's centre, 150 pixels across.
    const int32_t x = 150 + token(1).getX();
    const int32_t y = token(1).getY();
    EXPECT_NE(screen->row32(y)[x], 0xFF000000u);
    EXPECT_EQ(screen->row32(y)[x - kShadowW], 0xFF000000u);
    EXPECT_EQ(screen->row32(y)[token(1).getX()], 0xFF000000u);
    const int32_t hiddenX = 150 + token(0).getX();
    EXPECT_EQ(screen->row32(token(0).getY())[hiddenX], 0xFF000000u);
}

TEST_F(TokenRendererTest, ARendererThatOutlivesItsBoardViewDrawsNothing)
{
    startGame({2, 4});
    makeRenderer();
    frame(10);
    ASSERT_EQ(renderer->getDrawList().size(), 2u);
    // The game's end takes the board view down first.
    dropBoard();
    frame(10);
    EXPECT_TRUE(renderer->getDrawList().empty());
    Ref<tessaly2::MemorySurface32> screen = korvane::testing::makeSurface32(800, 600, 0xFF000000u);
    Ref<tessaly2::Canvas> canvas = screen->createCanvas();
    scene->getRootLayer()->draw(*canvas);
    EXPECT_TRUE(renderer->getDrawList().empty());
}

} // namespace
