/*
 * Checks that a player profile comes back from storage with the values it was saved with, and how
 * absent, odd or out-of-range values are read. The tests work at three levels: a record built in
 * memory, a single record parsed from XML, and a whole profile list written to and read from a
 * data directory. A shared fixture prepares the class and constant registries that the tests rely
 * on. The global allocation operators are replaced for the whole program, so that one test can
 * measure the heap bytes a loaded list holds and the peak reached while loading it.
 */
#include "rules/KorvanePlayer.h"

#include "FakeClock.h"
#include "TemporaryDataHome.h"
#include "core/ConstantRegistry.h"
#include "core/DataFile.h"
#include "core/ObjectFactory.h"
#include "core/PlayerProfiles.h"
#include "rules/GameClasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

using korvane::KorvanePlayer;
using namespace tessaly2;
namespace fs = std::filesystem;

namespace {

// The heap bytes this test program holds, and the most it held, counted by
// the replaced global operator new below: a measure of memory that does not
// depend on timing or on the allocator.
std::atomic<size_t> s_liveBytes{0};
std::atomic<size_t> s_peakBytes{0};
// Room kept in front of each block for its size. It is as wide as the strictest ordinary
// alignment, so the pointer handed out stays as well aligned as the one from malloc. With a header
// of 16, a request for 100 bytes allocates 116 and returns the address 16 bytes in.
constexpr size_t kSizeHeader = alignof(std::max_align_t);

// Stores the requested size in the header so that countedFree can subtract the same amount later.
// The counters take only the requested bytes, not the header.
void* countedAllocate(size_t size)
{
    void* block = std::malloc(size + kSizeHeader);
    if (!block)
        throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    // fetch_add returns the total before the addition, so size is added again to get the total
    // this call produced.
    const size_t live = s_liveBytes.fetch_add(size) + size;
    size_t peak = s_peakBytes.load();
    // A failed exchange reloads peak with the current value, so the loop tries again only while
    // this total is still higher. With live 500 and peak 400, if another thread stores 600 first,
    // peak becomes 600 and the loop ends without lowering it.
    while (live > peak && !s_peakBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + kSizeHeader;
}

// Accepts only null or a pointer that countedAllocate returned, because it steps back over the
// header to find the real start of the block.
void countedFree(void* pointer)
{
    // Deleting null is allowed and has no header to read.
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - kSizeHeader;
    s_liveBytes.fetch_sub(*static_cast<size_t*>(block));
    std::free(block);
}

} // namespace

void* operator new(size_t size)
{
    return countedAllocate(size);
}

void operator delete(void* pointer) noexcept
{
    countedFree(pointer);
}

// The size passed in is not needed, since the header already holds it.
void operator delete(void* pointer, size_t) noexcept
{
    countedFree(pointer);
}

// Every form, so that no block is made by one allocator and freed by
// another: the sanitizer builds answer the forms left out themselves.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    // This form is noexcept, so an escaping bad_alloc would end the program; failure is reported
    // as null instead.
    try {
        return countedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](size_t size)
{
    return countedAllocate(size);
}

void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

// The language calls this form when a constructor throws inside a nothrow new expression.
void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    countedFree(pointer);
}

void operator delete[](void* pointer) noexcept
{
    countedFree(pointer);
}

void operator delete[](void* pointer, size_t) noexcept
{
    countedFree(pointer);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    countedFree(pointer);
}

namespace {

class KorvanePlayerTest : public ::testing::Test {
protected:
    // Runs before each test body. The game name is cleared here as well as in TearDown, so a name
    // left by earlier code does not carry over into the registry created next.
    void SetUp() override
    {
        registerEngineClasses();
        korvane::registerGameClasses();
        ConstantRegistry::resetGameNameForTesting();
        ConstantRegistry::create();
        Ref<Value> name = new Value("GAME_NAME", "Korvane");
        ConstantRegistry::storeString(*name);
    }

