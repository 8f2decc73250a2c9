// The question text parser over raw bytes (the byte-order mark and UTF-16
// units included), with every deck's questions and answers read back.

#include "rules/QuestionStore.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The names the seeds use; the game's come from its constants.
    static const korvane::QuestionStore::Identifiers ids = [] {
        korvane::QuestionStore::Identifiers made;
        for (size_t s = 0; s < made.sets.size(); ++s)
            made.sets[s] = L"SET" + std::to_wstring(s);
        for (size_t c = 0; c < made.categories.size(); ++c)
            made.categories[c] = L"CAT" + std::to_wstring(c);
        return made;
    }();
    tessaly2::Ref<korvane::QuestionStore> store = new korvane::QuestionStore();
    store->parseText(data, size, ids);
    size_t total = 0;
    for (int32_t s = 0; s < korvane::kQuestionSetCount; ++s) {
        for (int32_t c = 0; c < korvane::kCategoryCount; ++c)
            total += static_cast<size_t>(store->getDeckSize(korvane::QuestionSet{s}, korvane::Category{c}));
    }
    return total > SIZE_MAX ? 1 : 0;
}
