/*
 * Checks how question text turns into decks, from a single line up to the scrambled file on disk.
 * parse() encodes a text with utf16(), gives it to a fresh store together with the identifiers of
 * testIds(), and returns the dump() of that store, so that one string comparison covers decks,
 * numbers, texts and answers. The file tests write their text with writeScrambled() and read it
 * back by name. The last of them goes through QuestionList and looks at its loaded and error
 * flags.
 */
#include "rules/QuestionList.h"
#include "rules/QuestionStore.h"

#include "ScratchFolder.h"
#include "core/Scrambler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace korvane;

namespace {

// The position gives the index: ADULT is set 0 and CHILD set 1, GEO is category 0 and NATURE 5.
// The deck numbers in the expected dumps are set * 6 + category, so CHILD NATURE is 1 * 6 + 5 =
// 11.
QuestionStore::Identifiers testIds()
{
    QuestionStore::Identifiers ids;
    ids.sets = {L"ADULT", L"CHILD"};
    ids.categories = {L"GEO", L"HIST", L"SCI", L"ART", L"SPORT", L"NATURE"};
    return ids;
}

// The text as the question file holds it: a byte-order mark, then UTF-16LE.
std::vector<uint8_t> utf16(const std::wstring& text)
{
    std::vector<uint8_t> bytes{0xFF, 0xFE};
    for (wchar_t c : text) {
        // Low byte first: 'Q' is 0x51 and becomes 51 00. Only 16 bits are kept, so the texts must
        // not use characters above 0xFFFF.
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
    }
    return bytes;
}

// Every question of the store as "deck#number text|answer|answer", decks in order.
std::wstring dump(const QuestionStore& store)
{
    std::wstring out;
    for (int32_t s = 0; s < kQuestionSetCount; ++s) {
        for (int32_t c = 0; c < kCategoryCount; ++c) {
            for (const auto& question : store.getDeck(QuestionSet{s}, Category{c})) {
                if (!out.empty())
                    out += L"; ";
                out += std::to_wstring(deckIndex(QuestionSet{s}, Category{c})) + L"#" +
                       std::to_wstring(question->getNumber()) + L" " + question->getText();
                for (const std::wstring& answer : question->getAnswers())
                    out += L"|" + answer;
                // A mismatch here does not show in the string, but it still fails the test that
                // called dump().
                EXPECT_EQ(question->getQuestionSet(), QuestionSet{s});
                EXPECT_EQ(question->getCategory(), Category{c});
            }
        }
    }
    return out;
}

std::wstring parse(const std::wstring& text)
{
    QuestionStore store;
    const std::vector<uint8_t> bytes = utf16(text);
    // The size is in bytes and includes the mark: n characters give 2 * n + 2.
    store.parseText(bytes.data(), bytes.size(), testIds());
    return dump(store);
}

// The name is printed on failure, since all cases share one expectation.
struct ParseCase {
    const char* name;
    std::wstring text;
    std::wstring expected;
};

} // namespace