    // Runs before the fixture's members are destroyed, so the profile list is released while the
    // data directory object still exists.
    void TearDown() override
    {
        PlayerProfiles::destroy();
        ConstantRegistry::destroy();
        ConstantRegistry::resetGameNameForTesting();
    }

    // The profile that a record of the list file makes, as the list reads it.
    Ref<KorvanePlayer> fromXml(const std::string& record) const
    {
        const fs::path file = dataHome.path() / "record.xml";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before loadFile opens it.
        std::ofstream(file, std::ios::binary) << "<root>" << record << "</root>";
        Ref<DataFile> data = new DataFile();
        data->setStorageMode(kStorageFile);
        if (!data->loadFile(file.string()))
            return nullptr;
        // The entry is looked up by id, so records passed in must carry id="r". Without it the
        // result is null, which callers catch with ASSERT_TRUE.
        Abstract* entry = data->getChild("r");
        return entry ? ObjectFactory::createObjectOfKind<KorvanePlayer>(*entry) : nullptr;
    }

    korvane::testing::TemporaryDataHome dataHome;
};

} // namespace

// The name holds an ampersand, which XML must escape, so the text itself has to survive as well as
// the numbers.
TEST_F(KorvanePlayerTest, ProfilesSurviveARoundTripWithSeedsAndEveryHintChoice)
{
    PlayerProfiles* profiles = PlayerProfiles::create("7", true);
    profiles->addPlayer(new KorvanePlayer("defaultPlayer"));
    // Held here too: the next create releases the first list with its players.
    Ref<KorvanePlayer> second = new KorvanePlayer("Ann & Bo");
    // The seeds cross the 32-bit limits: 2147483648 is one more than a signed 32-bit integer
    // holds, 4294967295 is the largest unsigned one, the fifth needs more than 32 bits, and the
    // last is negative.
    second->deckSeeds = {0, 1, 2147483648LL, 4294967295LL, 123456789012345LL, -7};
    second->deckIndexes = {0, 3, 99, 1, 2, 250};
    second->preferredShowHints = {{0, true}, {1, false}, {7, false}, {12, true}};
    // This setting and the four after it differ from what a record without attributes loads as, so
    // a value lost on the way would show up as its default.
    second->showHints = false;
    second->numWedgesNeeded = 3;
    second->exactHubRollRequired = false;
    second->color = 5;
    second->questionSet = 1;
    profiles->addPlayer(second.get());
    ASSERT_TRUE(profiles->setCurrentPlayer(second.get()));
    ASSERT_TRUE(profiles->save());

    profiles = PlayerProfiles::create("7", true);
    profiles->load();
    ASSERT_EQ(profiles->players().size(), 2u);
    auto* first = kindCast<KorvanePlayer>(profiles->players()[0].get());
    // Fetched as the current player rather than by position, which shows that the choice of
    // current player is stored too.
    auto* loaded = kindCast<KorvanePlayer>(profiles->getCurrentPlayer());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(first->getName(), "defaultPlayer");
    EXPECT_EQ(loaded->getName(), "Ann & Bo");
    EXPECT_EQ(loaded->deckSeeds, second->deckSeeds);
    EXPECT_EQ(loaded->deckIndexes, second->deckIndexes);
    EXPECT_EQ(loaded->preferredShowHints, second->preferredShowHints);
    EXPECT_FALSE(loaded->showHints);
    EXPECT_EQ(loaded->numWedgesNeeded, 3);
    EXPECT_FALSE(loaded->exactHubRollRequired);
    EXPECT_EQ(loaded->color, 5);
    EXPECT_EQ(loaded->questionSet, 1);
    // The first profile was never changed, so its defaults show that the second one's settings did
    // not spill into it.
    EXPECT_TRUE(first->showHints);
    EXPECT_TRUE(first->exactHubRollRequired);
}

