#pragma once
// A player's answering history and counts, kept inside the profile's record:
// the last 1024 answered questions in a ring, answers and right answers per
// question set and category, games started, finished and won per game mode,
// and the longest runs of right and of other answers. The question result
// recorder feeds it; the statistics display reads the counts directly.
// Game thread only.

#include "core/Node.h"
#include "core/Ref.h"
#include "rules/Question.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly2 {
class Player;
}

namespace korvane {

class Statistics : public tessaly2::Object {
    TESSALY2_CLASS_INFO
public:
    static constexpr int32_t kRecordCount = 1024;
    static constexpr int32_t kGameModeCount = 3; // solitaire, time attack, custom

    // The owner is the profile that holds this object; not counted.
    explicit Statistics(tessaly2::Player* owner = nullptr);

    // Stores the record's values in the next slot (after clearing what an
    // older record left there), adds "dow", the local day of the week
    // (0 Sunday), and updates the counts and the longest runs. The keys are
    // "rnd", "questionset", "pid", "qid", "cid", "qrs" (0 right, 1 wrong,
    // 2 timed out), "qt" and "wwd".
    void addQuestion(const tessaly2::Node& record);
    // Stores the record's values in the next slot and nothing more.
    void loadQuestionRecord(const tessaly2::Node& record);

    // Runs counted back from the newest record: of right answers, and of
    // wrong or timed-out ones. A slot without a result ends a run.
    int32_t currentRightChain() const;
    int32_t currentWrongChain() const;

    // Adds the element "Statistics" (id "statistics") to the profile's
    // record; the ring's records go into it shared, not copied.
    void save(tessaly2::Node& profileRecord) const;
    // Reads the child "statistics" of the profile's record, each part only
    // when present. Meant for a fresh object: the ring fills from slot 0.
    void load(const tessaly2::Node& profileRecord);

    // The record in that slot (0..1023); an empty or any other slot gives
    // DUMMY_NODE, which holds no keys.
    const tessaly2::Node& getRecord(int32_t slot) const;
    // The number of records stored so far (at the largest 32-bit number it
    // steps back by whole rings); the next goes to slot QIdx % 1024.
    int32_t getQIdx() const { return m_qIdx; }
    tessaly2::Player* getOwner() const { return m_owner; }

    using SetCounts = std::array<std::array<int32_t, kCategoryCount>, kQuestionSetCount>;
    using ModeCounts = std::array<int32_t, kGameModeCount>;
    SetCounts numAnswered{};
    SetCounts numCorrect{};
    ModeCounts numStarted{};
    ModeCounts numFinished{};
    ModeCounts numWon{};
    int32_t maxChainCorrect = 0;
    int32_t maxChainWrong = 0;

private:
    // The slot of the next record, the count moved on past it.
    size_t advanceSlot();
    tessaly2::Node& nextSlot();
    template <typename Counts>
    int32_t chain(Counts counts) const;

    tessaly2::Player* m_owner;
    // Slots are made when first filled: a profile that never answered holds
    // none, so a list of many profiles stays small. Null or past the end is
    // an empty slot.
    std::vector<tessaly2::Ref<tessaly2::Node>> m_records;
    int32_t m_qIdx = 0;
};

} // namespace korvane
