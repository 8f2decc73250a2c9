/*
 * Checks how the hub passes game and player events to registered listeners. Recorders append a
 * short text per call to one shared string, so a single comparison covers which operations ran,
 * with what payload and in what order. The fixture creates the hub before a test and destroys it
 * afterwards; in between, tests add recorders, send events and compare the log. Hooks in a
 * recorder change the listeners, send again or release the hub while a dispatch is under way. The
 * last test does without the fixture, as it creates and replaces the hub itself.
 */
#include "rules/GameEventHub.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

using korvane::GameEvent;
using korvane::GameEventHub;
using korvane::GameEventId;
using korvane::GameEventPlayers;
using korvane::GameEventValue;
using korvane::GameListener;
using korvane::GamePlayer;
using korvane::PlayerEvent;
using korvane::PlayerEventData;
using korvane::PlayerEventId;
using korvane::PlayerEventTargets;
using korvane::PlayerListener;

namespace {

// Writes "name:operation" for every call into a shared log and can run a
// one-shot hook inside its next operation.
class Recorder : public GameListener, public PlayerListener {
public:
    Recorder(std::string& log, std::string name) : m_log(log), m_name(std::move(name)) {}

    // Empty means nothing to run. It is called after the entry is logged, so whatever the hook
    // causes shows up behind the event that triggered it.
    std::function<void()> hook;

    void onGameStarted(const GameEvent&) override { note("started"); }
    void onGameOver(const GameEventPlayers& event) override { note("over" + std::to_string(event.players.size())); }
    void onGameRefresh(const GameEvent&) override { note("refresh"); }
    void onGameSetup(const GameEvent&) override { note("setup"); }
    void onRoundStarted(const GameEventValue& event) override { note("round" + std::to_string(event.value)); }
    void onRoundEnded(const GameEventValue& event) override { note("roundEnd" + std::to_string(event.value)); }
    void onGamePaused(const GameEvent&) override { note("paused"); }
    void onGameResumed(const GameEvent&) override { note("resumed"); }
    void onBonusRoundStarted(const GameEvent&) override { note("bonus"); }

    void onTurnStarted(const PlayerEventData& event) override { note("turn" + std::to_string(event.playerIndex)); }
    void onTurnEnded(const PlayerEventData& event) override { note("turnEnd" + std::to_string(event.playerIndex)); }
    void onTurnContinued(const PlayerEvent&) override { note("continued"); }
    void onRollStarted(const PlayerEvent&) override { note("roll"); }
    void onRollFinished(const PlayerEventTargets& event) override
    {
        note("rolled" + std::to_string(event.dieValue) + "/" + std::to_string(event.targets.size()));
    }
    void onTokenLanded(const PlayerEventData&) override { note("landed"); }
    void onCategoryChosen(const PlayerEvent&) override { note("category"); }
    void onQuestionAnswered(const PlayerEventData& event) override
    {
        note("answered" + std::to_string(event.result) + "/" + std::to_string(event.score));
    }

private:
    void note(const std::string& what)
    {
        m_log += m_name + ":" + what + " ";
        // std::exchange empties the hook before calling it. A hook that sends another event
        // reaches this recorder again, and without the early clearing it would run itself over and
        // over.
        if (hook)
            std::exchange(hook, nullptr)();
    }

    // Shared, not owned: the string must outlive the recorder. The fixture's log does, as locals
    // of a test body are gone before the fixture is.
    std::string& m_log;
    std::string m_name;
};

class EventHubTest : public testing::Test {
protected:
    EventHubTest() : hub(GameEventHub::create()) {}
    // A test may have destroyed the hub already, in which case destroy() runs a second time with
    // no hub left.
    ~EventHubTest() override { GameEventHub::destroy(); }

    void sendGame(GameEventId id) { hub->sendGameEvent(std::make_unique<GameEvent>(id)); }
    // Sends the derived PlayerEventData, which also fits the operations that take a plain
    // PlayerEvent. The index keeps its default, logged as turn0.
    void sendPlayer(PlayerEventId id) { hub->sendPlayerEvent(std::make_unique<PlayerEventData>(id)); }