// Pins the key names and text forms that a saved record uses, with no file involved. A renamed key
// could still round-trip in new files, yet leave values in existing ones unread.
TEST_F(KorvanePlayerTest, TheRecordUsesTheStoredKeysAndDecimalSeeds)
{
    KorvanePlayer player("Ann");
    player.deckSeeds.fill(4294967295LL);
    // Given in descending order on purpose, so the ascending order checked below comes from the
    // map and not from the input.
    player.preferredShowHints = {{2, false}, {1, true}};
    Ref<Node> record = new Node(std::string(), player.getRecordType());
    player.save(*record);

    EXPECT_EQ(record->getTypeName(), "KorvanePlayer");
    EXPECT_EQ(record->getValue("name")->toString(), "Ann");
    // The key is spelled this way in stored records, and the loading test below uses the same
    // spelling.
    EXPECT_EQ(record->getValue("customPreferencesExaxtHubRollRequired")->toString(), "true");
    EXPECT_EQ(record->getValue("showHints")->toString(), "true");
    EXPECT_EQ(record->getValue("customPreferencesNumWedgesNeeded")->toString(), "6");
    EXPECT_EQ(record->getValue("color")->toString(), "0");
    EXPECT_EQ(record->getValue("questionset")->toString(), "0");
    auto* decks = static_cast<Vector*>(record->getChild("questions"));
    // Ends the test on a wrong count, before element 5 is read.
    ASSERT_EQ(decks->count(), 6);
    EXPECT_EQ(asNode(decks->get(5)).getTypeName(), "Category");
    EXPECT_EQ(asNode(decks->get(5)).getValue("seed")->toString(), "4294967295");
    auto* hints = static_cast<Vector*>(record->getChild("preferredShowHints"));
    ASSERT_EQ(hints->count(), 2);
    // In ascending hint index.
    EXPECT_EQ(asNode(hints->get(0)).getValue("hintid")->toString(), "1");
    EXPECT_EQ(asNode(hints->get(1)).getValue("show")->toString(), "false");
}

