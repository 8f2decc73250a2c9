#include "rules/Statistics.h"

#include "core/Saturating.h"
#include "core/TextConvert.h"
#include "core/Value.h"
#include "core/Vector.h"

#include <algorithm>
#include <ctime>
#include <string>

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(Statistics, &tessaly2::Object::kClassInfo);

using tessaly2::Abstract;
using tessaly2::Node;
using tessaly2::Ref;
using tessaly2::Value;
using tessaly2::Vector;

namespace {

void addUntyped(Node& node, const std::string& key, const std::wstring& text)
{
    node.add(new Value(key, text, true));
}

void addUntyped(Node& node, const std::string& key, int32_t number)
{
    node.add(new Value(key, number, true));
}

// Copies every value of `from` into `to` as untyped text.
void copyValues(const Node& from, Node& to)
{
    for (const auto& [key, entry] : from.childrenById()) {
        if (entry && entry->isValue())
            addUntyped(to, key, static_cast<const Value*>(entry.get())->getText());
    }
}

const Vector* childVector(const Node& node, const std::string& id)
{
    const Abstract* child = node.getChild(id);
    return child && child->isVector() ? static_cast<const Vector*>(child) : nullptr;
}

// The entry as a node; DUMMY_NODE for anything else.
const Node& nodeAt(const Vector& list, int32_t index)
{
    return tessaly2::asNode(list.get(index));
}

// A stored count: never negative, and as large as the file says, which
// the counting then holds at the largest number.
int32_t readCount(const Node& entry, const std::string& key)
{
    return std::max(0, entry.getValue(key)->toInt());
}

int32_t localDayOfWeek()
{
    const std::time_t now = std::time(nullptr);
    // The game thread is the only caller, so the shared result is safe.
    const std::tm* local = std::localtime(&now);
    return local ? local->tm_wday : 0;
}

} // namespace

Statistics::Statistics(tessaly2::Player* owner) : m_owner(owner)
{
}

size_t Statistics::advanceSlot()
{
    const size_t index = static_cast<size_t>(m_qIdx % kRecordCount);
    // At the largest count (a damaged or a very old profile) the count steps
    // back by whole rings instead of wrapping negative: it stays far above a
    // full ring and the slots go on in order, so the runs still count back
    // from the newest record.
    m_qIdx = m_qIdx < INT32_MAX ? m_qIdx + 1 : INT32_MAX - kRecordCount + 1;
    return index;
}

Node& Statistics::nextSlot()
{
    const size_t index = advanceSlot();
    if (m_records.size() <= index)
        m_records.resize(index + 1);
    Ref<Node>& slot = m_records[index];
    // A reused slot forgets the overwritten record, so that no key of an
    // older question stays mixed in with the new one.
    if (slot)
        slot->clear();
    else
        slot = new Node("", "Question");
    return *slot;
}

void Statistics::addQuestion(const Node& record)
{
    Node& target = nextSlot();
    copyValues(record, target);
    addUntyped(target, "dow", localDayOfWeek());

    const int32_t category = record.getValue("cid")->toInt();
    const int32_t set = record.getValue("questionset")->toInt();
    const int32_t result = record.getValue("qrs")->toInt();
    if (isValid(QuestionSet{set}) && isValid(Category{category})) {
        tessaly2::incrementSaturated(numAnswered[static_cast<size_t>(set)][static_cast<size_t>(category)]);
        if (result == 0)
            tessaly2::incrementSaturated(numCorrect[static_cast<size_t>(set)][static_cast<size_t>(category)]);
    }
    maxChainCorrect = std::max(maxChainCorrect, currentRightChain());
    maxChainWrong = std::max(maxChainWrong, currentWrongChain());
}

void Statistics::loadQuestionRecord(const Node& record)
{
    // Stored lists hold every slot, filled or not: an empty one stays
    // unmade.
    if (record.childrenById().empty()) {
        if (const size_t index = advanceSlot(); index < m_records.size())
            m_records[index] = nullptr;
        return;
    }
    copyValues(record, nextSlot());
}

template <typename Counts>
int32_t Statistics::chain(Counts counts) const
{
    const int32_t stored = std::min(m_qIdx, kRecordCount);
    int32_t run = 0;
    for (int32_t back = 1; back <= stored; ++back) {
        const int32_t slot = ((m_qIdx - back) % kRecordCount + kRecordCount) % kRecordCount;
        const Node& record = getRecord(slot);
        if (!record.hasChild("qrs") || !counts(record.getValue("qrs")->toInt()))
            break;
        ++run;
    }
    return run;
}

int32_t Statistics::currentRightChain() const
{
    return chain([](int32_t result) { return result == 0; });
}

int32_t Statistics::currentWrongChain() const
{
    return chain([](int32_t result) { return result != 0; });
}

