/*
 * Runs the hint manager on small hints files and checks which hints it counts, queues and opens,
 * and where it puts the bubble. start() writes the file and creates the manager, enter() makes a
 * scene current and game() sets up a flow on the line board; a hint that opens becomes a
 * TestHintDialog, whose recorded calls tell what the manager passed on. The dialog library, the
 * scene manager and the event hub are shared by all of these and have to exist before the manager,
 * which joins the hub's listeners. A test that needs several managers destroys each one before the
 * next start().
 */
#include "rules/HintManager.h"

#include "FileBytes.h"
#include "GameScript.h"
#include "ScratchFolder.h"
#include "TemporaryDataHome.h"
#include "core/ObjectFactory.h"
#include "core/PlayerProfiles.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/HintDialog.h"
#include "rules/KorvanePlayer.h"
#include "scene/Callback.h"
#include "scene/Dialog.h"
#include "scene/DialogLibrary.h"
#include "scene/Scene.h"
#include "scene/SceneClasses.h"
#include "scene/SceneManager.h"
#include "scene/ModifierFrame.h"
#include "scene/ModifierWait.h"
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace korvane;
using tessaly2::Dialog;
using tessaly2::GameNode;
using tessaly2::Node;
using tessaly2::Ref;
using tessaly2::Scene;
using tessaly2::SceneManager;
using tessaly2::Sprite;
namespace fs = std::filesystem;

namespace {

// The stand-in for the game's hint bubble: what the manager fills in, in order.
class TestHintDialog : public Dialog, public HintDialog {
public:
    explicit TestHintDialog(const Node& data) : Dialog(data) {}

    void setBlocking(bool on) override { calls.push_back("blocking " + std::to_string(on)); }
    void setShowOnce(bool on) override { calls.push_back("showonce " + std::to_string(on)); }
    void setDefaultOn(bool on) override { calls.push_back("defaulton " + std::to_string(on)); }
    void setHelpId(int32_t id) override { calls.push_back("helpid " + std::to_string(id)); }
    void setTextWidth(int32_t width) override { calls.push_back("textwidth " + std::to_string(width)); }
    void setArrow(int32_t corner) override { calls.push_back("arrow " + std::to_string(corner)); }
    void setText(const std::string& id) override { calls.push_back("text " + id); }
    void setHintIndex(int32_t index) override { calls.push_back("index " + std::to_string(index)); }

    // Grows for as long as the bubble lives, so a cached bubble that opens twice holds the calls
    // of both hints. The index comes last of a hint's calls, which lets a test read from the last
    // entry which hint was shown.
    std::vector<std::string> calls;
};

// The bubble's switch and help button: a control whose input part can be
// switched off.
class TestControl : public Sprite, public tessaly2::InputListener, public tessaly2::Callback {
    TESSALY2_CLASS_INFO
public:
    explicit TestControl(const Node& data) : Sprite(data) {}
    // The control is its own callback and its own input listener, so no second object has to be
    // made or kept for it.
    tessaly2::Callback* getCallback() override { return this; }
    tessaly2::InputListener& getInputListener() override { return *this; }
};
TESSALY2_DEFINE_CLASS_INFO(TestControl, &Sprite::kClassInfo, &tessaly2::InputListener::kClassInfo,
                           &tessaly2::Callback::kClassInfo);

// The 100 x 60 size of the bubble enters into the placement cases, which work out whether it fits
// into the scene. DIALOG_NODE is deliberately a plain node, for the cases in which a hint names
// something that is no sprite.
const char* const kDialogs = R"(<Definitions><Node id="dialogs">
  <TestHintDialog id="DIALOG_HINT" width="100" height="60"><Vector id="components">
    <TestControl name="SWITCH"/><TestControl name="BUTTON_HELP"/>
  </Vector></TestHintDialog>
  <Dialog id="DIALOG_SETUP"><Vector id="components">
    <Sprite name="DIALOG_SPRITE" x="10" y="10" width="40" height="20"/><GameNode name="DIALOG_NODE"/>
  </Vector></Dialog>
  <Dialog id="DIALOG_QUESTION_TIMEATTACK"/>
  <Dialog id="DIALOG_BONUS"/>
</Node></Definitions>)";

class HintManagerTest : public ::testing::Test {
protected:
    // Once for the whole suite is enough, as registered creators are not tied to any one test. It
    // has to come before the dialogs file is used, whose tags name these classes.
    static void SetUpTestSuite()
    {
        tessaly2::registerEngineClasses();
        tessaly2::registerSceneClasses();
        tessaly2::ObjectFactory::registerCreator("TestHintDialog", &tessaly2::createFromNode<TestHintDialog>);
        tessaly2::ObjectFactory::registerCreator("TestControl", &tessaly2::createFromNode<TestControl>);
    }

    void SetUp() override
    {
        m_previous = fs::current_path();
        fs::current_path(m_folder.path());
        korvane::testing::writeBytes(m_folder / "dialogs.xml", kDialogs);
        tessaly2::DialogLibrary::create(m_folder.file("dialogs.xml"));
        SceneManager::create();
        GameEventHub::create();
    }

