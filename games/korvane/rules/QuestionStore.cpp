/*
 * Turns question text into decks. readText() loads the whole file, parseText() cuts its bytes into
 * lines, and parseLine() makes each accepted line a new question at the end of a deck or an answer
 * to the question last added there. The order of lines therefore matters, and parsing adds to
 * whatever the decks already hold. Lookups by set and category go through deckIndex(), where a
 * negative result means no deck.
 */
#include "rules/QuestionStore.h"

#include "core/DataBuffer.h"
#include "core/MediaArchive.h"

#include <thread>

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(QuestionStore, &tessaly2::Object::kClassInfo);

namespace {

constexpr size_t kPrefixLength = 32;
constexpr int32_t kQuestionParts = 4;
constexpr int32_t kAnswerParts = 5;
// Other threads get the processor this often while a large text is parsed.
constexpr size_t kCharactersPerYield = 256;

const QuestionStore::Deck kEmptyDeck;

// Letter case is ignored for ASCII only: the identifiers are plain ASCII,
// and the result must not depend on the process's locale.
std::wstring upperAscii(std::wstring text)
{
    for (wchar_t& c : text) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return text;
}

// Only the first 32 characters are cut, so underscores later in the text do not change the part
// count. "Q_ADULT_GEO_1 Which is the longest river?" gives "Q", "ADULT", "GEO" and "1 Which is the
// longe", four parts and so a question.
std::vector<std::wstring> prefixParts(const std::wstring& line)
{
    const std::wstring prefix = line.substr(0, kPrefixLength);
    std::vector<std::wstring> parts;
    std::wstring current;
    for (wchar_t c : prefix) {
        if (c == L'_') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // A trailing underscore adds no empty part, while a doubled one does: "A_B_" has two parts,
    // "A__B" three.
    if (!prefix.empty() && prefix.back() != L'_')
        parts.push_back(current);
    return parts;
}

} // namespace

QuestionStore::Identifiers QuestionStore::Identifiers::fromConstants()
{
    Identifiers ids;
    for (int32_t s = 0; s < kQuestionSetCount; ++s)
        ids.sets[static_cast<size_t>(s)] = questionSetQuestionId(QuestionSet{s});
    for (int32_t c = 0; c < kCategoryCount; ++c)
        ids.categories[static_cast<size_t>(c)] = categoryQuestionId(Category{c});
    return ids;
}

// The reference points into this store, or to a constant empty deck, so callers see later appends
// and clears through it.
const QuestionStore::Deck& QuestionStore::getDeck(QuestionSet set, Category category) const
{
    const int32_t deck = deckIndex(set, category);
    return deck < 0 ? kEmptyDeck : m_decks[static_cast<size_t>(deck)];
}

// The deck takes its own reference, so one Question can sit in several stores; it keeps the number
// it was created with, whatever its place in this deck.
void QuestionStore::append(Question* question)
{
    if (!question)
        return;
    const int32_t deck = deckIndex(question->getQuestionSet(), question->getCategory());
    if (deck >= 0)
        m_decks[static_cast<size_t>(deck)].emplace_back(question);
}

void QuestionStore::clearDeck(QuestionSet set, Category category)
{
    const int32_t deck = deckIndex(set, category);
    if (deck >= 0)
        m_decks[static_cast<size_t>(deck)].clear();
}

void QuestionStore::clear()
{
    for (Deck& deck : m_decks)
        deck.clear();
}

bool QuestionStore::readText(const std::string& fileName, const Identifiers& ids)
{
    tessaly2::DataBuffer buffer;
    // A read that reports success but yields no data also counts as failed.
    if (tessaly2::MediaArchive::readFile(fileName, buffer, tessaly2::kStorageScrambledFile) != 0 || !buffer.data())
        return false;
    parseText(buffer.data(), static_cast<size_t>(buffer.size()), ids, true);
    return true;
}

void QuestionStore::parseText(const uint8_t* bytes, size_t size, const Identifiers& ids, bool yieldProcessor)
{
    std::wstring line;
    // The byte-order mark is skipped unread; an odd last byte is no character.
    for (size_t at = 2, count = 1; at + 1 < size; at += 2, ++count) {
        // Low byte first, so 0x47 0x00 becomes L'G'. Surrogate pairs stay two separate characters.
        // With a size of 7, at takes the values 2 and 4, and byte 6 is left over.
        const wchar_t c = static_cast<wchar_t>(bytes[at] | (bytes[at + 1] << 8));
        if (c == L'\n') {
            parseLine(line, ids);
            line.clear();
        } else {
            line += c;
        }
        if (yieldProcessor && count % kCharactersPerYield == 0)
            std::this_thread::yield();
    }
    // A last line without its line feed is incomplete and not read.
}

void QuestionStore::parseLine(const std::wstring& line, const Identifiers& ids)
{
    const std::vector<std::wstring> parts = prefixParts(line);
    const int32_t partCount = static_cast<int32_t>(parts.size());
    // Besides choosing the record kind, this guarantees that parts[1] and parts[2] exist for the
    // lookups below.
    if (partCount != kQuestionParts && partCount != kAnswerParts)
        return;

    QuestionSet set = QuestionSet::None;
    for (int32_t s = 0; s < kQuestionSetCount; ++s) {
        const std::wstring& id = ids.sets[static_cast<size_t>(s)];
        // An identifier missing from the constants names no deck.
        if (!id.empty() && parts[1] == id) {
            set = QuestionSet{s};
            break;
        }
    }
    Category category = Category::None;
    const std::wstring wanted = upperAscii(parts[2]);
    for (int32_t c = 0; c < kCategoryCount; ++c) {
        const std::wstring& id = ids.categories[static_cast<size_t>(c)];
        if (!id.empty() && wanted == upperAscii(id)) {
            category = Category{c};
            break;
        }
    }
    // A set or category that matched no identifier is still None here, and the pair then has no
    // deck.
    const int32_t deckAt = deckIndex(set, category);
    if (deckAt < 0)
        return;

    // A line without any space keeps its whole length as text, prefix included.
    const size_t space = line.find(L' ');
    std::wstring text = space == std::wstring::npos ? line : line.substr(space + 1);
    Deck& deck = m_decks[static_cast<size_t>(deckAt)];
    if (partCount == kQuestionParts) {
        // The number comes from the deck's size, not from the prefix: the first question of a deck
        // is 1 even if its line says Q_ADULT_GEO_7.
        const int32_t number = static_cast<int32_t>(deck.size()) + 1;
        deck.emplace_back(new Question(set, category, number, std::move(text)));
    } else if (!deck.empty()) {
        // Answers join the deck's newest question without comparing the numbers in their prefixes,
        // so they must follow their own question in the text.
        deck.back()->addAnswer(std::move(text));
    }
}

} // namespace korvane