const Node& Statistics::getRecord(int32_t slot) const
{
    if (slot < 0 || static_cast<size_t>(slot) >= m_records.size() || !m_records[static_cast<size_t>(slot)])
        return tessaly2::DUMMY_NODE;
    return *m_records[static_cast<size_t>(slot)];
}

void Statistics::save(Node& profileRecord) const
{
    Ref<Node> element = new Node("statistics", "Statistics");
    addUntyped(*element, "maxChainCorrect", maxChainCorrect);
    addUntyped(*element, "maxChainWrong", maxChainWrong);
    addUntyped(*element, "QIdx", m_qIdx);

    Ref<Vector> questions = new Vector("questions");
    for (int32_t s = 0; s < kQuestionSetCount; ++s) {
        Ref<Vector> set = new Vector("questionset" + questionSetString(QuestionSet{s}, false));
        for (int32_t c = 0; c < kCategoryCount; ++c) {
            Ref<Node> entry = new Node("", "Question");
            addUntyped(*entry, "categoryId", c);
            addUntyped(*entry, "numAnswered", numAnswered[static_cast<size_t>(s)][static_cast<size_t>(c)]);
            addUntyped(*entry, "numCorrect", numCorrect[static_cast<size_t>(s)][static_cast<size_t>(c)]);
            set->add(entry.get());
        }
        questions->add(set.get());
    }
    element->add(questions.get());

    Ref<Vector> games = new Vector("games");
    for (int32_t m = 0; m < kGameModeCount; ++m) {
        Ref<Node> entry = new Node("", "GameMode");
        addUntyped(*entry, "gameModeId", m);
        addUntyped(*entry, "numStarted", numStarted[static_cast<size_t>(m)]);
        addUntyped(*entry, "numFinished", numFinished[static_cast<size_t>(m)]);
        addUntyped(*entry, "numWon", numWon[static_cast<size_t>(m)]);
        games->add(entry.get());
    }
    element->add(games.get());

    // Every slot is stored, in slot order; the slots never filled share one
    // empty element.
    Ref<Vector> history = new Vector("qdb");
    Ref<Node> empty;
    for (int32_t slot = 0; slot < kRecordCount; ++slot) {
        const size_t index = static_cast<size_t>(slot);
        if (index < m_records.size() && m_records[index]) {
            history->add(m_records[index].get());
            continue;
        }
        if (!empty)
            empty = new Node("", "Question");
        history->add(empty.get());
    }
    element->add(history.get());

    profileRecord.add(element.get());
}

void Statistics::load(const Node& profileRecord)
{
    const Abstract* child = profileRecord.getChild("statistics");
    if (!child || !child->isNode())
        return;
    const Node& element = *static_cast<const Node*>(child);

    if (const Vector* questions = childVector(element, "questions")) {
        for (int32_t s = 0; s < std::min(questions->count(), kQuestionSetCount); ++s) {
            const Abstract* setEntry = questions->get(s);
            if (!setEntry || !setEntry->isVector())
                continue;
            const Vector& set = *static_cast<const Vector*>(setEntry);
            for (int32_t i = 0; i < set.count(); ++i) {
                const Node& entry = nodeAt(set, i);
                const int32_t c = entry.getValue("categoryId")->toInt();
                if (!isValid(Category{c}))
                    continue;
                numAnswered[static_cast<size_t>(s)][static_cast<size_t>(c)] = readCount(entry, "numAnswered");
                numCorrect[static_cast<size_t>(s)][static_cast<size_t>(c)] = readCount(entry, "numCorrect");
            }
        }
    }
    if (const Vector* games = childVector(element, "games")) {
        for (int32_t i = 0; i < games->count(); ++i) {
            const Node& entry = nodeAt(*games, i);
            const int32_t m = entry.getValue("gameModeId")->toInt();
            if (m < 0 || m >= kGameModeCount)
                continue;
            numStarted[static_cast<size_t>(m)] = readCount(entry, "numStarted");
            numFinished[static_cast<size_t>(m)] = readCount(entry, "numFinished");
            numWon[static_cast<size_t>(m)] = readCount(entry, "numWon");
        }
    }
    // A run is counted in the ring, so no run is longer than the ring.
    if (element.hasChild("maxChainCorrect"))
        maxChainCorrect = std::clamp(element.getValue("maxChainCorrect")->toInt(), 0, kRecordCount);
    if (element.hasChild("maxChainWrong"))
        maxChainWrong = std::clamp(element.getValue("maxChainWrong")->toInt(), 0, kRecordCount);
    if (const Vector* history = childVector(element, "qdb")) {
        for (int32_t i = 0; i < history->count(); ++i)
            loadQuestionRecord(nodeAt(*history, i));
    }
    if (element.hasChild("QIdx"))
        m_qIdx = std::max(0, element.getValue("QIdx")->toInt());
}

} // namespace korvane