    void TearDown() override
    {
        // Taken down from the users to what they use: the flow and the manager go while the event
        // hub is still there, and the hub, the scenes and the dialogs follow. The profiles are
        // destroyed for every test, although only one creates them.
        m_flow = nullptr;
        HintManager::destroy();
        GameEventHub::destroy();
        SceneManager::destroy();
        tessaly2::DialogLibrary::destroy();
        tessaly2::PlayerProfiles::destroy();
        fs::current_path(m_previous);
    }

    // The manager on a hints file of these entries, one attribute text a hint.
    HintManager& start(const std::vector<std::string>& hints)
    {
        // A hint's index is its place in this list, counted from 0; queue contents and preferences
        // in the tests refer to it. An empty string gives a hint without any conditions.
        std::string text = "<hints><Vector id=\"hints\">";
        for (const std::string& hint : hints)
            text += "<Hint " + hint + "/>";
        text += "</Vector></hints>";
        korvane::testing::writeBytes(m_folder / HintManager::kHintsFile, text);
        return *HintManager::create();
    }

    // A new scene of that name, current after one frame.
    Scene& enter(const std::string& name)
    {
        // This holder ends with the function. The reference returned stays good because the scene
        // manager, where the scene is registered and current, holds it too.
        Ref<Scene> scene = new Scene();
        SceneManager::instance()->registerScene(name, scene.get());
        SceneManager::instance()->requestScene(scene.get());
        SceneManager::instance()->update(20);
        return *scene;
    }

    Dialog& open(Scene& scene, const std::string& name)
    {
        Dialog* dialog = scene.getDialog(false, std::string(), name);
        // An EXPECT, because the fatal ASSERT macros return without a value and so cannot be used
        // in a function that returns one.
        EXPECT_NE(dialog, nullptr) << name;
        scene.openDialog(dialog);
        return *dialog;
    }

    static TestHintDialog* openBubble(Scene& scene)
    {
        // A closed bubble stays in the scene's cache, so finding it there does not mean that it is
        // open; this has to be asked first.
        if (!scene.isDialogOpen(HintManager::kHintDialog))
            return nullptr;
        return dynamic_cast<TestHintDialog*>(scene.findCachedDialog(HintManager::kHintDialog));
    }

    // A game of this mode, set up (the machine in SETUP) and not yet begun.
    GameFlow& game(int32_t mode, int32_t players = 1)
    {
        m_flow = GameFlow::create(korvane::testing::lineBoard().get());
        m_flow->release(); // the holder keeps the caller's reference
        Ref<GameSettings> settings = new GameSettings;
        settings->mode = mode;
        // One wedge is the full set here, so a test completes or breaks a player's collection with
        // wedge 0 alone.
        settings->wedgesNeeded = 1;
        Ref<PlayerList> list = new PlayerList;
        for (int32_t i = 0; i < players; ++i)
            list->add(new GamePlayer("P" + std::to_string(i), i));
        m_flow->startGame(settings.get(), Ref<GameProgress>(new GameProgress).get(), list.get());
        return *m_flow;
    }

    korvane::testing::ScratchFolder m_folder{"hints"};
    korvane::testing::TemporaryDataHome m_dataHome;
    fs::path m_previous;
    Ref<GameFlow> m_flow;
};

std::string shownOn(int32_t eventId)
{
    return "eventshowid=\"" + std::to_string(eventId) + "\"";
}

} // namespace

