/*
 * Feeds game and player events to the recorder and checks the statistics that end up in the player
 * profiles. The fixture sets up the constants, three profiles, the event hub and a game flow. A
 * test then calls start(), which begins a game and announces it, sends answers as player events,
 * and closes with gameOver(), whose ranking decides the wins. Players are tied to profiles by
 * name, so one game can hold a name twice or a name without a profile. The counts belong to the
 * profile and add up over the games of one test.
 */
#include "rules/QuestionResultRecorder.h"

#include "GameScript.h"
#include "TemporaryDataHome.h"
#include "core/ConstantRegistry.h"
#include "core/PlayerProfiles.h"
#include "core/Value.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/KorvanePlayer.h"
#include "rules/Statistics.h"

#include <gtest/gtest.h>

#include <memory>

using namespace korvane;
using tessaly2::Ref;

namespace {

class QuestionResultRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called while no registry exists, here and at the end of TearDown, so that no test starts
        // with a game name left by another.
        tessaly2::ConstantRegistry::resetGameNameForTesting();
        tessaly2::ConstantRegistry::create();
        Ref<tessaly2::Value> name = new tessaly2::Value("GAME_NAME", "Korvane");
        tessaly2::ConstantRegistry::storeString(*name);
        tessaly2::PlayerProfiles* profiles = tessaly2::PlayerProfiles::create("1", true);
        // A player under a name other than these three has no statistics to write to; the tests
        // use "Nobody" for that.
        for (const char* profile : {"Ann", "Bo", "Cy"})
            profiles->addPlayer(new KorvanePlayer(profile));
        // The hub comes before the flow, because the recorder that the flow makes registers with
        // it.
        GameEventHub::create();
        m_flow = GameFlow::create(korvane::testing::lineBoard().get());
        m_flow->release(); // the holder keeps the caller's reference
        // The flow makes its recorder; this one replaces it, as the next
        // game's would.
        QuestionResultRecorder::create();
    }

    void TearDown() override
    {
        // The recorder and the flow go first, while the hub that the recorder is listed in still
        // exists.
        QuestionResultRecorder::destroy();
        m_flow = nullptr;
        GameEventHub::destroy();
        tessaly2::PlayerProfiles::destroy();
        tessaly2::ConstantRegistry::destroy();
        tessaly2::ConstantRegistry::resetGameNameForTesting();
    }

    // Begins a game with one player per name, in the order given, so a test can reach a player by
    // index through getPlayers(). The mode is also the index under which the statistics count the
    // game. Question set 1 is the index of QuestionSet::Child, the set of the questions that the
    // tests send.
    void start(int32_t mode, std::initializer_list<const char*> names)
    {
        Ref<PlayerList> list = new PlayerList;
        for (const char* name : names) {
            auto* player = new GamePlayer(name, 6);
            player->questionSet = 1;
            list->add(player);
        }
        Ref<GameSettings> settings = new GameSettings;
        settings->mode = mode;
        settings->wedgesNeeded = 6;
        m_flow->startGame(settings.get(), Ref<GameProgress>(new GameProgress).get(), list.get());
        // The flow announces the start once the board posts BEGIN; here the
        // event is sent alone.
        GameEventHub::instance()->sendGameEvent(std::make_unique<GameEvent>(GameEventId::GAME_STARTED));
    }

    // Ends the game with the players ranked best first. The ranking holds plain pointers, so take
    // them from the flow's current list, after start().
    void gameOver(std::vector<GamePlayer*> ranking)
    {
        GameEventHub::instance()->sendGameEvent(std::make_unique<GameEventPlayers>(std::move(ranking)));
    }

    // Only for names that have a profile: the pointer found is followed without a check.
    static Statistics& statisticsOf(const char* name) { return *QuestionResultRecorder::statisticsOf(name); }

    // As a member it is built before SetUp runs and destroyed after TearDown, so it is in place
    // for as long as the profiles exist.
    korvane::testing::TemporaryDataHome m_dataHome;
    Ref<GameFlow> m_flow;
};

} // namespace

TEST_F(QuestionResultRecorderTest, RegistersOnceWithTheHub)
{
    // This create() comes on top of the flow's and the one in SetUp. A recorder listed twice would
    // count each game twice.
    QuestionResultRecorder::create();
    QuestionResultRecorder* recorder = QuestionResultRecorder::instance();
    // The recorder is a listener for game events and for player events. The first list is checked
    // while it is registered, the second after destroy().
    const auto& games = GameEventHub::instance()->getGameListeners();
    EXPECT_EQ(std::count(games.begin(), games.end(), recorder), 1);
    QuestionResultRecorder::destroy();
    const auto& after = GameEventHub::instance()->getPlayerListeners();
    EXPECT_EQ(std::count(after.begin(), after.end(), static_cast<PlayerListener*>(recorder)), 0);
}

