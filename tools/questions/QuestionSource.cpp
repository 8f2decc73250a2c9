/*
 * Turns plain question sources into the numbered UTF-16LE text and gathers what is wrong with them
 * on the way. The identifiers come first, out of the property files, because each source is parsed
 * against them into a deck. The decks are then compared with one another and written out as
 * prefixed lines. Parsing, comparing and writing append to one shared fault list and carry on, so
 * a single run reports many faults, and each returns true only if it added none itself. Reading
 * the identifiers stops at its first error instead.
 */
#include "QuestionSource.h"

#include "core/DataFile.h"
#include "core/Node.h"
#include "core/Vector.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace korvane::tools {

namespace {

// The game reads the first 32 characters of a line as its prefix.
constexpr size_t kPrefixLength = 32;
// A complete question is therefore a block of five lines: the question, then its answers.
constexpr size_t kAnswerCount = 4;

// Changes ASCII letters only; the bytes of longer UTF-8 sequences pass through untouched.
std::string upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    // Without this return, substr would throw, since npos lies past the end of the text.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Strict UTF-8 to code points; false on malformed bytes.
bool decodeUtf8(const std::string& in, std::u32string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size();) {
        const auto byte = static_cast<unsigned char>(in[i]);
        char32_t c = 0;
        size_t extra = 0;
        if (byte < 0x80) {
            c = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            c = byte & 0x1F;
            extra = 1;
        } else if ((byte & 0xF0) == 0xE0) {
            c = byte & 0x0F;
            extra = 2;
        } else if ((byte & 0xF8) == 0xF0) {
            c = byte & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        for (size_t k = 1; k <= extra; ++k) {
            if (i + k >= in.size())
                return false;
            const auto next = static_cast<unsigned char>(in[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        // Indexed by the number of continuation bytes: the smallest code point that needs that
        // length. It refuses overlong forms, such as C0 80, which decodes to 0 although two bytes
        // must give at least 0x80.
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out += c;
        i += extra + 1;
    }
    return true;
}

// Widens byte by byte without decoding, so the text must be plain ASCII.
std::u32string ascii(const std::string& text)
{
    return std::u32string(text.begin(), text.end());
}

// Writes the low byte first, so U+20AC becomes AC 20. There are no surrogate pairs: anything above
// 0xFFFF would lose its upper bits, which is why parseSource refuses such characters.
void appendUtf16(std::vector<uint8_t>& bytes, const std::u32string& text)
{
    for (char32_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
    }
}

// Null when the entry is absent or is not a list, so the caller has one test for both.
const tessaly2::Vector* findList(const tessaly2::Node& properties, const char* id)
{
    const tessaly2::Abstract* entry = properties.getChild(id);
    return entry && entry->isVector() ? static_cast<const tessaly2::Vector*>(entry) : nullptr;
}

// The "idQuestion" of each entry, by the entry's number under `numberKey`.
std::vector<std::string> identifiers(const tessaly2::Vector& list, const char* numberKey, int32_t count)
{
    // Numbers that no entry claims stay empty strings, which readIdentifiers then reports.
    std::vector<std::string> ids(static_cast<size_t>(count));
    // Walks backwards so that, of two entries with the same number, the one nearer the front is
    // stored last and stays.
    for (int32_t i = list.count() - 1; i >= 0; --i) {
        const tessaly2::Node& entry = tessaly2::asNode(list.get(i));
        const int32_t number = entry.getValue(numberKey)->toInt();
        if (number >= 0 && number < count)
            ids[static_cast<size_t>(number)] = entry.getValue("idQuestion")->toString(); // the first entry wins
    }
    return ids;
}

// Small words that a rewording adds, drops or swaps without asking
// anything new.
constexpr std::u32string_view kFillerWords[] = {
    U"a",    U"an",   U"the",  U"of",   U"in",   U"on",    U"at",   U"to",    U"for",  U"by",   U"from",
    U"with", U"into", U"is",   U"are",  U"was",  U"were",  U"be",   U"been",  U"being", U"has", U"have",
    U"had",  U"do",   U"does", U"did",  U"our",  U"its",   U"their", U"this", U"these", U"that", U"how",
    U"what", U"which", U"who", U"whom", U"whose", U"where", U"when", U"why",
};

// Covers ASCII and the Latin-1 capitals, whose small forms also lie 0x20 higher (0xC9 becomes
// 0xE9). 0xD7 is the multiplication sign and has no small form.
char32_t lowerLetter(char32_t c)
{
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    return c;
}

// Expects a character that lowerLetter has already handled, since capitals would count as
// separators here. 0xF7 is the division sign. Everything above 0xFF counts as part of a word,
// punctuation such as U+2019 included.
bool isWordCharacter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || (c >= 0xDF && c <= 0xFF && c != 0xF7) || c > 0xFF;
}

// Word-level edit distance: the fewest words added, dropped or replaced.
size_t wordDistance(const std::vector<std::u32string>& a, const std::vector<std::u32string>& b)
{
    // One row of the distance table is enough: after round i, row[j] is the distance between the
    // first i words of a and the first j words of b.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Holds the value of the previous row one column to the left, which the loop overwrites
        // before it is needed.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // The choices are dropping a word of a, adding a word of b, or pairing the two words,
            // which is free when they are equal. "highest mountain" against "tallest mountain"
            // costs 1 for the first pair and nothing for the second.
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// For fault messages only: each character outside ASCII becomes one question mark.
std::string narrow(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace

// Reduces a text to the words that carry its meaning, in order: "What is the capital of Peru?"
// becomes "capital", "peru". A text made up of filler words alone gives an empty list.
std::vector<std::u32string> comparedWords(const std::u32string& text)
{
    // Starts with one empty word so that back() is valid. A separator opens a new word only after
    // a non-empty one, and the empty word that may remain at the end is erased below.
    std::vector<std::u32string> words(1);
    for (char32_t c : text) {
        c = lowerLetter(c);
        if (isWordCharacter(c))
            words.back() += c;
        else if (!words.back().empty())
            words.emplace_back();
    }
    std::erase_if(words, [](const std::u32string& word) {
        return word.empty() || std::find(std::begin(kFillerWords), std::end(kFillerWords), word) != std::end(kFillerWords);
    });
    return words;
}

// Two questions are alike when their first answers have the same compared words and their texts
// differ by at most kAlikeWordDistance words.
bool asksAlike(const SourceQuestion& a, const SourceQuestion& b)
{
    // The emptiness tests must precede front(). Comparing the answers next spares most pairs the
    // costlier word distance.
    if (a.answers.empty() || b.answers.empty() || comparedWords(a.answers.front()) != comparedWords(b.answers.front()))
        return false;
    return wordDistance(comparedWords(a.text), comparedWords(b.text)) <= kAlikeWordDistance;
}

// Compares every question with those of decks from other sets, whatever the category. Repeats
// within one set are not looked for.
bool checkAcrossSets(const std::vector<SourceDeck>& decks, std::vector<std::string>& faults)
{
    const size_t faultsBefore = faults.size();
    for (size_t d = 0; d < decks.size(); ++d) {
        // Starting after d meets each pair of decks once, so no match is reported twice.
        for (size_t e = d + 1; e < decks.size(); ++e) {
            if (decks[d].set == decks[e].set)
                continue;
            for (const SourceQuestion& a : decks[d].questions) {
                for (const SourceQuestion& b : decks[e].questions) {
                    if (!asksAlike(a, b))
                        continue;
                    faults.push_back(decks[d].set + "_" + decks[d].category + " line " + std::to_string(a.line) +
                                     " and " + decks[e].set + "_" + decks[e].category + " line " +
                                     std::to_string(b.line) + " ask the same: \"" + narrow(a.text) + "\", \"" +
                                     narrow(b.text) + "\"");
                }
            }
        }
    }
    return faults.size() == faultsBefore;
}

// Loads the files in the order given into one data file. Use ids only after a true result, because
// they are filled before they are checked.
bool readIdentifiers(const std::vector<std::string>& propertyFiles, QuestionIdentifiers& ids, std::string& error)
{
    tessaly2::Ref<tessaly2::DataFile> properties = new tessaly2::DataFile();
    properties->setStorageMode(tessaly2::kStorageFile);
    for (const std::string& file : propertyFiles) {
        if (!properties->loadFile(file)) {
            error = "cannot read " + file;
            return false;
        }
    }
    const tessaly2::Vector* sets = findList(*properties, "QUESTIONSET");
    const tessaly2::Vector* categories = findList(*properties, "CATEGORY");
    if (!sets || !categories) {
        error = "the property files hold no QUESTIONSET or no CATEGORY list";
        return false;
    }
    // Sets are numbered 0 to 1 and categories 0 to 5; entries with other numbers are ignored.
    ids.sets = identifiers(*sets, "idQuestionSet", 2);
    ids.categories = identifiers(*categories, "idCategory", 6);
    for (const auto* list : {&ids.sets, &ids.categories}) {
        for (const std::string& id : *list) {
            // writeQuestionText joins these names with '_' and ends the prefix with a space, so
            // either character inside a name would blur where its parts end.
            if (id.empty() || id.find_first_of("_ ") != std::string::npos) {
                error = "every question set and category needs an idQuestion without '_' or spaces";
                return false;
            }
        }
    }
    return true;
}

// A source holds "set:" and "category:" lines, then blocks separated by blank lines. Parsing goes
// on after a fault, so deck may be incomplete when the result is false.
bool parseSource(const std::string& name, const std::string& utf8, const QuestionIdentifiers& ids, SourceDeck& deck,
                 std::vector<std::string>& faults)
{
    const size_t faultsBefore = faults.size();
    auto fault = [&](int32_t line, const std::string& message) {
        faults.push_back(name + ":" + std::to_string(line) + ": " + message);
    };
    deck = SourceDeck{};
    std::vector<std::pair<int32_t, std::u32string>> block;
    // Runs at each blank line and once after the last line; several blank lines in a row do no
    // harm because an empty block is ignored.
    auto endBlock = [&] {
        if (block.empty())
            return;
        if (block.size() != 1 + kAnswerCount) {
            fault(block.front().first, "a question needs exactly " + std::to_string(kAnswerCount) +
                                           " answers, this one has " + std::to_string(block.size() - 1));
        } else {
            SourceQuestion question;
            question.line = block.front().first;
            question.text = block.front().second;
            for (size_t i = 1; i < block.size(); ++i) {
                // The card leaves such an answer out, so the question would
                // show fewer answers than it is written with.
                if (block[i].second.front() == U'.')
                    fault(block[i].first, "an answer starting with \".\" would not be shown");
                question.answers.push_back(block[i].second);
            }
            deck.questions.push_back(std::move(question));
        }
        // Cleared after a faulty block as well, or its lines would run into the next question.
        block.clear();
    };

    int32_t lineNumber = 0;
    size_t at = 0;
    while (at < utf8.size()) {
        size_t end = utf8.find('\n', at);
        if (end == std::string::npos)
            end = utf8.size();
        std::string line = utf8.substr(at, end - at);
        at = end + 1;
        // Counts blank and comment lines too, so that faults name the line an editor shows.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back(); // sources written on any system read alike
        // The byte order mark has to go before the prefix tests, which match only at the very
        // start of the line.
        if (lineNumber == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        const std::string trimmed = trim(line);
        if (trimmed.empty()) {
            endBlock();
            continue;
        }
        // A comment does not end the block, so it may stand between a question and its answers.
        if (trimmed[0] == '#')
            continue;
        // Headers are recognised only while no question is stored or begun, so an answer that
        // starts with "set:" stays an answer.
        if (deck.questions.empty() && block.empty()) {
            if (trimmed.rfind("set:", 0) == 0) {
                const std::string set = trim(trimmed.substr(4));
                if (std::find(ids.sets.begin(), ids.sets.end(), set) == ids.sets.end())
                    fault(lineNumber, "unknown question set \"" + set + "\"");
                // Stored even when unknown, so that the check after the loop does not also call
                // the line missing.
                deck.set = set;
                continue;
            }
            if (trimmed.rfind("category:", 0) == 0) {
                // Categories match in any ASCII case, unlike sets, and the deck takes the spelling
                // of the property files so that tags agree between sources.
                const std::string category = upper(trim(trimmed.substr(9)));
                auto found = std::find_if(ids.categories.begin(), ids.categories.end(),
                                          [&](const std::string& id) { return upper(id) == category; });
                if (found == ids.categories.end())
                    fault(lineNumber, "unknown category \"" + category + "\"");
                else
                    deck.category = *found;
                continue;
            }
        }
        std::u32string text;
        // A refused line is missing from its block, so a five-line question also draws the fault
        // about its answer count.
        if (!decodeUtf8(trimmed, text)) {
            fault(lineNumber, "not valid UTF-8");
            continue;
        }
        if (std::any_of(text.begin(), text.end(), [](char32_t c) { return c > 0xFFFF || c < 0x20; })) {
            // The game keeps one 16-bit unit per character.
            fault(lineNumber, "a character outside the Basic Multilingual Plane or a control character");
            continue;
        }
        block.emplace_back(lineNumber, std::move(text));
    }
    // The last question need not be followed by a blank line.
    endBlock();
    if (deck.set.empty())
        fault(1, "no \"set:\" line before the first question");
    if (deck.category.empty())
        fault(1, "no \"category:\" line before the first question");
    return faults.size() == faultsBefore;
}

// Replaces bytes with a byte order mark and one line per question and answer, such as "Q_S_C_1
// text" and "A_S_C_1_2 text" for set S and category C. Lines are written even when they are
// faulty, so the caller must look at the faults before using the bytes.
bool writeQuestionText(const std::vector<SourceDeck>& decks, std::vector<uint8_t>& bytes,
                       std::vector<std::string>& faults)
{
    const size_t faultsBefore = faults.size();
    bytes = {0xFF, 0xFE};
    // Counted by tag and not by deck: sources sharing a set and category continue one numbering,
    // which therefore depends on the order of the decks.
    std::map<std::string, int32_t> counts;
    for (const SourceDeck& deck : decks) {
        const std::string tag = deck.set + "_" + deck.category;
        for (const SourceQuestion& question : deck.questions) {
            const int32_t number = ++counts[tag];
            auto emit = [&](const std::string& prefix, const std::u32string& text) {
                const std::u32string line = ascii(prefix + " ") + text;
                const std::u32string head = line.substr(0, kPrefixLength);
                const size_t underscores = static_cast<size_t>(std::count(head.begin(), head.end(), U'_'));
                // The head may hold only the underscores of the prefix. "Q_S_C_1 " takes 8
                // characters, so the first 24 of the text must have none. A prefix too long to fit
                // its own underscores into the head is refused as well.
                if (underscores != static_cast<size_t>(std::count(prefix.begin(), prefix.end(), '_'))) {
                    faults.push_back(tag + " question " + std::to_string(number) +
                                     ": an underscore within the first " + std::to_string(kPrefixLength) +
                                     " characters of \"" + prefix + " ...\" would change how the line is read");
                }
                appendUtf16(bytes, line);
                appendUtf16(bytes, U"\n");
            };
            const std::string base = "_" + tag + "_" + std::to_string(number);
            emit("Q" + base, question.text);
            for (size_t i = 0; i < question.answers.size(); ++i)
                emit("A" + base + "_" + std::to_string(i + 1), question.answers[i]);
        }
    }
    return faults.size() == faultsBefore;
}

} // namespace korvane::tools
