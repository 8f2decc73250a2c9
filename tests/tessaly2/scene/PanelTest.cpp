/*
 * Builds panels, partly from Node trees put together in memory and partly by hand, and checks
 * which components come out, where they stand among the children, how a name finds them and where
 * they are drawn. The helpers element and list make the trees, and a Panel constructed from such a
 * tree turns the entries into live nodes through ObjectFactory. The tests on the fixture therefore
 * need its registrations first, while the plain tests at the end construct their nodes directly.
 * Removal here is a mark on a node that stays in the tree, which the search results depend on.
 */
#include "SurfaceFixtures.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "scene/Panel.h"
#include "scene/SceneClasses.h"

#include <gtest/gtest.h>

#include <string>

using tessaly2::Abstract;
using tessaly2::GameNode;
using tessaly2::Node;
using tessaly2::ObjectFactory;
using tessaly2::Panel;
using tessaly2::Rect;
using tessaly2::Ref;
using tessaly2::Sprite;
using tessaly2::Value;
using tessaly2::Vector;

namespace {

// The factory can make one, but it is no GameNode, so a panel reading its components has to pass
// over it.
class NotANode : public tessaly2::Object {};

// An element as a data file would give it: attributes as untyped values,
// then the lists.
Node* element(const char* typeName, std::initializer_list<std::pair<const char*, const char*>> attributes = {},
              std::initializer_list<Vector*> lists = {})
{
    auto* node = new Node("", typeName);
    for (const auto& [key, text] : attributes)
        node->add(new Value(key, text, true));
    for (Vector* list : lists)
        node->add(list);
    return node;
}

// The id is the key the panel reads the list by, "components" or "children" here. Entries are
// Abstract so that a bare Value can stand among the elements.
Vector* list(const char* id, std::initializer_list<Abstract*> entries)
{
    auto* vector = new Vector(id);
    for (Abstract* entry : entries)
        vector->add(entry);
    return vector;
}

// Walks the sibling links of the container, so nested components are left out. The tree of
// nested() would give "ok inner holder ok", and a panel without components gives an empty string.
std::string componentNames(const Panel& panel)
{
    std::string names;
    for (GameNode* child = panel.getComponents()->getFirstChild(); child; child = child->getNextSibling())
        names += (names.empty() ? "" : " ") + child->getName();
    return names;
}

class PanelDataTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tessaly2::registerSceneClasses();
        // One creator gives an object of the wrong kind and the other gives null; both have to be
        // survived when a panel is read.
        ObjectFactory::registerCreator("NotANode", [](Abstract&) -> tessaly2::Object* { return new NotANode; });
        ObjectFactory::registerCreator("Nothing", [](Abstract&) -> tessaly2::Object* { return nullptr; });
    }

    // ok(x 1), inner [ok(x 2), deep], holder (a sprite whose own child is "hidden"), ok(x 3)
    static Ref<Node> nested()
    {
        return element(
            "Panel", {{"name", "outer"}},
            {list("components",
                  {element("Sprite", {{"name", "ok"}, {"x", "1"}}),
                   element("Panel", {{"name", "inner"}},
                           {list("components", {element("Sprite", {{"name", "ok"}, {"x", "2"}}),
                                                element("Sprite", {{"name", "deep"}})})}),
                   element("Sprite", {{"name", "holder"}}, {list("children", {element("Sprite", {{"name", "hidden"}})})}),
                   element("Sprite", {{"name", "ok"}, {"x", "3"}})})});
    }
};

// Three components share the name "ok", and their x tells which one was found. The first lookup
// gives x 1, so the search takes the first match in child order. "o" shows that a part of a name
// does not match, "outer" that the panel does not find itself, and "hidden" that the children of a
// sprite are not searched.
TEST_F(PanelDataTest, FindsDepthFirstInChildOrderSearchingOnlyLivePanels)
{
    Ref<Panel> panel = new Panel(*nested());
    ASSERT_NE(panel->findComponent("ok"), nullptr);
    EXPECT_EQ(panel->findComponent("ok")->getX(), 1);
    ASSERT_NE(panel->findComponent("deep"), nullptr);
    EXPECT_EQ(panel->findComponent("hidden"), nullptr);
    EXPECT_EQ(panel->findComponent("o"), nullptr);
    EXPECT_EQ(panel->findComponent("outer"), nullptr);

    GameNode* inner = panel->findComponent("inner");
    // Both nodes stay in the container after this. Had the first "ok" left it, the last lookup
    // would skip the removed inner panel and give x 3 instead of 1.
    panel->removeComponent(panel->findComponent("ok"));
    panel->removeComponent(inner);
    EXPECT_EQ(panel->findComponent("inner"), inner) << "a removed component keeps its name";
    EXPECT_EQ(panel->findComponent("deep"), nullptr) << "but a removed panel is not searched";
    EXPECT_EQ(panel->findComponent("ok")->getX(), 1);
}

