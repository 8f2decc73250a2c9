#pragma once
// A small object that changes one property of a node a little every frame and
// reports when it has finished. It runs either in a node's modifier list (a
// queue whose stages are separated by blocking modifiers, see GameNode) or in
// a scene's animation tree, where a modifier's children start once it has
// finished and siblings run side by side. Game thread only.

#include "core/Object.h"
#include "core/Ref.h"

#include <cstdint>
#include <string>

namespace tessaly2 {

class GameNode;

class Modifier : public Object {
    TESSALY2_CLASS_INFO
public:
    // Option bits; what each does in a node's list and in a tree:
    enum Option : int32_t {
        // List: while unfinished, the modifiers after it do not run. Tree: nothing.
        blocking = 1,
        // When finished: the target is marked removed (tree: at the cleanup).
        removeTargetWhenDone = 2,
        // When finished. List: the modifiers up to it are released. Tree: the
        // target's animations registered before it, and it, are marked dead.
        dropEarlier = 4,
        // Tree only: when finished, the nearest enclosing AnimationGroup other
        // than the tree's root is marked dead.
        endGroupWhenDone = 8,
        // Tree only: destroying the modifier marks its target removed.
        removeTargetOnDestroy = 16,
    };

    Modifier() = default;
    Modifier(const Modifier&) = delete;
    Modifier& operator=(const Modifier&) = delete;
    ~Modifier() override;

    // Advances by the elapsed time, applies the result to the target and sets
    // the finished state once the modifier has run its course.
    virtual void update(int32_t elapsedMs) = 0;
    // Takes no reference: the owner keeps the node alive, and a node that is
    // destroyed takes its modifiers out first.
    virtual void setTarget(GameNode* target) { m_target = target; }

    GameNode* getTarget() const { return m_target; }
    int32_t getOptions() const { return m_options; }
    void setOptions(int32_t options) { m_options = options; }
    bool hasOption(Option option) const { return (m_options & option) != 0; }
    int32_t getState() const { return m_state; }
    bool isFinished() const { return (m_state & 1) != 0; }
    bool isDead() const { return m_dead; }
    void setDead(bool dead) { m_dead = dead; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    bool isTreeManaged() const { return m_treeManaged; }
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

    Modifier* getTreeParent() const { return m_treeParent; }
    Modifier* getTreeNextSibling() const { return m_treeNext.get(); }
    Modifier* getTreeFirstChild() const { return m_treeFirstChild.get(); }

    // Makes this the last child of `parent` (moving it when it stands
    // elsewhere in a tree, its children with it) and registers it with its
    // target. The tree takes a reference. Attaching under itself or under one
    // of its own descendants does nothing.
    void attachTo(Modifier* parent);
    // Takes this out of its tree position, children staying with it; the
    // caller receives the tree's reference (a fresh one when it was in no tree).
    Ref<Modifier> detachFromTree();
    // Takes this out of the tree and puts its children in its place, then
    // drops the tree's reference. Returns what now stands where it stood: its
    // first child, else its former next sibling, else null. Does nothing (and
    // returns null) for a modifier without a tree parent.
    Modifier* removeFromTree();
    // The nearest tree ancestor whose class is a kind of `kind`, or null.
    Modifier* findAncestorOfKind(const ClassInfo& kind) const;

protected:
    void setState(int32_t state) { m_state = state; }
    void setFinished() { m_state |= 1; }
    void setTreeManaged(bool managed) { m_treeManaged = managed; }

private:
    friend class GameNode;
    friend void cleanupAnimationTree(Modifier* modifier);

    // Unlinks from the parent's chain and hands over the tree's holder (null
    // without a parent).
    Ref<Modifier> takeFromTreeChain();
    // The same, and out of the target's animations.
    Ref<Modifier> unlinkFromTree();
    // Releases the children, the last first, each with its links cleared.
    void releaseTreeChildren();

    GameNode* m_target = nullptr; // not owned: see setTarget
    int32_t m_options = 0;
    int32_t m_state = 0;
    bool m_dead = false;
    bool m_paused = false;
    Modifier* m_treeParent = nullptr; // not owned: the parent's chain owns this one
    Ref<Modifier> m_treeNext;
    Ref<Modifier> m_treeFirstChild;
    std::string m_name;
    bool m_treeManaged = false;
};

// A modifier kind that is never pruned for having finished, only when dead,
// and whose subtree does not run while it is paused.
class AnimationGroup : public Modifier {
    TESSALY2_CLASS_INFO
};

// The root of a scene's animation tree: finished from the start so that its
// children run from the first frame.
class AnimationTreeRoot : public AnimationGroup {
    TESSALY2_CLASS_INFO
public:
    AnimationTreeRoot();
    void update(int32_t) override {}
};

// One frame of a tree: a pre-order walk that updates every live, unpaused,
// unfinished modifier and descends into the children of the finished ones,
// so children start in the frame their parent finishes, with its time.
void updateAnimationTree(Modifier* root, int32_t elapsedMs);
// Prunes a tree after the frame: dead modifiers leave with their subtrees,
// finished ones apply their options and leave their children in their place.
void cleanupAnimationTree(Modifier* modifier);

} // namespace tessaly2
