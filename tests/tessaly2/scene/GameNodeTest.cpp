#include "ScriptedModifier.h"

#include <gtest/gtest.h>

using tessaly2::GameNode;
using tessaly2::Ref;

namespace {

// Counts the removal marks set through the virtual operation.
class MarkedNode : public GameNode {
public:
    explicit MarkedNode(std::string name) { setName(std::move(name)); }
    ~MarkedNode() override { ++destroyed; }
    void setRemoved(bool removed) override
    {
        ++marks;
        GameNode::setRemoved(removed);
    }
    int marks = 0;
    static inline int destroyed = 0;
};

std::string childNames(const GameNode& parent)
{
    std::string joined;
    for (GameNode* child = parent.getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getParent() != &parent)
            return "bad parent link";
        if (!joined.empty())
            joined += ' ';
        joined += child->getName();
    }
    return joined;
}

// A parent with children "a", "b", "c", counted only by the chain.
class NodeTree : public testing::Test {
protected:
    NodeTree() : root(new MarkedNode("root"))
    {
        for (const char* name : {"a", "b", "c"}) {
            auto* child = new MarkedNode(name);
            root->addChild(child);
            children.push_back(child);
        }
    }

    Ref<MarkedNode> root;
    std::vector<MarkedNode*> children;
};

TEST_F(NodeTree, AddChildTakesOneReferenceAndMovingKeepsIt)
{
    MarkedNode* a = children[0];
    EXPECT_EQ(childNames(*root), "a b c");
    EXPECT_EQ(a->refCount(), 1);
    a->setRemoved(true);
    root->addChild(a);
    EXPECT_EQ(childNames(*root), "b c a");
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_FALSE(a->isRemoved());

    Ref<GameNode> other = new GameNode;
    other->addChild(a);
    EXPECT_EQ(childNames(*root), "b c");
    EXPECT_EQ(a->getParent(), other.get());
    EXPECT_EQ(a->refCount(), 1);
}

TEST_F(NodeTree, AddChildRefusesTheNodeItselfAndItsAncestors)
{
    MarkedNode* a = children[0];
    auto* grandchild = new GameNode;
    a->addChild(grandchild);
    grandchild->addChild(root.get());
    grandchild->addChild(a);
    a->addChild(a);
    a->addChild(nullptr);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(a->getParent(), root.get());
    EXPECT_EQ(grandchild->getFirstChild(), nullptr);
    EXPECT_EQ(childNames(*root), "a b c");
    EXPECT_EQ(root->refCount(), 1);
}

TEST_F(NodeTree, InsertBeforePlacesTheNodeUnderTheSiblingsParent)
{
    MarkedNode* a = children[0];
    MarkedNode* c = children[2];
    c->insertBefore(a);
    EXPECT_EQ(childNames(*root), "c a b");
    EXPECT_EQ(c->refCount(), 1);

    auto* fresh = new MarkedNode("n");
    fresh->insertBefore(children[1]);
    EXPECT_EQ(childNames(*root), "c a n b");
    EXPECT_EQ(fresh->refCount(), 1);
}

TEST_F(NodeTree, InsertBeforeItsNextSiblingChangesNothingNotEvenTheMark)
{
    MarkedNode* a = children[0];
    a->setRemoved(true);
    const int marks = a->marks;
    a->insertBefore(children[1]);
    EXPECT_EQ(a->marks, marks);
    EXPECT_TRUE(a->isRemoved());
    EXPECT_EQ(childNames(*root), "a b c");
}

TEST_F(NodeTree, InsertBeforeRefusesWhatWouldCorruptTheTree)
{
    Ref<GameNode> loose = new GameNode;
    MarkedNode* a = children[0];
    auto* grandchild = new GameNode;
    a->addChild(grandchild);

    a->insertBefore(loose.get());      // a sibling without parent
    a->insertBefore(a);                // itself
    a->insertBefore(grandchild);       // inside its own subtree
    root->insertBefore(children[1]);   // an ancestor under its descendant
    a->insertBefore(nullptr);
    EXPECT_EQ(childNames(*root), "a b c");
    EXPECT_EQ(loose->getParent(), nullptr);
    EXPECT_EQ(grandchild->getParent(), a);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(loose->refCount(), 1);
}

