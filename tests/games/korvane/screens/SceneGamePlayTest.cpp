// The board screen of the whole game, started the way the host starts it,
// on the media the build makes (the run folder), and a player's clicks
// through the window: the title, the setup's pace and question set, the
// die, and a square the roll reaches, to which the token walks. What a player
// sees on the way is written into the build tree (game-roll-ready.png,
// game-roll-rolling.png, game-roll-rolled.png, game-roll-targets.png,
// game-roll-moved.png). On the same game: the path display of a roll, the
// hold of a won wedge's flight under a pause, the last wedge of time
// attack leading to the bonus round, and what each kind of square landed on
// brings. On solitaire and custom games started on the game flow: the final
// category wheel and its question (game-final-wheel-*.png,
// game-final-question-*.png).

#include "screens/SceneGame.h"

#include "HostedGameFixture.h"
#include "graphics/Canvas.h"
#include "graphics/MemorySurface32.h"
#include "platform/Mixer.h"
#include "rules/GameConstants.h"
#include "rules/GameEventHub.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/KorvanePlayer.h"
#include "rules/PathFinder.h"
#include "rules/Question.h"
#include "rules/QuestionManager.h"
#include "scene/Scene.h"
#include "scene/SceneDrawTask.h"
#include "scene/SceneManager.h"
#include "scene/Sprite.h"
#include "dialogs/DialogQuestion.h"
#include "screens/UIBoard.h"
#include "screens/UIRoll.h"
#include "screens/UIToken.h"
#include "screens/UIWedge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace korvane;
using tessaly2::Ref;
namespace fs = std::filesystem;
namespace platform = tessaly2::platform;

namespace {

class SceneGamePlayTest : public korvane::testing::HostedGameFixture {
protected:
    // A click on the middle of a component of an open dialog, once the
    // dialog takes input.
    static void clickOn(tessaly2::Scene& scene, const char* dialog, const char* component)
    {
        run(1000);
        tessaly2::Dialog* open = scene.findCachedDialog(dialog);
        ASSERT_NE(open, nullptr) << dialog;
        ASSERT_TRUE(scene.isDialogOpen(dialog)) << dialog;
        const auto* sprite = tessaly2::kindCast<tessaly2::Sprite>(open->findComponent(component));
        ASSERT_NE(sprite, nullptr) << component;
        const tessaly2::Rect* frame = sprite->getFrameRect();
        const int32_t w = frame ? frame->w : sprite->getWidth();
        const int32_t h = frame ? frame->h : sprite->getHeight();
        click(sprite->getAbsoluteX() + w / 2, sprite->getAbsoluteY() + h / 2);
    }

    // A click on the middle of a board square, on the screen.
    static void clickSquare(int32_t id)
    {
        const UIBoard& board = *UIBoard::instance();
        const UIBoardPosition& square = *board.getSquare(id);
        click(board.getAbsoluteX() + square.getCenterX(), board.getAbsoluteY() + square.getCenterY());
    }

    // The die thrown with a click on its tray, up to the targets' pulse.
    void throwDie()
    {
        UIRoll& die = *scene->getDie();
        ASSERT_TRUE(runUntil([&] { return die.isClickable(); }, 2000));
        const auto& tray = *tessaly2::kindCast<tessaly2::Sprite>(die.findComponent("BUTTON_BACKGROUND"));
        click(tray.getAbsoluteX() + tray.getWidth() / 2, tray.getAbsoluteY() + tray.getHeight() / 2);
        ASSERT_TRUE(
            runUntil([&] { return player->getStateMachine()->getCurrentState() == PlayerState::MOVING; }, 3000));
        const tessaly2::GameNode& path = *scene->findComponent("GAMENODE_PATH");
        ASSERT_TRUE(runUntil([&] { return path.getModifiers().empty(); }, 5000));
    }

