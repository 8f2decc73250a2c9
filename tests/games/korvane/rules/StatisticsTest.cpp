/*
 * Checks how answered questions are counted, kept in a ring of 1024 records, and carried through a
 * profile's XML. Records built by a helper go in through addQuestion, which fills the next ring
 * slot and updates the right and wrong runs and the counts per question set and category. The
 * tests then read the object directly, or save it under a profile node and load it into a fresh
 * object, in some cases by way of a real file. Tests that need the shared constant registry or
 * player profiles create them and destroy them again at the end.
 */
#include "rules/Statistics.h"

#include "core/ConstantRegistry.h"
#include "core/DataFile.h"
#include "core/ObjectFactory.h"
#include "core/PlayerProfiles.h"
#include "rules/GameClasses.h"
#include "rules/KorvanePlayer.h"

#include "ScratchFolder.h"
#include "TemporaryDataHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace korvane;
using tessaly2::Abstract;
using tessaly2::Node;
using tessaly2::Ref;
using tessaly2::Value;
using tessaly2::Vector;
namespace fs = std::filesystem;

namespace {

// A record as the result recorder writes it.
Ref<Node> answer(int32_t qrs, int32_t qid = 1, int32_t cid = 2, int32_t set = 0)
{
    // The result qrs is 0 for right, 1 for wrong and 2 for timed out. With the defaults a record
    // counts in set 0, category 2, which is why many tests look at numAnswered[0][2].
    Ref<Node> record = new Node("", "Question");
    const std::pair<const char*, int32_t> values[] = {{"rnd", 3},   {"questionset", set}, {"pid", 17}, {"qid", qid},
                                                      {"cid", cid}, {"qrs", qrs},         {"qt", 2500}};
    for (const auto& [key, number] : values)
        record->add(new Value(key, number, true));
    record->add(new Value("wwd", "false", true));
    return record;
}

std::string text(const Node& node, const char* key)
{
    // The key must be present in the node, as the value is used directly.
    return node.getValue(key)->toString();
}

const Vector& vectorChild(const Node& node, const char* id)
{
    const Abstract* child = node.getChild(id);
    // EXPECT_TRUE does not end the test, so a missing or wrong child still needs a vector to
    // return. The dummy lets the caller's own count checks run without following a null pointer.
    EXPECT_TRUE(child && child->isVector()) << id;
    return child && child->isVector() ? *static_cast<const Vector*>(child) : tessaly2::DUMMY_VECTOR;
}

// Writes the profile record to an XML file and reads it back, as the
// players list does.
Ref<Node> roundTrip(const Node& record)
{
    const korvane::testing::ScratchFolder folder{"statistics"};
    const fs::path path = folder / "record.xml";
    Ref<tessaly2::DataFile> out = new tessaly2::DataFile();
    out->setStorageMode(tessaly2::kStorageFile);
    out->setPath(path.string());
    // The cast is needed because add takes a non-const node, while callers pass the record as
    // const.
    out->add(const_cast<Node*>(&record));
    EXPECT_TRUE(out->save());
    Ref<tessaly2::DataFile> in = new tessaly2::DataFile();
    in->setStorageMode(tessaly2::kStorageFile);
    EXPECT_TRUE(in->loadFile(path.string()));
    // The Ref keeps the loaded node alive once the DataFile that read it goes out of scope on
    // return.
    Ref<Node> loaded = &tessaly2::asNode(in->getChild("r"));
    return loaded;
}

} // namespace

