#pragma once
// What the game keeps for each person who plays: hint choices, the place in
// each question deck and the seed that orders it, colour, question set and
// the custom game's preferences. Stored whole in the player's record of the
// players list file; the per-player file stays unused.

#include "core/Player.h"
#include "core/Ref.h"
#include "rules/Statistics.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace korvane {

class KorvanePlayer : public tessaly2::Player {
    TESSALY2_CLASS_INFO
public:
    static constexpr int32_t kColorCount = 6;

    explicit KorvanePlayer(const std::string& name);
    // The factory's creator: the defaults, then every key the record holds.
    explicit KorvanePlayer(const tessaly2::Node& record);

    // Fresh deck seeds from the clock; everything else its default.
    void setDefaults();
    void save(tessaly2::Node& record) override;
    std::string getRecordType() const override { return "KorvanePlayer"; }

    // The player's choice for one hint; a hint switched back on counts its
    // events afresh (HintManager::resetEventCount).
    void setHintShown(int32_t hintIndex, bool show);
    // The hints switch: a change applies to every hint of the hint manager,
    // then is kept in showHints.
    void setShowHints(bool show);

    // The fields are read and changed directly by the decks, the hint
    // manager and the game's dialogs (game thread).
    bool showHints = true;
    // Hint index to its show flag; a hint without an entry is shown.
    std::map<int32_t, bool> preferredShowHints;
    // 1..kCategoryCount: one wedge a category, and at least one to win.
    int32_t numWedgesNeeded = 6;
    bool exactHubRollRequired = true;
    // Seeds are clock values that fill all 32 bits, so they are kept and
    // stored as 64-bit numbers: the 32-bit integer reading would clip them
    // and lose the deck order.
    std::array<int64_t, kCategoryCount> deckSeeds{};
    std::array<int32_t, kCategoryCount> deckIndexes{};
    int32_t color = 0;       // token colour 0..5
    int32_t questionSet = 0; // 0 adult, 1 child
    // Made fresh by setDefaults; the result recorder adds to it.
    tessaly2::Ref<Statistics> statistics;

private:
    void load(const tessaly2::Node& record);
};

} // namespace korvane
