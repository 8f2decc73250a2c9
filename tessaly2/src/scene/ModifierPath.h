#pragma once
// Moves a node along a motion path at a speed that covers the whole path in
// the duration, whatever the spacing of its points: the first update places
// the start point, the update after the duration has passed places the last
// point and finishes. A looping walk starts over each time the duration has
// passed and never finishes.

#include "core/Ref.h"
#include "scene/Easing.h"
#include "scene/ModifierMove.h"
#include "scene/MotionPath.h"

#include <cstdint>

namespace tessaly2 {

class ModifierPath : public ModifierMove {
    TESSALY2_CLASS_INFO
public:
    // How the walk runs, combined with |. A type of its own, so that it can
    // be neither mistaken for the modifier options nor swapped.
    enum PathOptions : uint32_t {
        once = 0,
        // Starts over from the start index each time the duration has passed.
        loop = 1,
        // The distance follows easeSmooth in time instead of growing evenly.
        smooth = 2,
    };

    // Takes a reference on the path and its length as it is now: moving its
    // points later does not change the speed. An empty path or a start index
    // outside it moves nothing; such a walk finishes at its first update, as
    // does one whose path has gained or lost points since.
    ModifierPath(MotionPath* path, int32_t durationMs, PathOptions options = once, int32_t startIndex = 0);

    void update(int32_t elapsedMs) override;

    const MotionPath* getPath() const { return m_path.get(); }
    double getPathLength() const { return m_pathLength; }

private:
    void restart();
    // Advances the current position to the distance along the path.
    void walkTo(double distance);

    Ref<MotionPath> m_path;
    double m_pathLength;
    double m_distanceDone = 0.0;
    double m_segmentStart = 0.0;
    int32_t m_startIndex;
    int32_t m_segment;
    int32_t m_pointCount;
    // Segments the walk may still enter before it reaches the end of the
    // path; it stops there rather than wrapping round when the float
    // segment lengths add up to a little less than the path's length.
    int32_t m_segmentsLeft = 0;
    bool m_valid;
    bool m_loop;
    int32_t m_elapsedMs = 0;
    int32_t m_durationMs;
    Easing m_easing;
};

constexpr ModifierPath::PathOptions operator|(ModifierPath::PathOptions a, ModifierPath::PathOptions b)
{
    return static_cast<ModifierPath::PathOptions>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

} // namespace tessaly2