TEST_F(NodeTree, DetachHandsTheChainsReferenceToTheCaller)
{
    MarkedNode* b = children[1];
    b->setRemoved(true);
    {
        Ref<GameNode> taken = b->detachFromParent();
        EXPECT_EQ(b->refCount(), 1);
        EXPECT_FALSE(b->isRemoved());
        EXPECT_EQ(childNames(*root), "a c");
        EXPECT_EQ(b->getParent(), nullptr);
        EXPECT_EQ(b->getNextSibling(), nullptr);

        Ref<GameNode> again = b->detachFromParent(); // parentless: a fresh one
        EXPECT_EQ(b->refCount(), 2);
        MarkedNode::destroyed = 0;
    }
    EXPECT_EQ(MarkedNode::destroyed, 1);
}

TEST_F(NodeTree, ReleasingTheParentReleasesTheChildrenAndKeptOnesSurviveParentless)
{
    Ref<GameNode> kept = children[1];
    MarkedNode::destroyed = 0;
    root = nullptr;
    EXPECT_EQ(MarkedNode::destroyed, 3); // the root, a and c
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(kept->getNextSibling(), nullptr);
    EXPECT_EQ(kept->refCount(), 1);
}

TEST_F(NodeTree, ReleasingAChainFromTheMiddleCutsItThere)
{
    Ref<GameNode> kept = children[2];
    GameNode::releaseSiblingChain(children[1]);
    EXPECT_EQ(childNames(*root), "a");
    EXPECT_EQ(kept->getParent(), nullptr);
}

TEST(GameNodeChain, AVeryLongSiblingChainIsReleasedWithoutDeepRecursion)
{
    MarkedNode::destroyed = 0;
    {
        Ref<GameNode> parent = new GameNode;
        parent->addChild(new MarkedNode(""));
        for (int i = 1; i < 200000; ++i)
            (new MarkedNode(""))->insertBefore(parent->getFirstChild());
    }
    EXPECT_EQ(MarkedNode::destroyed, 200000);
}

TEST(GameNodePosition, AbsolutePositionsSumTheAncestors)
{
    Ref<GameNode> top = new GameNode;
    top->setPosition(100, 7);
    auto* middle = new GameNode;
    middle->setPosition(10, -3);
    auto* leaf = new GameNode;
    leaf->setPosition(5, 1);
    top->addChild(middle);
    middle->addChild(leaf);
    EXPECT_EQ(top->getAbsoluteX(), 100);
    EXPECT_EQ(leaf->getParentOffsetX(), 110);
    EXPECT_EQ(leaf->getAbsoluteX(), 115);
    EXPECT_EQ(leaf->getAbsoluteY(), 5);

    const GameNode copy(*leaf);
    EXPECT_EQ(copy.getX(), 5);
    EXPECT_EQ(copy.getParent(), nullptr);
    EXPECT_EQ(copy.refCount(), 0);
}

TEST(GameNodeModifiers, ADestroyedNodeLeavesNoDanglingTargetInAModifierKeptElsewhere)
{
    scenetest::Log log;
    Ref<scenetest::ScriptedModifier> kept = new scenetest::ScriptedModifier(log, "A");
    {
        Ref<GameNode> node = new GameNode;
        node->addModifier(kept.get());
    }
    EXPECT_EQ(kept->getTarget(), nullptr);
    EXPECT_EQ(kept->refCount(), 1);
}

TEST(GameNodeClass, LayerAndNodeRecords)
{
    tessaly2::GameNodeLayer layer;
    EXPECT_TRUE(layer.isKindOf(GameNode::classInfo));
    EXPECT_TRUE(layer.isKindOf(tessaly2::Object::classInfo));
    EXPECT_FALSE(GameNode().isKindOf(tessaly2::GameNodeLayer::classInfo));
}

} // namespace