// Only "false" and the empty text turn a flag off; "False" and "0" leave it on. Numbers may be
// written in hex, as "#3" or "0x4". Out-of-range values go to the nearest limit: color 9 becomes 5
// and -2 becomes 0, question set 7 becomes 1, and wedges stay within 1 to 6, so -5 becomes 1 and 7
// becomes 6.
TEST_F(KorvanePlayerTest, LoadedValuesAreReadLikeStoredFilesWrite)
{
    struct Case {
        const char* attributes;
        bool showHints;
        bool exactHubRoll;
        int32_t color;
        int32_t questionSet;
        int32_t wedges;
    } cases[] = {
        {"", true, true, 0, 0, 6},
        {"showHints=\"False\" customPreferencesExaxtHubRollRequired=\"0\"", true, true, 0, 0, 6},
        {"showHints=\"false\" customPreferencesExaxtHubRollRequired=\"false\"", false, false, 0, 0, 6},
        {"showHints=\"\" color=\"#3\" questionset=\"1\" customPreferencesNumWedgesNeeded=\"0x4\"", false, true, 3, 1, 4},
        {"color=\"9\" questionset=\"7\"", true, true, 5, 1, 6},
        {"color=\"-2\" questionset=\"-1\"", true, true, 0, 0, 6},
        {"customPreferencesNumWedgesNeeded=\"-5\"", true, true, 0, 0, 1},
        {"customPreferencesNumWedgesNeeded=\"0\"", true, true, 0, 0, 1},
        {"customPreferencesNumWedgesNeeded=\"7\"", true, true, 0, 0, 6},
        {"customPreferencesNumWedgesNeeded=\"1\"", true, true, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // Adds the attribute text to failure messages, since the cases share the same checks.
        SCOPED_TRACE(c.attributes);
        Ref<KorvanePlayer> player = fromXml(std::string("<KorvanePlayer id=\"r\" name=\"P\" ") + c.attributes + "/>");
        ASSERT_TRUE(player);
        EXPECT_EQ(player->getName(), "P");
        EXPECT_EQ(player->showHints, c.showHints);
        EXPECT_EQ(player->exactHubRollRequired, c.exactHubRoll);
        EXPECT_EQ(player->color, c.color);
        EXPECT_EQ(player->questionSet, c.questionSet);
        EXPECT_EQ(player->numWedgesNeeded, c.wedges);
    }
}

TEST_F(KorvanePlayerTest, DecksWithoutRecordsGetClockSeedsAndShortListsGetZeros)
{
    // Above the signed 32-bit range, so a seed squeezed into such an integer would come out as
    // -1294967296. The clock stays in force for the second record too, so the zeros there show
    // that it was not consulted.
    korvane::testing::FakeClock clock(3000000000u);
    Ref<KorvanePlayer> fresh = fromXml("<KorvanePlayer id=\"r\" name=\"P\"/>");
    ASSERT_TRUE(fresh);
    for (int32_t c = 0; c < korvane::kCategoryCount; ++c) {
        EXPECT_EQ(fresh->deckSeeds[c], 3000000000LL) << c;
        EXPECT_EQ(fresh->deckIndexes[c], 0) << c;
    }

    // Once a list is present, missing parts count as zero. The second category has an index but no
    // seed and loads as seed 0, index 2; the four categories without an entry get zero for both.
    Ref<KorvanePlayer> shortList = fromXml("<KorvanePlayer id=\"r\" name=\"P\"><Vector id=\"questions\">"
                                           "<Category seed=\"3000000001\" index=\"4\"/><Category index=\"2\"/>"
                                           "</Vector></KorvanePlayer>");
    ASSERT_TRUE(shortList);
    EXPECT_EQ(shortList->deckSeeds[0], 3000000001LL);
    EXPECT_EQ(shortList->deckIndexes[0], 4);
    EXPECT_EQ(shortList->deckSeeds[1], 0);
    EXPECT_EQ(shortList->deckIndexes[1], 2);
    for (int32_t c = 2; c < korvane::kCategoryCount; ++c) {
        EXPECT_EQ(shortList->deckSeeds[c], 0) << c;
        EXPECT_EQ(shortList->deckIndexes[c], 0) << c;
    }
}

TEST_F(KorvanePlayerTest, TheFirstOfTwoEqualHintIndexesWins)
{
    Ref<KorvanePlayer> player = fromXml("<KorvanePlayer id=\"r\" name=\"P\"><Vector id=\"preferredShowHints\">"
                                        "<Hint hintid=\"4\" show=\"false\"/><Hint hintid=\"4\" show=\"true\"/>"
                                        "<Hint hintid=\"abc\" show=\"true\"/></Vector></KorvanePlayer>");
    ASSERT_TRUE(player);
    // Hint 4 keeps the false of its first entry. The index "abc" is not a number and reads as 0,
    // so that entry lands on hint 0 instead of being dropped.
    const std::map<int32_t, bool> expected = {{0, true}, {4, false}};
    EXPECT_EQ(player->preferredShowHints, expected);
}

TEST_F(KorvanePlayerTest, AFullListOfProfilesLoadsInBoundedMemory)
{
    // As many profiles as a list may hold, each with its whole (empty)
    // answer history written out as the file stores it.
    PlayerProfiles* profiles = PlayerProfiles::create("7", true);
    for (size_t i = 0; i < PlayerProfiles::kMaxPlayerCount; ++i)
        profiles->addPlayer(new KorvanePlayer("p" + std::to_string(i)));
    ASSERT_TRUE(profiles->save());
    // Releases the list that was just written, so its memory is not part of the starting level
    // measured next.
    PlayerProfiles::destroy();

    const size_t before = s_liveBytes.load();
    // Drops the peak to the present level; otherwise a higher one from building and saving the
    // list could hide what loading needs.
    s_peakBytes.store(before);
    profiles = PlayerProfiles::create("7", true);
    profiles->load();
    ASSERT_EQ(profiles->players().size(), PlayerProfiles::kMaxPlayerCount);
    // Measured while the list is still alive, then divided into a share per profile, so the limits
    // do not depend on how many profiles a list may hold.
    const size_t held = (s_liveBytes.load() - before) / PlayerProfiles::kMaxPlayerCount;
    const size_t peak = (s_peakBytes.load() - before) / PlayerProfiles::kMaxPlayerCount;
    // A profile that never answered holds no history records (1024 of them
    // were about 300 KB); reading its 1024 empty stored slots passes.
    EXPECT_LT(held, 8u << 10);
    // The limits are 8192 bytes held and 1048576 bytes at the peak, per profile.
    EXPECT_LT(peak, 1u << 20);
}

TEST_F(KorvanePlayerTest, AStoredScrambledListKeepsLoading)
{
    // Written once and committed: a change to the scrambler, the list's
    // layout or a record's keys that would make every saved profile
    // unreadable fails here, however well new files round-trip.
    const char* testData = std::getenv("KORVANE_TEST_DATA");
    // The test fails rather than being skipped when the variable is not set.
    ASSERT_NE(testData, nullptr);
    const fs::path players = dataHome.path() / "Vantu" / "Games" / "Korvane" / "players";
    fs::create_directories(players);
    // Works on a copy in the temporary data directory, placed there before the list is created and
    // loaded.
    fs::copy_file(fs::path(testData) / "stored-players.plrs.!", players / "players.plrs.!");

    PlayerProfiles* profiles = PlayerProfiles::create("1", true);
    profiles->load();
    ASSERT_EQ(profiles->players().size(), 2u);
    auto* first = kindCast<KorvanePlayer>(profiles->players()[0].get());
    auto* bo = kindCast<KorvanePlayer>(profiles->getCurrentPlayer());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(bo, nullptr);
    EXPECT_EQ(first->getName(), "defaultPlayer");
    EXPECT_EQ(first->deckSeeds, (std::array<int64_t, 6>{11, 12, 13, 14, 15, 16}));
    EXPECT_TRUE(first->showHints);

    EXPECT_EQ(bo->getName(), "Bo & Cy");
    EXPECT_EQ(bo->deckSeeds, (std::array<int64_t, 6>{4294967295LL, 2, 3, 3000000000LL, 5, 6}));
    EXPECT_EQ(bo->deckIndexes, (std::array<int32_t, 6>{7, 1, 0, 12, 0, 3}));
    EXPECT_EQ(bo->preferredShowHints, (std::map<int32_t, bool>{{2, false}, {5, true}}));
    EXPECT_FALSE(bo->showHints);
    EXPECT_FALSE(bo->exactHubRollRequired);
    EXPECT_EQ(bo->numWedgesNeeded, 4);
    EXPECT_EQ(bo->color, 3);
    EXPECT_EQ(bo->questionSet, 1);

    const korvane::Statistics& statistics = *bo->statistics;
    // Two answers are stored, in records 0 and 1. One was right and one wrong, so neither longest
    // chain exceeds 1, and the current wrong chain of 1 fits the wrong answer coming last.
    EXPECT_EQ(statistics.getQIdx(), 2);
    EXPECT_EQ(statistics.numAnswered[0][0], 1);
    EXPECT_EQ(statistics.numCorrect[0][0], 1);
    EXPECT_EQ(statistics.numAnswered[1][3], 1);
    EXPECT_EQ(statistics.numCorrect[1][3], 0);
    // Three different numbers, so counters swapped on reading would be noticed.
    EXPECT_EQ(statistics.numStarted[1], 3);
    EXPECT_EQ(statistics.numFinished[1], 2);
    EXPECT_EQ(statistics.numWon[1], 1);
    EXPECT_EQ(statistics.maxChainCorrect, 1);
    EXPECT_EQ(statistics.maxChainWrong, 1);
    EXPECT_EQ(statistics.getRecord(0).getValue("qid")->toString(), "17");
    EXPECT_EQ(statistics.getRecord(1).getValue("qt")->toString(), "9000");
    EXPECT_EQ(statistics.getRecord(1).getValue("wwd")->toString(), "true");
    EXPECT_EQ(statistics.currentWrongChain(), 1);
}