TEST(Statistics, TheRingKeepsTheNewest1024InSlotOrder)
{
    Statistics statistics;
    for (int32_t i = 0; i < 1025; ++i)
        statistics.addQuestion(*answer(0, i));
    // QIdx counts all records ever added, and a record's slot is its number modulo 1024. Record
    // 1024 therefore overwrites slot 0, and slot 1 then holds the oldest one.
    EXPECT_EQ(statistics.getQIdx(), 1025);
    EXPECT_EQ(text(statistics.getRecord(0), "qid"), "1024");
    EXPECT_EQ(text(statistics.getRecord(1), "qid"), "1");
    EXPECT_EQ(text(statistics.getRecord(1023), "qid"), "1023");
    // A run cannot be longer than the ring, so 1025 right answers in a row give 1024, while the
    // count per category has no such limit and reaches 1025.
    EXPECT_EQ(statistics.currentRightChain(), 1024);
    EXPECT_EQ(statistics.maxChainCorrect, 1024);
    EXPECT_EQ(statistics.numAnswered[0][2], 1025);

    Ref<Node> record = new Node("r", "KorvanePlayer");
    statistics.save(*record);
    const Vector& history = vectorChild(tessaly2::asNode(record->getChild("statistics")), "qdb");
    // The saved vector is in slot order, not in order of time, so the newest record comes first
    // here.
    ASSERT_EQ(history.count(), 1024);
    EXPECT_EQ(text(tessaly2::asNode(history.get(0)), "qid"), "1024");
    EXPECT_EQ(text(tessaly2::asNode(history.get(1)), "qid"), "1");
    EXPECT_EQ(text(tessaly2::asNode(history.get(1023)), "qid"), "1023");
}

TEST(Statistics, RecordsCopyTheirValuesAndAddTheDayOfTheWeek)
{
    Statistics statistics;
    statistics.addQuestion(*answer(1, 12, 4, 1));
    const Node& stored = statistics.getRecord(0);
    EXPECT_EQ(text(stored, "rnd"), "3");
    EXPECT_EQ(text(stored, "pid"), "17");
    EXPECT_EQ(text(stored, "qt"), "2500");
    EXPECT_EQ(text(stored, "wwd"), "false");
    // The helper does not set dow; addQuestion adds it. The value depends on the day the test
    // runs, so just its range can be checked.
    const int32_t day = stored.getValue("dow")->toInt();
    EXPECT_TRUE(stored.hasChild("dow"));
    EXPECT_GE(day, 0);
    EXPECT_LE(day, 6);
    EXPECT_TRUE(stored.getValue("qrs")->getTypeName().empty()); // untyped: written as attributes
    EXPECT_EQ(statistics.numAnswered[1][4], 1);
    EXPECT_EQ(statistics.numCorrect[1][4], 0);
}

TEST(Statistics, RunsAndMaximaFollowTheResults)
{
    Statistics statistics;
    // The two right answers make a run of 2, the timeout resets it and starts a wrong run of 1,
    // and the last three make a right run of 3. The maxima keep 3 and 1 after the runs themselves
    // are reset, and 5 of the 6 answers count as correct.
    for (int32_t qrs : {0, 0, 2, 0, 0, 0})
        statistics.addQuestion(*answer(qrs));
    EXPECT_EQ(statistics.currentRightChain(), 3);
    EXPECT_EQ(statistics.currentWrongChain(), 0);
    EXPECT_EQ(statistics.maxChainCorrect, 3);
    EXPECT_EQ(statistics.maxChainWrong, 1);
    EXPECT_EQ(statistics.numAnswered[0][2], 6);
    EXPECT_EQ(statistics.numCorrect[0][2], 5);

    // Wrong and timed out both make the other run.
    statistics.addQuestion(*answer(1));
    statistics.addQuestion(*answer(2));
    EXPECT_EQ(statistics.currentRightChain(), 0);
    EXPECT_EQ(statistics.currentWrongChain(), 2);
    EXPECT_EQ(statistics.maxChainWrong, 2);
}

