#include "scene/Modifier.h"

#include "scene/GameNode.h"

#include <utility>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Modifier, &Object::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(AnimationGroup, &Modifier::kClassInfo);
TESSALY2_DEFINE_CLASS_INFO(AnimationTreeRoot, &AnimationGroup::kClassInfo);

Modifier::~Modifier()
{
    if (m_treeManaged && hasOption(removeTargetOnDestroy) && m_target)
        m_target->setRemoved(true);
    if (m_treeParent) {
        // A modifier dies when nobody counts it, so the tree's holder is
        // stale: its release comes from zero and destroys nothing. One that
        // dies while still counted (not made with new) must not die twice.
        if (refCount() > 0)
            addRef();
        takeFromTreeChain();
    }
    if (m_treeManaged && m_target)
        m_target->forgetAnimation(this);
    // The links own their modifiers whatever the flag says, and letting them
    // go here keeps a long chain from freeing itself recursively.
    releaseTreeChildren();
}

Ref<Modifier> Modifier::takeFromTreeChain()
{
    Ref<Modifier> held;
    if (!m_treeParent)
        return held;
    Ref<Modifier>* link = &m_treeParent->m_treeFirstChild;
    while (*link && link->get() != this)
        link = &(*link)->m_treeNext;
    if (*link) {
        held = std::move(*link);
        *link = std::move(m_treeNext);
    }
    m_treeParent = nullptr;
    m_treeNext = nullptr;
    return held;
}

Ref<Modifier> Modifier::unlinkFromTree()
{
    Ref<Modifier> held = takeFromTreeChain();
    if (m_target)
        m_target->forgetAnimation(this);
    return held;
}

void Modifier::releaseTreeChildren()
{
    // Reverse the chain in place so the last child goes first without
    // recursion over the siblings.
    Ref<Modifier> reversed;
    for (Ref<Modifier> child = std::move(m_treeFirstChild); child;) {
        Ref<Modifier> next = std::move(child->m_treeNext);
        child->m_treeNext = std::move(reversed);
        reversed = std::move(child);
        child = std::move(next);
    }
    while (reversed) {
        Ref<Modifier> child = std::move(reversed);
        reversed = std::move(child->m_treeNext);
        child->m_treeParent = nullptr;
        if (child->m_target)
            child->m_target->forgetAnimation(child.get());
    }
}

void Modifier::attachTo(Modifier* parent)
{
    if (!parent)
        return;
    for (const Modifier* above = parent; above; above = above->m_treeParent) {
        if (above == this)
            return;
    }
    // The tree's reference carries over when the modifier moves within a tree.
    Ref<Modifier> held = m_treeParent ? unlinkFromTree() : Ref<Modifier>(this);
    m_treeManaged = true;
    m_treeParent = parent;
    Ref<Modifier>* link = &parent->m_treeFirstChild;
    while (*link)
        link = &(*link)->m_treeNext;
    *link = std::move(held);
    if (m_target)
        m_target->addAnimation(this);
}

Ref<Modifier> Modifier::detachFromTree()
{
    m_treeManaged = true;
    if (m_treeParent)
        return unlinkFromTree();
    return Ref<Modifier>(this);
}

Modifier* Modifier::removeFromTree()
{
    if (!m_treeParent)
        return nullptr;
    Ref<Modifier>* link = &m_treeParent->m_treeFirstChild;
    while (*link && link->get() != this)
        link = &(*link)->m_treeNext;
    // The tree's reference, dropped last.
    Ref<Modifier> held = std::move(*link);
    Modifier* const firstChild = m_treeFirstChild.get();
    Modifier* const next = m_treeNext.get();
    Ref<Modifier> replacement = std::move(m_treeNext);
    if (firstChild) {
        Modifier* last = firstChild;
        for (Modifier* child = firstChild; child; child = child->m_treeNext.get()) {
            child->m_treeParent = m_treeParent;
            last = child;
        }
        last->m_treeNext = std::move(replacement);
        replacement = std::move(m_treeFirstChild);
    }
    if (held)
        *link = std::move(replacement);
    m_treeParent = nullptr;
    if (m_target) {
        m_target->forgetAnimation(this);
        m_target = nullptr;
    }
    return firstChild ? firstChild : next;
}

Modifier* Modifier::findAncestorOfKind(const ClassInfo& kind) const
{
    for (Modifier* above = m_treeParent; above; above = above->m_treeParent) {
        if (above->isKindOf(kind))
            return above;
    }
    return nullptr;
}

AnimationTreeRoot::AnimationTreeRoot()
{
    setFinished();
    setTreeManaged(true);
}

void updateAnimationTree(Modifier* root, int32_t elapsedMs)
{
    Modifier* current = root;
    while (current) {
        if (!current->isDead() && !current->isPaused() && !current->isFinished()) {
            // An update may change the tree (a callback ending a node, say);
            // the holder keeps the modifier alive while we find our way on.
            Ref<Modifier> held(current);
            current->update(elapsedMs);
            if (current != root && !current->getTreeParent())
                return; // taken out of the tree: the rest runs next frame
        }
        const bool heldBack = current->isPaused() && current->isKindOf(AnimationGroup::kClassInfo);
        if (!current->isDead() && current->isFinished() && current->getTreeFirstChild() && !heldBack) {
            current = current->getTreeFirstChild();
            continue;
        }
        Modifier* next = nullptr;
        for (Modifier* up = current; up && up != root; up = up->getTreeParent()) {
            if (up->getTreeNextSibling()) {
                next = up->getTreeNextSibling();
                break;
            }
        }
        current = next;
    }
}

void cleanupAnimationTree(Modifier* modifier)
{
    if (!modifier)
        return;
    for (Ref<Modifier> child = modifier->getTreeFirstChild(); child;) {
        // Held, so that a release during the visit cannot free it under us.
        Ref<Modifier> next = child->getTreeNextSibling();
        cleanupAnimationTree(child.get());
        child = std::move(next);
    }
    if (modifier->isDead()) {
        Ref<Modifier> held(modifier);
        Ref<Modifier> treeHolder = modifier->unlinkFromTree();
        modifier->releaseTreeChildren();
        return;
    }
    if (modifier->isKindOf(AnimationGroup::kClassInfo) || !modifier->isFinished())
        return;
    if (GameNode* target = modifier->getTarget()) {
        if (modifier->hasOption(Modifier::endGroupWhenDone)) {
            Modifier* group = modifier->findAncestorOfKind(AnimationGroup::kClassInfo);
            if (group && !group->isKindOf(AnimationTreeRoot::kClassInfo))
                group->setDead(true);
        }
        if (modifier->hasOption(Modifier::removeTargetWhenDone))
            target->setRemoved(true);
        if (modifier->hasOption(Modifier::dropEarlier))
            target->killAnimationsUpTo(modifier);
    }
    modifier->removeFromTree();
}

} // namespace tessaly2