TEST_F(HintManagerTest, CountsEventsToEachHintsCountAndResets)
{
    // Not an event but a mark in the lists below: the loop calls resetEventCount for it instead of
    // countEvent.
    constexpr int32_t kReset = -1; // resetEventCount, as switching the hint back on does
    struct Case {
        const char* name;
        std::string hint;
        std::vector<int32_t> events;
        // Running totals: nothing takes hints out of the queue during a case, so a number that
        // stays the same means that the event queued nothing.
        std::vector<size_t> queuedAfterEach;
    };
    // The results fit a counter that the first event merely sets to 1, without comparing, and that
    // later events raise by 1 and compare for equality. So a count of 3 is met at the third event
    // and passed by the fourth. A count of 1 is skipped at first, but met after a reset to 0,
    // since 0 + 1 = 1. Where one event both counts and resets, the counter goes 1, 0, 1, 0 and
    // never reaches 2.
    const Case cases[] = {
        {"without a count every event queues it", shownOn(5), {5, 7, 5}, {1, 1, 2}},
        {"a count of 1 is never reached by itself", shownOn(5) + " eventcount=\"1\"", {5, 5, 5}, {0, 0, 0}},
        {"a count of 3 is due at the third event only", shownOn(5) + " eventcount=\"3\"", {5, 5, 5, 5, 5},
         {0, 0, 1, 1, 1}},
        {"its reset event starts the count again", shownOn(5) + " eventcount=\"2\" eventresetid=\"6\"",
         {5, 5, 6, 5, 5}, {0, 1, 1, 1, 2}},
        {"after a reset a count of 1 is reached", shownOn(5) + " eventcount=\"1\" eventresetid=\"6\"", {5, 6, 5},
         {0, 0, 1}},
        {"a reset before any event changes nothing", shownOn(5) + " eventcount=\"2\" eventresetid=\"6\"", {6, 5, 5},
         {0, 0, 1}},
        {"counting comes before the reset of the same event", shownOn(5) + " eventcount=\"2\" eventresetid=\"5\"",
         {5, 5, 5}, {0, 0, 0}},
        {"switched back on before any event it starts at 1", shownOn(5) + " eventcount=\"3\"", {kReset, 5, 5},
         {0, 0, 1}},
        {"switched back on after its events it starts at 0", shownOn(5) + " eventcount=\"2\"", {5, 5, kReset, 5, 5},
         {0, 1, 1, 1, 2}},
        {"a hint without a show id counts nothing", "eventcount=\"1\" eventresetid=\"5\"", {5, 5}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HintManager& hints = start({c.hint});
        for (size_t i = 0; i < c.events.size(); ++i) {
            if (c.events[i] == kReset)
                hints.resetEventCount(0);
            else
                hints.countEvent(c.events[i]);
            EXPECT_EQ(hints.getQueue().size(), c.queuedAfterEach[i]) << "after event " << i;
        }
        // The next case needs an empty queue and fresh counters, which come with a new manager.
        HintManager::destroy();
    }
}

TEST_F(HintManagerTest, TheListenersCountTheGameAndPlayerEventsWithTheHintIdsOfTheirMode)
{
    // One hint for each id, so that the queue tells which ids were counted.
    const int32_t ids[] = {10, 18, 36, 38, 200, 201, 210, 211, 212, 213, 220, 221, 222};
    struct Case {
        const char* name;
        int32_t mode;
        int32_t players;
        std::function<void(HintManager&, GameFlow&)> act;
        std::vector<int32_t> counted;
    };
    // Builds the event by hand and gives it straight to the manager, so the flow does not move and
    // sends no events of its own. On the line board square 2 rolls again, while square 3 is a
    // plain question.
    const auto landOn = [](int32_t square) {
        return [square](HintManager& hints, GameFlow& flow) {
            PlayerEventData landed(PlayerEventId::TOKEN_LANDED);
            landed.to = flow.getBoard()->getPosition(square);
            hints.onTokenLanded(landed);
        };
    };
    // The current player holding every needed wedge or not, on a square.
    const auto answer = [](int32_t result, bool allWedges, bool wedgeWon, int32_t square = 3, int32_t player = 0) {
        return [=](HintManager& hints, GameFlow& flow) {
            // Set first, because getCurrentPlayer() goes by it and the wedge and the square below
            // must reach the right player.
            flow.getProgress()->currentPlayer = player;
            GamePlayer& current = *flow.getCurrentPlayer();
            current.setWedge(0, allWedges);
            current.square = square;
            PlayerEventData answered(PlayerEventId::QUESTION_ANSWERED);
            answered.result = result;
            answered.wedgeWon = wedgeWon;
            hints.onQuestionAnswered(answered);
        };
    };
    const auto started = [](HintManager& hints, GameFlow&) { hints.onGameStarted(GameEvent(GameEventId::GAME_STARTED)); };
    // Each list is compared in order, the general id before the one of the mode. The two custom
    // hub cases differ only in the player: with two players, player 0 answers while player 1 has
    // still to play, so 222 is counted, whereas after player 1 the round is over and it is not.
    const Case cases[] = {
        {"solitaire starts", GameMode::SOLITAIRE, 1, started, {10, 200}},
        {"time attack starts", GameMode::TIME_ATTACK, 1, started, {10, 210}},
        {"custom starts", GameMode::CUSTOM, 1, started, {10, 220}},
        {"time attack lands on a question", GameMode::TIME_ATTACK, 1, landOn(3), {36, 212}},
        {"time attack lands on a roll-again square", GameMode::TIME_ATTACK, 1, landOn(2), {36}},
        {"solitaire lands on a question", GameMode::SOLITAIRE, 1, landOn(3), {36}},
        {"time attack wrong", GameMode::TIME_ATTACK, 1, answer(AnswerResult::Wrong, false, false), {38, 213}},
        {"time attack timed out", GameMode::TIME_ATTACK, 1, answer(AnswerResult::TimedOut, true, false), {38, 213}},
        {"solitaire wrong", GameMode::SOLITAIRE, 1, answer(AnswerResult::Wrong, false, false), {38}},
        {"the last wedge, solitaire", GameMode::SOLITAIRE, 1, answer(AnswerResult::Right, true, true), {38, 201}},
        {"the last wedge, time attack", GameMode::TIME_ATTACK, 1, answer(AnswerResult::Right, true, true), {38, 211}},
        {"the last wedge, custom", GameMode::CUSTOM, 1, answer(AnswerResult::Right, true, true), {38, 221}},
        {"a wedge still missing", GameMode::CUSTOM, 1, answer(AnswerResult::Right, false, true), {38}},
        {"custom hub answer before the others' turns", GameMode::CUSTOM, 2,
         answer(AnswerResult::Right, true, false, BoardGraph::kHubId, 0), {38, 222}},
        {"custom hub answer by the round's last player", GameMode::CUSTOM, 2,
         answer(AnswerResult::Right, true, false, BoardGraph::kHubId, 1), {38}},
        {"custom right answer away from the hub", GameMode::CUSTOM, 2, answer(AnswerResult::Right, true, false), {38}},
    };
    std::vector<std::string> hints;
    for (const int32_t id : ids)
        hints.push_back(shownOn(id));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The game is set up before the manager exists. Its setup announces GAME_SETUP, which a
        // listening manager counts as id 18, and that hint would then stand in the queue of the
        // cases.
        GameFlow& flow = game(c.mode, c.players);
        HintManager& manager = start(hints);
        c.act(manager, flow);
        // The queue holds places in the hints file. As the file was written in the order of ids,
        // the same place in ids gives back the event id.
        std::vector<int32_t> counted;
        for (const int32_t index : manager.getQueue())
            counted.push_back(ids[index]);
        EXPECT_EQ(counted, c.counted);
        HintManager::destroy();
    }
}

