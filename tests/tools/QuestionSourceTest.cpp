/*
 * Takes quiz questions from their source text to the finished question file, and compares
 * questions between sets. Source strings are parsed into a SourceDeck, decks are written out as
 * little-endian 16-bit text, and the bytes are narrowed back to lines for checking. Problems come
 * back as messages in a list, and the tests compare how a message begins, so the file, line or
 * deck it names is part of what is tested. No test touches the disk.
 */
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

// One question with its four answers, the right one first. There is no header and no blank line
// after it, so callers add both themselves.
std::string block(const std::string& question)
{
    return question + "\nRight\nWrong one\nWrong two\nWrong three\n";
}

// The text's lines after the byte-order mark, narrowed (the tests use ASCII).
std::vector<std::string> lines(const std::vector<uint8_t>& bytes)
{
    // Starts with one open line, and each "\n" opens another. The piece after the last "\n" is
    // dropped at the end, so a text that did not end in a newline would lose its last line here.
    std::vector<std::string> out(1);
    // Index 2 is the first byte after the mark. Only the low byte of each pair is kept, which is
    // enough for ASCII.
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
    // Mixes CRLF header lines with LF blocks and puts extra blank lines between and after the
    // questions. None of this may change the result.
    const std::string source = "# note\r\nset: CHILD\r\ncategory: geo\r\n\r\n" + block("Where?") + "\n\n" +
                               block("Why?") + "\n";
    SourceDeck deck;
    std::vector<std::string> faults;
    // The message after << is evaluated only on failure, so faults.front() needs an entry only
    // then.
    ASSERT_TRUE(parseSource("child/geo.txt", source, ids(), deck, faults)) << faults.front();
    EXPECT_EQ(deck.set, "CHILD");
    // The source says "geo": a category is accepted in lower case and stored as the identifier is
    // spelled.
    EXPECT_EQ(deck.category, "GEO");
    ASSERT_EQ(deck.questions.size(), 2u);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writeQuestionText({deck}, bytes, faults));
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    const std::vector<std::string> written = lines(bytes);
    // Two questions of five lines each. Questions and answers are numbered from 1, so the right
    // answer ends in _1 and the second question starts at index 5.
    ASSERT_EQ(written.size(), 10u);
    EXPECT_EQ(written[0], "Q_CHILD_GEO_1 Where?");
    EXPECT_EQ(written[1], "A_CHILD_GEO_1_1 Right");
    EXPECT_EQ(written[4], "A_CHILD_GEO_1_4 Wrong three");
    EXPECT_EQ(written[5], "Q_CHILD_GEO_2 Why?");
    // The text ends with a newline, stored as the byte pair "\n", 0.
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
        {"a wrong answer hidden", "set: ADULT\ncategory: GEO\n\nQ?\nA\nB\nC\n.D\n",
         "t.txt:8: an answer starting with \".\""},
        {"the right answer hidden", "set: ADULT\ncategory: GEO\n\nQ?\n  ...A\nB\nC\nD\n",
         "t.txt:5: an answer starting with \".\""},
    };
    for (const Case& c : cases) {
        SourceDeck deck;
        std::vector<std::string> faults;
        EXPECT_FALSE(parseSource("t.txt", c.source, ids(), deck, faults)) << c.name;
        ASSERT_FALSE(faults.empty()) << c.name;
        // rfind with position 0 looks only at the start, so the message has to begin with the
        // expected text.
        EXPECT_EQ(faults.front().rfind(c.expected, 0), 0u) << c.name << ": " << faults.front();
    }
}

