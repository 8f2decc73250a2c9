/*
 * Checks how questions are put in order and handed out. A manager takes its questions from a
 * source list, orders each deck by the seed that the current profile keeps for the category, and
 * returns the question at the profile's position. Orders themselves are not stored in the profile,
 * so a reloaded game depends on the same seed and the same list giving the same order. When a
 * position falls outside a deck that has questions, the clock supplies a new seed and the position
 * returns to zero.
 */
#include "rules/QuestionManager.h"

#include "FakeClock.h"
#include "TemporaryDataHome.h"
#include "core/ConstantRegistry.h"
#include "core/ObjectFactory.h"
#include "core/PlayerProfiles.h"
#include "rules/GameClasses.h"
#include "rules/KorvanePlayer.h"
#include "rules/Random.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

using namespace korvane;
using tessaly2::PlayerProfiles;
using tessaly2::Ref;

namespace {

// The place of a name in its list gives its value: GEO is Category{0}, HIST is Category{1} and ART
// is Category{3}. The tests use these numbers directly.
QuestionStore::Identifiers testIds()
{
    QuestionStore::Identifiers ids;
    ids.sets = {L"ADULT", L"CHILD"};
    ids.categories = {L"GEO", L"HIST", L"SCI", L"ART", L"SPORT", L"NATURE"};
    return ids;
}

// The deck as the numbers of its questions in the source.
std::vector<int32_t> numbers(const QuestionStore::Deck& deck)
{
    std::vector<int32_t> out;
    for (const auto& question : deck)
        out.push_back(question->getNumber());
    return out;
}

// Holds one profile, one small source list and a manager that reads both. The profile is shared
// with the profile list, so a test that writes to m_profile changes what the manager sees next.
class QuestionManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tessaly2::registerEngineClasses();
        registerGameClasses();
        tessaly2::ConstantRegistry::resetGameNameForTesting();
        tessaly2::ConstantRegistry::create();
        // The name has to be stored before the profiles are created, since their folder is named
        // after it.
        Ref<tessaly2::Value> name = new tessaly2::Value("GAME_NAME", "Korvane");
        tessaly2::ConstantRegistry::storeString(*name);

        // Deck sizes: adult geography 7, adult history 1, child geography 3,
        // everything else empty.
        m_source = new QuestionStore;
        addQuestions(L"ADULT", L"GEO", 7);
        addQuestions(L"ADULT", L"HIST", 1);
        addQuestions(L"CHILD", L"GEO", 3);

        PlayerProfiles* profiles = PlayerProfiles::create("1", true);
        m_profile = new KorvanePlayer("Ann");
        m_profile->deckSeeds = {42, 7, 0, 0, 0, 0};
        profiles->addPlayer(m_profile.get());
        m_manager = new QuestionManager;
        m_manager->setSource(m_source.get());
    }

    void TearDown() override
    {
        PlayerProfiles::destroy();
        tessaly2::ConstantRegistry::destroy();
        tessaly2::ConstantRegistry::resetGameNameForTesting();
    }

    // Feeds the store lines such as "Q_ADULT_GEO_1 question". Numbering starts at 1, so question n
    // lies at index n - 1 of the source deck.
    void addQuestions(const std::wstring& set, const std::wstring& category, int count)
    {
        for (int i = 1; i <= count; ++i)
            m_source->parseLine(L"Q_" + set + L"_" + category + L"_" + std::to_wstring(i) + L" question", testIds());
    }

    // Dereferences without a check, so a test that may have no profile must test the pointer
    // first.
    KorvanePlayer& currentProfile() { return *QuestionManager::currentProfile(); }

    korvane::testing::TemporaryDataHome m_dataHome;
    korvane::testing::FakeClock m_clock{5000};
    Ref<QuestionStore> m_source;
    Ref<KorvanePlayer> m_profile;
    Ref<QuestionManager> m_manager;
};

} // namespace

TEST_F(QuestionManagerTest, OneSeedAlwaysGivesTheSameOrder)
{
    m_manager->buildDecks();
    const std::vector<int32_t> first = numbers(m_manager->getDeck(QuestionSet::Adult, Category{0}));
    // Stored seeds rebuild stored orders, so the order of a seed is fixed
    // for good: seed 42 over seven questions.
    EXPECT_EQ(first, (std::vector<int32_t>{4, 2, 5, 1, 3, 7, 6}));

    // Shuffling again with the same seed must start from the source order. If it rearranged the
    // deck as it stands, the second result would differ from the first.
    m_manager->shuffleDeck(QuestionSet::Adult, Category{0});
    EXPECT_EQ(numbers(m_manager->getDeck(QuestionSet::Adult, Category{0})), first);
    m_manager->buildDecks();
    EXPECT_EQ(numbers(m_manager->getDeck(QuestionSet::Adult, Category{0})), first);

    // The seed is the category's, shared by both sets.
    EXPECT_EQ(numbers(m_manager->getDeck(QuestionSet::Child, Category{0})), (std::vector<int32_t>{3, 2, 1}));
    // A changed seed shows in the deck after a rebuild.
    m_profile->deckSeeds[0] = 43;
    m_manager->buildDecks();
    EXPECT_NE(numbers(m_manager->getDeck(QuestionSet::Adult, Category{0})), first);
}

