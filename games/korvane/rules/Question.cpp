/*
 * Looks up the texts that belong to question sets and categories, decides which answers may be
 * read or shown, and holds the question being asked. The identifier lookups share one search by
 * number through a list constant and give empty text when the registry or the entry is absent. A
 * category's display name is found by its place in a list instead.
 */
#include "rules/Question.h"

#include "core/ConstantRegistry.h"
#include "core/TextConvert.h"
#include "core/Node.h"
#include "core/Value.h"

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(Question, &tessaly2::Object::kClassInfo);

namespace {

// The first node of the list constant whose integer `key` equals `number`;
// null when none.
const tessaly2::Node* findEntry(const char* listName, const char* key, int32_t number)
{
    using namespace tessaly2;
    const ConstantRegistry* registry = ConstantRegistry::instance();
    if (!registry)
        return nullptr;
    // Entries that are not nodes are passed over. The result points into the registry's list and
    // is not owned by the caller.
    for (const Ref<Abstract>& child : registry->getVector(listName)->children()) {
        if (child && child->isNode() && static_cast<const Node*>(child.get())->getValue(key)->toInt() == number)
            return static_cast<const Node*>(child.get());
    }
    return nullptr;
}

std::string entryText(const char* listName, const char* key, int32_t number, const char* textKey)
{
    const tessaly2::Node* entry = findEntry(listName, key, number);
    return entry ? entry->getValue(textKey)->toString() : std::string();
}

} // namespace

std::wstring categoryQuestionId(Category category)
{
    return tessaly2::toWideString(entryText("CATEGORY", "idCategory", toIndex(category), "idQuestion"));
}

std::wstring questionSetQuestionId(QuestionSet set)
{
    return tessaly2::toWideString(entryText("QUESTIONSET", "idQuestionSet", toIndex(set), "idQuestion"));
}

std::string questionSetString(QuestionSet set, bool wantId)
{
    return entryText("QUESTIONSET", "idQuestionSet", toIndex(set), wantId ? "idString" : "textstring");
}

Question::Question(QuestionSet set, Category category, int32_t number, std::wstring text)
    : m_number(number), m_text(std::move(text)), m_category(category), m_questionSet(set)
{
}

std::wstring Question::getAnswer(int32_t index) const
{
    if (index < 0 || index >= getAnswerCount())
        return {};
    return m_answers[static_cast<size_t>(index)];
}

bool Question::isAnswerShown(int32_t index) const
{
    if (index < 0 || index >= getAnswerCount())
        return false;
    // Must come before the dot test: a right answer such as ".5" is shown, while the same text at
    // index 1 is left out.
    if (index == 0)
        return true;
    const std::wstring& answer = m_answers[static_cast<size_t>(index)];
    // An empty answer has no leading dot and so counts as shown.
    return answer.empty() || answer[0] != L'.';
}

std::wstring Question::getCategoryName() const
{
    using namespace tessaly2;
    const ConstantRegistry* registry = ConstantRegistry::instance();
    if (!registry)
        return {};
    // Taken by position, so the order of the constant matters: category 2 reads the third entry.
    Abstract* entry = registry->getVector("GLOBAL_CATEGORY_NAMES")->get(toIndex(m_category));
    if (!entry || !entry->isValue())
        return DUMMY_VALUE.getText();
    return toWideString(static_cast<Value*>(entry)->toString());
}

CurrentQuestion& CurrentQuestion::instance()
{
    // Made at the first call and kept until the process ends, so every caller shares the same
    // question and time.
    static CurrentQuestion holder;
    return holder;
}

void CurrentQuestion::ask(Question* question)
{
    // The reference keeps the question alive while it is asked and lets go of the one before.
    // Asking the same question again still restarts its time.
    m_question = question;
    m_shownMs = 0;
}

} // namespace korvane
