/*
 * Drives the board screen through a staged host and checks what each entry sets up and what each
 * exit takes down. The fixture builds its scenes from one XML text and enters the title; a test
 * then enters the game screen with stay(), acts on it by clicks, window messages or static calls,
 * and runs frames before it reads the result. Flow, board view and event hub are reached through
 * their static accessors, so they are looked up afresh after an entry. Tests that need a running
 * game must enter the screen before startGame(), which works on the current flow.
 */
#include "screens/SceneGame.h"

#include "ScreenStage.h"
#include "core/InputManager.h"
#include "gui/Button.h"
#include "core/ConstantRegistry.h"
#include "core/Value.h"
#include "portal/PortalContext.h"
#include "rules/GameApplication.h"
#include "rules/GameConstants.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/HintManager.h"
#include "screens/BoardToken.h"
#include "screens/UIBoard.h"
#include "screens/UIBoardPosition.h"
#include "scene/ModifierCycle.h"
#include "scene/ModifierWait.h"
#include "scene/Sprite.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <type_traits>

using korvane::GameEventHub;
using korvane::GameFlow;
using korvane::GamePlayer;
using korvane::GameProgress;
using korvane::GameSettings;
using korvane::PlayerList;
using korvane::SceneGame;
using korvane::testing::ScreenStage;
using tessaly2::GameNode;
using tessaly2::Ref;
using tessaly2::Scene;

namespace {

// Every named node of the board screen, the buttons 40 x 40 at (700, 540)
// and (750, 540), the board's node at (150, 20).
const char* const kGameComponents = R"(
      <GameNode name="GAMENODE_BOARD" x="150" y="20"/>
      <GameNode name="GAMENODE_PATH"/>
      <GameNode name="GAMENODE_TOKENRENDERER"/>
      <GameNode name="GAMENODE_TOKEN"/>
      <GameNode name="GAMENODE_FLAGS"/>
      <GameNode name="GAMENODE_PLAYER"/>
      <Sprite name="SPRITE_GAMEMODE" alpha="200" visible="false"/>
      <Label name="LABEL_STATUS"/>
      <UIRoll name="UIROLL" visible="false"/>
      <Button name="BUTTON_PAUSE" x="700" y="540" width="40" height="160"/>
      <Button name="BUTTON_MENU" x="750" y="540" width="40" height="160"/>
      <Sprite name="UIWEDGE"/>
      <GameNode name="GAMENODE_ANIM"/>
      <GameNode name="GAMENODE_SOUND"/>
)";

// The leading std::string makes the joins with kGameComponents work, as that is a pointer and not
// a literal the compiler could merge with its neighbours. The dialogs at the end are those the
// tests look up by id.
std::string definitions()
{
    return std::string("<Scene id=\"SCENE_TITLE\"/>"
                       "<SceneGame id=\"SCENE_GAME\"><Vector id=\"scenecomponents\">") +
           kGameComponents +
           "</Vector></SceneGame>"
           // No path node, a wedge that is no sprite, a menu button that is no button.
           "<SceneGame id=\"SCENE_BROKEN\"><Vector id=\"scenecomponents\">"
           "<GameNode name=\"GAMENODE_BOARD\"/><GameNode name=\"GAMENODE_TOKEN\"/>"
           "<GameNode name=\"GAMENODE_TOKENRENDERER\"/><GameNode name=\"GAMENODE_FLAGS\"/>"
           "<GameNode name=\"GAMENODE_PLAYER\"/><GameNode name=\"GAMENODE_ANIM\"/>"
           "<GameNode name=\"GAMENODE_SOUND\"/><UIRoll name=\"UIROLL\"/><GameNode name=\"UIWEDGE\"/>"
           "<Label name=\"LABEL_STATUS\"/><Sprite name=\"SPRITE_GAMEMODE\"/>"
           "<Button name=\"BUTTON_PAUSE\"/><Sprite name=\"BUTTON_MENU\"/>"
           "</Vector></SceneGame>"
           "<Dialog id=\"DIALOG_GAMESETUPTIMEATTACK\"/>"
           "<Dialog id=\"DIALOG_PAUSE\"/>"
           "<Dialog id=\"DIALOG_MENU\"/>";
}