TEST_F(QuestionResultRecorderTest, ACustomGameIsWonByTheFirstRankedNameOnly)
{
    // Ann sits in the game twice, so one start adds 2 to her count: the counting goes by player,
    // not by game.
    start(2, {"Ann", "Bo", "Ann", "Nobody"});
    EXPECT_EQ(statisticsOf("Ann").numStarted[2], 2);
    EXPECT_EQ(statisticsOf("Bo").numStarted[2], 1);
    EXPECT_EQ(statisticsOf("Cy").numStarted[2], 0);
    // The second Ann is ranked first and the first Ann third, with Bo between them. If the win
    // went to the first player alone, Ann would have 1 win here instead of 2.
    PlayerList& players = *m_flow->getPlayers();
    gameOver({players.get(2), players.get(1), players.get(0), players.get(3)});
    EXPECT_EQ(statisticsOf("Ann").numFinished[2], 2);
    EXPECT_EQ(statisticsOf("Ann").numWon[2], 2); // both players of the winner's name
    EXPECT_EQ(statisticsOf("Bo").numFinished[2], 1);
    EXPECT_EQ(statisticsOf("Bo").numWon[2], 0);
}

TEST_F(QuestionResultRecorderTest, SolitaireIsAlwaysWonAndTimeAttackOnlyWithLivesLeft)
{
    start(0, {"Ann"});
    gameOver({m_flow->getPlayers()->get(0)});
    EXPECT_EQ(statisticsOf("Ann").numStarted[0], 1);
    EXPECT_EQ(statisticsOf("Ann").numFinished[0], 1);
    EXPECT_EQ(statisticsOf("Ann").numWon[0], 1);

    // Two games in mode 1: the first ends with no lives and counts as finished only, the second
    // ends with the lives a new player has. That makes 2 finished and 1 won.
    start(1, {"Bo"});
    m_flow->getPlayers()->get(0)->lives = 0;
    gameOver({m_flow->getPlayers()->get(0)});
    start(1, {"Bo"});
    gameOver({m_flow->getPlayers()->get(0)});
    EXPECT_EQ(statisticsOf("Bo").numFinished[1], 2);
    EXPECT_EQ(statisticsOf("Bo").numWon[1], 1);
}