    // The game started the way the host starts it, up to the first turn's
    // die: the title's click, the normal pace, the adults' questions and OK;
    // the board builds up and the token pops up.
    void playToFirstTurn()
    {
        ASSERT_NO_FATAL_FAILURE(openBoardScreen());
        clickOn(*scene, "DIALOG_GAMESETUPTIMEATTACK", "BUTTON_NORMAL");
        ASSERT_TRUE(runUntil([&] { return scene->isDialogOpen("DIALOG_QUESTIONSET"); }, 3000));
        clickOn(*scene, "DIALOG_QUESTIONSET", "SWITCH_QUESTIONSET_ADULT");
        clickOn(*scene, "DIALOG_QUESTIONSET", "BUTTON_OK");
        ASSERT_NO_FATAL_FAILURE(untilFirstRoll());
    }

    // A game of a mode that no dialog of the program starts, started on the
    // game flow as a setup would: one player of the current profile on the
    // square given, holding the first `wedgesHeld` wedges, with the adults'
    // questions; then the board screen's presentation, up to the first die.
    // On the board screen that openBoardScreen opened.
    void playToFirstTurnOf(int32_t mode, int32_t wedgesNeeded, int32_t wedgesHeld, int32_t square)
    {
        run(1000);
        scene->closeDialog(scene->findCachedDialog("DIALOG_GAMESETUPTIMEATTACK"));
        flow = scene->getGameFlow();
        ASSERT_NE(flow, nullptr);
        const Ref<GameSettings> settings = new GameSettings();
        settings->mode = mode;
        settings->difficulty = 0;
        settings->wedgesNeeded = wedgesNeeded;
        const Ref<PlayerList> players = new PlayerList();
        const Ref<GamePlayer> made = new GamePlayer(QuestionManager::currentProfile()->getName(), 2);
        made->questionSet = 0;
        made->square = square;
        for (int32_t category = 0; category < wedgesHeld; ++category)
            made->setWedge(category, true);
        players->add(made.get());
        flow->startGame(settings.get(), Ref<GameProgress>(new GameProgress()).get(), players.get());
        scene->playIntro();
        ASSERT_NO_FATAL_FAILURE(untilFirstRoll());
    }

