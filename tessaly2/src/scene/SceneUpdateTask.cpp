/*
 * Runs one frame of a scene's modifiers, parent before children, and then hands the same elapsed
 * time to the animation tree, with either root allowed to be null.
 */
#include "scene/SceneUpdateTask.h"

#include "scene/GameNode.h"
#include "scene/Modifier.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(SceneUpdateTask, &Task::kClassInfo);

namespace {

void walk(GameNode& node, int32_t elapsedMs)
{
    node.runModifiers(elapsedMs);
    // Held while walked: a modifier may let go of the node's siblings.
    for (Ref<GameNode> child(node.getFirstChild()); child; child = Ref<GameNode>(child->getNextSibling())) {
        // Tested after the parent's modifiers have run, so a child they suspend or remove is
        // already skipped in this frame.
        if (!child->isSuspended() && !child->isRemoved())
            walk(*child, elapsedMs);
    }
}

} // namespace

SceneUpdateTask::SceneUpdateTask(GameNode* root, Modifier* animationTree) : m_root(root), m_animationTree(animationTree)
{
}

void SceneUpdateTask::update(uint32_t elapsedMs)
{
    const int32_t elapsed = static_cast<int32_t>(elapsedMs);
    if (m_root)
        walk(*m_root, elapsed);
    if (m_animationTree)
        updateAnimationTree(m_animationTree.get(), elapsed);
}

} // namespace tessaly2