    std::string log;
    GameEventHub* hub;
};

TEST_F(EventHubTest, EachIdReachesItsOperationAndOthersReachNone)
{
    Recorder r(log, "r");
    hub->addGameListener(&r);
    hub->addPlayerListener(&r);
    for (GameEventId id : {GameEventId::GAME_STARTED, GameEventId::GAME_REFRESH, GameEventId::GAME_SETUP,
                           GameEventId::GAME_PAUSED, GameEventId::GAME_RESUMED, GameEventId::BONUS_ROUND_STARTED})
        sendGame(id);
    hub->sendGameEvent(std::make_unique<GameEventValue>(GameEventId::ROUND_STARTED, 3));
    hub->sendGameEvent(std::make_unique<GameEventValue>(GameEventId::ROUND_ENDED, 3));
    // Two null players are enough, because the recorder reads just the size of the list: over2.
    hub->sendGameEvent(std::make_unique<GameEventPlayers>(std::vector<GamePlayer*>{nullptr, nullptr}));
    EXPECT_EQ(log, "r:started r:refresh r:setup r:paused r:resumed r:bonus r:round3 r:roundEnd3 r:over2 ");
    log.clear();

    for (PlayerEventId id : {PlayerEventId::TURN_STARTED, PlayerEventId::TURN_ENDED, PlayerEventId::TURN_CONTINUED,
                             PlayerEventId::ROLL_STARTED, PlayerEventId::TOKEN_LANDED,
                             PlayerEventId::CATEGORY_CHOSEN})
        sendPlayer(id);
    hub->sendPlayerEvent(std::make_unique<PlayerEventTargets>(4, nullptr, std::vector<int32_t>{3, 9, 12}));
    EXPECT_EQ(log, "r:turn0 r:turnEnd0 r:continued r:roll r:landed r:category r:rolled4/3 ");
    log.clear();

    // Out of range, in the other table's range, or a payload that does not
    // fit its id: nobody hears it.
    hub->sendGameEvent(std::make_unique<GameEvent>(9));
    hub->sendGameEvent(std::make_unique<GameEvent>(19));
    hub->sendGameEvent(std::make_unique<GameEvent>(31));
    // GAME_OVER needs a player list and ROUND_STARTED a value. A plain GameEvent has neither, so a
    // valid id alone must not be enough for delivery.
    hub->sendGameEvent(std::make_unique<GameEvent>(GameEventId::GAME_OVER));
    hub->sendGameEvent(std::make_unique<GameEvent>(GameEventId::ROUND_STARTED));
    hub->sendPlayerEvent(std::make_unique<PlayerEvent>(39));
    hub->sendPlayerEvent(std::make_unique<PlayerEvent>(PlayerEventId::ROLL_FINISHED));
    hub->sendPlayerEvent(std::make_unique<PlayerEvent>(PlayerEventId::QUESTION_ANSWERED));
    hub->sendGameEvent(nullptr);
    EXPECT_EQ(log, "");
}

TEST_F(EventHubTest, AWrongAnswerCarriesNoScoreAndNoWedge)
{
    Recorder r(log, "r");
    hub->addPlayerListener(&r);
    // Score and wedge are not set here: the defaults must already describe an answer that earns
    // nothing. The log then shows result 1, score 0.
    auto event = std::make_unique<PlayerEventData>(PlayerEventId::QUESTION_ANSWERED);
    event->answerTime = 5200;
    event->result = korvane::AnswerResult::Wrong;
    EXPECT_EQ(event->score, 0);
    EXPECT_FALSE(event->wedgeWon);
    hub->sendPlayerEvent(std::move(event));
    EXPECT_EQ(log, "r:answered1/0 ");
}

TEST_F(EventHubTest, ListenersAreCalledInOrderOncePerEntry)
{
    Recorder a(log, "a");
    Recorder b(log, "b");
    hub->addGameListener(&a);
    hub->addGameListener(&b);
    // A second entry for the same listener, so one send reaches it twice, once at the place of
    // each entry.
    hub->addGameListener(&a);
    sendGame(GameEventId::GAME_STARTED);
    EXPECT_EQ(log, "a:started b:started a:started ");
    log.clear();
    // Takes out the first matching entry alone: a, b, a becomes b, a.
    hub->removeGameListener(&a);
    EXPECT_EQ(hub->getGameListeners(), (std::vector<GameListener*>{&b, &a}));
    hub->removeGameListener(&a);
    hub->removeGameListener(&a); // absent: nothing
    sendGame(GameEventId::GAME_STARTED);
    EXPECT_EQ(log, "b:started ");
}

TEST_F(EventHubTest, ChangesDuringADispatchTakeEffectFromTheNextSend)
{
    Recorder a(log, "a");
    Recorder b(log, "b");
    Recorder late(log, "late");
    hub->addGameListener(&a);
    hub->addGameListener(&b);
    // a removes b and itself and adds late: b still hears this event, late not.
    a.hook = [&] {
        // The running dispatch keeps to the listeners registered when it began, so the living b
        // stays in it and late stays out. The next send finds late alone.
        hub->removeGameListener(&b);
        hub->removeGameListener(&a);
        hub->addGameListener(&late);
    };
    sendGame(GameEventId::GAME_PAUSED);
    EXPECT_EQ(log, "a:paused b:paused ");
    log.clear();
    sendGame(GameEventId::GAME_RESUMED);
    EXPECT_EQ(log, "late:resumed ");
}

TEST_F(EventHubTest, AListenerDestroyedDuringADispatchIsNeverCalled)
{
    Recorder a(log, "a");
    auto doomed = std::make_unique<Recorder>(log, "doomed");
    Recorder c(log, "c");
    hub->addPlayerListener(&a);
    hub->addPlayerListener(doomed.get());
    hub->addPlayerListener(&c);
    // Its owner removes and destroys it during the dispatch, as a view closing
    // on an event would.
    a.hook = [&] {
        // In the test before, b was removed but still alive, and so was called. Here the object is
        // gone, so the dispatch has to skip it and still go on to c.
        hub->removePlayerListener(doomed.get());
        doomed.reset();
    };
    sendPlayer(PlayerEventId::ROLL_STARTED);
    EXPECT_EQ(log, "a:roll c:roll ");
}

TEST_F(EventHubTest, ADestroyedListenerLeavesEveryHubEvenWithoutRemovingItself)
{
    Recorder a(log, "a");
    {
        Recorder forgetful(log, "f");
        hub->addGameListener(&forgetful);
        // Registered twice, so its destruction has to clear two entries and leave the one for a.
        hub->addGameListener(&forgetful);
        hub->addGameListener(&a);
    }
    EXPECT_EQ(hub->getGameListeners(), std::vector<GameListener*>{&a});
    sendGame(GameEventId::GAME_STARTED);
    EXPECT_EQ(log, "a:started ");
}

TEST_F(EventHubTest, NestedSendsAreDispatchedBeforeTheOuterOneGoesOn)
{
    Recorder a(log, "a");
    Recorder b(log, "b");
    hub->addGameListener(&a);
    hub->addGameListener(&b);
    a.hook = [&] { sendGame(GameEventId::GAME_REFRESH); };
    sendGame(GameEventId::GAME_STARTED);
    // b hears the refresh before the start, although the start was sent first: a listener cannot
    // count on the order of sending when another one sends from its own operation.
    EXPECT_EQ(log, "a:started a:refresh b:refresh b:started ");
}

TEST_F(EventHubTest, AListenerReleasingTheHubDuringADispatchIsSurvived)
{
    Recorder a(log, "a");
    Recorder b(log, "b");
    hub->addGameListener(&a);
    hub->addGameListener(&b);
    a.hook = [&] { GameEventHub::destroy(); };
    sendGame(GameEventId::GAME_STARTED);
    EXPECT_EQ(log, "a:started b:started ");
    EXPECT_EQ(GameEventHub::instance(), nullptr);
}

TEST(GameEventHubGlobal, CreatePublishesOneCountedHubAndReplacesAnEarlierOne)
{
    GameEventHub* first = GameEventHub::create();
    EXPECT_EQ(GameEventHub::instance(), first);
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_TRUE(first->isKindOf(tessaly2::GameNode::kClassInfo));
    // A second reference, so the first hub survives its replacement and can still be asked for its
    // count: 1 on creation, 2 with this one, 1 again once the second create has dropped the
    // published one.
    tessaly2::Ref<GameEventHub> kept = first;
    GameEventHub* second = GameEventHub::create();
    EXPECT_EQ(GameEventHub::instance(), second);
    EXPECT_EQ(first->refCount(), 1);
    GameEventHub::destroy();
    EXPECT_EQ(GameEventHub::instance(), nullptr);
}

} // namespace