    // The game started by the host and its title clicked, up to the board
    // screen with its setup dialog.
    void openBoardScreen()
    {
        ASSERT_NO_FATAL_FAILURE(loadGame());
        tessaly2::SceneManager& scenes = *tessaly2::SceneManager::instance();
        // The bubbles of a first start would hold the game at every step: the
        // player has switched them off.
        KorvanePlayer* profile = QuestionManager::currentProfile();
        ASSERT_NE(profile, nullptr);
        profile->setShowHints(false);
        // The title's click, then its cross-fade to the board screen.
        click(400, 420);
        scene = tessaly2::kindCast<SceneGame>(scenes.getScene("SCENE_GAME"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(runUntil([&] { return scenes.getCurrentScene() == scene; }));
        ASSERT_TRUE(scene->getLoadError().empty()) << scene->getLoadError();
        run(500);
    }

    // Until the first player is to roll.
    void untilFirstRoll()
    {
        flow = scene->getGameFlow();
        ASSERT_NE(flow, nullptr);
        ASSERT_TRUE(runUntil([&] { return flow->getCurrentPlayer() != nullptr; }, 3000));
        player = flow->getCurrentPlayer();
        ASSERT_NE(scene->getToken(player->getName()), nullptr) << "made at GAME_SETUP";
        ASSERT_TRUE(runUntil(
            [&] { return player->getStateMachine()->getCurrentState() == PlayerState::WAIT_ROLL; }, 10000));
    }

    // The sounds started since the last call whose media file's name begins
    // with `prefix`, in order, by that name up to the next "_" or "." (the
    // decoded copies that play add their own suffix).
    std::vector<std::string> takeSounds(const std::string& prefix)
    {
        std::vector<std::string> started;
        for (const platform::SoundEvent& event : soundCard.output().events()) {
            const std::string name = fs::path(event.source).filename().string();
            if (event.kind == platform::SoundEventKind::Start && name.rfind(prefix, 0) == 0)
                started.push_back(name.substr(0, name.find_first_of("_.", prefix.size())));
        }
        soundCard.output().clearEvents();
        return started;
    }

    // Which of these sounds started since the last call, in order, by the
    // name of their media file up to its extension or a decoded copy's suffix.
    std::vector<std::string> takeStarted(const std::vector<std::string>& sounds)
    {
        std::vector<std::string> started;
        for (const platform::SoundEvent& event : soundCard.output().events()) {
            const std::string name = fs::path(event.source).filename().string();
            for (const std::string& sound : sounds) {
                const bool named = name.rfind(sound, 0) == 0 && (name.size() == sound.size() ||
                                                                 name[sound.size()] == '.' || name[sound.size()] == '_');
                if (event.kind == platform::SoundEventKind::Start && named)
                    started.push_back(sound);
            }
        }
        soundCard.output().clearEvents();
        return started;
    }

    SceneGame* scene = nullptr;
    GameFlow* flow = nullptr;
    GamePlayer* player = nullptr;
};

TEST_F(SceneGamePlayTest, APlayerRollsTheDieAndClicksASquareTheRollReachesAndTheTokenWalksThere)
{
    ASSERT_NO_FATAL_FAILURE(playToFirstTurn());
    UIToken* token = scene->getToken(player->getName());
    EXPECT_TRUE(token->isVisible());
    EXPECT_EQ(player->questionSet, 0);

    UIRoll& die = *scene->getDie();
    ASSERT_EQ(die.getMissingComponents(), "");
    ASSERT_TRUE(runUntil([&] { return die.isClickable(); }, 2000));
    run(300);
    EXPECT_TRUE(screenshot("game-roll-ready.png"));

    // A click on the die's tray throws it; the rules hear the number.
    const tessaly2::Sprite& tray = *tessaly2::kindCast<tessaly2::Sprite>(die.findComponent("BUTTON_BACKGROUND"));
    click(tray.getAbsoluteX() + tray.getWidth() / 2, tray.getAbsoluteY() + tray.getHeight() / 2);
    EXPECT_FALSE(die.isClickable());
    run(200);
    EXPECT_TRUE(screenshot("game-roll-rolling.png"));
    const int32_t rolled = die.getRolledNumber();
    ASSERT_GE(rolled, 1);
    ASSERT_LE(rolled, 6);
    const tessaly2::Sprite& face = *die.getSpriteDieEnd();
    ASSERT_TRUE(runUntil([&] { return face.getAlpha() == 255; }, 2000));
    run(300);
    EXPECT_TRUE(screenshot("game-roll-rolled.png"));
    ASSERT_TRUE(runUntil([&] { return player->getStateMachine()->getCurrentState() == PlayerState::MOVING; }, 3000));
    EXPECT_EQ(flow->getProgress()->dieValue, rolled);
    const std::vector<int32_t> targets = flow->getPathFinder()->findTargets(player->getPosition(), rolled);
    ASSERT_FALSE(targets.empty());
    const UIBoard& board = *UIBoard::instance();
    EXPECT_EQ(board.getTargets(), targets);
    // The paths show dot by dot, then the targets light up and down until the move.
    const tessaly2::GameNode& path = *scene->findComponent("GAMENODE_PATH");
    ASSERT_TRUE(runUntil([&] { return path.getModifiers().empty(); }, 5000));
    run(600);
    for (const int32_t id : targets)
        EXPECT_GT(board.getHighlight(id)->getAlpha(), 128) << id;
    EXPECT_TRUE(screenshot("game-roll-targets.png"));

    // A square the roll does not reach changes nothing; a target starts the walk.
    const int32_t boardX = board.getAbsoluteX();
    const int32_t boardY = board.getAbsoluteY();
    for (int32_t id = 1; id < BoardGraph::kSquareCount; ++id) {
        if (std::find(targets.begin(), targets.end(), id) == targets.end() && id != player->square) {
            const UIBoardPosition& other = *board.getSquare(id);
            click(boardX + other.getCenterX(), boardY + other.getCenterY());
            break;
        }
    }
    EXPECT_FALSE(token->isWalking());
    const int32_t target = targets.back();
    const UIBoardPosition& square = *board.getSquare(target);
    click(boardX + square.getCenterX(), boardY + square.getCenterY());
    EXPECT_TRUE(token->isWalking());
    // The landing asks the question of the square's category.
    ASSERT_TRUE(runUntil([&] { return player->square == target; }, 5000));
    EXPECT_TRUE(scene->isDialogOpen("DIALOG_QUESTION_TIMEATTACK"));
    const Question* asked = CurrentQuestion::instance().getQuestion();
    ASSERT_NE(asked, nullptr) << "the card has a question to show";
    EXPECT_EQ(toIndex(asked->getCategory()), flow->getBoard()->getPosition(target)->getCategory());
    EXPECT_EQ(player->previousSquare, BoardGraph::kHubId);
    EXPECT_FALSE(token->isWalking());
    EXPECT_EQ(token->getX(), square.getPassThroughX());
    EXPECT_EQ(token->getY(), square.getPassThroughY());
    // As it lands, before the question's card covers the board.
    EXPECT_TRUE(screenshot("game-roll-moved.png"));
}

// A roll of 4 from the hub: a path of five dots (the hub's included) to each
// of the six squares four steps away, the hub's dot shared; the first path
// rises through the notes 1 to 4; the targets pulse once 5 x PATH_FADETIME
// have passed, and not before.
// The screen's pixels as the drawing task leaves them.
std::vector<uint32_t> screenPixels()
{
    tessaly2::Surface& screen = *tessaly2::DisplayWindow::instance()->getCanvas()->getSurface();
    const tessaly2::SurfaceLock lock(screen);
    std::vector<uint32_t> pixels;
    if (!lock)
        return pixels;
    for (int32_t y = 0; y < screen.getHeight(); ++y)
        pixels.insert(pixels.end(), screen.row32(y), screen.row32(y) + screen.getWidth());
    return pixels;
}

TEST_F(SceneGamePlayTest, TheStillLayersDrawnAsOnePictureGiveThePixelsOfEveryLayerDrawnInTurn)
{
    ASSERT_NO_FATAL_FAILURE(playToFirstTurn());
    run(1000);
    UIBoard& board = *UIBoard::instance();
    tessaly2::Canvas& canvas = *tessaly2::DisplayWindow::instance()->getCanvas();
    // The frame as the tree draws it without the backdrop: the background's
    // copy, then every node, the board's layers each in turn.
    const auto layerByLayer = [&] {
        scene->tessaly2::Scene::draw(canvas);
        scene->getRootLayer()->draw(canvas);
        return screenPixels();
    };
    const auto drawn = [&] {
        scene->getDrawTask()->update(0);
        return screenPixels();
    };
    const Ref<tessaly2::Surface> otherBackground = tessaly2::copySurface32(*scene->getBackground());
    for (int32_t x = 0; x < otherBackground->getWidth(); ++x)
        otherBackground->row32(1)[x] ^= 0x00FFFFFFu;
    struct Change {
        const char* what;
        std::function<void()> make;
        // Whether the picture is drawn anew for it.
        bool redrawn;
    };
    const Change changes[] = {
        {"nothing", [] {}, false},
        {"the edges at half alpha", [&] { board.getEdgesSprite()->setAlpha(128); }, true},
        {"the board moved", [&] { board.getBoardSprite()->setPosition(board.getBoardSprite()->getX() + 3, 4); }, true},
        {"the board hidden, the empty board shown",
         [&] {
             board.getBoardSprite()->setVisible(false);
             board.getEmptyBoardSprite()->setVisible(true);
         },
         true},
        {"the board node moved", [&] { scene->findComponent("GAMENODE_BOARD")->setPosition(140, 10); }, true},
        {"a highlight lit under the edges", [&] { board.getHighlight(24)->setAlpha(255); }, true},
        {"the edges' image replaced", [&] { board.getEdgesSprite()->setImage(board.getEmptyBoardSprite()->getImage()); },
         true},
        {"another background", [&] { scene->setBackground(otherBackground.get()); }, true},
    };
    std::vector<uint32_t> before = drawn();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const int32_t picturesBefore = scene->getBackdrop().getPicturesDrawn();
        change.make();
        const std::vector<uint32_t> expected = layerByLayer();
        if (change.redrawn) {
            EXPECT_NE(expected, before) << "the change shows";
        }
        // The frame of the change, the one that draws the picture anew and one that reuses it.
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_EQ(drawn(), expected) << "frame " << frame;
        EXPECT_EQ(scene->getBackdrop().getPicturesDrawn() - picturesBefore, change.redrawn ? 1 : 0);
        before = expected;
    }
}

TEST_F(SceneGamePlayTest, ARollOfFourShowsFiveDotsAPathWithRisingNotesThenPulsesTheTargets)
{
    ASSERT_NO_FATAL_FAILURE(playToFirstTurn());
    ASSERT_EQ(player->square, BoardGraph::kHubId);
    const std::vector<int32_t> targets = flow->getPathFinder()->findTargets(player->getPosition(), 4);
    ASSERT_EQ(targets.size(), 6u);
    UIBoard& board = *UIBoard::instance();
    board.addTargets(targets); // what the board hears of a roll
    tessaly2::GameNode& path = *scene->findComponent("GAMENODE_PATH");
    takeSounds("");

    scene->showMoveTargets(BoardGraph::kHubId, targets, 4, true);
    std::vector<const tessaly2::GameNode*> dots;
    for (const tessaly2::GameNode* dot = path.getFirstChild(); dot; dot = dot->getNextSibling())
        dots.push_back(dot);
    ASSERT_EQ(dots.size(), 1u + 6u * 4u);
    const int32_t fade = s_gameConstants.pathFadeTime;
    ASSERT_GT(fade, 0);
    // Along the first path the dots come one after the other.
    const Ref<BoardPath> first = flow->getPathFinder()->buildPath(player->getPosition(),
                                                                 flow->getBoard()->getPosition(targets.front()));
    ASSERT_EQ(first->size(), 5);
    const auto dotOn = [&](int32_t id) {
        const UIBoardPosition& square = *board.getSquare(id);
        for (const tessaly2::GameNode* dot : dots) {
            if (dot->getAbsoluteX() == board.getAbsoluteX() + square.getCenterX() &&
                dot->getAbsoluteY() == board.getAbsoluteY() + square.getCenterY())
                return tessaly2::kindCast<tessaly2::Sprite>(dot);
        }
        return static_cast<const tessaly2::Sprite*>(nullptr);
    };
    const tessaly2::Sprite* last = dotOn(first->squares().back());
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->isVisible());
    run(3 * fade);
    EXPECT_FALSE(last->isVisible()) << "the fourth step's dot waits for the third";
    EXPECT_TRUE(dotOn(first->squares()[1])->isVisible());

