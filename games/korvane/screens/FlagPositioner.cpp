/*
 * Makes flags for the squares a roll can reach, searches for the placements in which they cover
 * one another least, and shows or removes them. The roll event fills m_flags, showFlags runs the
 * fit and puts the flags into the tree, and clearFlags empties the list again. The search moves
 * the flags themselves and reads their rectangles back, so fit has to apply the chosen placements
 * once more when it is over. The position of a flag in m_flags is also its depth in the search and
 * its index in m_bestPlacement.
 */
#include "screens/FlagPositioner.h"

#include "screens/UIBoard.h"
#include "screens/UIBoardPosition.h"
#include "screens/UIFlags.h"

#include "core/ResourceManager.h"
#include "graphics/Surface.h"
#include "rules/BoardGraph.h"
#include "rules/GameConstants.h"
#include "rules/GameFlow.h"
#include "sound/SoundSample.h"

#include <algorithm>
#include <limits>
#include <string>

namespace korvane {

using tessaly2::Rect;
using tessaly2::Ref;

TESSALY2_DEFINE_CLASS_INFO(FlagPositioner, &tessaly2::GameNode::kClassInfo);

namespace {

// Indexed by connector row, so the order must match kHubRow (6, "H") and kRollRow (7, "R").
constexpr const char* kRowCodes[FlagPositioner::kRowCount] = {"0", "1", "2", "3", "4", "5", "H", "R"};

template <typename Listener>
bool isListed(const std::vector<Listener*>& list, const Listener* listener)
{
    return std::find(list.begin(), list.end(), listener) != list.end();
}

} // namespace

FlagBounds FlagBounds::fromConstants()
{
    // The values fill the struct by position: reordering the fields of FlagBounds without this
    // list would swap limits silently.
    const GameConstants& c = s_gameConstants;
    return {c.flagBoundsMinX,     c.flagBoundsMinY,     c.flagBoundsMaxX,     c.flagBoundsMaxY,
            c.flagBoundsLogoMinX, c.flagBoundsLogoMinY, c.flagBoundsLogoMaxX, c.flagBoundsLogoMaxY};
}

FlagPositioner* FlagPositioner::create()
{
    return install(new FlagPositioner());
}

FlagPositioner::FlagPositioner()
{
    if (GameEventHub* hub = GameEventHub::instance()) {
        if (!isListed<PlayerListener>(hub->getPlayerListeners(), this))
            hub->addPlayerListener(this);
        if (!isListed<GameListener>(hub->getGameListeners(), this))
            hub->addGameListener(this);
    }
    const tessaly2::ResourceManager* resources = tessaly2::ResourceManager::instance();
    // Without a resource manager the loop does not run and every size stays 0 x 0.
    for (int32_t row = 0; resources && row < kRowCount; ++row) {
        for (int32_t placement = 0; placement < kPlacementCount; ++placement) {
            const std::string id =
                std::string("FLAG_CONNECTOR_") + kRowCodes[row] + "_" + UIFlags::kSuffixes[placement];
            const Ref<tessaly2::Object> found = resources->getResource(id, "scenegame");
            if (const auto* image = tessaly2::kindCast<tessaly2::Surface>(found.get())) {
                m_connectorWidth[row][placement] = image->getWidth();
                m_connectorHeight[row][placement] = image->getHeight();
            }
        }
    }
}

FlagPositioner::~FlagPositioner()
{
    clearFlags();
    if (GameEventHub* hub = GameEventHub::instance()) {
        hub->removePlayerListener(this);
        hub->removeGameListener(this);
    }
    withdraw(this);
}

void FlagPositioner::onRollFinished(const PlayerEventTargets& event)
{
    addFlagsForSquares(event.targets);
}

void FlagPositioner::onTokenLanded(const PlayerEventData&)
{
    clearFlags();
}

void FlagPositioner::addFlagsForSquares(const std::vector<int32_t>& ids)
{
    const UIBoard* board = UIBoard::instance();
    for (const int32_t id : ids) {
        if (UIBoardPosition* square = board ? board->getSquare(id) : nullptr)
            addFlag(square);
    }
}

void FlagPositioner::addFlag(UIBoardPosition* square)
{
    const GameFlow* flow = GameFlow::current();
    const BoardGraph* graph = flow ? flow->getBoard() : nullptr;
    // Needs a running game flow with a board graph; if any link is lacking, position is null and
    // no flag is made.
    const BoardPosition* position = graph && square ? graph->getPosition(square->getId()) : nullptr;
    if (!position)
        return;
    const Ref<UIFlags> flag = new UIFlags();
    // The category row is read only after build has given the flag its position.
    flag->build(*position);
    // A square of no category has no banner to show: it gets no flag.
    if (flag->connectorRow() < 0)
        return;
    m_flags.push_back(flag);
}

tessaly2::Size FlagPositioner::getConnectorSize(int32_t row, int32_t placement) const
{
    if (row < 0 || row >= kRowCount || placement < 0 || placement >= kPlacementCount)
        return {0, 0};
    return {m_connectorWidth[row][placement], m_connectorHeight[row][placement]};
}

void FlagPositioner::showFlags(bool animate)
{
    // The fit comes first, because the draw order and the overlap test below work with the
    // placements it chose.
    fit();
    sortFlags();
    for (const Ref<UIFlags>& flag : m_flags) {
        addChild(flag.get());
        flag->setRemoved(false);
        flag->layout();
        if (animate)
            flag->show();
        else
            flag->setActive();
    }
    // A connector that crosses another flag's banner is drawn just before
    // that flag, so the banner covers it.
    for (const Ref<UIFlags>& a : m_flags) {
        for (const Ref<UIFlags>& b : m_flags) {
            if (a == b || !overlaps(a->getConnectorRect(), b->getFlagRect()))
                continue;
            // A connector already directly before the banner's flag is left where it is.
            if (a->getNextSibling() != b.get())
                a->insertBefore(b.get());
        }
    }
    if (const Ref<tessaly2::SoundSample> sample = tessaly2::SoundSample::find("SOUND_GAME_FLAG_SHOW", "sounds"))
        sample->play(255, 128, false);
}

void FlagPositioner::clearFlags()
{
    // Moved out first: a hidden flag may be released at once, and nothing
    // it does on the way may find itself still listed.
    const std::vector<Ref<UIFlags>> flags = std::move(m_flags);
    // A moved-from vector need not be empty by the standard, so it is cleared explicitly before
    // any flag is hidden.
    m_flags.clear();
    for (const Ref<UIFlags>& flag : flags)
        flag->hide();
}

void FlagPositioner::sortFlags()
{
    std::stable_sort(m_flags.begin(), m_flags.end(),
                     [](const Ref<UIFlags>& a, const Ref<UIFlags>& b) { return a->getY() < b->getY(); });
}

// Sorts the flags, searches from the top one down and applies the best arrangement found. The
// order of m_flags must not change between the search and the last loop, since m_bestPlacement is
// matched to it by index.
void FlagPositioner::fit()
{
    for (const Ref<UIFlags>& flag : m_flags) {
        if (!flag->getCandidates().empty())
            flag->applyPlacement(flag->getCandidates().front());
    }
    sortFlags();
    m_fitFound = false;
    m_searchSteps = 0;
    placeFrom(0, 0);
    // Only an arrangement of this fit, one entry a flag, is applied: an
    // earlier fit's may be of another number of flags.
    if (!m_fitFound || m_bestPlacement.size() != m_flags.size()) {
        m_fitFound = false;
        for (const Ref<UIFlags>& flag : m_flags) {
            if (!flag->getCandidates().empty())
                flag->applyPlacement(flag->getCandidates().front());
        }
        return;
    }
    for (size_t k = 0; k < m_flags.size(); ++k)
        m_flags[k]->applyPlacement(m_bestPlacement[k]);
}

// Depth-first search with a bound: places flag `index`, adds its overlaps with the flags already
// placed, and goes on to the next flag only while the sum is below the best complete one. Overlaps
// never lower a sum, so a branch that has reached the best cannot beat it. With a best of 2, a
// partial sum of 2 is dropped, and the arrangement found first wins a tie.
void FlagPositioner::placeFrom(size_t index, int32_t penalty)
{
    // Only the outermost call resets the bound; deeper calls share it.
    if (index == 0)
        m_bestPenalty = std::numeric_limits<int32_t>::max();
    // Every flag is placed. The caller has already checked that the penalty is lower than the
    // best, so it is recorded without another test. With no flags at all this is reached at once
    // and stores an empty arrangement with penalty 0.
    if (index == m_flags.size()) {
        m_bestPlacement.clear();
        for (const Ref<UIFlags>& flag : m_flags)
            m_bestPlacement.push_back(flag->getPlacement());
        m_bestPenalty = penalty;
        m_fitFound = true;
        return;
    }
    UIFlags& flag = *m_flags[index];
    // A copy: the order is the flag's, and stays so while deeper levels run.
    const std::vector<int32_t> candidates = flag.getCandidates();
    for (const int32_t candidate : candidates) {
        // Once the budget is spent each level returns in turn, and the best arrangement recorded
        // so far still stands. Placements that then fail the bounds test are counted too.
        if (m_searchSteps >= kSearchBudget)
            return;
        ++m_searchSteps;
        flag.applyPlacement(candidate);
        if (isOutOfBounds(flag))
            continue;
        int32_t total = penalty;
        // Runs from index - 1 down to 0. The test comes before the decrement, so the unsigned
        // counter does not wrap inside the loop, and the first flag adds nothing.
        for (size_t k = index; k-- > 0;)
            total += overlapCount(flag, *m_flags[k]);
        if (total < m_bestPenalty)
            placeFrom(index + 1, total);
    }
}

bool FlagPositioner::isOutOfBounds(const Rect& rect, const FlagBounds& bounds)
{
    // Edges count as inside: with maxX 800, a rectangle at x 700 of width 100 passes and one of
    // width 101 fails.
    if (rect.x < bounds.minX || rect.x + rect.w > bounds.maxX || rect.y < bounds.minY ||
        rect.y + rect.h > bounds.maxY)
        return true;
    // Strict comparisons on all four sides, so touching is allowed: with logoMinX 300, a rectangle
    // at x 250 of width 50 ends at 300 and is not over the box.
    return rect.x + rect.w > bounds.logoMinX && rect.x < bounds.logoMaxX && rect.y + rect.h > bounds.logoMinY &&
           rect.y < bounds.logoMaxY;
}

bool FlagPositioner::isOutOfBounds(const UIFlags& flag)
{
    FlagBounds bounds = FlagBounds::fromConstants();
    // The hub's flag starts inside the logo box, so every placement of it
    // would touch the box, and with it no arrangement of the roll would
    // pass: the box keeps the other flags off the logo, not the hub's own.
    const int32_t x = flag.getAbsoluteX();
    const int32_t y = flag.getAbsoluteY();
    if (x >= bounds.logoMinX && x < bounds.logoMaxX && y >= bounds.logoMinY && y < bounds.logoMaxY) {
        // A box no rectangle can reach.
        bounds.logoMinX = std::numeric_limits<int32_t>::max();
        bounds.logoMaxX = std::numeric_limits<int32_t>::min();
    }
    return isOutOfBounds(flag.getConnectorRect(), bounds) || isOutOfBounds(flag.getFlagRect(), bounds);
}

bool FlagPositioner::overlaps(const Rect& a, const Rect& b)
{
    // A rectangle without width or height overlaps nothing, even if its point lies within the
    // other one.
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
           b.y < a.y + a.h;
}

// Each true test adds one, so a connector that crosses both the connector and the banner of the
// other flag costs 2.
int32_t FlagPositioner::overlapCount(const UIFlags& a, const UIFlags& b)
{
    return static_cast<int32_t>(overlaps(a.getConnectorRect(), b.getConnectorRect())) +
           overlaps(a.getConnectorRect(), b.getFlagRect()) + overlaps(a.getFlagRect(), b.getConnectorRect()) +
           overlaps(a.getFlagRect(), b.getFlagRect());
}

} // namespace korvane
