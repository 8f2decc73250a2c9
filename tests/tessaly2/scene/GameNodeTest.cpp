/*
 * Exercises the ownership and linking rules of scene nodes, then their construction from data. The
 * first half builds small trees by hand and reads them back through the sibling chain, while
 * reference counts and a static destruction counter show who owns what. The second half describes
 * nodes as elements with untyped values and lists, and passes them either straight to the
 * constructor or through the object factory. That route depends on the scene classes and the test
 * modifier being registered first, which the data fixture does once for its suite.
 */
#include "ScriptedModifier.h"

#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "scene/SceneClasses.h"

#include <gtest/gtest.h>

using tessaly2::GameNode;
using tessaly2::Ref;

namespace {

// Counts the removal marks set through the virtual operation.
class MarkedNode : public GameNode {
public:
    explicit MarkedNode(std::string name) { setName(std::move(name)); }
    ~MarkedNode() override { ++s_destroyed; }
    void setRemoved(bool removed) override
    {
        // Counting happens before the base call, so a test can tell whether an operation touched
        // the mark at all, even when the mark's value ends up the same.
        ++marks;
        GameNode::setRemoved(removed);
    }
    int marks = 0;
    // Shared by the whole program run, so a test sets it to zero just before the releases it wants
    // to count.
    static inline int s_destroyed = 0;
};

// Joins the names in chain order and checks each child's parent link on the way, so one string
// comparison covers both directions of the linkage. A wrong link yields a text that matches no
// expected list, and a node without children yields an empty string.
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
class NodeTreeTest : public testing::Test {
protected:
    NodeTreeTest() : root(new MarkedNode("root"))
    {
        for (const char* name : {"a", "b", "c"}) {
            auto* child = new MarkedNode(name);
            root->addChild(child);
            children.push_back(child);
        }
    }