TEST(Statistics, RecordsOutsideTheDecksCountOnlyInRingAndRuns)
{
    Statistics statistics;
    // Categories run from 0 to 5, so 7 and -1 have no counter, and neither has set -1. Such a
    // record must not touch the count arrays, but it still takes a slot and extends the run.
    statistics.addQuestion(*answer(0, 1, 7, 0));
    statistics.addQuestion(*answer(0, 1, 2, -1));
    statistics.addQuestion(*answer(0, 1, -1, 2));
    EXPECT_EQ(statistics.getQIdx(), 3);
    EXPECT_EQ(text(statistics.getRecord(0), "cid"), "7");
    EXPECT_EQ(statistics.currentRightChain(), 3);
    for (const auto& set : statistics.numAnswered)
        for (int32_t count : set)
            EXPECT_EQ(count, 0);
}

TEST(Statistics, SaveAndLoadRestoreEverySlotAndWhereTheNextRecordGoes)
{
    Statistics statistics;
    // More than 1024 records make the ring wrap before it is saved: records 1024 to 1029 lie in
    // slots 0 to 5. Each fifth answer is wrong, so the last one, 1025, is followed by a right run
    // of 4.
    for (int32_t i = 0; i < 1030; ++i)
        statistics.addQuestion(*answer(i % 5 == 0 ? 1 : 0, i, i % 6, i % 2));
    statistics.numStarted = {1, 2, 3};
    statistics.numFinished = {1, 1, 2};
    statistics.numWon = {1, 0, 1};
    Ref<Node> record = new Node("r", "KorvanePlayer");
    statistics.save(*record);

    Ref<Node> loadedRecord = roundTrip(*record);
    Statistics loaded;
    loaded.load(*loadedRecord);
    EXPECT_EQ(loaded.getQIdx(), 1030);
    for (int32_t slot = 0; slot < Statistics::kRecordCount; ++slot) {
        // The assertion stops at the first differing value, which keeps one broken slot from
        // reporting thousands of failures.
        for (const char* key : {"rnd", "questionset", "pid", "qid", "cid", "qrs", "qt", "wwd", "dow"})
            ASSERT_EQ(text(loaded.getRecord(slot), key), text(statistics.getRecord(slot), key)) << slot << key;
    }
    EXPECT_EQ(loaded.numAnswered, statistics.numAnswered);
    EXPECT_EQ(loaded.numCorrect, statistics.numCorrect);
    EXPECT_EQ(loaded.numStarted, statistics.numStarted);
    EXPECT_EQ(loaded.numFinished, statistics.numFinished);
    EXPECT_EQ(loaded.numWon, statistics.numWon);
    EXPECT_EQ(loaded.maxChainCorrect, statistics.maxChainCorrect);
    EXPECT_EQ(loaded.maxChainWrong, statistics.maxChainWrong);
    EXPECT_EQ(loaded.currentRightChain(), statistics.currentRightChain());

    // The restored index decides where this goes: 1030 modulo 1024 is slot 6. Slot 7 must still
    // hold its old record, which shows that just one slot was overwritten.
    loaded.addQuestion(*answer(2, 5555));
    EXPECT_EQ(loaded.getQIdx(), 1031);
    EXPECT_EQ(text(loaded.getRecord(1030 % 1024), "qid"), "5555");
    EXPECT_EQ(text(loaded.getRecord(1030 % 1024), "qrs"), "2");
    EXPECT_EQ(text(loaded.getRecord(1031 % 1024), "qid"), text(statistics.getRecord(1031 % 1024), "qid"));
}

