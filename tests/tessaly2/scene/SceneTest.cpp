/*
 * Opens dialogs on a real Scene and checks who gets a press, the drawing order, the dialog cache
 * and the delayed removal of nodes. The fixture writes the definitions to a scratch file and loads
 * them into DialogLibrary, from which the scene builds dialogs by name in getDialog. Opening puts
 * a dialog into the root layer and the list of open dialogs. Closing takes it off that list but
 * just marks the node, which leaves the tree when the scene's removal task runs. No frame loop
 * runs here, so the tests call that task themselves.
 */
#include "FileBytes.h"
#include "ScratchFolder.h"
#include "core/InputListener.h"
#include "core/ObjectFactory.h"
#include "scene/Dialog.h"
#include "scene/DialogLibrary.h"
#include "scene/Scene.h"
#include "scene/SceneClasses.h"
#include "scene/SceneRemovalTask.h"

#include <gtest/gtest.h>

#include <string>

using tessaly2::Dialog;
using tessaly2::DialogLibrary;
using tessaly2::GameNode;
using tessaly2::InputListener;
using tessaly2::Ref;
using tessaly2::Scene;

namespace {

// The two dialogs do not overlap, so a point lies in one of them at most. Both are movable, which
// makes a press inside start a drag and so shows who took it. The plain GameNode is a valid
// definition of the wrong kind.
const char* const kDialogs = R"(<Definitions>
  <Node id="dialogs">
    <Dialog id="DIALOG_LOW" x="0" y="0" width="100" height="100" movable="true"/>
    <Dialog id="DIALOG_HIGH" x="200" y="200" width="50" height="50" movable="true"/>
    <GameNode id="NOT_A_DIALOG"/>
  </Node>
</Definitions>
)";

// Stands for the scene's own controls: counts the presses it is offered.
class PressCounter : public InputListener {
public:
    // Counts and then declines, so the counter itself does not end a dispatch.
    bool onLeftButtonDown(int32_t, int32_t, uint32_t, bool) override { return ++presses, false; }
    int presses = 0;
};

class SceneTest : public testing::Test {
protected:
    static void SetUpTestSuite() { tessaly2::registerSceneClasses(); }

    SceneTest()
    {
        // The file has to be on disk before the library is created from it, and the library has to
        // exist before a test asks for a dialog.
        korvane::testing::writeBytes(folder.path() / "dialogs.xml", kDialogs);
        DialogLibrary::create(folder.file("dialogs.xml"));
        scene->getInputGroup().add(&sceneControl, true);
        scene->show();
    }
    // This body runs before the members are destroyed, so the library goes while the scene and the
    // scratch folder still exist.
    ~SceneTest() override { DialogLibrary::destroy(); }

    // Hands the press straight to the scene's input manager, without a window or its messages.
    void click(int32_t x, int32_t y) { scene->getInputManager()->dispatchLeftButtonDown(x, y, 0, false); }

    korvane::testing::ScratchFolder folder{"scene"};
    Ref<Scene> scene{new Scene()};
    PressCounter sceneControl;
};

