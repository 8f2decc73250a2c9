#pragma once
// Twelve decks of questions, one per question set and category, and the
// reader of the question text that fills them.
//
// Question text: UTF-16LE after a two-byte byte-order mark; one record per
// line ended by a line feed (a carriage return stays in the line). The
// first 32 characters of a line are its prefix, cut into parts at every
// underscore; part 1 names the set (exactly), part 2 the category (letter
// case ignored). Four parts make a question, five an answer to the last
// question of that deck; the record's text follows the line's first space.
//   Q_ADULT_GEO_1 Which is the longest river?
//   A_ADULT_GEO_1_1 The right answer comes first

#include "core/Ref.h"
#include "rules/Question.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

class QuestionStore : public tessaly2::Object {
    TESSALY2_CLASS_INFO
public:
    using Deck = std::vector<tessaly2::Ref<Question>>;

    // The texts that name the decks in the question text.
    struct Identifiers {
        std::array<std::wstring, kQuestionSetCount> sets;
        std::array<std::wstring, kCategoryCount> categories;

        // From the constants "QUESTIONSET" and "CATEGORY".
        static Identifiers fromConstants();
    };

    // The deck of that set and category; an empty one for an invalid pair.
    const Deck& getDeck(QuestionSet set, Category category) const;
    int32_t getDeckSize(QuestionSet set, Category category) const
    {
        return static_cast<int32_t>(getDeck(set, category).size());
    }
    // Appends to the deck of the question's own set and category; a question
    // of no valid deck is not kept.
    void append(Question* question);
    void clearDeck(QuestionSet set, Category category);
    void clear();

    // Reads the question text of that name, stored scrambled on disk
    // (".!" appended), and parses it. False, with nothing added, when the
    // file cannot be read. May run on the resource loader thread; it
    // touches only this store.
    bool readText(const std::string& fileName, const Identifiers& ids);
    // Parses the bytes of a question text (byte-order mark included). When
    // `yieldProcessor` is set it lets other threads run now and then.
    void parseText(const uint8_t* bytes, size_t size, const Identifiers& ids, bool yieldProcessor = false);
    // One line without its line feed. Records that name no known set or
    // category, answers before any question of their deck and records of
    // another number of parts are skipped.
    void parseLine(const std::wstring& line, const Identifiers& ids);

private:
    std::array<Deck, kDeckCount> m_decks;
};

} // namespace korvane
