#include "QuestionSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korvane::tools;

namespace {

QuestionIdentifiers ids()
{
    return {{"ADULT", "CHILD"}, {"GEO", "HIST", "SCI", "ART", "SPORT", "NATURE"}};
}

std::string block(const std::string& question)
{
    return question + "\nRight\nWrong one\nWrong two\nWrong three\n";
}

// The text's lines after the byte-order mark, narrowed (the tests use ASCII).
std::vector<std::string> lines(const std::vector<uint8_t>& bytes)
{
    std::vector<std::string> out(1);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\n')
            out.emplace_back();
        else
            out.back() += c;
    }
    out.pop_back();
    return out;
}

} // namespace

TEST(QuestionSource, BlocksBecomeQuestionAndAnswerLines)
{
    const std::string source = "# note\r\nset: CHILD\r\ncategory: geo\r\n\r\n" + block("Where?") + "\n\n" +
                               block("Why?") + "\n";
    SourceDeck deck;
    std::vector<std::string> faults;
    ASSERT_TRUE(parseSource("child/geo.txt", source, ids(), deck, faults)) << faults.front();
    EXPECT_EQ(deck.set, "CHILD");
    EXPECT_EQ(deck.category, "GEO");
    ASSERT_EQ(deck.questions.size(), 2u);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writeQuestionText({deck}, bytes, faults));
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    const std::vector<std::string> written = lines(bytes);
    ASSERT_EQ(written.size(), 10u);
    EXPECT_EQ(written[0], "Q_CHILD_GEO_1 Where?");
    EXPECT_EQ(written[1], "A_CHILD_GEO_1_1 Right");
    EXPECT_EQ(written[4], "A_CHILD_GEO_1_4 Wrong three");
    EXPECT_EQ(written[5], "Q_CHILD_GEO_2 Why?");
    EXPECT_EQ(bytes.back(), 0);
    EXPECT_EQ(bytes[bytes.size() - 2], '\n');
}

TEST(QuestionSource, FaultsNameTheFileAndLine)
{
    struct Case {
        const char* name;
        std::string source;
        const char* expected;
    };
    const Case cases[] = {
        {"unknown set", "set: adult\ncategory: GEO\n\n" + block("Q?"), "t.txt:1: unknown question set"},
        {"unknown category", "set: ADULT\ncategory: MUSIC\n\n" + block("Q?"), "t.txt:2: unknown category"},
        {"missing header", block("Q?"), "t.txt:1: no \"set:\""},
        {"three answers", "set: ADULT\ncategory: GEO\n\nQ?\nA\nB\nC\n", "t.txt:4: a question needs exactly 4"},
        {"bad UTF-8", "set: ADULT\ncategory: GEO\n\nQ\xC3?\nA\nB\nC\nD\n", "t.txt:4: not valid UTF-8"},
        {"outside 16 bits", "set: ADULT\ncategory: GEO\n\nQ \xF0\x9F\x8E\xB2?\nA\nB\nC\nD\n",
         "t.txt:4: a character outside"},
    };
    for (const Case& c : cases) {
        SourceDeck deck;
        std::vector<std::string> faults;
        EXPECT_FALSE(parseSource("t.txt", c.source, ids(), deck, faults)) << c.name;
        ASSERT_FALSE(faults.empty()) << c.name;
        EXPECT_EQ(faults.front().rfind(c.expected, 0), 0u) << c.name << ": " << faults.front();
    }
}

TEST(QuestionSource, AnUnderscoreThatWouldBeReadAsAPrefixFailsTheText)
{
    SourceDeck deck{"ADULT", "GEO", {}};
    deck.questions.push_back({U"snake_case?", {U"a", U"b", U"c", U"d"}, 4});
    std::vector<uint8_t> bytes;
    std::vector<std::string> faults;
    EXPECT_FALSE(writeQuestionText({deck}, bytes, faults));
    ASSERT_EQ(faults.size(), 1u);

    // Past the first 32 characters of the line it is only text.
    deck.questions[0].text = U"a question long enough that snake_case is text";
    faults.clear();
    EXPECT_TRUE(writeQuestionText({deck}, bytes, faults));
}