TEST_F(HintManagerTest, ListensOnTheEventHubOnceAndAfterTheListenersThere)
{
    korvane::testing::EventLog earlier;
    HintManager& hints = start({shownOn(18)});
    // A reference to the hub's own list, not a copy, so the checks further down see every later
    // change.
    const auto& listeners = GameEventHub::instance()->getPlayerListeners();
    ASSERT_EQ(listeners.size(), 2u);
    korvane::testing::EventLog later;
    // At this point the manager stands before the later log. Registering again has to move it to
    // the end, and the second call must not add it twice.
    hints.registerListeners();
    hints.registerListeners();
    EXPECT_EQ(listeners, (std::vector<PlayerListener*>{&earlier, &later, &hints}));
    EXPECT_EQ(GameEventHub::instance()->getGameListeners().back(), &hints);

    // One announcement must queue hint 0 once; a manager listed twice would hear it twice and give
    // {0, 0}.
    game(GameMode::TIME_ATTACK); // its setup announces GAME_SETUP once
    EXPECT_EQ(hints.getQueue(), (std::vector<int32_t>{0}));
    hints.unregisterListeners();
    const auto& games = GameEventHub::instance()->getGameListeners();
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), &hints), 0);
    EXPECT_EQ(std::count(games.begin(), games.end(), &hints), 0);
}

TEST_F(HintManagerTest, ScenesQueueTheirHintsBeforeTheFirstEventHintAndDialogsQueueAllOfTheirs)
{
    // Hint 3 is the first with a show event, and for a scene the search ends there: hints 0 and 2
    // are queued, while 4, though it names the same scene, is not. For a dialog the whole list
    // counts, which adds 2, 3 and 5. Hint 2 is then queued twice, as duplicates are not filtered
    // out.
    HintManager& hints = start({"scene=\"SCENE_GAME\"", "scene=\"SCENE_TITLE\"", "scene=\"SCENE_GAME\" dialog=\"D\"",
                                shownOn(5) + " dialog=\"D\"", "scene=\"SCENE_GAME\"", "dialog=\"D\"",
                                "dialog=\"DIALOG_HINT\""});
    hints.onSceneEntered(enter("SCENE_GAME"));
    EXPECT_EQ(hints.getQueue(), (std::vector<int32_t>{0, 2}));

    Ref<Dialog> dialog = new Dialog();
    dialog->setName("D");
    hints.onDialogShown(*dialog);
    EXPECT_EQ(hints.getQueue(), (std::vector<int32_t>{0, 2, 2, 3, 5}));
    // Hint 6 names the bubble itself and would be queued here if the bubble were treated like
    // other dialogs.
    dialog->setName(HintManager::kHintDialog);
    hints.onDialogShown(*dialog);
    EXPECT_EQ(hints.getQueue().size(), 5u) << "the hint bubble queues nothing";
}