TEST(Statistics, TheElementCarriesTheSetNamesAndTheStoredKeys)
{
    tessaly2::registerEngineClasses();
    tessaly2::ConstantRegistry::create();
    // The saved element takes its set names from this registry vector: the textstring "Kids"
    // becomes the id "questionsetKids". The vector must be stored before save runs.
    Ref<Vector> sets = new Vector("QUESTIONSET");
    for (const auto& [number, name] : {std::pair{0, "Adults"}, std::pair{1, "Kids"}}) {
        Ref<Node> entry = new Node("", "Node");
        entry->add(new Value("idQuestionSet", number, true));
        entry->add(new Value("textstring", name, true));
        sets->add(entry.get());
    }
    tessaly2::ConstantRegistry::storeVector(*sets);

    Statistics statistics;
    // The two non-zero counts sit at the last category of set 1 and the last game mode, so a wrong
    // index or swapped dimensions would show in the checks below.
    statistics.numAnswered[1][5] = 9;
    statistics.numStarted[2] = 4;
    Ref<Node> record = new Node("r", "KorvanePlayer");
    statistics.save(*record);
    // The registry is needed up to the save; the checks after it read the finished record alone.
    tessaly2::ConstantRegistry::destroy();

    const Node& element = tessaly2::asNode(record->getChild("statistics"));
    EXPECT_EQ(element.getTypeName(), "Statistics");
    EXPECT_EQ(text(element, "QIdx"), "0");
    EXPECT_EQ(text(element, "maxChainCorrect"), "0");
    const Vector& questions = vectorChild(element, "questions");
    ASSERT_EQ(questions.count(), 2);
    EXPECT_EQ(questions.get(0)->getId(), "questionsetAdults");
    EXPECT_EQ(questions.get(1)->getId(), "questionsetKids");
    const Vector& kids = *static_cast<const Vector*>(questions.get(1));
    ASSERT_EQ(kids.count(), 6);
    EXPECT_EQ(kids.get(5)->getTypeName(), "Question");
    EXPECT_EQ(text(tessaly2::asNode(kids.get(5)), "categoryId"), "5");
    EXPECT_EQ(text(tessaly2::asNode(kids.get(5)), "numAnswered"), "9");
    const Vector& games = vectorChild(element, "games");
    ASSERT_EQ(games.count(), 3);
    EXPECT_EQ(games.get(2)->getTypeName(), "GameMode");
    EXPECT_EQ(text(tessaly2::asNode(games.get(2)), "gameModeId"), "2");
    EXPECT_EQ(text(tessaly2::asNode(games.get(2)), "numStarted"), "4");
    // The ring is written at full size even when no question has been added.
    EXPECT_EQ(vectorChild(element, "qdb").count(), 1024);
}

TEST(Statistics, LoadTakesWhatIsThereAndIgnoresWhatIsOutOfRange)
{
    const std::string xml =
        "<Statistics id=\"statistics\" QIdx=\"-4\" maxChainWrong=\"6\" maxChainCorrect=\"99999\">"
        "<Vector id=\"questions\"><Vector id=\"questionsetWhatever\">"
        "<Question categoryId=\"1\" numAnswered=\"8\" numCorrect=\"5\"/>"
        "<Question categoryId=\"6\" numAnswered=\"99\" numCorrect=\"99\"/>"
        "</Vector></Vector>"
        "<Vector id=\"games\"><GameMode gameModeId=\"1\" numStarted=\"3\" numFinished=\"2\" numWon=\"1\"/>"
        "<GameMode gameModeId=\"3\" numStarted=\"9\"/>"
        "<GameMode gameModeId=\"2\" numStarted=\"-5\" numFinished=\"-2147483648\" numWon=\"7\"/></Vector>"
        "<Vector id=\"qdb\"><Question qid=\"4\" qrs=\"0\"/><Question/></Vector>"
        "</Statistics>";
    const korvane::testing::ScratchFolder folder{"statistics"};
    const fs::path path = folder / "record.xml";
    {
        // The block ends with the file closed, so the whole text is on disk before loadFile opens
        // it.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const std::string whole = "<root><KorvanePlayer id=\"r\">" + xml + "</KorvanePlayer></root>";
        std::fwrite(whole.data(), 1, whole.size(), file);
        std::fclose(file);
    }
    Ref<tessaly2::DataFile> in = new tessaly2::DataFile();
    in->setStorageMode(tessaly2::kStorageFile);
    ASSERT_TRUE(in->loadFile(path.string()));

    Statistics statistics;
    statistics.load(tessaly2::asNode(in->getChild("r")));
    EXPECT_EQ(statistics.numAnswered[0][1], 8);
    EXPECT_EQ(statistics.numCorrect[0][1], 5);
    EXPECT_EQ(statistics.numAnswered[1][1], 0);
    // Negative counts read as none; no run is longer than the ring.
    EXPECT_EQ(statistics.numStarted, (Statistics::ModeCounts{0, 3, 0}));
    EXPECT_EQ(statistics.numFinished, (Statistics::ModeCounts{0, 2, 0}));
    EXPECT_EQ(statistics.numWon, (Statistics::ModeCounts{0, 1, 7}));
    EXPECT_EQ(statistics.maxChainWrong, 6);
    // 99999 is cut to the ring size of 1024, while 6 is within range and stays. The negative QIdx
    // of -4 reads as 0.
    EXPECT_EQ(statistics.maxChainCorrect, Statistics::kRecordCount);
    EXPECT_EQ(statistics.getQIdx(), 0);
    EXPECT_EQ(text(statistics.getRecord(0), "qid"), "4");

    // A profile without statistics keeps the fresh ones.
    Statistics untouched;
    // The node has no statistics child, so load must return without changing the object.
    untouched.load(Node("r", "KorvanePlayer"));
    EXPECT_EQ(untouched.getQIdx(), 0);
}