TEST_F(QuestionResultRecorderTest, AnswersGoIntoTheCurrentPlayersHistory)
{
    start(2, {"Bo", "Nobody"});
    GamePlayer& bo = *m_flow->getPlayers()->get(0);
    // Square and round get values of their own, so that the record must have read them from the
    // player and the progress at the time of the answer.
    bo.square = 17;
    m_flow->getProgress()->round = 2;
    Ref<Question> question = new Question(QuestionSet::Child, Category{4}, 9, L"q");
    auto answered = std::make_unique<PlayerEventData>(PlayerEventId::QUESTION_ANSWERED);
    answered->question = question.get();
    answered->answerTime = 3100;
    answered->result = AnswerResult::TimedOut;
    GameEventHub::instance()->sendPlayerEvent(std::move(answered));

    const Statistics& statistics = statisticsOf("Bo");
    // The record count goes from 0 to 1, and the new record is at index 0.
    ASSERT_EQ(statistics.getQIdx(), 1);
    const tessaly2::Node& record = statistics.getRecord(0);
    // The record holds text, so numbers and enums are compared as strings: the child set is "1",
    // category 4 is "4" and TimedOut is "2".
    const std::pair<const char*, const char*> expected[] = {{"rnd", "2"}, {"questionset", "1"}, {"pid", "17"},
                                                            {"qid", "9"}, {"cid", "4"},         {"qrs", "2"},
                                                            {"qt", "3100"}, {"wwd", "false"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(record.getValue(key)->toString(), value) << key;
    // A timeout counts as answered in set 1, category 4, but not as correct, and it leaves no run
    // of right answers.
    EXPECT_EQ(statistics.numAnswered[1][4], 1);
    EXPECT_EQ(statistics.numCorrect[1][4], 0);
    EXPECT_EQ(statistics.currentRightChain(), 0);

    // The other player has no profile: nothing is recorded for anyone.
    m_flow->getProgress()->currentPlayer = 1;
    // Player indices count from 0, so 1 picks Nobody out of Bo and Nobody. Bo keeps the one record
    // of the timeout above.
    auto other = std::make_unique<PlayerEventData>(PlayerEventId::QUESTION_ANSWERED);
    other->question = question.get();
    GameEventHub::instance()->sendPlayerEvent(std::move(other));
    EXPECT_EQ(statistics.getQIdx(), 1);
    EXPECT_EQ(statisticsOf("Ann").getQIdx(), 0);
}

// A profile that has played more than a 32-bit count holds (or a list
// edited to say so): every count at the largest number. A game and a
// right answer leave them there instead of wrapping them negative.
TEST_F(QuestionResultRecorderTest, CountsAtTheLimitOfAStoredProfileStayThere)
{
    constexpr int32_t kMax = INT32_MAX;
    using tessaly2::Node;
    using tessaly2::Value;
    using tessaly2::Vector;
    const auto counts = [](Node& entry, std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            entry.add(new Value(key, kMax, true));
    };
    // Builds the tree that load() reads: questions by set and category, then games by mode. Each
    // entry carries its own index, categoryId or gameModeId, beside its counts. add() hands back
    // the child under a base type, hence the casts.
    Ref<Node> record = new Node("", "KorvanePlayer");
    auto* element = static_cast<Node*>(record->add(new Node("statistics", "Statistics")));
    counts(*element, {"QIdx", "maxChainCorrect", "maxChainWrong"});
    auto* sets = static_cast<Vector*>(element->add(new Vector("questions")));
    for (int32_t set = 0; set < kQuestionSetCount; ++set) {
        auto* categories = static_cast<Vector*>(sets->add(new Vector("questionset")));
        for (int32_t category = 0; category < kCategoryCount; ++category) {
            auto* entry = static_cast<Node*>(categories->add(new Node("", "Question")));
            entry->add(new Value("categoryId", category, true));
            counts(*entry, {"numAnswered", "numCorrect"});
        }
    }
    auto* games = static_cast<Vector*>(element->add(new Vector("games")));
    for (int32_t mode = 0; mode < Statistics::kGameModeCount; ++mode) {
        auto* entry = static_cast<Node*>(games->add(new Node("", "GameMode")));
        entry->add(new Value("gameModeId", mode, true));
        counts(*entry, {"numStarted", "numFinished", "numWon"});
    }
    // Loaded before start(), so that the game below counts on top of full counters.
    Statistics& statistics = statisticsOf("Ann");
    statistics.load(*record);

    start(0, {"Ann"});
    Ref<Question> question = new Question(QuestionSet::Child, Category{4}, 9, L"q");
    auto answered = std::make_unique<PlayerEventData>(PlayerEventId::QUESTION_ANSWERED);
    answered->question = question.get();
    answered->answerTime = kMax;
    answered->result = AnswerResult::Right;
    GameEventHub::instance()->sendPlayerEvent(std::move(answered));
    gameOver({m_flow->getPlayers()->get(0)});

    EXPECT_EQ(statistics.numStarted[0], kMax);
    EXPECT_EQ(statistics.numFinished[0], kMax);
    EXPECT_EQ(statistics.numWon[0], kMax);
    EXPECT_EQ(statistics.numAnswered[1][4], kMax);
    EXPECT_EQ(statistics.numCorrect[1][4], kMax);
    // The record count steps back by a whole ring: the record took the
    // slot after the last one, and the runs count back from it.
    EXPECT_EQ(statistics.getQIdx(), kMax - Statistics::kRecordCount + 1);
    // The newest record is at the last index of the ring, and its answer time of kMax is kept in
    // full.
    EXPECT_EQ(statistics.getRecord(Statistics::kRecordCount - 1).getValue("qt")->toString(), "2147483647");
    // The current run is counted from the records. They hold one right answer, so it is 1 whatever
    // maximum was loaded.
    EXPECT_EQ(statistics.currentRightChain(), 1);
    // Both maxima were loaded as 2147483647 and come out as kRecordCount, the longest run that the
    // ring of records can show.
    EXPECT_EQ(statistics.maxChainCorrect, Statistics::kRecordCount);
    EXPECT_EQ(statistics.maxChainWrong, Statistics::kRecordCount);

    // And they are written back as they are.
    Ref<Node> saved = new Node("", "KorvanePlayer");
    // save() writes the nesting that load() reads, so the first entry under games can be fetched
    // by the same names.
    statistics.save(*saved);
    const Node& modes = tessaly2::asNode(
        static_cast<const Vector*>(tessaly2::asNode(saved->getChild("statistics")).getChild("games"))->get(0));
    EXPECT_EQ(modes.getValue("numStarted")->toString(), "2147483647");
}