    Ref<MarkedNode> root;
    // Plain pointers that hold no reference. They stay valid as long as the chain or a test's own
    // Ref keeps the node alive, and dangle after that.
    std::vector<MarkedNode*> children;
};

TEST_F(NodeTreeTest, AddChildTakesOneReferenceAndMovingKeepsIt)
{
    MarkedNode* a = children[0];
    EXPECT_EQ(childNames(*root), "a b c");
    // A new node starts uncounted, so the 1 is the chain's reference alone.
    EXPECT_EQ(a->refCount(), 1);
    a->setRemoved(true);
    // Adding a node to the parent it already has moves it to the end and clears its removal mark,
    // without a second reference.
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

TEST_F(NodeTreeTest, AddChildRefusesTheNodeItselfAndItsAncestors)
{
    MarkedNode* a = children[0];
    auto* grandchild = new GameNode;
    a->addChild(grandchild);
    // Linking root below its own grandchild would close a cycle that no release could ever free.
    // The next calls try the same with the parent, the node itself and null.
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

TEST_F(NodeTreeTest, InsertBeforePlacesTheNodeUnderTheSiblingsParent)
{
    MarkedNode* a = children[0];
    MarkedNode* c = children[2];
    c->insertBefore(a);
    EXPECT_EQ(childNames(*root), "c a b");
    EXPECT_EQ(c->refCount(), 1);

    auto* fresh = new MarkedNode("n");
    // The new node gets its parent from the sibling, so no parent is passed, and the chain takes
    // the one reference.
    fresh->insertBefore(children[1]);
    EXPECT_EQ(childNames(*root), "c a n b");
    EXPECT_EQ(fresh->refCount(), 1);
}

TEST_F(NodeTreeTest, InsertBeforeItsNextSiblingChangesNothingNotEvenTheMark)
{
    MarkedNode* a = children[0];
    a->setRemoved(true);
    // The count is taken after the explicit call above, so a difference later can come from
    // insertBefore alone.
    const int marks = a->marks;
    a->insertBefore(children[1]);
    EXPECT_EQ(a->marks, marks);
    EXPECT_TRUE(a->isRemoved());
    EXPECT_EQ(childNames(*root), "a b c");
}

TEST_F(NodeTreeTest, InsertBeforeRefusesWhatWouldCorruptTheTree)
{
    Ref<GameNode> loose = new GameNode;
    MarkedNode* a = children[0];
    auto* grandchild = new GameNode;
    a->addChild(grandchild);

    a->insertBefore(loose.get());      // a sibling without parent
    a->insertBefore(a);                // itself
    a->insertBefore(grandchild);       // inside its own subtree
    // Root has no parent and children[1] is its own child, so accepting this would make root its
    // own parent.
    root->insertBefore(children[1]);   // an ancestor under its descendant
    a->insertBefore(nullptr);
    EXPECT_EQ(childNames(*root), "a b c");
    EXPECT_EQ(loose->getParent(), nullptr);
    EXPECT_EQ(grandchild->getParent(), a);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(loose->refCount(), 1);
}

TEST_F(NodeTreeTest, DetachHandsTheChainsReferenceToTheCaller)
{
    MarkedNode* b = children[1];
    b->setRemoved(true);
    {
        Ref<GameNode> taken = b->detachFromParent();
        // Still 1: the chain's reference passes to the returned Ref instead of being dropped and
        // taken again, which would destroy the node in between.
        EXPECT_EQ(b->refCount(), 1);
        EXPECT_FALSE(b->isRemoved());
        EXPECT_EQ(childNames(*root), "a c");
        EXPECT_EQ(b->getParent(), nullptr);
        EXPECT_EQ(b->getNextSibling(), nullptr);

        // With no chain reference left to hand over, the second call must add one, or the two Refs
        // would release a single reference twice.
        Ref<GameNode> again = b->detachFromParent(); // parentless: a fresh one
        EXPECT_EQ(b->refCount(), 2);
        MarkedNode::s_destroyed = 0;
    }
    EXPECT_EQ(MarkedNode::s_destroyed, 1);
}

TEST_F(NodeTreeTest, ReleasingTheParentReleasesTheChildrenAndKeptOnesSurviveParentless)
{
    // Raises b's count to 2, so the parent's release leaves it at 1 with its parent and sibling
    // links cleared.
    Ref<GameNode> kept = children[1];
    MarkedNode::s_destroyed = 0;
    root = nullptr;
    EXPECT_EQ(MarkedNode::s_destroyed, 3); // the root, a and c
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(kept->getNextSibling(), nullptr);
    EXPECT_EQ(kept->refCount(), 1);
}

TEST_F(NodeTreeTest, ReleasingAChainFromTheMiddleCutsItThere)
{
    Ref<GameNode> kept = children[2];
    // Releases b and what follows it. The chain then has to end at a, and c, held by the Ref
    // above, survives without a parent.
    GameNode::releaseSiblingChain(children[1]);
    EXPECT_EQ(childNames(*root), "a");
    EXPECT_EQ(kept->getParent(), nullptr);
}

TEST_F(NodeTreeTest, ANodeThatDiesWhileStillLinkedLeavesTheChain)
{
    // Released once too often by its holders: the chain's reference is stale.
    children[1]->release();
    // The count went from 1 to 0 while b was linked, so its destructor has to join a to c.
    EXPECT_EQ(childNames(*root), "a c");
    {
        // Not made with new: it dies at the end of the scope, still counted.
        MarkedNode local("local");
        // The chain's reference does not own this stack object. Its destructor must unlink it, or
        // root would later release memory that is gone.
        root->addChild(&local);
        EXPECT_EQ(childNames(*root), "a c local");
    }
    EXPECT_EQ(childNames(*root), "a c");
}

TEST(GameNodeChain, AVeryLongSiblingChainIsReleasedWithoutDeepRecursion)
{
    MarkedNode::s_destroyed = 0;
    {
        Ref<GameNode> parent = new GameNode;
        // The first child has to exist before the loop, which inserts in front of it: 1 + 199,999
        // gives 200,000. The parent is a plain GameNode and is not counted.
        parent->addChild(new MarkedNode(""));
        for (int i = 1; i < 200000; ++i)
            (new MarkedNode(""))->insertBefore(parent->getFirstChild());
    }
    // One nested destructor call per sibling could exhaust the stack at this length, so the chain
    // has to be released in a loop.
    EXPECT_EQ(MarkedNode::s_destroyed, 200000);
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
    // The parent offset leaves out the node's own position: 100 + 10 = 110, and 110 + 5 = 115 is
    // the absolute x. For y, 7 - 3 + 1 = 5.
    EXPECT_EQ(leaf->getParentOffsetX(), 110);
    EXPECT_EQ(leaf->getAbsoluteX(), 115);
    EXPECT_EQ(leaf->getAbsoluteY(), 5);

    // A copy takes over the position but neither the parent link nor the count, since no chain
    // holds it.
    const GameNode copy(*leaf);
    EXPECT_EQ(copy.getX(), 5);
    EXPECT_EQ(copy.getParent(), nullptr);
    EXPECT_EQ(copy.refCount(), 0);
}

TEST(GameNodeModifiers, ADestroyedNodeLeavesNoDanglingTargetInAModifierKeptElsewhere)
{
    korvane::testing::Log log;
    Ref<korvane::testing::ScriptedModifier> kept = new korvane::testing::ScriptedModifier(log, "A");
    {
        Ref<GameNode> node = new GameNode;
        node->addModifier(kept.get());
    }
    // The modifier outlives its node, so the node's destructor must clear the back pointer as well
    // as give up its reference.
    EXPECT_EQ(kept->getTarget(), nullptr);
    EXPECT_EQ(kept->refCount(), 1);
}

TEST(GameNodeClass, LayerAndNodeRecords)
{
    tessaly2::GameNodeLayer layer;
    EXPECT_TRUE(layer.isKindOf(GameNode::kClassInfo));
    EXPECT_TRUE(layer.isKindOf(tessaly2::Object::kClassInfo));
    EXPECT_FALSE(GameNode().isKindOf(tessaly2::GameNodeLayer::kClassInfo));
}

} // namespace

namespace {

using tessaly2::Abstract;
using tessaly2::Node;
using tessaly2::ObjectFactory;
using tessaly2::Value;
using tessaly2::Vector;

// The smallest concrete modifier, so that the factory has something to create that is not a node.
class DataModifier : public tessaly2::Modifier {
public:
    void update(int32_t) override {}
};

// An element as a data file would give it: attributes as untyped values.
Node* element(const char* typeName, std::initializer_list<std::pair<const char*, const char*>> attributes = {})
{
    auto* node = new Node("", typeName);
    for (const auto& [key, text] : attributes)
        node->add(new Value(key, text, true));
    return node;
}

// Builds a list stored under the given id, the form in which a node looks for its children and
// modifiers.
Vector* list(const char* id, std::initializer_list<Abstract*> entries)
{
    auto* vector = new Vector(id);
    for (Abstract* entry : entries)
        vector->add(entry);
    return vector;
}

class GameNodeDataTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tessaly2::registerSceneClasses();
        // The creator ignores its data, as this modifier has nothing to read.
        ObjectFactory::registerCreator("DataModifier", [](Abstract&) -> tessaly2::Object* {
            return new DataModifier;
        });
    }
};

TEST_F(GameNodeDataTest, ReadsTheScalarKeysWithTheValueModelsConversions)
{
    Ref<Node> data = element("GameNode", {{"name", "box"}, {"tag", "#1F"}, {"x", "0x10"}, {"y", "-4"},
                                          {"suspended", "yes"}, {"visible", "0"}});
    const GameNode node(*data);
    EXPECT_EQ(node.getName(), "box");
    // Integers may be written in hexadecimal with either prefix: #1F is 16 + 15 = 31, and 0x10 is
    // 16.
    EXPECT_EQ(node.getTag(), 31);
    EXPECT_EQ(node.getX(), 16);
    EXPECT_EQ(node.getY(), -4);
    EXPECT_TRUE(node.isSuspended());
    EXPECT_TRUE(node.isVisible()); // only "" and "false" are false
}

TEST_F(GameNodeDataTest, MissingKeysKeepTheDefaultsAndNonScalarsReadAsEmpty)
{
    const GameNode plain(tessaly2::DUMMY_NODE);
    EXPECT_TRUE(plain.isVisible());
    EXPECT_EQ(plain.getName(), "");

    Ref<Node> data = element("GameNode", {{"visible", "false"}});
    Ref<Node> oddX = element("GameNode");
    auto* x = new Node("x", "Node");
    oddX->add(x);
    auto* visible = new Node("visible", "Node");
    oddX->add(visible);
    const GameNode fromOdd(*oddX);
    // The key is present but holds a node instead of a scalar, so it reads as an empty text: 0 as
    // a number and false as a flag. A missing visible key differs, as it keeps the default of
    // true.
    EXPECT_EQ(fromOdd.getX(), 0);
    EXPECT_FALSE(fromOdd.isVisible());
    EXPECT_FALSE(GameNode(*data).isVisible());
}

TEST_F(GameNodeDataTest, LinksOnlyRealNodesAndModifiersFromItsLists)
{
    Ref<Node> data = element("GameNode");
    // Four entries yield two children: the unknown type and the modifier are skipped, and the
    // order of the rest is kept.
    data->add(list("children", {element("GameNode", {{"name", "a"}}), element("Unregistered"),
                                element("DataModifier"), element("GameNode", {{"name", "b"}})}));
    data->add(list("modifiers", {element("DataModifier"), element("GameNode"), element("DataModifier")}));
    Ref<GameNode> node = kindCast<GameNode>(ObjectFactory::createObject(*data));
    ASSERT_TRUE(node);
    // The returned Ref is the sole holder, so building the object from data leaves no extra
    // reference behind.
    EXPECT_EQ(node->refCount(), 1);
    EXPECT_EQ(childNames(*node), "a b");
    EXPECT_EQ(node->getFirstChild()->refCount(), 1);
    ASSERT_EQ(node->getModifiers().size(), 2u);
    EXPECT_EQ(node->getModifiers()[0]->getTarget(), node.get());
    EXPECT_EQ(node->getModifiers()[0]->refCount(), 1);
}

TEST_F(GameNodeDataTest, ListKeysThatAreNotListsAddNothing)
{
    Ref<Node> data = element("GameNode");
    auto* children = new Node("children", "Node");
    // The nested element would make a valid child, so an empty result shows that the container's
    // type decides.
    children->add(element("GameNode"));
    data->add(children);
    data->add(new Value("modifiers", "DataModifier", true));
    const GameNode node(*data);
    EXPECT_EQ(node.getFirstChild(), nullptr);
    EXPECT_TRUE(node.getModifiers().empty());
}

TEST_F(GameNodeDataTest, TheCreatorReadsANonNodeEntryAsEmpty)
{
    // A scalar whose type name selects the GameNode creator, which then gets something other than
    // the Node it reads keys from.
    Ref<Value> entry = Value::typed("", "GameNode", "x");
    Ref<tessaly2::Object> made = ObjectFactory::createObject(*entry);
    auto* node = kindCast<GameNode>(made.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getX(), 0);
    EXPECT_TRUE(node->isVisible());
}

} // namespace
