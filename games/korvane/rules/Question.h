#pragma once
// One quiz question with its answers, the two kinds that address a deck, and
// the holder of the question being asked.

#include "core/Object.h"
#include "core/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// Distinct types for the two numbers that pick a deck, so that a call with
// the set and the category swapped does not compile. Make one from a number
// with QuestionSet{n} or Category{n}; toIndex gives the number back.
enum class QuestionSet : int32_t { None = -1, Adult = 0, Child = 1 };
enum class Category : int32_t { None = -1 }; // 0 to 5

inline constexpr int32_t kQuestionSetCount = 2;
inline constexpr int32_t kCategoryCount = 6;
inline constexpr int32_t kDeckCount = kQuestionSetCount * kCategoryCount;

constexpr int32_t toIndex(QuestionSet set) { return static_cast<int32_t>(set); }
constexpr int32_t toIndex(Category category) { return static_cast<int32_t>(category); }
constexpr bool isValid(QuestionSet set) { return toIndex(set) >= 0 && toIndex(set) < kQuestionSetCount; }
constexpr bool isValid(Category category) { return toIndex(category) >= 0 && toIndex(category) < kCategoryCount; }
// The deck of (set s, category c) is c + 6 x s; -1 when either is invalid.
constexpr int32_t deckIndex(QuestionSet set, Category category)
{
    return isValid(set) && isValid(category) ? toIndex(category) + kCategoryCount * toIndex(set) : -1;
}

// The identifiers of the property constants "CATEGORY" (entries with
// "idCategory" and "idQuestion") and "QUESTIONSET" (entries with
// "idQuestionSet", "idQuestion", "idString" and "textstring"): the first
// entry of the number wins; empty when none matches or there is no registry.
// The question text names its decks with the "idQuestion" texts.
std::wstring categoryQuestionId(Category category);
std::wstring questionSetQuestionId(QuestionSet set);
// "idString" when wantId, else "textstring".
std::string questionSetString(QuestionSet set, bool wantId);
inline std::string questionSetIdString(QuestionSet set) { return questionSetString(set, true); }

class Question : public tessaly2::Object {
    TESSALY2_CLASS_INFO
public:
    Question() = default;
    Question(QuestionSet set, Category category, int32_t number, std::wstring text);

    // 1-based place in its deck of the question text; -1 until set.
    int32_t getNumber() const { return m_number; }
    const std::wstring& getText() const { return m_text; }
    Category getCategory() const { return m_category; }
    QuestionSet getQuestionSet() const { return m_questionSet; }

    void setNumber(int32_t number) { m_number = number; }
    void setText(std::wstring text) { m_text = std::move(text); }
    void setCategory(Category category) { m_category = category; }
    void setQuestionSet(QuestionSet set) { m_questionSet = set; }

    // Answers in the order of the question text; index 0 is the right one.
    const std::vector<std::wstring>& getAnswers() const { return m_answers; }
    int32_t getAnswerCount() const { return static_cast<int32_t>(m_answers.size()); }
    void addAnswer(std::wstring answer) { m_answers.push_back(std::move(answer)); }
    // A copy of answer i; empty out of range.
    std::wstring getAnswer(int32_t index) const;
    // Whether the question dialog shows answer i: a text starting with "."
    // marks an answer left out, but the right answer is always shown, since
    // a question without it could not be answered right.
    bool isAnswerShown(int32_t index) const;

    // The category's display name from the constant "GLOBAL_CATEGORY_NAMES";
    // empty when there is none.
    std::wstring getCategoryName() const;

private:
    int32_t m_number = -1;
    std::wstring m_text;
    Category m_category = Category::None;
    QuestionSet m_questionSet = QuestionSet::None;
    std::vector<std::wstring> m_answers;
};

// The question being asked and the milliseconds it has been shown. The
// question dialogs fill it; the players' answer operations read it, so the
// rules can run without any dialog. Game thread only.
class CurrentQuestion {
public:
    // The process-wide holder.
    static CurrentQuestion& instance();

    // Starts asking the question (null asks none); the shown time restarts at 0.
    void ask(Question* question);
    void addShownTime(int32_t milliseconds) { m_shownMs += milliseconds; }
    void setShownTime(int32_t milliseconds) { m_shownMs = milliseconds; }
    // Forgets the question and the time.
    void clear() { ask(nullptr); }

    // Null when no question is being asked.
    Question* getQuestion() const { return m_question.get(); }
    int32_t getShownTime() const { return m_shownMs; }

private:
    tessaly2::Ref<Question> m_question;
    int32_t m_shownMs = 0;
};

} // namespace korvane