TEST_F(HintManagerTest, NoHintOpensWhileAGameIsSetUpOrPausedOrAHintOrAModalDialogIsOpen)
{
    // The first hint says nothing about blocking and so gets the default, which blocks; the second
    // switches it off. This difference shows at the end whether the reused bubble was set up anew.
    HintManager& hints = start({"", "blocking=\"false\""});
    Scene& scene = enter("SCENE_GAME");
    EXPECT_TRUE(hints.canShowHint()) << "no game";
    // A question that takes every event (the restart question) is answered
    // before any bubble covers it; a dialog that lets events through is no
    // such question.
    Dialog& setup = open(scene, "DIALOG_SETUP");
    EXPECT_TRUE(hints.canShowHint()) << "a dialog that is not modal";
    // Taking every event is what makes the dialog modal for the manager. The same open dialog did
    // not stand in the way a moment ago.
    setup.getInputGroup().setExclusive(true);
    EXPECT_FALSE(hints.canShowHint()) << "a modal dialog";
    scene.closeDialog(&setup);
    EXPECT_TRUE(hints.canShowHint()) << "the modal dialog closed";
    GameFlow& flow = game(GameMode::TIME_ATTACK);
    EXPECT_FALSE(hints.canShowHint()) << "setting up";
    hints.queueHint(0);
    hints.queueHint(1);
    // Nothing may open yet, but the two hints have to stay queued, because the updates after the
    // game has begun rely on finding them.
    hints.update(20);
    EXPECT_EQ(openBubble(scene), nullptr);

    flow.post(GameFlowEvent::BEGIN);
    EXPECT_TRUE(hints.canShowHint()) << "playing";
    flow.beginPause();
    EXPECT_FALSE(hints.canShowHint()) << "paused";
    flow.endPause();

    hints.update(20);
    TestHintDialog* bubble = openBubble(scene);
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(hints.canShowHint()) << "a hint is open";
    hints.update(20);
    EXPECT_EQ(hints.getQueue(), (std::vector<int32_t>{1})) << "the second waits for the first to close";
    EXPECT_TRUE(bubble->getInputGroup().isExclusive());
    scene.closeDialog(bubble); // closed, still cached
    hints.update(20);
    EXPECT_TRUE(hints.getQueue().empty());
    // The same object as before: the bubble is taken from the cache instead of being made again,
    // so its blocking rule has to be set each time it opens.
    ASSERT_EQ(openBubble(scene), bubble);
    EXPECT_FALSE(bubble->getInputGroup().isExclusive()) << "the cached bubble takes the second hint's rule";
}

TEST_F(HintManagerTest, AHintWaitsForItsSceneAndDialogAndIsDroppedWithoutATarget)
{
    struct Case {
        const char* name;
        std::string hint;
        bool dialogOpen;
        bool switchedOff;
        // Opened, kept in the queue for a later frame, or neither (dropped).
        const char* outcome;
        // What else is so in the scene: its sprite and the group's part
        // exist from the start, shown and opaque.
        std::function<void(Scene&, Sprite& part)> change = {};
    };
    // A blocking modifier stands for a sprite that is still appearing. The endless ModifierFrame
    // in the last case is not marked as blocking, and a hint does not wait for it, or it would
    // wait for ever.
    const auto blockingStep = [] {
        Ref<tessaly2::Modifier> step = new tessaly2::ModifierWait(1000);
        step->setOptions(tessaly2::Modifier::blocking);
        return step;
    };
    const std::string inGroup = "scene=\"SCENE_GAME\" sprite=\"SCENE_GROUP\" ";
    // A hint waits where its target may still come: another scene, a closed dialog, a hidden
    // sprite, one at alpha 254 of 255, or a part not yet added. It is dropped where waiting would
    // not help: switched off by the player, a name not found, or a node that is no sprite. The
    // player's switch is looked at first, as the switched-off case names another scene and yet
    // does not wait.
    const Case cases[] = {
        {"shown in any scene", "", false, false, "opened"},
        {"its scene", "scene=\"SCENE_GAME\"", false, false, "opened"},
        {"another scene", "scene=\"SCENE_TITLE\"", false, false, "waits"},
        {"its dialog is open", "dialog=\"DIALOG_SETUP\"", true, false, "opened"},
        {"its dialog is closed", "dialog=\"DIALOG_SETUP\"", false, false, "waits"},
        {"switched off by the player", "scene=\"SCENE_TITLE\"", false, true, "dropped"},
        {"a sprite of the scene", "scene=\"SCENE_GAME\" sprite=\"SCENE_SPRITE\"", false, false, "opened"},
        {"a sprite of the dialog", "dialog=\"DIALOG_SETUP\" sprite=\"DIALOG_SPRITE\"", true, false, "opened"},
        {"the dialog's name wins over the scene's", "scene=\"SCENE_GAME\" dialog=\"DIALOG_SETUP\" sprite=\"SCENE_SPRITE\"",
         true, false, "dropped"},
        {"a missing sprite", "scene=\"SCENE_GAME\" sprite=\"NOWHERE\"", false, false, "dropped"},
        {"a sprite named without its scene or dialog", "sprite=\"SCENE_SPRITE\"", false, false, "dropped"},
        {"a node that is no sprite, in the scene", "scene=\"SCENE_GAME\" sprite=\"SCENE_NODE\"", false, false,
         "dropped"},
        {"a node that is no sprite, in the dialog", "dialog=\"DIALOG_SETUP\" sprite=\"DIALOG_NODE\"", true, false,
         "dropped"},
        // A hint explains what is on the screen: it waits until its target is
        // shown, opaque and done appearing, and until its part is there.
        {"a hidden sprite", "scene=\"SCENE_GAME\" sprite=\"SCENE_SPRITE\"", false, false, "waits",
         [](Scene& scene, Sprite&) { scene.findComponent("SCENE_SPRITE")->setVisible(false); }},
        {"a sprite fading in", "scene=\"SCENE_GAME\" sprite=\"SCENE_SPRITE\"", false, false, "waits",
         [](Scene& scene, Sprite&) { static_cast<Sprite*>(scene.findComponent("SCENE_SPRITE"))->setAlpha(254); }},
        {"a part of the sprite, two levels down", inGroup + "part=\"PART\"", false, false, "opened"},
        {"a part not there yet", inGroup + "part=\"LATER\"", false, false, "waits"},
        {"a part on its way out", inGroup + "part=\"PART\"", false, false, "waits",
         [](Scene&, Sprite& part) { part.setRemoved(true); }},
        {"a part under a hidden node", inGroup + "part=\"PART\"", false, false, "waits",
         [](Scene&, Sprite& part) { part.getParent()->setVisible(false); }},
        {"a part still appearing", inGroup + "part=\"PART\"", false, false, "waits",
         [blockingStep](Scene&, Sprite& part) { part.addModifier(blockingStep().get()); }},
        {"a part under a node still appearing", inGroup + "part=\"PART\"", false, false, "waits",
         [blockingStep](Scene&, Sprite& part) { part.getParent()->addModifier(blockingStep().get()); }},
        {"a part with an endless animation", inGroup + "part=\"PART\"", false, false, "opened",
         [](Scene&, Sprite& part) { part.addModifier(new tessaly2::ModifierFrame(-1, 50)); }},
    };
    // The manager learns from the current player which hints are switched off. Ann is the only
    // player, so she is the current one, and the cast to the game's own player class holds.
    tessaly2::PlayerProfiles::create("1", true)->addPlayer(new KorvanePlayer("Ann"));
    auto* player = static_cast<KorvanePlayer*>(tessaly2::PlayerProfiles::instance()->getCurrentPlayer());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hint 0 can be shown in every case and serves as a neighbour in the queue; hint 1 is the
        // one under test.
        HintManager& hints = start({"scene=\"SCENE_GAME\"", c.hint});
        Scene& scene = enter("SCENE_GAME");
        scene.addComponent(new Sprite({100, 100}, tessaly2::Size{40, 20}));
        scene.getComponents()->getFirstChild()->setName("SCENE_SPRITE");
        Ref<GameNode> node = new GameNode();
        node->setName("SCENE_NODE");
        scene.getRootLayer()->addChild(node.get());
        // A group on the root layer, a node in it, and the sprite "PART" in that.
        Ref<GameNode> group = new GameNode();
        group->setName("SCENE_GROUP");
        scene.getRootLayer()->addChild(group.get());
        Ref<GameNode> middle = new Sprite({0, 0}, tessaly2::Size{10, 10});
        group->addChild(middle.get());
        Ref<Sprite> inner = new Sprite({200, 200}, tessaly2::Size{40, 20});
        inner->setName("PART");
        middle->addChild(inner.get());
        // Called once the whole tree stands, because the changes look up the sprite by name or go
        // from the part to its parent.
        if (c.change)
            c.change(scene, *inner);
        if (c.dialogOpen)
            open(scene, "DIALOG_SETUP");
        player->preferredShowHints = {{1, !c.switchedOff}};
        // Hint 1 is at the front, and one update deals with one entry. If it opens, the bubble's
        // last call is "index 1"; if it waits, it goes to the back and {1, 0} becomes {0, 1}; if
        // it is dropped, {0} remains.
        hints.queueHint(1);
        hints.queueHint(0);

        hints.update(20);
        const TestHintDialog* bubble = openBubble(scene);
        const std::string outcome = bubble && bubble->calls.back() == "index 1" ? "opened"
                                    : hints.getQueue() == std::vector<int32_t>{0, 1} ? "waits"
                                    : hints.getQueue() == std::vector<int32_t>{0}    ? "dropped"
                                                                                     : "something else";
        EXPECT_EQ(outcome, c.outcome);
        HintManager::destroy();
    }
}

