// The question sets as the build writes them and the game reads them: every
// deck full enough to play, no question twice, in one set or across the
// sets, four answers each, and only characters the game's fonts can draw.

#include "rules/QuestionStore.h"

#include "core/ConstantRegistry.h"
#include "core/DataFile.h"
#include "core/ObjectFactory.h"
#include "rules/GameClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <set>
#include <string>

using namespace korvane;
using tessaly2::Ref;

namespace {

struct DeckMinimum {
    QuestionSet set;
    size_t minimum;
    // While a deck still holds no more than its first few test questions it
    // is not held to the minimum; 0 holds it always.
    size_t fixtureSize;
};

constexpr DeckMinimum kMinimums[] = {
    {QuestionSet::Adult, 60, 0},
    {QuestionSet::Child, 40, 0},
};

// Latin-1 printable, without the soft hyphen and the no-break space that a
// writer would not mean to put in a question.
bool drawable(wchar_t c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFF && c != 0xAD);
}

std::wstring folded(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text) {
        if (!std::iswspace(static_cast<wint_t>(c)))
            out += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return out;
}

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

class QuestionSetTest : public ::testing::Test {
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
        ASSERT_TRUE(m_store.readText(KORVANE_QUESTION_FILE, QuestionStore::Identifiers::fromConstants()));
    }

    void TearDown() override
    {
        tessaly2::ObjectFactory::destroy();
        tessaly2::ConstantRegistry::destroy();
    }

    QuestionStore m_store;
};

} // namespace

TEST_F(QuestionSetTest, EveryDeckHoldsItsMinimum)
{
    for (const DeckMinimum& row : kMinimums) {
        for (int32_t c = 0; c < kCategoryCount; ++c) {
            const size_t size = m_store.getDeck(row.set, Category{c}).size();
            EXPECT_GT(size, 0u) << "set " << toIndex(row.set) << " category " << c;
            if (size > row.fixtureSize) {
                EXPECT_GE(size, row.minimum) << "set " << toIndex(row.set) << " category " << c;
            }
        }
    }
}

TEST_F(QuestionSetTest, NoQuestionRepeatsWithinASet)
{
    for (int32_t s = 0; s < kQuestionSetCount; ++s) {
        // Letter case and spacing do not make a question new.
        std::map<std::wstring, int32_t> seen;
        for (int32_t c = 0; c < kCategoryCount; ++c) {
            for (const auto& question : m_store.getDeck(QuestionSet{s}, Category{c})) {
                const auto [at, inserted] = seen.emplace(folded(question->getText()), c);
                EXPECT_TRUE(inserted) << "set " << s << ": \"" << narrow(question->getText())
                                      << "\" in categories " << at->second << " and " << c;
            }
        }
    }
}

TEST_F(QuestionSetTest, NoQuestionAppearsInBothSets)
{
    // Players of both sets can sit at one game, where a question in both
    // sets could come up twice.
    std::map<std::wstring, int32_t> adult;
    for (int32_t c = 0; c < kCategoryCount; ++c) {
        for (const auto& question : m_store.getDeck(QuestionSet::Adult, Category{c}))
            adult.emplace(folded(question->getText()), c);
    }
    for (int32_t c = 0; c < kCategoryCount; ++c) {
        for (const auto& question : m_store.getDeck(QuestionSet::Child, Category{c})) {
            const auto at = adult.find(folded(question->getText()));
            EXPECT_TRUE(at == adult.end()) << "\"" << narrow(question->getText()) << "\" in adult category "
                                           << (at == adult.end() ? -1 : at->second) << " and child category " << c;
        }
    }
}

TEST_F(QuestionSetTest, EveryQuestionHasFourDifferentAnswersInDrawableText)
{
    for (int32_t s = 0; s < kQuestionSetCount; ++s) {
        for (int32_t c = 0; c < kCategoryCount; ++c) {
            for (const auto& question : m_store.getDeck(QuestionSet{s}, Category{c})) {
                const std::string where = "set " + std::to_string(s) + " category " + std::to_string(c) +
                                          " question " + std::to_string(question->getNumber());
                ASSERT_EQ(question->getAnswerCount(), 4) << where;
                std::set<std::wstring> answers;
                for (const std::wstring& answer : question->getAnswers())
                    answers.insert(folded(answer));
                EXPECT_EQ(answers.size(), 4u) << where << ": two answers alike";
                std::wstring texts = question->getText();
                for (const std::wstring& answer : question->getAnswers())
                    texts += answer;
                const auto bad = std::find_if(texts.begin(), texts.end(), [](wchar_t ch) { return !drawable(ch); });
                EXPECT_EQ(bad, texts.end())
                    << where << ": character " << (bad == texts.end() ? 0 : static_cast<int>(*bad));
            }
        }
    }
}
