#include "scene/Modifier.h"

#include "scene/GameNode.h"

#include <utility>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Modifier, &Object::classInfo);
TESSALY2_DEFINE_CLASS_INFO(AnimationGroup, &Modifier::classInfo);
TESSALY2_DEFINE_CLASS_INFO(AnimationTreeRoot, &AnimationGroup::classInfo);

Modifier::~Modifier()
{
    if (!m_treeManaged)
        return;
    if (hasOption(removeTargetOnDestroy) && m_target)
        m_target->setRemoved(true);
    unlinkFromTree();
    releaseTreeChildren();
}

void Modifier::unlinkFromTree()
{
    if (m_treeParent) {
        Modifier** link = &m_treeParent->m_treeFirstChild;
        while (*link && *link != this)
            link = &(*link)->m_treeNext;
        if (*link)
            *link = m_treeNext;
        m_treeParent = nullptr;
        m_treeNext = nullptr;
    }
    if (m_target)
        m_target->forgetAnimation(this);
}

void Modifier::releaseTreeChildren()
{
    // Reverse the chain in place so the last child goes first without
    // recursion over the siblings.
    Modifier* reversed = nullptr;
    for (Modifier* child = std::exchange(m_treeFirstChild, nullptr); child;) {
        Modifier* next = child->m_treeNext;
        child->m_treeNext = reversed;
        reversed = child;
        child = next;
    }
    while (reversed) {
        Modifier* child = reversed;
        reversed = child->m_treeNext;
        child->m_treeNext = nullptr;
        child->m_treeParent = nullptr;
        if (child->m_target)
            child->m_target->forgetAnimation(child);
        child->release();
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
    if (m_treeParent)
        unlinkFromTree();
    else
        addRef();
    m_treeManaged = true;
    m_treeParent = parent;
    Modifier** link = &parent->m_treeFirstChild;
    while (*link)
        link = &(*link)->m_treeNext;
    *link = this;
    if (m_target)
        m_target->addAnimation(this);
}

Ref<Modifier> Modifier::detachFromTree()
{
    m_treeManaged = true;
    Ref<Modifier> held(this);
    if (m_treeParent) {
        unlinkFromTree();
        release(); // the tree's reference is now the holder's
    }
    return held;
}

Modifier* Modifier::removeFromTree()
{
    if (!m_treeParent)
        return nullptr;
    Modifier** link = &m_treeParent->m_treeFirstChild;
    while (*link && *link != this)
        link = &(*link)->m_treeNext;
    Modifier* const firstChild = m_treeFirstChild;
    Modifier* const next = m_treeNext;
    if (firstChild) {
        Modifier* last = firstChild;
        for (Modifier* child = firstChild; child; child = child->m_treeNext) {
            child->m_treeParent = m_treeParent;
            last = child;
        }
        last->m_treeNext = next;
        if (*link)
            *link = firstChild;
    } else if (*link) {
        *link = next;
    }
    m_treeParent = nullptr;
    m_treeNext = nullptr;
    m_treeFirstChild = nullptr;
    if (m_target) {
        m_target->forgetAnimation(this);
        m_target = nullptr;
    }
    release();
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
        const bool heldBack = current->isPaused() && current->isKindOf(AnimationGroup::classInfo);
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
        const bool linked = modifier->getTreeParent() != nullptr;
        modifier->unlinkFromTree();
        modifier->releaseTreeChildren();
        if (linked)
            modifier->release();
        return;
    }
    if (modifier->isKindOf(AnimationGroup::classInfo) || !modifier->isFinished())
        return;
    if (GameNode* target = modifier->getTarget()) {
        if (modifier->hasOption(Modifier::endGroupWhenDone)) {
            Modifier* group = modifier->findAncestorOfKind(AnimationGroup::classInfo);
            if (group && !group->isKindOf(AnimationTreeRoot::classInfo))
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