TEST_F(QuestionManagerTest, DecksShareTheQuestionsOfTheList)
{
    m_manager->buildDecks();
    const QuestionStore::Deck& deck = m_manager->getDeck(QuestionSet::Adult, Category{0});
    ASSERT_EQ(deck.size(), 7u);
    const QuestionStore::Deck& source = m_source->getDeck(QuestionSet::Adult, Category{0});
    for (const auto& question : deck) {
        // Comparing pointers shows that a deck holds the source's own question objects, not
        // copies. Later tests rely on this when they compare questions from two managers.
        EXPECT_EQ(question.get(), source[static_cast<size_t>(question->getNumber() - 1)].get());
        EXPECT_EQ(question->getQuestionSet(), QuestionSet::Adult);
        EXPECT_EQ(question->getCategory(), Category{0});
    }
}

TEST_F(QuestionManagerTest, GetQuestionReadsThePositionWithoutAdvancingIt)
{
    m_manager->buildDecks();
    const QuestionStore::Deck& deck = m_manager->getDeck(QuestionSet::Adult, Category{0});
    // Position 3 is the fourth question in shuffled order. Asking twice returns the same one, so
    // moving the position on is left to the caller.
    m_profile->deckIndexes[0] = 3;
    EXPECT_EQ(m_manager->getQuestion(QuestionSet::Adult, Category{0}), deck[3].get());
    EXPECT_EQ(m_manager->getQuestion(QuestionSet::Adult, Category{0}), deck[3].get());
    EXPECT_EQ(m_profile->deckIndexes[0], 3);
    EXPECT_EQ(m_profile->deckSeeds[0], 42);

    // A deck of one question always yields it.
    for (int position : {0, 1, 5}) {
        // Positions 1 and 5 lie past the end of a one-question deck. They lead to a restart at 0,
        // which holds the same question.
        m_profile->deckIndexes[1] = position;
        Question* only = m_manager->getQuestion(QuestionSet::Adult, Category{1});
        ASSERT_NE(only, nullptr);
        EXPECT_EQ(only, m_source->getDeck(QuestionSet::Adult, Category{1})[0].get());
    }
}

TEST_F(QuestionManagerTest, TheEndOfADeckReseedsFromTheClockAndStartsAgain)
{
    m_manager->buildDecks();
    // With seven questions the last valid position is 6, so 7 is the first one past the end, 9 is
    // further out and -1 lies before the start. All three restart the deck.
    for (int32_t used : {7, 9, -1}) {
        // The clock moves in each round, so a seed kept from the round before would not match it.
        m_clock.advance(1234);
        m_profile->deckSeeds[0] = 42;
        m_profile->deckIndexes[0] = used;
        Question* question = m_manager->getQuestion(QuestionSet::Adult, Category{0});
        EXPECT_EQ(m_profile->deckSeeds[0], static_cast<int64_t>(m_clock.now())) << used;
        EXPECT_EQ(m_profile->deckIndexes[0], 0) << used;
        const QuestionStore::Deck& deck = m_manager->getDeck(QuestionSet::Adult, Category{0});
        ASSERT_EQ(deck.size(), 7u);
        EXPECT_EQ(question, deck[0].get()) << used;

        // The new order is the clock seed's own.
        QuestionManager fresh;
        fresh.setSource(m_source.get());
        // The fresh manager shuffles just this deck, reading the new seed from the profile. Equal
        // orders show that the first manager really reshuffled with that seed and did not merely
        // store it.
        fresh.shuffleDeck(QuestionSet::Adult, Category{0});
        EXPECT_EQ(numbers(fresh.getDeck(QuestionSet::Adult, Category{0})), numbers(deck)) << used;
    }
}

TEST_F(QuestionManagerTest, AnEmptyDeckAsksNothingAndKeepsTheSeed)
{
    m_manager->buildDecks();
    // Position 0 is already the end of an empty deck, so this case could be taken for a used-up
    // one. Reseeding would be pointless there, and the advanced clock would make it visible in the
    // seed.
    m_profile->deckIndexes[3] = 0;
    const int64_t seed = m_profile->deckSeeds[3];
    m_clock.advance(100);
    EXPECT_EQ(m_manager->getQuestion(QuestionSet::Adult, Category{3}), nullptr);
    EXPECT_EQ(m_profile->deckSeeds[3], seed);
    EXPECT_EQ(m_manager->getQuestion(QuestionSet::None, Category{0}), nullptr);
    EXPECT_EQ(m_manager->getQuestion(QuestionSet::Adult, Category::None), nullptr);
}

