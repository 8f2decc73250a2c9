/*
 * Checks how drawing walks a tree of scene nodes. Recording nodes append one string per draw to a
 * list shared through the fixture, giving name, surface position and current clip, so the order of
 * the strings is the draw order. The tests build a tree under one root, draw that root on a 200 by
 * 100 canvas and compare the list, then look at the canvas origin or clip to see that the walk put
 * them back.
 */
#include "SurfaceFixtures.h"
#include "graphics/Canvas.h"
#include "scene/GameNode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using tessaly2::Canvas;
using tessaly2::GameNode;
using tessaly2::Rect;
using tessaly2::Ref;

namespace {

using Calls = std::vector<std::string>;

std::string text(const Rect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h);
}

// Records where, in surface coordinates, and under which clip it was asked
// to draw itself.
class RecordingNode : public GameNode {
public:
    RecordingNode(Calls& calls, std::string name, int32_t x, int32_t y) : m_calls(calls)
    {
        setName(std::move(name));
        setPosition(x, y);
    }

    // The raw pointer stays usable after the return because addChild makes the parent hold the
    // child.
    RecordingNode* add(const char* name, int32_t x = 0, int32_t y = 0)
    {
        auto* child = new RecordingNode(m_calls, name, x, y);
        addChild(child);
        return child;
    }
    void clipTo(const Rect& clip) { m_clip = clip; }
    // A null result means the node sets no clip of its own and draws under the inherited one.
    const Rect* getClipRect() const override { return m_clip ? &*m_clip : nullptr; }

protected:
    void drawSelf(Canvas& canvas) override
    {
        // The canvas origin carries the ancestors' positions, so the node adds just its own. The
        // clip is dereferenced here, so the canvas must have one.
        m_calls.push_back(getName() + "@" + std::to_string(canvas.getOriginX() + getX()) + "," +
                          std::to_string(canvas.getOriginY() + getY()) + " " + text(*canvas.getClip()));
    }

private:
    Calls& m_calls;
    std::optional<Rect> m_clip;
};

class NodeDrawingTest : public testing::Test {
protected:
    NodeDrawingTest()
        : surface(korvane::testing::makeSurface32(200, 100)), canvas(surface->createCanvas()),
          root(new RecordingNode(calls, "root", 10, 20))
    {
    }

    Ref<tessaly2::MemorySurface32> surface;
    Ref<Canvas> canvas;
    // Declared before root, because the nodes keep a reference to this list and must be destroyed
    // first.
    Calls calls;
    Ref<RecordingNode> root;
};

TEST_F(NodeDrawingTest, EachNodeDrawsBeforeItsChildrenAtItsAncestorsSummedPositions)
{
    RecordingNode* a = root->add("a", 5, 5);
    RecordingNode* leaf = a->add("leaf", 1, -2);
    root->add("b", 30, 0);
    root->draw(*canvas);
    // For leaf, x is 10 + 5 + 1 = 16 and y is 20 + 5 - 2 = 23.
    EXPECT_EQ(calls, (Calls{"root@10,20 0,0,200,100", "a@15,25 0,0,200,100", "leaf@16,23 0,0,200,100",
                            "b@40,20 0,0,200,100"}));
    EXPECT_EQ(leaf->getParentOffsetX() + leaf->getX(), 16);
    EXPECT_EQ(canvas->getOriginX(), 0);
    EXPECT_EQ(canvas->getOriginY(), 0);
}

TEST_F(NodeDrawingTest, HiddenAndRemovedNodesDrawNothingWithTheirSubtreesSuspendedOnesDraw)
{
    root->add("hidden")->add("underHidden");
    root->getFirstChild()->setVisible(false);
    RecordingNode* removed = root->add("removed");
    removed->add("underRemoved");
    removed->setRemoved(true);
    RecordingNode* suspended = root->add("suspended");
    suspended->add("underSuspended");
    suspended->setSuspended(true);
    root->draw(*canvas);
    EXPECT_EQ(calls, (Calls{"root@10,20 0,0,200,100", "suspended@10,20 0,0,200,100",
                            "underSuspended@10,20 0,0,200,100"}));

    calls.clear();
    root->setVisible(false);
    root->draw(*canvas);
    EXPECT_TRUE(calls.empty());
}

TEST_F(NodeDrawingTest, AClipInParentCoordinatesCoversTheSubtreeReplacesTheInheritedOneAndIsRestored)
{
    canvas->setOrigin(7, 3);
    canvas->setClip(0, 0, 150, 90);
    RecordingNode* a = root->add("a", 5, 5);
    a->clipTo({0, 0, 50, 40}); // root's coordinates: on the surface at origin + root's position
    a->add("inherits");
    // At a's surface position 22,28 this rectangle runs from -78,-72 to 922,928, which the surface
    // cuts to 0,0,200,100.
    a->add("wider")->clipTo({-100, -100, 1000, 1000}); // bounded by the surface, not by a's clip
    root->add("after");
    root->draw(*canvas);
    EXPECT_EQ(calls, (Calls{"root@17,23 0,0,150,90", "a@22,28 17,23,50,40", "inherits@22,28 17,23,50,40",
                            "wider@22,28 0,0,200,100", "after@17,23 0,0,150,90"}));
    EXPECT_EQ(*canvas->getClip(), (Rect{0, 0, 150, 90}));
    EXPECT_EQ(canvas->getOriginX(), 7);
    EXPECT_EQ(canvas->getOriginY(), 3);
}

} // namespace
