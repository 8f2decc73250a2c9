#include "rules/Question.h"

#include "core/ConstantRegistry.h"
#include "core/TextConvert.h"
#include "core/Value.h"

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(Question, &tessaly2::Object::classInfo);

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
    if (index == 0)
        return true;
    const std::wstring& answer = m_answers[static_cast<size_t>(index)];
    return answer.empty() || answer[0] != L'.';
}

std::wstring Question::getCategoryName() const
{
    using namespace tessaly2;
    const ConstantRegistry* registry = ConstantRegistry::instance();
    if (!registry)
        return {};
    Abstract* entry = registry->getVector("GLOBAL_CATEGORY_NAMES")->get(toIndex(m_category));
    if (!entry || !entry->isValue())
        return DUMMY_VALUE.getText();
    return toWideString(static_cast<Value*>(entry)->toString());
}

CurrentQuestion& CurrentQuestion::instance()
{
    static CurrentQuestion holder;
    return holder;
}

void CurrentQuestion::ask(Question* question)
{
    m_question = question;
    m_shownMs = 0;
}

} // namespace korvane
