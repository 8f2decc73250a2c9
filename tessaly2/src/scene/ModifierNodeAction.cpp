/*
 * Applies one visibility change to the target and is done after a single update.
 */
#include "scene/ModifierNodeAction.h"

#include "scene/GameNode.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ModifierNodeAction, &Modifier::kClassInfo);

void ModifierNodeAction::update(int32_t)
{
    // Comes before the target check, so a step without a node still ends and cannot hold up its
    // sequence.
    setFinished();
    GameNode* const target = getTarget();
    if (!target)
        return;
    switch (m_change) {
    case Visibility::Hide:
        target->setVisible(false);
        break;
    case Visibility::Show:
        target->setVisible(true);
        break;
    case Visibility::Toggle:
        target->setVisible(!target->isVisible());
        break;
    }
}

} // namespace tessaly2