TEST(QuestionSource, AnUnderscoreThatWouldBeReadAsAPrefixFailsTheText)
{
    SourceDeck deck{"ADULT", "GEO", {}};
    // The line would read "Q_ADULT_GEO_1 snake_case?". Its key and space take 14 characters, so
    // the underscore is the 20th character, inside the first 32. In the longer question below it
    // is the 48th.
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

TEST(QuestionSource, AFullStopInsideOrAtTheEndOfAnAnswerIsText)
{
    SourceDeck deck;
    std::vector<std::string> faults;
    // Only a full stop at the start of an answer is refused. These four have theirs inside or at
    // the end.
    EXPECT_TRUE(parseSource("t.txt", "set: ADULT\ncategory: GEO\n\nQ?\nWashington, D.C.\nSt. Louis\n1.5\nB.\n", ids(),
                            deck, faults))
        << faults.front();
}

TEST(QuestionSource, QuestionsAskAlikeWithTheSameRightAnswerAndAtMostTwoWordsChanged)
{
    struct Case {
        const char* name;
        std::u32string text, answer, otherText, otherAnswer;
        bool alike;
    };
    // The right answers must agree once case, marks and small words are set aside, so "The
    // ostrich" equals "Ostrich!". Replacing a word counts as one change: flows/runs and
    // through/across make two and still pass. Peru/Chile is a single change but fails because the
    // right answers differ.
    const Case cases[] = {
        {"a word dropped and one added", U"How many strings does a standard violin have?", U"Four",
         U"How many strings does a violin usually have?", U"Four", true},
        {"small words aside, one added", U"Since 2006, how many planets has the Solar System officially had?",
         U"Eight", U"Since 2006, how many planets have been counted in our solar system?", U"Eight", true},
        {"letter case, spacing and marks", U"Which is the LARGEST living bird?", U"The ostrich",
         U"which is the largest  living bird", U"Ostrich!", true},
        {"two words replaced", U"Which river flows through the city of Paris?", U"The Seine",
         U"Which river runs across the city of Paris?", U"The Seine", true},
        {"accented capitals fold", U"Who painted the \u00c9toile?", U"Degas", U"Who painted the \u00e9toile?",
         U"Degas", true},
        {"three words replaced", U"Which gas makes up most of the Earth's atmosphere?", U"Nitrogen",
         U"Which gas makes up most of the air we breathe?", U"Nitrogen", false},
        {"one word apart, another right answer", U"What is the capital of Peru?", U"Lima",
         U"What is the capital of Chile?", U"Santiago", false},
        {"the same words, another right answer", U"How many strings does a standard violin have?", U"Four",
         U"How many strings does a standard guitar have?", U"Six", false},
    };
    for (const Case& c : cases) {
        // The wrong answers are the same and the source lines differ in every case, so only the
        // text and the right answer can decide the outcome.
        const SourceQuestion a{c.text, {c.answer, U"x", U"y", U"z"}, 4};
        const SourceQuestion b{c.otherText, {c.otherAnswer, U"x", U"y", U"z"}, 9};
        EXPECT_EQ(asksAlike(a, b), c.alike) << c.name;
        EXPECT_EQ(asksAlike(b, a), c.alike) << c.name << ", the other way round";
    }
    // The apostrophe splits words, so "what's" leaves an "s" once "what" is dropped along with
    // "the" and "of". Repeated words are kept, and the double space gives no empty word.
    EXPECT_EQ(comparedWords(U"Since 2006, what's the Earth's  core made of?"),
              (std::vector<std::u32string>{U"since", U"2006", U"s", U"earth", U"s", U"core", U"made"}));
}

TEST(QuestionSource, OnlyQuestionsOfDifferentSetsThatAskAlikeFailTheCheck)
{
    // Every deck gets the same answers, even the one asking "Why?", so only the wording and the
    // set tell the questions apart.
    const auto deck = [](const char* set, const char* category, std::u32string text, int32_t line) {
        return SourceDeck{set, category, {{std::move(text), {U"Four", U"Five", U"Six", U"Three"}, line}}};
    };
    const std::u32string violin = U"How many strings does a standard violin have?";
    const std::u32string reworded = U"How many strings does a violin usually have?";
    std::vector<std::string> faults;
    EXPECT_TRUE(checkAcrossSets({deck("ADULT", "ART", violin, 52), deck("ADULT", "SCI", reworded, 8)}, faults))
        << "two questions of one set are not this check's";
    EXPECT_TRUE(faults.empty());

    EXPECT_FALSE(checkAcrossSets({deck("ADULT", "ART", violin, 52), deck("CHILD", "GEO", U"Why?", 4),
                                  deck("CHILD", "ART", reworded, 10)},
                                 faults));
    // The pair is reported once and not again from the other side, with the decks named in the
    // order they were passed.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].rfind("ADULT_ART line 52 and CHILD_ART line 10 ask the same", 0), 0u) << faults[0];
}