// A token that, when it goes, looks whether a square of the board view
// still holds it.
class StandingToken : public korvane::BoardToken {
public:
    // The flag is held by reference and written from the destructor, so it must outlive the token.
    explicit StandingToken(bool& listedWhenGone) : m_listedWhenGone(listedWhenGone) {}
    // Compares addresses only, over squares numbered from 1 up to and including kSquareCount.
    // Without a board view there is no square to look at and the flag stays as it was; one hit is
    // enough to set it, and nothing here sets it back.
    ~StandingToken() override
    {
        const korvane::UIBoard* board = korvane::UIBoard::instance();
        for (int32_t id = 1; board && id <= korvane::UIBoard::kSquareCount; ++id) {
            const std::vector<korvane::BoardToken*>& tokens = board->getSquare(id)->getTokens();
            if (std::find(tokens.begin(), tokens.end(), this) != tokens.end())
                m_listedWhenGone = true;
        }
    }
    // The overrides have no effect: the token belongs to no player and reports that it is not
    // walking, so only its place in the tree and on the squares matters.
    korvane::GamePlayer* getPlayer() const override { return nullptr; }
    bool isWalking() const override { return false; }
    void slideTo(int32_t, int32_t) override {}
    void settleTo(int32_t, int32_t) override {}
    void updateScale() override {}
    void composeImage() override {}

private:
    bool& m_listedWhenGone;
};

// Shared by all tests here, directly or through a derived fixture that passes host parameters. The
// title is entered already, while the game screen is only made, so that each test decides when its
// first entry happens.
class SceneGameTest : public testing::Test {
protected:
    // The parameters go to the stage before any scene is made. The default of none leaves the
    // host's flags at their defaults.
    explicit SceneGameTest(std::map<std::string, std::string> parameters = {}) : stage(definitions(), parameters)
    {
        title = stage.makeScene("SCENE_TITLE");
        game = stage.makeScene<SceneGame>("SCENE_GAME");
        stage.enter(title);
    }

    // A stay on a scene: the change, and the frame after it, on which the
    // scene left is hidden.
    void stay(Scene* scene)
    {
        stage.enter(scene);
        stage.frame();
    }

    // Looks in the game scene only, so it is of no use for the nodes of SCENE_BROKEN.
    GameNode* node(const char* name) const { return game->findComponent(name); }

    // How often the two listen, and in which order.
    template <typename Listener>
    static std::string order(const std::vector<Listener*>& list, std::type_identity_t<Listener*> first,
                             std::type_identity_t<Listener*> second)
    {
        // Listener is deduced from the list alone, because type_identity_t keeps the two pointers
        // out of the deduction. A SceneGame and a HintManager can thus be passed together and
        // convert to the list's listener type. The answer is a text so that a failed comparison
        // says what was found.
        const auto a = std::count(list.begin(), list.end(), first);
        const auto b = std::count(list.begin(), list.end(), second);
        if (a == 0 && b == 0)
            return "neither";
        // A listener added twice or lost shows as its counts: the first twice and the second once
        // gives "2 and 1 times".
        if (a != 1 || b != 1)
            return std::to_string(a) + " and " + std::to_string(b) + " times";
        // Both are in the list exactly once here, so the two finds give different places and
        // comparing them gives the order.
        return std::find(list.begin(), list.end(), first) < std::find(list.begin(), list.end(), second)
                   ? "once, then once"
                   : "in the wrong order";
    }

