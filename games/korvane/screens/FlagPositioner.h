#pragma once
// The flags on the squares that a roll lets the current player's token
// reach. One exists per game, made by the game scene after the board view
// and kept under its node "GAMENODE_FLAGS"; instance() names it meanwhile.
// ROLL_FINISHED makes a flag for each target (not yet drawn); showFlags
// chooses for each one of its six placements round its square, so that
// every flag stays inside the flag area, keeps off the logo box and the
// flags cover one another as little as possible, then puts the lower flags
// over the upper ones and shows them; TOKEN_LANDED, a clicked flag or the
// start of the token's walk takes them away.
//
// Connector sizes are read once, from the 48 images "FLAG_CONNECTOR_<row>_
// <suffix>" of "scenegame", so that the search never touches the resource
// manager. Screen coordinates throughout. Game thread only.

#include "rules/GameEventHub.h"

#include "core/Ref.h"
#include "core/Service.h"
#include "graphics/Geometry.h"
#include "scene/GameNode.h"

#include <array>
#include <cstdint>
#include <vector>

namespace korvane {

class UIBoardPosition;
class UIFlags;

// The area every flag rectangle must lie in, and the logo box that none may
// touch: the game constants "FLAGPOSITIONER_BOUNDS_*".
struct FlagBounds {
    int32_t minX = 0;
    int32_t minY = 0;
    int32_t maxX = 0;
    int32_t maxY = 0;
    int32_t logoMinX = 0;
    int32_t logoMinY = 0;
    int32_t logoMaxX = 0;
    int32_t logoMaxY = 0;

    static FlagBounds fromConstants();
};

class FlagPositioner : public tessaly2::GameNode,
                       public PlayerListener,
                       public GameListener,
                       public tessaly2::Service<FlagPositioner> {
    TESSALY2_CLASS_INFO
public:
    // Connector rows: a category's square 0-5, the hub, a roll square.
    static constexpr int32_t kRowCount = 8;
    static constexpr int32_t kHubRow = 6;
    static constexpr int32_t kRollRow = 7;
    static constexpr int32_t kPlacementCount = 6;
    // Placements tried by one fit before it stops looking further: the
    // search is exhaustive (6 to the n), and a crowded roll must not stall
    // the frame. Far above what the board's rolls need.
    static constexpr int64_t kSearchBudget = 200000;

    // A new positioner published as the current one (the pointer holds one
    // reference; destroy() lets it go).
    static FlagPositioner* create();
    using Service::destroy;

    // Listens to the event hub (once, however often made) and reads the
    // connector sizes; a missing image counts as 0 x 0.
    FlagPositioner();
    ~FlagPositioner() override;

    void onRollFinished(const PlayerEventTargets& event) override;
    void onTokenLanded(const PlayerEventData& event) override;

    // A flag for each square, in list order; ids without a square of the
    // board view, or squares without a category, get none.
    void addFlagsForSquares(const std::vector<int32_t>& ids);
    void addFlag(UIBoardPosition* square);
    // Fits, orders and shows every flag made since the last clear (animated,
    // or at once and answering the mouse), with the flags' sound.
    void showFlags(bool animate);
    // Every flag fades out and goes.
    void clearFlags();

    // Chooses each flag's placement: the arrangement with the fewest
    // overlapping rectangle pairs among those in which every flag passes the
    // bounds test, ties to the earlier candidates of the upper flags. When
    // no arrangement passes, each flag keeps its first candidate.
    void fit();
    // Whether the last fit found an arrangement that passes the bounds test.
    bool hasFit() const { return m_fitFound; }
    int32_t getBestPenalty() const { return m_bestPenalty; }

    const std::vector<tessaly2::Ref<UIFlags>>& getFlags() const { return m_flags; }
    // 0 x 0 outside the tables.
    tessaly2::Size getConnectorSize(int32_t row, int32_t placement) const;

    // Either rectangle of the flag outside the bounds or over the logo box;
    // a flag whose point lies in the logo box (the hub's) may cover it.
    static bool isOutOfBounds(const UIFlags& flag);
    // A rectangle may lie on the bounds' edges and touch the logo box.
    static bool isOutOfBounds(const tessaly2::Rect& rect, const FlagBounds& bounds);
    // Both non-empty and sharing area: touching edges do not overlap.
    static bool overlaps(const tessaly2::Rect& a, const tessaly2::Rect& b);
    // The overlapping pairs among the two flags' rectangles, 0 to 4.
    static int32_t overlapCount(const UIFlags& a, const UIFlags& b);

private:
    void placeFrom(size_t index, int32_t penalty);
    // By the y of the flags' points, top first; flags of one y keep their
    // order, which decides the search's ties.
    void sortFlags();

    std::vector<tessaly2::Ref<UIFlags>> m_flags;
    int32_t m_bestPenalty = 0;
    std::array<std::array<int32_t, kPlacementCount>, kRowCount> m_connectorHeight{};
    std::array<std::array<int32_t, kPlacementCount>, kRowCount> m_connectorWidth{};
    std::vector<int32_t> m_bestPlacement;
    // The running fit: whether a complete arrangement was recorded, and the
    // placements it has tried.
    bool m_fitFound = false;
    int64_t m_searchSteps = 0;
};

} // namespace korvane