    run(2 * fade - 3 * static_cast<int32_t>(kFrameMs));
    EXPECT_FALSE(path.getModifiers().empty()) << "the flags and the pulse wait for the last dot";
    for (const int32_t id : targets)
        EXPECT_EQ(board.getHighlight(id)->getAlpha(), 0) << id;
    ASSERT_TRUE(runUntil([&] { return path.getModifiers().empty(); }, 10 * static_cast<int32_t>(kFrameMs)));
    run(600);
    for (const int32_t id : targets)
        EXPECT_GT(board.getHighlight(id)->getAlpha(), 0) << id;
    EXPECT_EQ(last->getAlpha(), 255);
    EXPECT_EQ(takeSounds("sound_game_position_"),
              (std::vector<std::string>{"sound_game_position_1", "sound_game_position_2", "sound_game_position_3",
                                        "sound_game_position_4"}));
}

// Where a token lands decides what follows: a roll-again square sounds its
// note and brings the die back, with no dialog; any other square asks (the
// hub without the wedges needed first lets the player choose the category),
// with the note of a plain square or of a wedge square and the hub; the
// wedge piece stands beside the card only when the answer can win it. On the
// hub with the wedges needed the board's wheel starts and the scene opens
// nothing. Each landing is the rules' own, on the game's board.
TEST_F(SceneGamePlayTest, EachKindOfSquareLandedOnOpensItsDialogPlaysItsNoteAndTheRollAgainBringsBackTheDie)
{
    ASSERT_NO_FATAL_FAILURE(playToFirstTurn());
    const BoardGraph& graph = *flow->getBoard();
    const auto first = [&](auto kind) {
        for (int32_t id = 1; id <= BoardGraph::kSquareCount; ++id) {
            if (kind(*graph.getPosition(id)))
                return id;
        }
        return 0;
    };
    const int32_t rollAgain = first([](const BoardPosition& p) { return p.isRoll(); });
    const int32_t plain = first([](const BoardPosition& p) { return !p.isRoll() && !p.isWedge() && !p.isHub(); });
    const int32_t wedge = first([](const BoardPosition& p) { return p.isWedge(); });
    ASSERT_NE(rollAgain, 0);
    ASSERT_NE(plain, 0);
    ASSERT_NE(wedge, 0);
    const int32_t wedgeCategory = graph.getPosition(wedge)->getCategory();

    struct Landing {
        const char* name;
        int32_t square;
        int32_t wedgesHeld; // the first ones; 7 holds the wedge square's own
        int32_t state;
        const char* dialog; // null: none
        const char* note;
        bool dieBack;
        bool wedgePiece;
    };
    constexpr int32_t kOwnWedge = 7;
    const char* const question = "DIALOG_QUESTION_TIMEATTACK";
    const Landing landings[] = {
        {"roll again", rollAgain, 0, PlayerState::WAIT_ROLL, nullptr, "sound_game_rollagain", true, false},
        {"plain square", plain, 0, PlayerState::ANSWERING, question, "sound_game_token_placed", false, false},
        {"wedge square", wedge, 0, PlayerState::ANSWERING, question, "sound_game_position_wedge", false, true},
        {"wedge held", wedge, kOwnWedge, PlayerState::ANSWERING, question, "sound_game_position_wedge", false, false},
        {"hub short of wedges", BoardGraph::kHubId, 5, PlayerState::CHOOSE_CATEGORY, "DIALOG_CATEGORY",
         "sound_game_position_wedge", false, false},
        // Last: the wheel it starts asks its own question later.
        {"hub with the wedges", BoardGraph::kHubId, 6, PlayerState::ANSWERING, nullptr, "sound_game_position_wedge",
         false, false},
    };
    UIRoll& die = *scene->getDie();
    auto& piece = *tessaly2::kindCast<UIWedge>(scene->findComponent("UIWEDGE"));
    const std::vector<std::string> notes = {"sound_game_rollagain", "sound_game_token_placed",
                                            "sound_game_position_wedge"};
    for (const Landing& c : landings) {
        SCOPED_TRACE(c.name);
        // The dialog of the case before goes, and with it its question: the
        // turn goes on to the next one, which shows the die.
        scene->closeAllDialogs();
        run(300);
        // The sounds so far played out, so that every channel is free again
        // (the null output mixes only when asked).
        soundCard.output().render(5 * 44100);
        die.hideNow();
        piece.stop();
        piece.setVisible(false);
        for (int32_t category = 0; category < 6; ++category)
            player->setWedge(category, c.wedgesHeld == kOwnWedge ? category == wedgeCategory : category < c.wedgesHeld);
        takeSounds("");

        player->previousSquare = player->square;
        player->square = c.square;
        player->getStateMachine()->setState(PlayerState::MOVING);
        player->getStateMachine()->handleEvent(PlayerAction::MOVE_DONE);
        EXPECT_EQ(player->getStateMachine()->getCurrentState(), c.state);
        EXPECT_EQ(takeStarted(notes), std::vector<std::string>{c.note});
        run(600);
        for (const char* name : {question, "DIALOG_CATEGORY"})
            EXPECT_EQ(scene->isDialogOpen(name), c.dialog && std::string(c.dialog) == name) << name;
        EXPECT_EQ(die.isClickable(), c.dieBack);
        EXPECT_EQ(piece.isVisible(), c.wedgePiece);
        EXPECT_EQ(UIBoard::instance()->isFinalRunStarted(), c.square == BoardGraph::kHubId && c.wedgesHeld == 6);
    }
}

// Counts the game's pauses and resumptions as the hub announces them.
class PauseCounter : public GameListener {
public:
    void onGamePaused(const GameEvent&) override { ++paused; }
    void onGameResumed(const GameEvent&) override { ++resumed; }
    int paused = 0;
    int resumed = 0;
};

// A pausing dialog opened while a won wedge flies: the flow, held by the
// flight, is held twice and paused once; the flight goes on underneath, and
// only the second release, the dialog's, resumes the game.
TEST_F(SceneGamePlayTest, APauseDuringTheWedgeFlightHoldsTwiceAndPausesAndResumesOnce)
{
    ASSERT_NO_FATAL_FAILURE(playToFirstTurn());
    PauseCounter counter;
    GameEventHub::instance()->addGameListener(&counter);
    tessaly2::GameNode& wedge = *scene->findComponent("UIWEDGE");

    scene->playWonWedge();
    EXPECT_EQ(flow->getPauseCount(), 1);
    EXPECT_EQ(counter.paused, 1);
    EXPECT_FALSE(wedge.isSuspended()) << "the flight runs while the game is held";
    flow->beginPause(); // what the pause dialog does as it opens
    EXPECT_EQ(flow->getPauseCount(), 2);

    ASSERT_TRUE(runUntil([&] { return flow->getPauseCount() == 1; }, 5000)) << "the flight ends and lets go";
    EXPECT_TRUE(wedge.getModifiers().empty());
    EXPECT_EQ(counter.resumed, 0);
    EXPECT_EQ(flow->getStateMachine()->getCurrentState(), GameFlowState::PAUSED);
    flow->endPause(); // the dialog closes
    EXPECT_EQ(flow->getPauseCount(), 0);
    EXPECT_EQ(counter.paused, 1);
    EXPECT_EQ(counter.resumed, 1);
    EXPECT_EQ(flow->getStateMachine()->getCurrentState(), GameFlowState::PLAYING);
    GameEventHub::instance()->removeGameListener(&counter);
}

// In time attack the wedge that completes the set leads straight to the
// bonus round once its flight is over, with no wedge-set banner.
TEST_F(SceneGamePlayTest, TheLastWedgeOfTimeAttackLeadsStraightToTheBonusRound)
{
    ASSERT_NO_FATAL_FAILURE(playToFirstTurn());
    for (int32_t category = 0; category < 6; ++category)
        player->setWedge(category, true);
    scene->playWonWedge();
    ASSERT_TRUE(runUntil([&] { return flow->getPauseCount() == 0; }, 8000)) << "the flight ends and lets go";
    ASSERT_TRUE(runUntil([&] { return scene->isDialogOpen("DIALOG_BONUS"); }, 2000));
    EXPECT_EQ(scene->findComponent("GAMENODE_ANIM")->getFirstChild(), nullptr);
    EXPECT_FALSE(scene->getDie()->isVisible());
}

// The modes that no dialog of the program starts, played on the board
// screen: a player who lands on the hub with the wedges needed sees the
// board dim and the light run round the wedge squares; where it stops, the
// final question is asked in that square's category, with no wedge piece
// beside the card. A right answer wins the game (in custom mode the board
// is taken apart first), a wrong one hands on the turn.
struct FinalQuestion {
    const char* name;
    int32_t mode;
    int32_t wedgesNeeded;
    bool answerRight;
    const char* levelEnd; // null: the game goes on
};

class SceneGameFinalQuestionTest : public SceneGamePlayTest, public ::testing::WithParamInterface<FinalQuestion> {};

TEST_P(SceneGameFinalQuestionTest, TheWheelChoosesTheCategoryOfTheFinalQuestionAndItsAnswerDecidesTheGame)
{
    const FinalQuestion& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openBoardScreen());
    // Beside the hub, from where every roll reaches it.
    const BoardGraph* graph = scene->getGameFlow()->getBoard();
    const int32_t besideHub = graph->getPosition(BoardGraph::kHubId)->getNeighbour(0);
    ASSERT_NE(besideHub, 0);
    ASSERT_NO_FATAL_FAILURE(playToFirstTurnOf(c.mode, c.wedgesNeeded, c.wedgesNeeded, besideHub));
    UIBoard& board = *UIBoard::instance();
    EXPECT_FALSE(board.isFinalRunStarted());