    // Presses and releases at one point without running a frame. Whatever a button asks for is
    // therefore still pending when this returns, and several clicks can fall into the same frame.
    void click(int32_t x, int32_t y)
    {
        game->getInputManager()->dispatchLeftButtonDown(x, y, 0, false);
        game->getInputManager()->dispatchLeftButtonUp(x, y, 0);
    }

    ScreenStage stage;
    Scene* title = nullptr;
    SceneGame* game = nullptr;
};

TEST_F(SceneGameTest, EveryEntryStartsAFreshGameAndListensOnceAndEveryExitTakesItDown)
{
    GameEventHub* hub = GameEventHub::instance();
    ASSERT_NE(hub, nullptr) << "made with the scene";
    // Hung under the first flow and board view, so that their ends show
    // without holding them.
    Ref<GameNode> probe = new GameNode();
    // The Refs keep both probes alive after their parents have gone, so getParent() can still be
    // asked then.
    Ref<GameNode> boardProbe = new GameNode();
    // The second round shows that the first exit left nothing behind that a new entry would reuse
    // or register again.
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry == 0 ? "first entry" : "second entry");
        stay(game);
        ASSERT_TRUE(game->getLoadError().empty()) << game->getLoadError();
        GameFlow* flow = GameFlow::current();
        ASSERT_NE(flow, nullptr);
        EXPECT_EQ(flow, game->getGameFlow());
        EXPECT_EQ(flow->getParent(), game->getRootLayer()) << "updated with the scene's tree";
        korvane::UIBoard* board = korvane::UIBoard::instance();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->getParent(), node("GAMENODE_BOARD"));
        // Only the first flow and board view get a probe. In the second round a probe whose parent
        // is the current object would mean the old one was kept. Comparing the old and new
        // addresses would prove less, since freed memory may be handed out again.
        if (entry == 0) {
            flow->addChild(probe.get());
            board->addChild(boardProbe.get());
        } else {
            EXPECT_NE(probe->getParent(), flow) << "a second game flow";
            EXPECT_NE(boardProbe->getParent(), board) << "a second board view";
        }
        // Once each, the scene before the hint manager, which hears each event after it.
        korvane::HintManager* hints = korvane::HintManager::instance();
        EXPECT_EQ(order(hub->getGameListeners(), game, hints), "once, then once");
        EXPECT_EQ(order(hub->getPlayerListeners(), game, hints), "once, then once");
        EXPECT_TRUE(game->isDialogOpen("DIALOG_GAMESETUPTIMEATTACK"));
        // The banner waits, invisible, for the game's mode; the die shows.
        auto* banner = tessaly2::kindCast<tessaly2::Sprite>(node("SPRITE_GAMEMODE"));
        // The definition gives this sprite alpha 200 and visible false, so visible with alpha 0
        // can only come from the entry. The same goes for UIROLL, which is defined as hidden.
        EXPECT_TRUE(banner->isVisible());
        EXPECT_EQ(banner->getAlpha(), 0);
        EXPECT_EQ(banner->getImage(), stage.banner.get());
        EXPECT_TRUE(node("UIROLL")->isVisible());

        stay(title);
        EXPECT_EQ(GameFlow::current(), nullptr) << "the flow is let go";
        EXPECT_EQ(probe->getParent(), nullptr);
        EXPECT_EQ(korvane::UIBoard::instance(), nullptr) << "the board view is let go";
        EXPECT_EQ(boardProbe->getParent(), nullptr);
        EXPECT_EQ(game->getGameFlow(), nullptr);
        EXPECT_EQ(order(hub->getGameListeners(), game, hints), "neither");
        EXPECT_EQ(order(hub->getPlayerListeners(), game, hints), "neither");
        // The setup dialog was open when the scene was left, so this also covers leaving with a
        // dialog on screen.
        EXPECT_EQ(game->findCachedDialog("DIALOG_GAMESETUPTIMEATTACK"), nullptr) << "every dialog closed";
        EXPECT_FALSE(node("UIROLL")->isVisible());
    }
}