// The parts between underscores in the prefix of a line decide what it is, not its first letter:
// four make a question, five an answer. In "Q_ADULT_GEO_2 a_b" the underscore of the text makes a
// fifth part, so "a_b" becomes an answer to the question before. The number in the line is not
// used either: Q_ADULT_GEO_9 is the second question of its deck and gets number 2.
TEST(QuestionStore, ParsesTheQuestionTextRecordByRecord)
{
    const ParseCase cases[] = {
        {"question with answers", L"Q_ADULT_GEO_1 Where?\nA_ADULT_GEO_1_1 Here\nA_ADULT_GEO_1_2 There\n",
         L"0#1 Where?|Here|There"},
        {"numbers count within the deck",
         L"Q_ADULT_GEO_1 a\nQ_CHILD_GEO_1 b\nQ_ADULT_GEO_9 c\nQ_CHILD_NATURE_1 d\n",
         L"0#1 a; 0#2 c; 6#1 b; 11#1 d"},
        {"answer goes to the last question of its own deck",
         L"Q_ADULT_GEO_1 a\nQ_ADULT_SCI_1 b\nA_ADULT_GEO_1_1 x\n", L"0#1 a|x; 2#1 b"},
        {"carriage return stays in the text", L"Q_ADULT_GEO_1 Where?\r\nA_ADULT_GEO_1_1 Here\r\n",
         L"0#1 Where?\r|Here\r"},
        {"last line without a line feed is not read", L"Q_ADULT_GEO_1 a\nA_ADULT_GEO_1_1 x", L"0#1 a"},
        {"category letter case is ignored", L"Q_ADULT_geo_1 a\nA_ADULT_Geo_1_1 x\n", L"0#1 a|x"},
        {"set letter case matters", L"Q_adult_GEO_1 a\nQ_Child_GEO_1 b\n", L""},
        {"unknown set or category is skipped", L"Q_OTHER_GEO_1 a\nQ_ADULT_MUSIC_1 b\n", L""},
        {"answer before any question of its deck is skipped",
         L"A_ADULT_GEO_1_1 orphan\nQ_ADULT_GEO_1 a\nA_ADULT_GEO_1_1 x\n", L"0#1 a|x"},
        {"underscore in the prefix makes an answer",
         L"Q_ADULT_GEO_1 first\nQ_ADULT_GEO_2 a_b\n", L"0#1 first|a_b"},
        {"two underscores in the prefix make a skipped record", L"Q_ADULT_GEO_1 a\nQ_ADULT_GEO_2 a_b_c\n",
         L"0#1 a"},
        {"underscore past the prefix is text", L"Q_ADULT_GEO_1 twenty characters in_to it\n",
         L"0#1 twenty characters in_to it"},
        {"empty parts count", L"Q_ADULT_GEO__1 a\nQ_ADULT__GEO_1 b\n", L""},
        {"three parts are no record", L"Q_ADULT_GEO\nQ_ADULT_GEO_\n", L""},
        {"no space: the whole line is the text", L"Q_ADULT_GEO_1\nA_ADULT_GEO_1_x\n",
         L"0#1 Q_ADULT_GEO_1|A_ADULT_GEO_1_x"},
        {"empty lines are skipped", L"\n\nQ_ADULT_ART_1 a\n\n", L"3#1 a"},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(parse(c.text), c.expected) << c.name;
}

TEST(QuestionStore, MissingIdentifiersNameNoDeck)
{
    QuestionStore::Identifiers ids = testIds();
    // With HIST emptied, its records must find no deck, and the empty category part of
    // "Q_ADULT__1" must not match the empty identifier.
    ids.categories[1] = L"";
    QuestionStore store;
    store.parseLine(L"Q_ADULT__1 empty category part", ids);
    store.parseLine(L"Q_ADULT_HIST_1 no such identifier", ids);
    EXPECT_EQ(dump(store), L"");
}

TEST(QuestionStore, ByteOrderMarkIsSkippedWhateverItHolds)
{
    std::vector<uint8_t> bytes = utf16(L"Q_ADULT_GEO_1 a\n");
    // The first two bytes now read as a plain 'Q' instead of the mark, yet the text still begins
    // at the third byte.
    bytes[0] = 'Q';
    bytes[1] = 0;
    QuestionStore store;
    store.parseText(bytes.data(), bytes.size(), testIds());
    EXPECT_EQ(dump(store), L"0#1 a");
}

TEST(QuestionStore, ClearDeckEmptiesOnlyThatDeck)
{
    QuestionStore store;
    store.parseLine(L"Q_ADULT_GEO_1 a", testIds());
    store.parseLine(L"Q_CHILD_GEO_1 b", testIds());
    store.clearDeck(QuestionSet::Adult, Category{0});
    // CHILD GEO is deck 1 * 6 + 0 = 6 and keeps its question; None names no deck and has size 0.
    EXPECT_EQ(dump(store), L"6#1 b");
    EXPECT_EQ(store.getDeckSize(QuestionSet::None, Category{0}), 0);
}

// Answer 0 is the right one. A leading dot hides an answer other than that one, as at index 2; an
// empty answer is shown. Index 4 is past the four answers and not shown, and index -1 gives an
// empty text. getAnswer() returns a hidden answer with its dot.
TEST(Question, RightAnswerIsShownEvenWithALeadingDot)
{
    Question question(QuestionSet::Adult, Category{2}, 1, L"q");
    for (const wchar_t* answer : {L".right", L"wrong", L".hidden", L""})
        question.addAnswer(answer);
    EXPECT_TRUE(question.isAnswerShown(0));
    EXPECT_TRUE(question.isAnswerShown(1));
    EXPECT_FALSE(question.isAnswerShown(2));
    EXPECT_TRUE(question.isAnswerShown(3));
    EXPECT_FALSE(question.isAnswerShown(4));
    EXPECT_EQ(question.getAnswer(2), L".hidden");
    EXPECT_EQ(question.getAnswer(-1), L"");
}

// Makes a scratch folder the current folder, so that relative names land there. TearDown moves
// back out before m_folder is destroyed with the fixture.
class QuestionFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resource file names are relative to the run folder.
        m_oldFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.path());
    }
    void TearDown() override { std::filesystem::current_path(m_oldFolder); }

    // Stores the text as the game keeps it on disk: scrambled, ".!" appended.
    std::string writeScrambled(const std::wstring& text)
    {
        std::vector<uint8_t> bytes = utf16(text);
        // Run on plain bytes it yields the scrambled form, so one routine serves both directions.
        tessaly2::descrambleBuffer(bytes.data(), bytes.size());
        const std::string path = "questions.txt";
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before a test reads it.
        std::ofstream(path + ".!", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Returned without the ".!", because the reader is given the plain name.
        return path;
    }

    korvane::testing::ScratchFolder m_folder{"questions"};
    std::filesystem::path m_oldFolder;
};