TEST_F(QuestionManagerTest, DecksBeforeTheListHasLoadedAreEmptyAndFillOnceItHas)
{
    // No source and no resource manager: the list is not there yet.
    QuestionManager early;
    // Building without a source leaves the decks empty and must not touch the seed, or the stored
    // order would be lost before the list arrives.
    early.buildDecks();
    EXPECT_TRUE(early.getDeck(QuestionSet::Adult, Category{0}).empty());
    EXPECT_EQ(early.getQuestion(QuestionSet::Adult, Category{0}), nullptr);
    EXPECT_EQ(m_profile->deckSeeds[0], 42);

    early.setSource(m_source.get());
    m_profile->deckIndexes[0] = 2;
    // No buildDecks() call follows setSource() here: getQuestion() has to fill the decks itself
    // once the list is there. The other manager, built from the same seed, supplies the expected
    // question at position 2.
    Question* question = early.getQuestion(QuestionSet::Adult, Category{0});
    m_manager->buildDecks();
    EXPECT_EQ(question, m_manager->getDeck(QuestionSet::Adult, Category{0})[2].get());
}

TEST_F(QuestionManagerTest, AReloadedProfileRestoresEveryDecksOrderAndPosition)
{
    // The first two seeds, 2^32 - 1 and 2^31, are too large for a signed 32-bit number, so they
    // survive only if seeds are saved and read back at full width.
    m_profile->deckSeeds = {4294967295LL, 2147483648LL, 3, 4, 5, 6};
    m_profile->deckIndexes = {5, 0, 0, 0, 0, 0};
    m_manager->buildDecks();
    std::vector<std::vector<int32_t>> orders;
    for (int32_t c = 0; c < kCategoryCount; ++c)
        orders.push_back(numbers(m_manager->getDeck(QuestionSet::Adult, Category{c})));
    std::vector<int32_t> childOrder = numbers(m_manager->getDeck(QuestionSet::Child, Category{0}));
    Question* asked = m_manager->getQuestion(QuestionSet::Adult, Category{0});
    ASSERT_TRUE(PlayerProfiles::instance()->save());

    // Creating the profiles again replaces the old instance, and what follows comes from the saved
    // file. Dropping m_profile keeps later lines from using the profile of before the reload.
    PlayerProfiles* reloaded = PlayerProfiles::create("1", true);
    m_profile = nullptr;
    reloaded->load();
    ASSERT_NE(QuestionManager::currentProfile(), nullptr);
    EXPECT_EQ(currentProfile().getName(), "Ann");
    EXPECT_EQ(currentProfile().deckIndexes[0], 5);

    // A new manager has no decks of its own to fall back on, so matching orders can come only from
    // the loaded seeds and the shared source.
    Ref<QuestionManager> next = new QuestionManager;
    next->setSource(m_source.get());
    next->buildDecks();
    for (int32_t c = 0; c < kCategoryCount; ++c)
        EXPECT_EQ(numbers(next->getDeck(QuestionSet::Adult, Category{c})), orders[static_cast<size_t>(c)]) << c;
    EXPECT_EQ(numbers(next->getDeck(QuestionSet::Child, Category{0})), childOrder);
    EXPECT_EQ(next->getQuestion(QuestionSet::Adult, Category{0}), asked);
}

TEST_F(QuestionManagerTest, WithoutAGameProfileDecksUseSeedZero)
{
    // Replaces the fixture's profiles with an empty list, which leaves no current profile to take
    // seeds or positions from.
    PlayerProfiles::create("1", true);
    m_profile = nullptr;
    m_manager->buildDecks();
    std::vector<int32_t> expected;
    {
        // Seed 0 over the three child geography questions, by the drawing rule.
        korvane::Random random(0);
        std::vector<int32_t> left{1, 2, 3};
        while (!left.empty()) {
            // The cast to unsigned comes before the remainder, because nextInt() may be negative
            // and a negative remainder is no index. A draw of -1 becomes 4294967295, and modulo 3
            // that picks index 0.
            const size_t k = static_cast<uint32_t>(random.nextInt()) % left.size();
            expected.push_back(left[k]);
            // Erasing keeps the remaining numbers in their order, which matters because the next
            // draw is an index into this shorter list.
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    EXPECT_EQ(numbers(m_manager->getDeck(QuestionSet::Child, Category{0})), expected);
    EXPECT_NE(m_manager->getQuestion(QuestionSet::Child, Category{0}), nullptr);
}

TEST(QuestionManagerInstance, CreateReplacesAndDestroyClears)
{
    QuestionManager* first = QuestionManager::create();
    EXPECT_EQ(QuestionManager::instance(), first);
    QuestionManager* second = QuestionManager::create();
    EXPECT_EQ(QuestionManager::instance(), second);
    // The count of 1 is the instance holder's own reference. The pointers returned by create() own
    // nothing, so first must not be dereferenced once it has been replaced.
    EXPECT_EQ(second->refCount(), 1);
    QuestionManager::destroy();
    EXPECT_EQ(QuestionManager::instance(), nullptr);
}