// The four bad entries are a null result, an object of the wrong kind, a type without a creator
// and a value that is no element. The good sprite stands last, so the test also shows that reading
// goes on after a failure.
TEST_F(PanelDataTest, SkipsElementsThatMakeNothingOrNoNode)
{
    Ref<Node> data = element("Panel", {},
                             {list("components", {element("Nothing"), element("NotANode"), element("Unregistered"),
                                                  new Value("", "text", true), element("Sprite", {{"name", "kept"}})})});
    Ref<Panel> panel = new Panel(*data);
    EXPECT_EQ(componentNames(*panel), "kept");
}

TEST_F(PanelDataTest, TheContainerComesAfterTheChildrenAndComponentsDrawRelativeToThePanel)
{
    Ref<Node> data = element("Panel", {{"x", "50"}, {"y", "40"}},
                             {list("children", {element("GameNode", {{"name", "backdrop"}})}),
                              list("components", {element("Sprite", {{"name", "c"}, {"x", "5"}})})});
    Ref<Panel> panel = new Panel(*data);
    EXPECT_EQ(panel->getFirstChild()->getName(), "backdrop");
    EXPECT_EQ(panel->getFirstChild()->getNextSibling(), panel->getComponents());
    EXPECT_EQ(panel->getComponents()->getNextSibling(), nullptr);

    Ref<tessaly2::MemorySurface32> screen = korvane::testing::makeSurface32(100, 100);
    Ref<tessaly2::Canvas> canvas = screen->createCanvas();
    Ref<tessaly2::MemorySurface32> image = korvane::testing::makeSurface32(2, 2, 0xFFFFFFFF);
    // The cast is unchecked and holds because the definition above makes "c" a Sprite.
    static_cast<Sprite*>(panel->findComponent("c"))->setImage(image.get());
    panel->draw(*canvas);
    // The panel's 50 plus the sprite's 5 puts the left edge of the image at x 55, and 40 plus 0
    // puts its top at y 40. The pixel at 54 is just outside and must stay untouched.
    EXPECT_EQ(korvane::testing::pixel32(*screen, 55, 40), 0x00FFFFFFu);
    EXPECT_EQ(korvane::testing::pixel32(*screen, 54, 40), 0u);
}

TEST(Panel, AddingMovesANodeFromItsParentAndClearsItsRemovalMark)
{
    Ref<Panel> panel = new Panel;
    EXPECT_EQ(panel->getFirstChild(), panel->getComponents());
    Ref<GameNode> elsewhere = new GameNode;
    auto* node = new Sprite;
    node->setName("moved");
    elsewhere->addChild(node);
    node->setRemoved(true);
    // Cleared right before the add, so that the dirty flag checked below comes from addComponent.
    panel->setDirty(false);
    panel->addComponent(node);
    EXPECT_EQ(elsewhere->getFirstChild(), nullptr);
    EXPECT_EQ(node->getParent(), panel->getComponents());
    EXPECT_FALSE(node->isRemoved());
    EXPECT_TRUE(panel->isDirty());
    // The container's reference is the one left: the old parent has given up its own, and the raw
    // pointer here counts for nothing.
    EXPECT_EQ(node->refCount(), 1);

    // The panel cannot hold itself; nothing is lost trying.
    panel->addComponent(panel.get());
    EXPECT_EQ(componentNames(*panel), "moved");
}

TEST(Panel, TheClipGoesToEverySpriteAmongTheComponentsAtAnyDepth)
{
    Ref<Panel> panel = new Panel;
    // A plain node between the panel and a sprite; the clip has to pass through it to reach the
    // sprite below.
    auto* group = new GameNode;
    auto* deep = new Sprite;
    group->addChild(deep);
    auto* top = new Sprite;
    panel->addComponent(group);
    panel->addComponent(top);
    panel->applyClipToComponents();
    EXPECT_EQ(top->getClipRect(), nullptr) << "no clip: nothing to copy";

    panel->setClipRect({1, 2, 3, 4});
    panel->applyClipToComponents();
    // A sprite without a clip returns null, so the pointer is checked before the rectangle behind
    // it is compared.
    ASSERT_NE(deep->getClipRect(), nullptr);
    EXPECT_EQ(*deep->getClipRect(), (Rect{1, 2, 3, 4}));
    ASSERT_NE(top->getClipRect(), nullptr);
    EXPECT_EQ(*top->getClipRect(), (Rect{1, 2, 3, 4}));
}

} // namespace
