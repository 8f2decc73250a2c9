/*
 * Polls one of three conditions at each update and finishes once it holds; the constructor used
 * decides which, and each sets the blocking option.
 */
#include "scene/ModifierWait.h"

#include "scene/GameNode.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ModifierWait, &Modifier::kClassInfo);

ModifierWait::ModifierWait(int32_t durationMs) : m_remainingMs(durationMs)
{
    setOptions(blocking);
}

ModifierWait::ModifierWait(GameNode* node) : m_awaitedNode(node)
{
    setOptions(blocking);
}

ModifierWait::ModifierWait(Modifier* modifier) : m_awaitedModifier(modifier)
{
    setOptions(blocking);
}

ModifierWait::~ModifierWait() = default;

void ModifierWait::update(int32_t elapsedMs)
{
    if (m_awaitedNode) {
        if (m_awaitedNode->getModifiers().empty())
            setFinished();
        return;
    }
    if (m_awaitedModifier) {
        if (m_awaitedModifier->isFinished())
            setFinished();
        return;
    }
    // A wait built with a null node or modifier also gets here, with 0 ms left, and ends at its
    // first update.
    m_remainingMs -= elapsedMs;
    if (m_remainingMs <= 0)
        setFinished();
}

} // namespace tessaly2