TEST_F(SceneTest, OpenDialogsTakeInputNewestFirstAndAModalOneStopsWhatItDeclines)
{
    struct Case {
        const char* name;
        bool highModal;
        int32_t x, y;
        int sceneControlPresses;
    };
    const Case cases[] = {
        // Inside the newer dialog: it takes the press as the start of a drag.
        {"inside the newer dialog", false, 210, 210, 0},
        // Inside the older one only: the newer declines, the older takes it.
        {"inside the older dialog", false, 10, 10, 0},
        {"outside both, nothing modal", false, 150, 150, 1},
        // A modal dialog that declines still ends the dispatch, so neither
        // the dialog below nor the scene sees the click.
        {"inside the older, the newer modal", true, 10, 10, 0},
        {"outside both, the newer modal", true, 150, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sceneControl.presses = 0;
        // The cases share one scene, so each starts with nothing open. The third case expects both
        // dialogs idle although the second left the older one in a drag, so a drag must not
        // outlast closing and reopening.
        scene->closeAllDialogs();
        Dialog* low = scene->getDialog(false, "", "DIALOG_LOW");
        Dialog* high = scene->getDialog(c.highModal, "", "DIALOG_HIGH");
        ASSERT_TRUE(low && high);
        scene->openDialog(low);
        // Opened last, so it is offered the press first.
        scene->openDialog(high);
        click(c.x, c.y);
        EXPECT_EQ(sceneControl.presses, c.sceneControlPresses);
        // A dialog that took the press has left the idle state. With x 10 the older one takes it
        // unless the newer is modal, and with x 150 neither does.
        const bool lowTook = low->getDragState() != Dialog::DragState::Idle;
        const bool highTook = high->getDragState() != Dialog::DragState::Idle;
        EXPECT_EQ(highTook, c.x >= 200);
        EXPECT_EQ(lowTook, c.x < 100 && !c.highModal);
    }
}

// Opening high, low and high again must leave the children as components, low, high, with two
// entries in the open list and high at its end.
TEST_F(SceneTest, OpenedDialogsAreDrawnInOpeningOrderAboveTheComponents)
{
    Dialog* low = scene->getDialog(false, "", "DIALOG_LOW");
    Dialog* high = scene->getDialog(false, "", "DIALOG_HIGH");
    scene->openDialog(high);
    scene->openDialog(low);
    // Opening the first again moves it to the top rather than listing it twice.
    scene->openDialog(high);
    GameNode* root = scene->getRootLayer();
    EXPECT_TRUE(root->isKindOf(tessaly2::GameNodeLayer::kClassInfo));
    ASSERT_EQ(root->getFirstChild(), scene->getComponents());
    EXPECT_EQ(root->getFirstChild()->getNextSibling(), low);
    EXPECT_EQ(low->getNextSibling(), high);
    ASSERT_EQ(scene->getOpenDialogs().size(), 2u);
    EXPECT_EQ(scene->getOpenDialogs().back().get(), high);
}

TEST_F(SceneTest, TheCacheGivesTheSameDialogAndClosesItFirstWhenOpen)
{
    Dialog* first = scene->getDialog(false, "", "DIALOG_LOW");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), "DIALOG_LOW");
    EXPECT_EQ(first->getOwner(), scene.get());
    scene->openDialog(first);
    EXPECT_TRUE(scene->isDialogOpen("DIALOG_LOW"));

    // The empty key means the definition's name serves as the key, so this finds the dialog made
    // above. Asking for it while it is open closes it, which marks the node as removed.
    Dialog* again = scene->getDialog(false, "", "DIALOG_LOW");
    EXPECT_EQ(again, first);
    EXPECT_FALSE(scene->isDialogOpen("DIALOG_LOW"));
    EXPECT_FALSE(again->isOpen());
    EXPECT_TRUE(again->isRemoved());
    // Opening it again in the same frame keeps it in the tree.
    scene->openDialog(again);
    scene->getRemovalTask()->update(0);
    EXPECT_EQ(again->getParent(), scene->getRootLayer());

    // Another key for the same definition is another dialog, named by its key.
    Dialog* second = scene->getDialog(false, "LOW_TWO", "DIALOG_LOW");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getName(), "LOW_TWO");
}

// Covers a definition that exists but builds another kind of node, and a name without a
// definition. Neither may leave an entry in the cache.
TEST_F(SceneTest, ADefinitionThatBuildsNoDialogGivesNothingAndCachesNothing)
{
    for (const char* name : {"NOT_A_DIALOG", "NO_SUCH_DEFINITION"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(scene->getDialog(false, "", name), nullptr);
        EXPECT_EQ(scene->findCachedDialog(name), nullptr);
    }
}

TEST_F(SceneTest, DisposalOfTheCachedDialogClosesAndForgetsIt)
{
    // Our own reference keeps the dialog alive after the scene has forgotten it, so its state can
    // still be checked.
    Ref<Dialog> dialog(scene->getDialog(false, "", "DIALOG_LOW"));
    scene->openDialog(dialog.get());
    Dialog::dispose(dialog.get());
    EXPECT_EQ(scene->findCachedDialog("DIALOG_LOW"), nullptr);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(dialog->getOwner(), nullptr);
    EXPECT_TRUE(scene->getOpenDialogs().empty());
    // The parent is checked after this call because the removal task is what detaches marked
    // nodes.
    scene->getRemovalTask()->update(0);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

// The task goes by the mark as it stands when it runs, not by the fact that it was once set. A
// marked child of a marked node is detached from its parent too, rather than just leaving along
// with it.
TEST_F(SceneTest, TheRemovalTaskKeepsANodeWhoseMarkWasClearedAgain)
{
    Ref<GameNode> kept(new GameNode());
    Ref<GameNode> dropped(new GameNode());
    Ref<GameNode> child(new GameNode());
    scene->getRootLayer()->addChild(kept.get());
    scene->getRootLayer()->addChild(dropped.get());
    dropped->addChild(child.get());
    kept->setRemoved(true);
    kept->setRemoved(false);
    dropped->setRemoved(true);
    child->setRemoved(true);
    scene->getRemovalTask()->update(0);
    EXPECT_EQ(kept->getParent(), scene->getRootLayer());
    EXPECT_EQ(dropped->getParent(), nullptr);
    EXPECT_EQ(child->getParent(), nullptr);
    // Detaching also resets the mark, so a later removal run has no reason to drop the node if it
    // is added again.
    EXPECT_FALSE(dropped->isRemoved());
}

} // namespace