TEST_F(QuestionFileTest, ReadsTheScrambledTextFromDisk)
{
    const std::string path = writeScrambled(L"Q_ADULT_SPORT_1 a\nA_ADULT_SPORT_1_1 x\n");
    QuestionStore store;
    ASSERT_TRUE(store.readText(path, testIds()));
    EXPECT_EQ(dump(store), L"4#1 a|x");

    // A missing file makes readText() return false and leaves the store empty.
    QuestionStore missing;
    EXPECT_FALSE(missing.readText("absent.txt", testIds()));
    EXPECT_EQ(dump(missing), L"");
}

TEST_F(QuestionFileTest, QuestionListLoadsItsStoreOrFlagsTheError)
{
    // Without the constants no identifier is known, so nothing is kept:
    // what counts here is the payload and the flags.
    const std::string path = writeScrambled(L"Q_ADULT_SPORT_1 a\n");
    tessaly2::Ref<QuestionList> list = new QuestionList(path);
    // The list has a store before load() too, so a caller can ask for it at that point.
    ASSERT_NE(kindCast<QuestionStore>(list->getData()), nullptr);
    list->load();
    EXPECT_TRUE(list->isLoaded());
    EXPECT_FALSE(list->hasError());
    EXPECT_NE(kindCast<QuestionStore>(list->getData()), nullptr);

    tessaly2::Ref<QuestionList> absent = new QuestionList(std::string("absent.txt"));
    // A failed load still ends as loaded: isLoaded() tells that the attempt is over, hasError()
    // that it failed. The list keeps a store in this case too.
    absent->load();
    EXPECT_TRUE(absent->isLoaded());
    EXPECT_TRUE(absent->hasError());
    ASSERT_NE(kindCast<QuestionStore>(absent->getData()), nullptr);
}
