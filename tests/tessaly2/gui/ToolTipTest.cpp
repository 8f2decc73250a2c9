/*
 * Runs a tooltip frame by frame and checks which sprite it picks, when the tip appears and goes,
 * and where it is drawn. A frame is a mouse move followed by an update, which looks for a sprite
 * under the mouse in the tip's tree, counts the delays and draws the renderer on the display. The
 * tests on the plain fixture call the tip directly; the last one installs it with the scene
 * manager, sends window messages and reads the screen's pixels. The display window and the scene
 * manager are process-wide, so the fixtures destroy them after each test.
 */
#include "HeadlessWindow.h"
#include "SurfaceFixtures.h"
#include "core/InputManager.h"
#include "core/Node.h"
#include "core/Value.h"
#include "display/HostedDisplayWindow.h"
#include "graphics/Canvas.h"
#include "gui/GuiClasses.h"
#include "gui/ToolTip.h"
#include "gui/ToolTipLabel.h"
#include "platform/WindowMessages.h"
#include "scene/Dialog.h"
#include "scene/Panel.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using korvane::testing::makeSurface32;
using korvane::testing::pixel32;
using tessaly2::Canvas;
using tessaly2::Dialog;
using tessaly2::GameNode;
using tessaly2::Node;
using tessaly2::Panel;
using tessaly2::Point;
using tessaly2::Ref;
using tessaly2::Scene;
using tessaly2::SceneManager;
using tessaly2::Size;
using tessaly2::Sprite;
using tessaly2::ToolTip;
using tessaly2::Value;

namespace {

// A 50 x 20 tip that notes the texts it is given and where it is drawn.
class RecordingRenderer : public Sprite {
public:
    RecordingRenderer() : Sprite(Point{}, Size{50, 20}) {}
    void setTooltip(const std::wstring& text) override { texts.push_back(text); }

    std::vector<std::wstring> texts;
    std::vector<Point> drawnAt;

protected:
    // The tip moves the canvas origin to its own corner before it draws the renderer, so the
    // origin is the position to record.
    void drawSelf(Canvas& canvas) override { drawnAt.push_back(canvas.getOrigin()); }
};

Ref<Sprite> spriteWithTip(const char* name, tessaly2::Rect box, const wchar_t* tip)
{
    Ref<Sprite> sprite = new Sprite(box.location(), box.size());
    sprite->setName(name);
    sprite->setTooltip(tip);
    return sprite;
}

// A 640 x 480 display, and a tree whose one sprite with a tip covers it.
class ToolTipTest : public testing::Test {
protected:
    ToolTipTest()
    {
        display = tessaly2::HostedDisplayWindow::createInstance(&window, 640, 480);
        tip->setRoot(root.get());
        tip->setRenderer(renderer.get());
        root->addChild(screenSprite.get());
    }
    // The window is a member and outlives this body, so the display is destroyed while the window
    // it was made on still exists.
    ~ToolTipTest() override { tessaly2::DisplayWindow::destroy(); }

    // One frame with the mouse at (x, y); true when the tip was drawn.
    bool frame(int32_t x, int32_t y, uint32_t ms = 100)
    {
        tip->onMouseMove(x, y, 0);
        // Counted just before the update, so that only a drawing made by this frame gives true.
        const size_t before = renderer->drawnAt.size();
        tip->update(ms);
        return renderer->drawnAt.size() > before;
    }

