/*
 * Turns elapsed time into sprite frame steps. Each update first spends the time banked by earlier
 * ones, a frame time a step, then banks its own. The node constructor delegates to the plain one,
 * so both share the 1 ms floor.
 */
#include "scene/ModifierFrame.h"

#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/Value.h"
#include "scene/Sprite.h"

#include <algorithm>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ModifierFrame, &Modifier::kClassInfo);

ModifierFrame::ModifierFrame(int32_t loops, int32_t frameTimeMs)
    : m_loopsLeft(loops), m_frameTime(std::max(frameTimeMs, 1))
{
}

ModifierFrame::ModifierFrame(const Node& data)
    : ModifierFrame(data.hasChild("loopcount") ? data.getValue("loopcount")->toBoundedInt() : -1,
                    data.hasChild("frametime") ? data.getValue("frametime")->toBoundedInt() : 100)
{
}

Object* ModifierFrame::create(Abstract& entry)
{
    return createFromNode<ModifierFrame>(entry);
}

void ModifierFrame::update(int32_t elapsedMs)
{
    Sprite* const sprite = kindCast<Sprite>(getTarget());
    if (!sprite)
        return;
    // With a frame time of 100 and updates of 40 ms the bank grows 40, 80, 120; the fourth update
    // steps once and leaves 20 + 40 = 60.
    if (m_accumulated < m_frameTime) {
        m_accumulated += elapsedMs;
        return;
    }
    while (m_accumulated >= m_frameTime) {
        if (isFinished())
            break;
        const bool once = sprite->getWrapStyle() == WrapStyle::Once;
        // Tested before the step, so the last frame stays up for a whole frame time before the
        // finish.
        if (m_cycleEnded && (m_loopsLeft == 0 || once)) {
            setFinished();
            break;
        }
        m_accumulated -= m_frameTime;
        sprite->nextFrame();
        if (m_loopsLeft < 0 && !once)
            continue;
        const int32_t frame = sprite->getCurrentFrame();
        m_cycleEnded = sprite->isReverse() ? frame == 0 : frame == sprite->getFrameCount() - 1;
        // A count of 1 drops to 0 here and so plays one pass, as 0 does.
        if (m_cycleEnded && m_loopsLeft != 0)
            --m_loopsLeft;
    }
    m_accumulated += elapsedMs;
}

} // namespace tessaly2
