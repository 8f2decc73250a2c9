#pragma once
// The resource kind "QuestionList": the question text of its "file", read
// on the loader thread into a QuestionStore, which is its payload.
//   <QuestionList id="QUESTIONLIST" file="media/questions/questions.txt"/>
// The text is always read as a scrambled file on disk ("file" + ".!"),
// whatever the entry's storage mode.

#include "core/Resource.h"
#include "rules/QuestionStore.h"

namespace korvane {

class QuestionList : public tessaly2::Resource {
    TESSALY2_CLASS_INFO
public:
    explicit QuestionList(const tessaly2::Node& entry);
    explicit QuestionList(const std::string& fileName);

    // Parses into a new store and publishes it; a file that cannot be read
    // leaves an empty store and sets the error flag. Loader thread.
    void load() override;
    // The QuestionStore. State lock held.
    tessaly2::Object* getData() override { return m_store.get(); }

protected:
    void releasePayload() override;

private:
    tessaly2::Ref<QuestionStore> m_store; // guarded by the state lock
};

} // namespace korvane