    korvane::testing::HeadlessWindow window{640, 480};
    tessaly2::HostedDisplayWindow* display = nullptr;
    Ref<ToolTip> tip = new ToolTip();
    Ref<RecordingRenderer> renderer = new RecordingRenderer();
    Ref<GameNode> root = new GameNode();
    Ref<Sprite> screenSprite = spriteWithTip("screen", {0, 0, 640, 480}, L"everywhere");
};

TEST_F(ToolTipTest, PlacesTheTipBelowThePointerOrBesideItOnTheDisplay)
{
    struct Case {
        const char* title;
        Point mouse;
        Point tip;
    };
    // The tip is 50 x 20 and goes 24 below the pointer. At x 620 it would end at 670, so it moves
    // left to 587 and ends 3 short of the edge. At y 470 it would end at 514, so it goes 16 to the
    // right of the pointer and up to 457, again 3 short. In the corner the right side has no room
    // either, so it ends at 615, 5 left of the pointer.
    const Case cases[] = {
        {"below the pointer", {100, 100}, {100, 124}},
        {"below, pushed left off the right edge", {620, 100}, {587, 124}},
        {"beside the pointer, lifted off the bottom", {100, 470}, {116, 457}},
        {"beside and to the left of the pointer in the corner", {620, 470}, {565, 457}},
    };
    // One frame of 100 ms uses up this delay: the first frame at a point finds the sprite, the
    // second shows the tip.
    tip->setShowDelay(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_FALSE(frame(-1, -1)) << "nothing under the mouse: idle";
        ASSERT_FALSE(frame(c.mouse.x, c.mouse.y));
        ASSERT_TRUE(frame(c.mouse.x, c.mouse.y));
        EXPECT_EQ(renderer->drawnAt.back(), c.tip);
        EXPECT_EQ(tip->getTipPosition(), c.tip);
    }
    EXPECT_EQ(display->getCanvas()->getOrigin(), (Point{0, 0}));
}

TEST_F(ToolTipTest, ShowsAfterTheShowDelayUntilTheRemoveDelayRunsOut)
{
    std::vector<int> drawn;
    // The delays are the defaults, 1000 and 10000 ms. Frame 0 only finds the sprite, the next ten
    // count 1000 ms, and frames 10 to 109 draw. The loop runs on to 119 to show that the tip then
    // stays away.
    for (int i = 0; i < 120; ++i)
        if (frame(300, 200))
            drawn.push_back(i);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), 10) << "1000 ms after the frame that found the sprite";
    EXPECT_EQ(drawn.back(), 109) << "drawn while 10000 ms more run out";
    EXPECT_EQ(drawn.size(), 100u);
    EXPECT_EQ(renderer->texts, std::vector<std::wstring>{L"everywhere"}) << "the text is handed over once";

    EXPECT_FALSE(frame(300, 200)) << "an expired tip stays hidden on the same sprite";
    EXPECT_FALSE(frame(700, 200)) << "nothing under the mouse";
    EXPECT_EQ(tip->getCurrentNode(), nullptr);
    // The first of these frames finds the sprite again and the other nine count 900 ms, so the tip
    // is due in the eleventh.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(frame(300, 200)) << "coming back waits the show delay again";
    EXPECT_TRUE(frame(300, 200));
}

TEST_F(ToolTipTest, WithoutAShowDelayPlacesTheTipAtThePointerOfTheFirstFrame)
{
    // A negative delay acts like 0. Leaving the tree between the two points ends the first tip, so
    // the second must be placed afresh.
    for (const int32_t delay : {0, -5}) {
        SCOPED_TRACE(delay);
        tip->setShowDelay(delay);
        ASSERT_FALSE(frame(-1, -1));
        ASSERT_TRUE(frame(100, 100)) << "shown in the frame that finds the sprite";
        EXPECT_EQ(renderer->drawnAt.back(), (Point{100, 124}));
        ASSERT_FALSE(frame(-1, -1));
        ASSERT_TRUE(frame(300, 200));
        EXPECT_EQ(renderer->drawnAt.back(), (Point{300, 224})) << "not where the last tip was";
    }
}