TEST_F(SceneGameTest, LeavingWhilePausedLeavesNothingSuspendedAndNoTokenPanelOrPathDot)
{
    // Builds by hand the state of a paused game with pieces on the board, then leaves. Each node
    // is suspended directly, so the check does not depend on which of them a real pause would
    // suspend.
    stay(game);
    const char* const held[] = {"GAMENODE_BOARD", "GAMENODE_PATH", "GAMENODE_TOKEN", "GAMENODE_FLAGS",
                                "GAMENODE_PLAYER", "GAMENODE_ANIM", "UIROLL", "UIWEDGE"};
    for (const char* name : held)
        node(name)->setSuspended(true);
    // Ten seconds is far longer than the stay lasts, so an empty modifier list afterwards means
    // that it was cleared and did not merely run out.
    node("UIWEDGE")->addModifier(new tessaly2::ModifierWait(10000));
    // These Refs outlast the parents' hold on the pieces. After the exit they should be the last
    // ones, which is why a count of exactly 1 is expected below.
    std::vector<Ref<GameNode>> pieces;
    for (const char* parent : {"GAMENODE_PLAYER", "GAMENODE_PATH"}) {
        pieces.push_back(new GameNode());
        node(parent)->addChild(pieces.back().get());
    }
    // Two tokens standing on squares; the squares must forget them before they go.
    bool listedWhenGone = false;
    for (const int32_t square : {1, 73}) {
        // Unlike for the pieces, no Ref is kept here: the token's end is what reports through the
        // flag, so it has to go during the exit.
        auto* token = new StandingToken(listedWhenGone);
        node("GAMENODE_TOKEN")->addChild(token);
        korvane::UIBoard::instance()->getSquare(square)->addToken(token);
    }

    stay(title);
    for (const char* name : held)
        EXPECT_FALSE(node(name)->isSuspended()) << name;
    EXPECT_FALSE(node("UIWEDGE")->isVisible());
    EXPECT_TRUE(node("UIWEDGE")->getModifiers().empty());
    for (const char* parent : {"GAMENODE_TOKEN", "GAMENODE_PLAYER", "GAMENODE_PATH"})
        EXPECT_EQ(node(parent)->getFirstChild(), nullptr) << parent;
    EXPECT_FALSE(listedWhenGone) << "a square still held a token that was let go";
    for (const Ref<GameNode>& piece : pieces) {
        EXPECT_EQ(piece->getParent(), nullptr);
        EXPECT_EQ(piece->getNextSibling(), nullptr);
        EXPECT_EQ(piece->refCount(), 1) << "detached, then released by its parent";
    }
}

// The first stay opens a play period and lets 3000 ms pass. The upper bound leaves just under 100
// ms for the frames in between, so a period added twice, about 6000, would fail. The second stay
// opens no period, and its exit must leave the total exactly as it was.
TEST_F(SceneGameTest, LeavingAddsTheOpenPlayPeriodOnceAndASecondExitWithoutANewOneNothing)
{
    tessaly2::PlayTimer& timer = ScreenStage::playTimer();
    stay(game);
    timer.startPlayPeriod();
    stage.clock.advance(3000);
    stay(title);
    const int64_t played = timer.getPlayTimeMs();
    EXPECT_GE(played, 3000);
    EXPECT_LT(played, 3100);
    stay(game);
    stay(title);
    EXPECT_EQ(timer.getPlayTimeMs(), played);
}

TEST_F(SceneGameTest, ThePauseButtonWinsOverTheMenuButtonInOneFrameAndBothRequestsAreCleared)
{
    stay(game);
    // With the buttons at x 700 and 750 and 40 wide, x 710 hits only the pause button and x 760
    // only the menu button. No frame runs between the clicks, so both requests stand when the next
    // one starts.
    click(710, 550);
    click(760, 550);
    EXPECT_TRUE(game->isPauseRequested());
    EXPECT_TRUE(game->isMenuRequested());
    stage.frame();
    EXPECT_TRUE(game->isDialogOpen("DIALOG_PAUSE"));
    EXPECT_FALSE(game->isDialogOpen("DIALOG_MENU"));
    EXPECT_FALSE(game->isPauseRequested());
    EXPECT_FALSE(game->isMenuRequested());
    // Over the pause itself the pause button asks for nothing.
    click(710, 550);
    EXPECT_FALSE(game->isPauseRequested());
}