TEST_F(HintManagerTest, TheBubbleIsFilledFromTheHintAndPlacedAtItsTarget)
{
    struct Case {
        const char* name;
        std::string hint;
        int32_t anchor;
        tessaly2::Point expected;
        // Left empty where only the place matters; the calls are then not compared.
        std::vector<std::string> calls = {};
        // The bubble's input shields what lies below; its switch and help
        // button are offered (shown and taking input) or not.
        bool exclusive = true;
        bool switchOffered = true;
        bool helpOffered = false;
        // The dialogs' area, in which a bubble without a place is centred.
        tessaly2::Size sceneSize = {800, 600};
    };
    const std::vector<std::string> plain = {"blocking 1", "showonce 0", "defaulton 1", "helpid -1", "text T", "index 0"};
    // The target is 40 x 20 at (150, 130).
    const std::string target = "sprite=\"TARGET\" scene=\"SCENE_GAME\" ";
    // The arrow's tip lies a quarter of the target's size from its centre, 10 across and 5 down or
    // up. From the centre (170, 140) an arrow at the bottom left gives (180, 135). In a scene 250
    // wide the bubble would reach from 180 to 280, so it changes sides: the tip moves to (160,
    // 135) and the arrow to the bottom right, passed on as 8. In a scene 180 high a bubble below
    // would reach from 145 to 205, and it goes up instead.
    const Case cases[] = {
        {"no target: the scene's centre", "textid=\"T\"", 0, {400, 300}, plain},
        {"no target in a scene of another size: its centre", "textid=\"T\"", 0, {250, 200}, plain, true, true, false,
         {500, 400}},
        {"a position of its own", "textid=\"T\" " + target + "arrow=\"topleft\" x=\"7\" y=\"9\"", 0, {7, 9},
         {"blocking 1", "showonce 0", "defaulton 1", "helpid -1", "arrow 0", "text T", "index 0"}},
        {"x without y is no position", "textid=\"T\" x=\"7\"", 0, {400, 300}, plain},
        {"a target without an arrow: the scene's centre", "textid=\"T\" " + target, 0, {400, 300}, plain},
        {"an unknown corner is no arrow", "textid=\"T\" " + target + "arrow=\"left\"", 0, {400, 300}, plain},
        // Top-left anchor: the centre is (170, 140); the arrow touches the
        // target half-way from there to the corner that faces the bubble,
        // inside the target (a round button's corner lies beside it).
        {"top-left anchor, arrow bottom left", target + "arrow=\"bottomleft\"", tessaly2::SpriteAnchor::TopLeft,
         {180, 135}},
        {"top-left anchor, arrow bottom right", target + "arrow=\"bottomright\"", tessaly2::SpriteAnchor::TopLeft,
         {160, 135}},
        {"top-left anchor, arrow top left", target + "arrow=\"topleft\"", tessaly2::SpriteAnchor::TopLeft, {180, 145}},
        {"top-left anchor, arrow top right", target + "arrow=\"topright\"", tessaly2::SpriteAnchor::TopLeft,
         {160, 145}},
        // Centred, (150, 130) is the centre already; so is an explicit point.
        {"centre anchor", target + "arrow=\"topleft\"", tessaly2::SpriteAnchor::Center, {160, 135}},
        {"explicit anchor", target + "arrow=\"topleft\"", tessaly2::SpriteAnchor::Explicit, {160, 135}},
        // The centres (130, 120), (130, 130) and (150, 120).
        {"bottom-right anchor", target + "arrow=\"topleft\"", tessaly2::SpriteAnchor::BottomRight, {140, 125}},
        {"right anchor", target + "arrow=\"bottomright\"", tessaly2::SpriteAnchor::Right, {120, 125}},
        {"bottom anchor", target + "arrow=\"bottomright\"", tessaly2::SpriteAnchor::Bottom, {140, 115}},
        // A bubble (100 x 60) that would leave the scene on the side asked
        // for goes to the other side of the target, its arrow with it.
        {"no room on the right: the bubble to the left", "textid=\"T\" " + target + "arrow=\"bottomleft\"",
         tessaly2::SpriteAnchor::TopLeft, {160, 135},
         {"blocking 1", "showonce 0", "defaulton 1", "helpid -1", "arrow 8", "text T", "index 0"}, true, true, false,
         {250, 600}},
        {"no room below: the bubble above", "textid=\"T\" " + target + "arrow=\"topright\"",
         tessaly2::SpriteAnchor::TopLeft, {160, 135},
         {"blocking 1", "showonce 0", "defaulton 1", "helpid -1", "arrow 8", "text T", "index 0"}, true, true, false,
         {800, 180}},
        {"room on neither side asked for: across and up", "textid=\"T\" " + target + "arrow=\"topleft\"",
         tessaly2::SpriteAnchor::TopLeft, {160, 135},
         {"blocking 1", "showonce 0", "defaulton 1", "helpid -1", "arrow 8", "text T", "index 0"}, true, true, false,
         {250, 180}},
        {"every key",
         "textid=\"HINT_X\" blocking=\"false\" showonce=\"true\" defaulton=\"false\" helpid=\"3\" textwidth=\"180\"", 0,
         {400, 300}, {"blocking 0", "showonce 1", "defaulton 0", "helpid 3", "textwidth 180", "text HINT_X", "index 0"},
         false, false, true},
    };
    for (const bool onRootLayer : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (onRootLayer ? ", a node on the root layer" : ", a component"));
            HintManager& hints = start({c.hint});
            Scene& scene = enter("SCENE_GAME");
            // Set before the hint is shown, because both the centre for a hint without a place and
            // the room for the bubble come from this size.
            scene.setSize(c.sceneSize.w, c.sceneSize.h);
            // Both are top-level nodes of the scene: its own components, and
            // what the game hangs on its root layer.
            Ref<Sprite> sprite = new Sprite({150, 130}, tessaly2::Size{40, 20});
            sprite->setName("TARGET");
            // An anchor point of the sprite's own makes its anchor explicit. The values 3 and 4
            // must not shift the result: the sprite's position is taken as its centre, as with a
            // centred one.
            if (c.anchor == tessaly2::SpriteAnchor::Explicit)
                sprite->setAnchorPoint(3.0f, 4.0f);
            else
                sprite->setAnchor(c.anchor);
            if (onRootLayer)
                scene.getRootLayer()->addChild(sprite.get());
            else
                scene.addComponent(sprite.get());

            // Goes past the queue and its conditions, so that the case is about the filling and
            // the placing alone.
            hints.showHint(0);
            TestHintDialog* bubble = openBubble(scene);
            ASSERT_NE(bubble, nullptr);
            EXPECT_EQ(tessaly2::Point(bubble->getX(), bubble->getY()), c.expected);
            if (!c.calls.empty()) {
                EXPECT_EQ(bubble->calls, c.calls);
            }
            EXPECT_EQ(bubble->getInputGroup().isExclusive(), c.exclusive);
            for (const auto& [name, offered] : {std::pair{"SWITCH", c.switchOffered}, {"BUTTON_HELP", c.helpOffered}}) {
                auto* control = static_cast<TestControl*>(bubble->findComponent(name));
                ASSERT_NE(control, nullptr) << name;
                // Offered means both: a control that is not offered is hidden and takes no input
                // either.
                EXPECT_EQ(control->isVisible(), offered) << name;
                EXPECT_EQ(control->isEnabled(), offered) << name;
            }
            HintManager::destroy();
        }
    }
}