    ASSERT_NO_FATAL_FAILURE(throwDie());
    const std::vector<int32_t> targets = board.getTargets();
    ASSERT_NE(std::find(targets.begin(), targets.end(), BoardGraph::kHubId), targets.end());
    takeSounds("");
    clickSquare(BoardGraph::kHubId);
    ASSERT_TRUE(runUntil([&] { return player->square == BoardGraph::kHubId; }, 5000));
    EXPECT_EQ(player->getStateMachine()->getCurrentState(), PlayerState::ANSWERING);
    EXPECT_TRUE(board.isFinalRunStarted()) << "the wheel runs";
    EXPECT_EQ(takeStarted({"sound_game_position_wedge"}), std::vector<std::string>{"sound_game_position_wedge"});
    EXPECT_TRUE(scene->getOpenDialogs().empty()) << "nothing opens until the wheel has stopped";
    run(1500);
    EXPECT_TRUE(screenshot(std::string("game-final-wheel-") + c.name + ".png"));
    EXPECT_FALSE(board.getBoardSprite()->isVisible()) << "the board dimmed to its empty picture";

    // The wheel stops, flashes its square and asks.
    ASSERT_TRUE(runUntil([&] { return scene->isDialogOpen("DIALOG_QUESTION_CUSTOM"); }, 30000));
    const int32_t chosen = board.getChosenSquare();
    ASSERT_NE(graph->getPosition(chosen), nullptr);
    EXPECT_TRUE(graph->getPosition(chosen)->isWedge());
    const Question* asked = CurrentQuestion::instance().getQuestion();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(toIndex(asked->getCategory()), graph->getPosition(chosen)->getCategory());
    EXPECT_FALSE(scene->findComponent("UIWEDGE")->isVisible()) << "the deciding question wins no wedge";
    run(1000);
    EXPECT_TRUE(screenshot(std::string("game-final-question-") + c.name + ".png"));