// Each case adds nodes after a sprite that fills the screen, with the mouse at (100, 100). The
// answer is "screen" when the added nodes neither offer a tip there nor cover it. A panel covers
// only what its box lies over, while a dialog shuts out what comes before it wherever it stands.
TEST_F(ToolTipTest, FindsTheLastSpriteUnderTheMouseThatNoDialogOrPanelCovers)
{
    struct Case {
        const char* title;
        std::function<void(GameNode& root)> build;
        const char* found; // empty: none
    };
    const Case cases[] = {
        {"the last in drawing order",
         [](GameNode& r) { r.addChild(spriteWithTip("late", {50, 50, 100, 100}, L"late").get()); }, "late"},
        {"one whose box misses the mouse does not count",
         [](GameNode& r) { r.addChild(spriteWithTip("away", {300, 300, 10, 10}, L"away").get()); }, "screen"},
        {"one without a text does not count",
         [](GameNode& r) { r.addChild(spriteWithTip("mute", {50, 50, 100, 100}, L"").get()); }, "screen"},
        {"a hidden subtree is skipped",
         [](GameNode& r) {
             Ref<GameNode> group = new GameNode();
             group->setVisible(false);
             group->addChild(spriteWithTip("hidden", {50, 50, 100, 100}, L"hidden").get());
             r.addChild(group.get());
         },
         "screen"},
        {"a removed one is skipped",
         [](GameNode& r) {
             Ref<Sprite> gone = spriteWithTip("gone", {50, 50, 100, 100}, L"gone");
             r.addChild(gone.get());
             gone->setRemoved(true);
         },
         "screen"},
        {"a panel under the mouse covers what lies behind, not its own parts",
         [](GameNode& r) {
             Ref<Panel> panel = new Panel();
             panel->setSize(200, 200);
             panel->addComponent(spriteWithTip("part", {90, 90, 20, 20}, L"part").get());
             r.addChild(panel.get());
         },
         "part"},
        {"a panel away from the mouse covers nothing",
         [](GameNode& r) {
             Ref<Panel> panel = new Panel();
             panel->setPosition(400, 400);
             panel->setSize(50, 50);
             r.addChild(panel.get());
         },
         "screen"},
        {"a sprite in a dialog shows its tip",
         [](GameNode& r) {
             // Component boxes are relative to the dialog: the button starts at 50 + 40 = 90 and
             // ends at 109, so the mouse at 100 is on it.
             Ref<Dialog> dialog = new Dialog();
             dialog->setPosition(50, 50);
             dialog->setSize(100, 100);
             dialog->addComponent(spriteWithTip("button", {40, 40, 20, 20}, L"button").get());
             r.addChild(dialog.get());
         },
         "button"},
        {"a dialog hides the tips behind it, also with the mouse elsewhere",
         [](GameNode& r) {
             Ref<Dialog> dialog = new Dialog();
             dialog->setPosition(400, 400);
             dialog->setSize(50, 50);
             r.addChild(dialog.get());
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A new tree for each case keeps the nodes of earlier cases out of the search.
        root = new GameNode();
        root->addChild(spriteWithTip("screen", {0, 0, 640, 480}, L"everywhere").get());
        c.build(*root);
        tip->setRoot(root.get());
        // One frame is enough, as the current node is set when the sprite is found, before the
        // show delay has run out.
        frame(100, 100);
        const Sprite* current = tip->getCurrentNode();
        EXPECT_EQ(current ? current->getName() : "", c.found);
    }
}

TEST_F(ToolTipTest, IsMadeFromADefinitionWithARendererOfItsOwn)
{
    tessaly2::registerGuiClasses();
    Ref<Node> data = new Node("", "ToolTip");
    // This local is the definition node and hides the fixture's recording renderer of the same
    // name.
    Ref<Node> renderer = new Node("renderer", "ToolTipLabel");
    renderer->add(new Value("padding", 5));
    data->add(renderer.get());
    data->add(new Value("showdelay", 250));
    data->add(new Value("removedelay", 4000));
    Ref<ToolTip> made = tessaly2::kindCast<ToolTip>(ToolTip::create(*data));
    ASSERT_NE(made, nullptr);
    auto* label = tessaly2::kindCast<tessaly2::ToolTipLabel>(made->getRenderer());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getPadding(), 5);
    EXPECT_EQ(made->getShowDelay(), 250);
    EXPECT_EQ(made->getRemoveDelay(), 4000);

    Ref<Node> plain = new Node("", "ToolTip");
    plain->add(new Value("renderer", "ToolTipLabel", true));
    Ref<ToolTip> without = tessaly2::kindCast<ToolTip>(ToolTip::create(*plain));
    EXPECT_EQ(without->getRenderer(), nullptr) << "a value is no definition";
    EXPECT_EQ(without->getShowDelay(), 1000);
    EXPECT_EQ(without->getRemoveDelay(), 10000);
}

// Paints the scene's background; an opaque red tip.
class InstalledToolTipTest : public ToolTipTest {
protected:
    // The base has already given the tip a root and a recording renderer. Clearing the root leaves
    // it to the current scene to supply one, and a delay of 0 shows the tip in the frame that
    // finds the sprite. The scene is only requested here and appears with the next update.
    InstalledToolTipTest()
    {
        first->setBackground(makeSurface32(640, 480, 0xFF0000FFu).get());
        first->addComponent(spriteWithTip("button", {100, 100, 100, 40}, L"press").get());
        red->setImage(makeSurface32(50, 20, 0xFFFF0000u).get());
        tip->setRoot(nullptr);
        tip->setRenderer(red.get());
        tip->setShowDelay(0);
        manager.requestScene(first.get());
    }
    // Runs before the base destructor, so the scene manager goes while the display still exists.
    ~InstalledToolTipTest() override { SceneManager::destroy(); }

    void frameWithMouseAt(Scene& scene, int32_t x, int32_t y)
    {
        // The message carries y in the high word and x in the low word: (150, 110) becomes
        // 0x6E0096. The mask keeps a negative x from overwriting y.
        scene.getInputManager()->onMessage(tessaly2::platform::WM_MOUSEMOVE, 0,
                                           static_cast<intptr_t>(y) << 16 | (x & 0xFFFF));
        manager.update(20);
    }
    uint32_t screenPixel(int32_t x, int32_t y) const
    {
        tessaly2::Surface& screen = *display->getCanvas()->getSurface();
        // Pixels are read only under a lock. If it fails, 0xDEAD comes back, a value no check
        // expects, so the test fails instead of passing by chance.
        tessaly2::SurfaceLock lock(screen);
        return lock ? pixel32(screen, x, y) & 0xFFFFFFu : 0xDEADu;
    }

    SceneManager& manager = *SceneManager::create();
    Ref<Scene> first = new Scene();
    Ref<Scene> second = new Scene();
    Ref<Sprite> red = new Sprite();
};

TEST_F(InstalledToolTipTest, DrawsOverTheFinishedFrameOfTheCurrentScene)
{
    ASSERT_TRUE(tessaly2::installToolTip(tip.get()));
    manager.update(20); // the first scene is shown; the tip attaches to it
    EXPECT_EQ(tip->getRoot(), first->getRootLayer());

    // A modal dialog opened after the tip attached shields every later group.
    tessaly2::InputHandlerGroup modal;
    modal.setExclusive(true);
    first->getInputManager()->addHandlerGroupAtFront(&modal);
    manager.update(20);
    frameWithMouseAt(*first, 150, 110);
    EXPECT_EQ(tip->getCurrentNode(), first->findComponent("button")) << "the mouse still reached the tip";
    // With the mouse at (150, 110) the tip's corner is 24 lower, at (150, 134), so this point is
    // one pixel inside it.
    EXPECT_EQ(screenPixel(151, 135), 0xFF0000u) << "the tip, over the scene's background";
    EXPECT_EQ(screenPixel(10, 10), 0x0000FFu);
    // The group is a local and the scene outlives it, so it must be taken out before the test
    // ends.
    first->getInputManager()->removeHandlerGroup(&modal);

    manager.requestScene(second.get());
    manager.update(20); // shown
    manager.update(20); // run
    EXPECT_EQ(tip->getRoot(), second->getRootLayer()) << "it follows the change of scene";
    // The first scene's button must not stay current once the tip has moved to another tree.
    EXPECT_EQ(tip->getCurrentNode(), nullptr);

    tessaly2::uninstallToolTip(tip.get());
    EXPECT_EQ(manager.getOverlays().size(), 0u);
    EXPECT_EQ(tip->getScene(), nullptr);
}

} // namespace