TEST(Statistics, TravelWithTheProfileInThePlayersList)
{
    // Declared first and so destroyed last, it covers the saving and loading of profiles below.
    korvane::testing::TemporaryDataHome dataHome;
    tessaly2::registerEngineClasses();
    registerGameClasses();
    // The game name outlasts the registry, so it is reset both here and at the end to keep tests
    // from influencing each other.
    tessaly2::ConstantRegistry::resetGameNameForTesting();
    tessaly2::ConstantRegistry::create();
    Ref<Value> name = new Value("GAME_NAME", "Korvane");
    tessaly2::ConstantRegistry::storeString(*name);

    tessaly2::PlayerProfiles* profiles = tessaly2::PlayerProfiles::create("1", true);
    Ref<KorvanePlayer> player = new KorvanePlayer("Ann");
    ASSERT_NE(player->statistics.get(), nullptr);
    EXPECT_EQ(player->statistics->getOwner(), player.get());
    player->statistics->addQuestion(*answer(0, 31, 3, 1));
    player->statistics->addQuestion(*answer(2, 32, 3, 1));
    player->statistics->numStarted[1] = 2;
    profiles->addPlayer(player.get());
    ASSERT_TRUE(profiles->save());

    // A new list is created and the test's own player reference dropped, so the values checked
    // below come from the saved profile and not from the object filled above.
    profiles = tessaly2::PlayerProfiles::create("1", true);
    player = nullptr;
    profiles->load();
    // The cast also checks that the player was rebuilt as a KorvanePlayer; for another class it
    // gives null and the test ends at the assertion.
    auto* loaded = tessaly2::kindCast<KorvanePlayer>(profiles->getCurrentPlayer());
    ASSERT_NE(loaded, nullptr);
    const Statistics& statistics = *loaded->statistics;
    EXPECT_EQ(statistics.getQIdx(), 2);
    // Both answers belong to set 1, category 3: one right and one timed out, which gives 2
    // answered, 1 correct and a longest wrong run of 1.
    EXPECT_EQ(text(statistics.getRecord(1), "qid"), "32");
    EXPECT_EQ(statistics.numAnswered[1][3], 2);
    EXPECT_EQ(statistics.numCorrect[1][3], 1);
    EXPECT_EQ(statistics.numStarted[1], 2);
    EXPECT_EQ(statistics.maxChainWrong, 1);

    tessaly2::PlayerProfiles::destroy();
    tessaly2::ConstantRegistry::destroy();
    tessaly2::ConstantRegistry::resetGameNameForTesting();
}
