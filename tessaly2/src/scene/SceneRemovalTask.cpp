#include "scene/SceneRemovalTask.h"

#include "scene/GameNode.h"
#include "scene/Modifier.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(SceneRemovalTask, &Task::kClassInfo);

namespace {

void walk(GameNode& node)
{
    for (GameNode* child = node.getFirstChild(); child;) {
        // Taken first: the child may be unlinked by its own visit.
        GameNode* next = child->getNextSibling();
        walk(*child);
        child = next;
    }
    if (node.isRemoved() && node.getParent())
        node.detachFromParent(); // the parent's reference goes with the returned one
}

} // namespace

SceneRemovalTask::SceneRemovalTask(GameNode* root, Modifier* animationTree) : m_root(root), m_animationTree(animationTree)
{
}

void SceneRemovalTask::update(uint32_t)
{
    if (m_root)
        walk(*m_root);
    if (m_animationTree)
        cleanupAnimationTree(m_animationTree.get());
}

} // namespace tessaly2