// Run behind an open hint, a timed question would lose its time.
TEST_F(HintManagerTest, ATimedDialogStandsStillBehindAnOpenHintUntilItClosesAndTheGameRuns)
{
    // Both dialogs are treated alike, and each gets its own manager, scene and game.
    for (const char* name : {"DIALOG_QUESTION_TIMEATTACK", "DIALOG_BONUS"}) {
        SCOPED_TRACE(name);
        HintManager& hints = start({""});
        Scene& scene = enter("SCENE_GAME");
        GameFlow& flow = game(GameMode::TIME_ATTACK);
        flow.post(GameFlowEvent::BEGIN);
        Dialog& timed = open(scene, name);
        // Three things make up the standstill: the dialog is out of sight, its time does not run,
        // and its controls take no input. It remains open throughout, so nothing about the
        // question is lost.
        const auto held = [&] {
            return !timed.isVisible() && timed.isSuspended() && !timed.getInputGroup().areMembersActive();
        };

        hints.queueHint(0);
        hints.update(20);
        ASSERT_NE(openBubble(scene), nullptr);
        EXPECT_TRUE(held());
        hints.update(20);
        EXPECT_TRUE(held()) << "and stays so";

        scene.closeDialog(openBubble(scene));
        // The bubble is closed by now, but that alone is not enough: a paused game holds the timed
        // dialog as well.
        flow.beginPause(); // the menu, say, opened meanwhile
        hints.update(20);
        EXPECT_TRUE(held()) << "the game is paused";
        flow.endPause();
        // The update does the work of letting the dialog go on, which is why it runs before the
        // state is checked.
        hints.update(20);
        EXPECT_TRUE(timed.isVisible());
        EXPECT_FALSE(timed.isSuspended());
        EXPECT_TRUE(timed.getInputGroup().areMembersActive());
        EXPECT_TRUE(timed.isOpen()) << "never closed or opened again";
        scene.closeAllDialogs();
        HintManager::destroy();
    }
}