// The host's thread only marks the loss; the game thread pauses at its next
// frame, and not over the pause itself.
TEST_F(SceneGameTest, ALostFocusPausesAtTheNextFrameAndThePauseDisablesBothButtons)
{
    stay(game);
    // The request flag is still down right after the message and the dialog comes only with the
    // frame, which shows that the message handler itself opens nothing.
    game->onMessage(tessaly2::platform::WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(game->isPauseRequested());
    stage.frame();
    EXPECT_TRUE(game->isDialogOpen("DIALOG_PAUSE"));
    for (const char* name : {"BUTTON_PAUSE", "BUTTON_MENU"})
        EXPECT_FALSE(tessaly2::kindCast<tessaly2::Button>(node(name))->isEnabled()) << name;
    game->onMessage(tessaly2::platform::WM_KILLFOCUS, 0, 0);
    stage.frame();
    EXPECT_FALSE(game->isPauseRequested());
}

// A game of one player under way on the board screen's flow, as a setup
// would start it.
GamePlayer* startGame(int32_t mode, int32_t wedgesNeeded, int32_t wedgesHeld, int32_t score = 0)
{
    // Needs a current flow, so the game screen must have been entered. The returned player is a
    // plain pointer, good only while the game holds its player list.
    Ref<GameSettings> settings = new GameSettings();
    settings->mode = mode;
    settings->wedgesNeeded = wedgesNeeded;
    Ref<PlayerList> players = new PlayerList();
    auto* player = new GamePlayer("Ann", 1);
    // Sets the categories from 0 up: three wedges held means 0, 1 and 2. A count of 0 sets none.
    for (int32_t category = 0; category < wedgesHeld; ++category)
        player->setWedge(category, true);
    player->totalScore = score;
    players->add(player);
    // The temporary Ref around the progress lives until the whole call has ended, so the object
    // cannot vanish while startGame runs.
    GameFlow::current()->startGame(settings.get(), Ref<GameProgress>(new GameProgress()).get(), players.get());
    // The game is running only after this event. The wedge test asserts PLAYING right after this
    // helper, with no frame in between.
    GameFlow::current()->post(korvane::GameFlowEvent::BEGIN);
    return player;
}

// After a won wedge's flight, with the flow held by it: the wedges needed
// in solitaire and custom games raise the wedge-set banner over the middle
// of the board (a highlight above it that flashes off), which stays 1850 ms,
// fades in 300 and only then lets the game go on; any other count lets it
// go on at once. The banner is the effects' own, so it plays while the game
// is paused.
struct WedgeSet {
    int32_t mode;
    int32_t needed;
    int32_t held;
    // The expected outcome. In the cases below it is true exactly where held equals needed.
    bool banner;
};

class SceneGameWedgeSetTest : public SceneGameTest, public testing::WithParamInterface<WedgeSet> {};

TEST_P(SceneGameWedgeSetTest, TheWedgesNeededShowTheBannerOverTheBoardAndTheGameGoesOnOnceItHasFaded)
{
    const WedgeSet& c = GetParam();
    // The fraction is deliberate: the sprites are expected at 300 within the board, so the anchor
    // is cut down to a whole number, where rounding would give 301.
    korvane::s_gameConstants.boardAnchorY = 300.75f;
    stay(game);
    startGame(c.mode, c.needed, c.held);
    GameFlow& flow = *GameFlow::current();
    ASSERT_EQ(flow.getStateMachine()->getCurrentState(), korvane::GameFlowState::PLAYING);
    // Brings the flow's pause count to 1, which checkWedges has to let go at once or after the
    // banner. Without this hold, a count of 0 would say nothing about the release.
    game->holdGameFlow(); // the flight's hold
    GameNode* effects = node("GAMENODE_ANIM");
    ASSERT_TRUE(effects->isSuspended()) << "the pause suspends the effects";

    SceneGame::checkWedges(game);
    if (!c.banner) {
        EXPECT_EQ(flow.getPauseCount(), 0) << "let go at once";
        EXPECT_EQ(effects->getFirstChild(), nullptr);
        return;
    }
    EXPECT_FALSE(effects->isSuspended());
    // The two sprites are the only children, in drawing order: the banner first and the highlight
    // as its next sibling.
    auto* banner = tessaly2::kindCast<tessaly2::Sprite>(effects->getFirstChild());
    ASSERT_NE(banner, nullptr);
    auto* highlight = tessaly2::kindCast<tessaly2::Sprite>(banner->getNextSibling());
    ASSERT_NE(highlight, nullptr) << "drawn above the banner";
    EXPECT_EQ(highlight->getNextSibling(), nullptr);
    EXPECT_EQ(banner->getImage(), stage.wedgesCollected.get());
    EXPECT_EQ(highlight->getImage(), stage.wedgesCollectedHighlight.get());
    for (const tessaly2::Sprite* sprite : {banner, highlight}) {
        // The board's middle, its own x 250 and the anchor's y, on the screen.
        EXPECT_EQ(sprite->getAbsoluteX(), 150 + 250);
        // The board's node stands at (150, 20), so the middle lands at (400, 320) on the screen.
        EXPECT_EQ(sprite->getAbsoluteY(), 20 + 300);
        EXPECT_EQ(sprite->getAnchor(), tessaly2::SpriteAnchor::Center);
        EXPECT_EQ(sprite->getAlpha(), 255);
    }
    // Once faded, the sprites leave the tree. These Refs keep them readable, so that their alpha
    // and missing parent can be checked afterwards.
    const Ref<tessaly2::Sprite> heldBanner = banner;
    const Ref<tessaly2::Sprite> heldHighlight = highlight;
    int32_t at = 0; // ms since the banner came
    // Runs frames of 10 ms up to a time counted from the banner's start: runTo(340) runs 34
    // frames, and runTo(730) after it 39 more. Times must rise and be multiples of 10, because the
    // division drops any rest while at is still set to the full time.
    const auto runTo = [&](int32_t ms) {
        stage.frames((ms - at) / 10, 10);
        at = ms;
    };
    runTo(340);
    EXPECT_EQ(heldHighlight->getAlpha(), 255) << "held 350 ms";
    // This is 380 ms into the fade that began at 350. The limits lie 64 to either side of 128,
    // half of full alpha, so the exact frame does not matter.
    runTo(730);
    EXPECT_GT(heldHighlight->getAlpha(), 64);
    EXPECT_LT(heldHighlight->getAlpha(), 192) << "halfway through its fade";
    runTo(1130);
    EXPECT_EQ(heldHighlight->getParent(), nullptr) << "gone once faded";
    // One frame before the banner's 1850 ms are over. The flow's count of 1 is still the hold
    // taken for the flight.
    runTo(1840);
    EXPECT_EQ(heldBanner->getAlpha(), 255) << "full for 1850 ms";
    EXPECT_EQ(flow.getPauseCount(), 1);
    // The fade ends at 1850 + 300 = 2150, so 2140 lies just before the end and 2200 safely after
    // it. Between the two the hold must be released.
    runTo(2140);
    EXPECT_EQ(flow.getPauseCount(), 1) << "the game waits for the fade";
    runTo(2200);
    EXPECT_EQ(flow.getPauseCount(), 0);
    EXPECT_EQ(flow.getStateMachine()->getCurrentState(), korvane::GameFlowState::PLAYING);
    EXPECT_EQ(heldBanner->getParent(), nullptr);
}

// Each mode has one exact count and one miss, one short in solitaire and one over in the custom
// game. The last case would fail if the banner were raised for any count of at least the wedges
// needed.
INSTANTIATE_TEST_SUITE_P(Counts, SceneGameWedgeSetTest,
                         testing::Values(WedgeSet{korvane::GameMode::SOLITAIRE, 6, 6, true},
                                         WedgeSet{korvane::GameMode::SOLITAIRE, 6, 5, false},
                                         WedgeSet{korvane::GameMode::CUSTOM, 3, 3, true},
                                         // A fourth wedge past the three needed shows nothing.
                                         WedgeSet{korvane::GameMode::CUSTOM, 3, 4, false}));

// The restart key during the setup: a game without players ends with score
// 0, counted as ended, and the board screen goes back to the title.
class SceneGameWithoutAdsTest : public SceneGameTest {
protected:
    // With "no", SceneGame::showAds() is false for every test built on this fixture.
    SceneGameWithoutAdsTest() : SceneGameTest({{"showAds", "no"}}) {}
};

TEST_F(SceneGameWithoutAdsTest, QuittingBeforeThereArePlayersCountsTheGameAndGoesToTheTitle)
{
    stay(game);
    // The count is compared with its value before the quit, so games ended earlier do not matter.
    const int32_t ended = ScreenStage::playTimer().getGamesEnded();
    // No game was started, so the flow has no players at this point. The title is expected as the
    // current scene only after the two frames that follow.
    SceneGame::quitToTitle();
    EXPECT_EQ(ScreenStage::playTimer().getGamesEnded(), ended + 1);
    stage.frame();
    stage.frame();
    EXPECT_EQ(stage.manager->getCurrentScene(), title);
}

// Quitting sends the current player's score as the score form, and a score
// of 0 none; either way the game counts as ended and the title follows.
class SceneGameScoreTest : public SceneGameWithoutAdsTest {
protected:
    // The base fixtures are complete when this body runs, which it relies on for the stage's
    // clock. sendHostCommand is handed to the portal as its way out to the host, so a score form
    // turns up among the stage's host commands.
    SceneGameScoreTest()
    {
        // Scores on, with the seed of the form's scrambling.
        Ref<tessaly2::Value> seed = new tessaly2::Value("REPORT_SCRAMBLE_SEED", "4711");
        tessaly2::ConstantRegistry::storeInteger(*seed);
        tessaly2::PortalContext::create("nl", "NL", "NORMAL", "", false, true, "game", "skin", "set", "visit",
                                        "http://portal.example/games/", "", "", "", "/servlet/DataGathering",
                                        "/servlet/GameInfo", korvane::sendHostCommand, stage.clock.now());
    }
};

TEST_F(SceneGameScoreTest, QuittingSendsAScoreAboveZeroAsTheScoreFormAndAScoreOfZeroNothing)
{
    // Pairs of a score and the number of forms expected for it; 1 is the smallest score that is
    // sent. Each round enters the game screen anew from the title, which the round before ended
    // on.
    for (const auto& [score, forms] : {std::pair{0, 0u}, std::pair{1, 1u}, std::pair{2500, 1u}}) {
        SCOPED_TRACE(score);
        stay(game);
        startGame(korvane::GameMode::TIME_ATTACK, 6, 0, score);
        // Taken after the game has started, so that only commands sent by the quit are counted.
        const size_t before = stage.host.commands().size();
        const int32_t ended = ScreenStage::playTimer().getGamesEnded();
        SceneGame::quitToTitle();
        const auto commands = stage.host.commands();
        // An assertion that stops the test, because back() below needs at least one command.
        ASSERT_EQ(commands.size() - before, forms);
        if (forms) {
            EXPECT_EQ(commands.back().first, "localShowDocument");
        }
        EXPECT_EQ(ScreenStage::playTimer().getGamesEnded(), ended + 1);
        stage.frames(2);
        EXPECT_EQ(stage.manager->getCurrentScene(), title);
    }
}

TEST_F(SceneGameTest, TheStatusLabelPulsesFromHalfToFullOpacityForAsLongAsTheSceneLasts)
{
    // The 100 frames of 50 ms make five seconds of pulsing. A modifier that ended on its own would
    // have left the list by then if it were shorter than that, and the alpha must not have sunk
    // below 128, half of full opacity.
    stay(game);
    auto* status = tessaly2::kindCast<tessaly2::Sprite>(node("LABEL_STATUS"));
    ASSERT_EQ(status->getModifiers().size(), 1u);
    EXPECT_TRUE(tessaly2::kindCast<tessaly2::ModifierCycle>(status->getModifiers().front().get()));
    stage.frames(100, 50);
    EXPECT_GE(status->getAlpha(), 128);
    EXPECT_EQ(status->getModifiers().size(), 1u) << "endless";
}

TEST_F(SceneGameTest, ADefinitionWithoutANamedNodeFailsTheLoadByNameAndTheWindowCloses)
{
    // One missing node and two of the wrong kind must all be named in the same error, so the load
    // cannot stop at the first problem. Nodes that are present and fit must not be named.
    SceneGame* broken = stage.makeScene<SceneGame>("SCENE_BROKEN");
    stay(broken);
    const std::string& error = broken->getLoadError();
    for (const char* name : {"GAMENODE_PATH", "UIWEDGE", "BUTTON_MENU"})
        EXPECT_NE(error.find(name), std::string::npos) << name << " in: " << error;
    for (const char* name : {"GAMENODE_BOARD", "UIROLL", "BUTTON_PAUSE"})
        EXPECT_EQ(error.find(name), std::string::npos) << name << " in: " << error;
    // Comparing with a list of one text also demands that the error is shown only once.
    EXPECT_EQ(stage.window.messageBoxes(), std::vector<std::string>{"Error: " + error});
    EXPECT_TRUE(stage.window.isClosed());
    EXPECT_EQ(GameFlow::current(), nullptr) << "no game on a broken screen";
    // Leaving must work too for a screen that never got a game flow.
    stay(title);
}

// The parameters as the host passes them, and the two answers expected from SceneGame.
struct HostFlags {
    std::map<std::string, std::string> parameters;
    bool hasDownloadable;
    bool showAds;
};

class SceneGameFlagsTest : public SceneGameTest, public testing::WithParamInterface<HostFlags> {
protected:
    // GetParam() can be used this early because it is static and gtest sets the parameter before
    // it constructs the fixture.
    SceneGameFlagsTest() : SceneGameTest(GetParam().parameters) {}
};

TEST_P(SceneGameFlagsTest, TheHostsBooleansAreReadExactlyWithTrueWithoutThem)
{
    stay(game);
    EXPECT_EQ(SceneGame::hasDownloadable(), GetParam().hasDownloadable);
    EXPECT_EQ(SceneGame::showAds(), GetParam().showAds);
}

// Covers absent keys, the words for yes and no, and near misses. The value "0 " with its trailing
// blank is the telling one: trimmed it would mean false, but it is not an exact word and so gives
// the default, true.
INSTANTIATE_TEST_SUITE_P(
    HostParameters, SceneGameFlagsTest,
    testing::Values(HostFlags{{}, true, true}, HostFlags{{{"showAds", "no"}, {"hasDownloadable", "1"}}, true, false},
                    HostFlags{{{"showAds", "off"}, {"hasDownloadable", "false"}}, false, false},
                    // Only the exact words count; anything else is the default.
                    HostFlags{{{"showAds", "Yes"}, {"hasDownloadable", "0 "}}, true, true},
                    HostFlags{{{"showAds", "0"}, {"hasDownloadable", "on"}}, true, false}));

} // namespace
