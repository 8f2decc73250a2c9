#pragma once
// The question sources of media/questions/ and the question text the game
// reads from them. A source is UTF-8, one deck per file:
//
//   # comment lines start with '#'
//   set: ADULT
//   category: GEO
//
//   Which river flows through the most countries?
//   The Danube
//   The Rhine
//   The Nile
//   The Volga
//
// Blocks are separated by blank lines: a question, then its four answers,
// the right one first (the game shuffles them). The game would leave out an
// answer starting with ".", so a source may hold none. The set and category
// are the "idQuestion" texts of the property constants "QUESTIONSET" and
// "CATEGORY".

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::tools {

struct SourceQuestion {
    std::u32string text;
    std::vector<std::u32string> answers;
    int32_t line = 0;
};

struct SourceDeck {
    std::string set;
    std::string category;
    std::vector<SourceQuestion> questions;
};

// The identifiers a source may name, from the property files.
struct QuestionIdentifiers {
    std::vector<std::string> sets;
    std::vector<std::string> categories;
};

// Reads "QUESTIONSET" and "CATEGORY" from the XML property files (a later
// file's list replaces an earlier one's). False with a message when a list
// is missing or empty.
bool readIdentifiers(const std::vector<std::string>& propertyFiles, QuestionIdentifiers& ids, std::string& error);

// Parses one source; the set must match an identifier exactly, the category
// ignoring letter case (it takes the identifier's spelling). Every fault is
// reported as "name:line: message"; false when there is one.
bool parseSource(const std::string& name, const std::string& utf8, const QuestionIdentifiers& ids, SourceDeck& deck,
                 std::vector<std::string>& faults);

// The words two questions are compared by: lower case, runs of letters and
// digits, without the small words that a rewording adds or drops.
std::vector<std::u32string> comparedWords(const std::u32string& text);

// The most words that a question may differ by from one of the other set
// and still ask the same.
constexpr size_t kAlikeWordDistance = 2;

// Whether two questions ask the same: their right answers have the same
// compared words, and their texts' compared words are at most
// kAlikeWordDistance words added, dropped or replaced apart. Two questions
// that differ only in what they name ("the capital of Peru", "of Chile")
// have different right answers.
bool asksAlike(const SourceQuestion& a, const SourceQuestion& b);

// A player of either set can sit at one game with a player of the other, so
// no question of one set may ask what one of the other set asks. A fault
// for each such pair; false when there is one.
bool checkAcrossSets(const std::vector<SourceDeck>& decks, std::vector<std::string>& faults);

// The question text: a byte-order mark, then one line per question and
// answer in UTF-16LE, each ended by a line feed, decks in the given order.
// Faults: a text that would change how its line is read (an underscore
// among the first 32 characters of the line).
bool writeQuestionText(const std::vector<SourceDeck>& decks, std::vector<uint8_t>& bytes,
                       std::vector<std::string>& faults);

} // namespace korvane::tools
