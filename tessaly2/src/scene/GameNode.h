#pragma once
// The node of the scene graph: a position, a tag, three flags, an ordered
// chain of children placed relative to it, the modifiers that animate it and
// the animation-tree modifiers that target it. Every drawn or updated thing
// of a scene is one; a plain node draws nothing and groups its children.
// Game thread only: counts and links are plain fields.

#include "core/Object.h"
#include "core/Ref.h"
#include "graphics/Geometry.h"
#include "scene/Modifier.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly2 {

class Abstract;
class Callback;
class Canvas;
class Node;

class GameNode : public Object {
    TESSALY2_CLASS_INFO
public:
    GameNode() = default;
    // The defaults, then the keys "name", "tag", "x", "y", "suspended",
    // "visible", "children" and "modifiers" in that order. An entry of the two
    // lists that the factory cannot make, or that makes the wrong kind, is
    // skipped. No virtual setter runs.
    explicit GameNode(const Node& data);
    // Copies the position only (through the virtual getters).
    GameNode(const GameNode& other);
    GameNode& operator=(const GameNode&) = delete;
    ~GameNode() override;

    // The factory's creator for "GameNode".
    static Object* create(Abstract& entry);


    virtual int32_t getX() const { return m_x; }
    virtual void setX(int32_t x) { m_x = x; }
    virtual int32_t getY() const { return m_y; }
    virtual void setY(int32_t y) { m_y = y; }
    // Through the virtual setters, so that a subclass's overrides apply.
    virtual void setPosition(int32_t x, int32_t y);
    virtual int32_t getTag() const { return m_tag; }
    virtual void setTag(int32_t tag) { m_tag = tag; }
    // A removed node is neither updated nor drawn; the scene's removal pass
    // unlinks and releases it.
    virtual void setRemoved(bool removed) { m_removed = removed; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    // The per-frame hook; empty here.
    virtual void update(int32_t elapsedMs) { (void)elapsedMs; }

    // Draws this node's subtree; the one draw pass of a frame runs it on the
    // root with the canvas origin at (0, 0). The rules, node by node:
    // - A hidden or removed node draws nothing, nor does its subtree; a
    //   suspended one draws.
    // - Position: the node draws itself (drawSelf) at (getX, getY) in the
    //   canvas origin it is given, which is its parent's; its children draw
    //   in chain order (the later ones over the earlier) with the origin
    //   moved by the node's position. Drawn from (0, 0), a node's origin is
    //   thus its parent offset (getParentOffsetX, getParentOffsetY).
    // - Clip: a node with a clip rectangle (getClipRect, in its parent's
    //   coordinates like its position) draws itself and its subtree with the
    //   canvas clip set to that rectangle moved by the canvas origin and
    //   bounded by the surface. It replaces the inherited clip rather than
    //   narrowing it. A node without one draws under its parent's.
    // The canvas's origin and clip are as they were when the call returns.
    // Drawing must leave the tree as it is: the walk holds no references.
    virtual void draw(Canvas& canvas);
    // The clip rectangle of this node and its subtree, or null; none here.
    virtual const Rect* getClipRect() const { return nullptr; }
    // The control part of a node whose class record lists Callback; read
    // through Callback::of. None here.
    virtual Callback* getCallback() { return nullptr; }

    bool isRemoved() const { return m_removed; }
    bool isVisible() const { return m_visible; }
    // A suspended node and its subtree are skipped by the update pass but
    // still drawn; owners set it directly.
    bool isSuspended() const { return m_suspended; }
    void setSuspended(bool suspended) { m_suspended = suspended; }
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

    GameNode* getParent() const { return m_parent; }
    GameNode* getNextSibling() const { return m_nextSibling.get(); }
    GameNode* getFirstChild() const { return m_firstChild.get(); }

    // Appends the child as the last child, moving it from wherever it stood;
    // the chain's reference carries over, or a new one is taken for a
    // parentless child. Adding null, the node itself or one of its ancestors
    // does nothing.
    void addChild(GameNode* child);
    // Places this node directly before `sibling`, under the sibling's parent.
    // Does nothing when the sibling is null, has no parent, is this node, or
    // lies in this node's subtree.
    void insertBefore(GameNode* sibling);
    // Takes this node out of its parent's chain and clears its removal mark;
    // the caller receives the chain's reference (a fresh one without parent).
    Ref<GameNode> detachFromParent();
    // Releases `first` and every node after it in its chain, the last first,
    // each with its parent and sibling links cleared. The chain is cut before
    // `first`, so nothing is left pointing at a released node. Iterative, so
    // a long chain costs no stack.
    static void releaseSiblingChain(GameNode* first);

    // The origin of this node's coordinates in the root's: the sum of the
    // ancestors' positions. The absolute forms add the node's own.
    int32_t getParentOffsetX() const;
    int32_t getParentOffsetY() const;
    int32_t getAbsoluteX() const { return getParentOffsetX() + getX(); }
    int32_t getAbsoluteY() const { return getParentOffsetY() + getY(); }

    // Puts the modifier into the list (at the end, or at the front), makes
    // this node its target and takes a reference; a modifier already in the
    // list stays where it is. Returns the modifier, so that its options can be
    // set in the same expression.
    Modifier* addModifier(Modifier* modifier, bool append = true);
    // Releases every modifier of the list and empties it.
    void clearModifiers();
    // One frame: the update hook, then the modifier list as a queue of stages
    // (see the source). A modifier's update may change the list; the walk
    // holds references and finds its place again.
    void runModifiers(int32_t elapsedMs);
    const std::vector<Ref<Modifier>>& getModifiers() const { return m_modifiers; }

    // The animation-tree modifiers that target this node, in registration
    // order; the list holds no references.
    bool addAnimation(Modifier* modifier);
    // Marks the entries up to and including `modifier` dead and erases them;
    // when it is not in the list, marks every entry dead and erases none.
    void killAnimationsUpTo(Modifier* modifier);
    // Takes every entry out of its tree, its children moving up to run on.
    void clearAnimations();
    const std::vector<Modifier*>& getAnimations() const { return m_animations; }

protected:
    // Draws this node alone, placed at (getX, getY) in the canvas's current
    // origin and under its current clip, and leaves both as it found them;
    // empty here.
    virtual void drawSelf(Canvas& canvas) { (void)canvas; }

private:
    friend class Modifier;

    bool isSelfOrAncestorOf(const GameNode* node) const;
    // Unlinks from the parent's chain and hands over the chain's holder (null
    // without a parent).
    Ref<GameNode> takeFromParent();
    void forgetAnimation(Modifier* modifier);
    // The modifier's place in the list, when it is there.
    bool findModifier(const Modifier* modifier, size_t& index) const;

    GameNode* m_parent = nullptr; // not owned: the parent's chain owns this node
    Ref<GameNode> m_nextSibling;
    Ref<GameNode> m_firstChild;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_tag = 0;
    bool m_removed = false;
    bool m_suspended = false;
    bool m_visible = true;
    std::vector<Ref<Modifier>> m_modifiers;
    // Not owned: the animation tree owns these.
    std::vector<Modifier*> m_animations;
    // Not owned either: killed animations erased from the list but still in a
    // tree until its next cleanup; they still target this node, which must
    // forget them if it dies first.
    std::vector<Modifier*> m_killedAnimations;
    std::string m_name;
};

// The root of every scene's node tree; a kind of its own and nothing more.
class GameNodeLayer : public GameNode {
    TESSALY2_CLASS_INFO
};

} // namespace tessaly2