TEST_F(HintManagerTest, APlayersHintsSwitchAppliesToEveryHintAndSwitchingBackOnCountsAfresh)
{
    KorvanePlayer player("Ann");
    // Without a manager nobody knows how many hints there are, so the flag changes but no entry is
    // made for any hint.
    player.setShowHints(false);
    EXPECT_FALSE(player.showHints);
    EXPECT_TRUE(player.preferredShowHints.empty()) << "no hint manager, no hints";
    player.showHints = true;

    HintManager& hints = start({shownOn(5) + " eventcount=\"3\"", shownOn(5) + " eventcount=\"3\"", ""});
    // Two events bring hints 0 and 1 to 2, one short of their count of 3, so their counters can be
    // watched without anything being queued. Hint 2 has no event and counts nothing.
    hints.countEvent(5);
    hints.countEvent(5);
    player.setHintShown(0, false);
    EXPECT_EQ(hints.getEventCount(0), 2) << "switching one off keeps its count";
    player.setHintShown(0, true);
    EXPECT_EQ(hints.getEventCount(0), 0);

    player.setShowHints(false);
    EXPECT_EQ(player.preferredShowHints, (std::map<int32_t, bool>{{0, false}, {1, false}, {2, false}}));
    // Changed by hand as a probe. The switch is already off, so the second call has no change to
    // apply; if it went through the hints all the same, it would set this entry back to false.
    player.preferredShowHints[1] = true;
    player.setShowHints(false);
    EXPECT_TRUE(player.preferredShowHints[1]) << "no change, nothing applied";

    player.setShowHints(true);
    EXPECT_TRUE(player.showHints);
    EXPECT_EQ(player.preferredShowHints, (std::map<int32_t, bool>{{0, true}, {1, true}, {2, true}}));
    // Afresh: the counted hints start at 0, those that had counted none at 1.
    EXPECT_EQ(hints.getEventCount(0), 0);
    // Hint 1 had counted 2 events and goes back to 0. Hint 2 had never counted, and the reset puts
    // it at 1 instead, the same rule as in the case that resets before any event.
    EXPECT_EQ(hints.getEventCount(1), 0);
    EXPECT_EQ(hints.getEventCount(2), 1);
}
