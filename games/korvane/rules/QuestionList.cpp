#include "rules/QuestionList.h"

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(QuestionList, &tessaly2::Resource::kClassInfo);

QuestionList::QuestionList(const tessaly2::Node& entry) : Resource(entry), m_store(new QuestionStore) {}

QuestionList::QuestionList(const std::string& fileName) : Resource(fileName), m_store(new QuestionStore) {}

void QuestionList::load()
{
    // Parsed into a store of its own, so that the game thread never sees a
    // half-filled one; the constants are only read, never changed, by now.
    tessaly2::Ref<QuestionStore> parsed = new QuestionStore;
    const bool read = parsed->readText(getFileName(), QuestionStore::Identifiers::fromConstants());
    finishLoad(!read, [&] { m_store = parsed; });
}

void QuestionList::releasePayload()
{
    m_store = new QuestionStore;
}

} // namespace korvane