    auto* card = tessaly2::kindCast<DialogQuestion>(scene->findCachedDialog("DIALOG_QUESTION_CUSTOM"));
    ASSERT_NE(card, nullptr);
    ASSERT_GE(card->getAnswerCorrect(), 0);
    const int32_t slot = c.answerRight ? card->getAnswerCorrect() : (card->getAnswerCorrect() + 1) % 2;
    clickOn(*scene, "DIALOG_QUESTION_CUSTOM", ("BUTTON_ANSWER" + std::to_string(slot)).c_str());
    EXPECT_EQ(card->getResult() == QuestionResult::Right, c.answerRight);

    if (c.levelEnd) {
        ASSERT_TRUE(runUntil([&] { return scene->isDialogOpen(c.levelEnd); }, 15000)) << c.levelEnd;
        // Over, and held for good by the farewell.
        EXPECT_EQ(flow->getStateMachine()->getPreviousState(), GameFlowState::GAME_OVER);
        EXPECT_EQ(flow->getStateMachine()->getCurrentState(), GameFlowState::PAUSED);
        // Custom mode takes the board apart before its level end.
        EXPECT_EQ(board.getBoardSprite()->isVisible(), c.mode != GameMode::CUSTOM);
        EXPECT_EQ(board.getEmptyBoardSprite()->isVisible(), false);
    } else {
        ASSERT_TRUE(runUntil(
            [&] { return player->getStateMachine()->getCurrentState() == PlayerState::WAIT_ROLL; }, 15000));
        EXPECT_EQ(flow->getProgress()->round, 1) << "the next round";
        EXPECT_TRUE(scene->getDie()->isVisible());
        run(500);
        // The squares the wheel faded come back and the full board returns.
        EXPECT_TRUE(board.getBoardSprite()->isVisible());
        EXPECT_FALSE(board.getEmptyBoardSprite()->isVisible());
        for (const char* name : {"DIALOG_LEVELENDSOLITAIRE", "DIALOG_LEVELENDCUSTOM"})
            EXPECT_FALSE(scene->isDialogOpen(name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SceneGameFinalQuestionTest,
    ::testing::Values(FinalQuestion{"solitaire", GameMode::SOLITAIRE, 6, true, "DIALOG_LEVELENDSOLITAIRE"},
                      FinalQuestion{"custom-wrong", GameMode::CUSTOM, 3, false, nullptr},
                      FinalQuestion{"custom-right", GameMode::CUSTOM, 3, true, "DIALOG_LEVELENDCUSTOM"}),
    [](const ::testing::TestParamInfo<FinalQuestion>& info) {
        std::string name = info.param.name;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

} // namespace
