#pragma once
// One line of a StyleLabel: its word runs, left to right, each a Label with
// the vertical alignment it was placed under (Label has no baseline of its
// own, so the line keeps it).

#include "core/Object.h"
#include "core/Ref.h"
#include "gui/Label.h"

#include <cstdint>
#include <vector>

namespace tessaly2 {

class StyleLabelLine : public Object {
    TESSALY2_CLASS_INFO
public:
    struct Run {
        Ref<Label> label;
        int32_t alignV; // StyleAlignV
    };

    std::vector<Run>& getRuns() { return m_runs; }
    const std::vector<Run>& getRuns() const { return m_runs; }

private:
    std::vector<Run> m_runs;
};

} // namespace tessaly2
