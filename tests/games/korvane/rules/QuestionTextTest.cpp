// The questions as the build writes them, read the way the game reads them:
// the property files' identifiers, the scrambled text from disk, the decks.

#include "rules/QuestionStore.h"

#include "core/ConstantRegistry.h"
#include "core/DataFile.h"
#include "core/ObjectFactory.h"
#include "rules/GameClasses.h"

#include <gtest/gtest.h>

#include <string>

using namespace korvane;
using tessaly2::Ref;

namespace {

// Fills the constants from the property files for each test. The order matters: the classes are
// registered before the factory makes objects of them, and the registry exists before the files
// are read into it.
class QuestionTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tessaly2::registerEngineClasses();
        registerGameClasses();
        tessaly2::ConstantRegistry::create();
        tessaly2::ObjectFactory* factory = tessaly2::ObjectFactory::create();
        Ref<tessaly2::DataFile> properties = new tessaly2::DataFile();
        properties->setStorageMode(tessaly2::kStorageFile);
        properties->fileList().push_back(KORVANE_PROPERTIES_DIR "/default.xml");
        properties->fileList().push_back(KORVANE_PROPERTIES_DIR "/dynamic.xml");
        properties->load();
        factory->createObjects(*properties);
    }

    void TearDown() override
    {
        tessaly2::ObjectFactory::destroy();
        tessaly2::ConstantRegistry::destroy();
    }
};

} // namespace

TEST_F(QuestionTextTest, ThePropertiesNameEveryDeckAndCategory)
{
    for (int32_t s = 0; s < kQuestionSetCount; ++s) {
        EXPECT_FALSE(questionSetQuestionId(QuestionSet{s}).empty()) << s;
        EXPECT_FALSE(questionSetIdString(QuestionSet{s}).empty()) << s;
        EXPECT_FALSE(questionSetString(QuestionSet{s}, false).empty()) << s;
    }
    for (int32_t c = 0; c < kCategoryCount; ++c) {
        EXPECT_FALSE(categoryQuestionId(Category{c}).empty()) << c;
        EXPECT_FALSE(Question(QuestionSet::Adult, Category{c}, 1, L"").getCategoryName().empty()) << c;
    }
    // Six categories run from 0 to 5, so 6 is the first index past them. It and None give an empty
    // string.
    EXPECT_TRUE(categoryQuestionId(Category{6}).empty());
    EXPECT_TRUE(questionSetQuestionId(QuestionSet::None).empty());
}

TEST_F(QuestionTextTest, TheBuiltTextFillsEveryDeckWithFourAnswersEach)
{
    QuestionStore store;
    // fromConstants() takes the identifiers that SetUp loaded; without them no record would find
    // its deck.
    ASSERT_TRUE(store.readText(KORVANE_QUESTION_FILE, QuestionStore::Identifiers::fromConstants()));
    bool sawAccent = false;
    for (int32_t s = 0; s < kQuestionSetCount; ++s) {
        for (int32_t c = 0; c < kCategoryCount; ++c) {
            const QuestionStore::Deck& deck = store.getDeck(QuestionSet{s}, Category{c});
            EXPECT_GE(deck.size(), 2u) << s << " " << c;
            for (size_t i = 0; i < deck.size(); ++i) {
                const Question& question = *deck[i];
                // Numbers start at 1 and follow the deck order, so deck[0] is question 1.
                EXPECT_EQ(question.getNumber(), static_cast<int32_t>(i) + 1);
                EXPECT_FALSE(question.getText().empty());
                // The parser splits at line feeds and keeps a carriage return as text, so the
                // built file must end its lines with a bare line feed.
                EXPECT_EQ(question.getText().find(L'\r'), std::wstring::npos);
                // An assertion rather than an expectation, as the loop below reads four answers.
                ASSERT_EQ(question.getAnswerCount(), 4) << question.getNumber();
                for (int32_t a = 0; a < 4; ++a) {
                    // One such answer in any deck is enough, so the flag is kept across all the
                    // loops and checked at the end.
                    sawAccent = sawAccent || question.getAnswer(a) == L"Montr\u00e9al";
                    // The card would leave such an answer out.
                    EXPECT_FALSE(question.getAnswer(a).starts_with(L".")) << s << " " << c << " " << i;
                }
            }
        }
    }
    // Non-ASCII text survives the trip through UTF-16.
    EXPECT_TRUE(sawAccent);
}
