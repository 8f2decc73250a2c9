/*
 * Tests a dialog as input target, container and picture. Events reach it through its input group,
 * where bound controls come first and the dialog last; a press followed by enough movement drags
 * it and switches the controls off until the release. Drawing goes either straight through the
 * components or through a buffer that is drawn again only after a change, with the frame left to a
 * painter that may round the size up. Disposal works through an owner that caches dialogs by name.
 * The helper classes count events, draws and paints, so that the tests can see which path was
 * taken.
 */
#include "FileBytes.h"
#include "ScratchFolder.h"
#include "PresetResource.h"
#include "SurfaceFixtures.h"
#include "core/InputManager.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "core/Section.h"
#include "core/Value.h"
#include "graphics/Canvas.h"
#include "platform/WindowMessages.h"
#include "scene/Dialog.h"
#include "scene/DialogLibrary.h"
#include "scene/DialogOwner.h"
#include "scene/ModifierCallback.h"
#include "scene/Painter.h"
#include "scene/SceneClasses.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using tessaly2::Canvas;
using tessaly2::Callback;
using tessaly2::Dialog;
using tessaly2::DialogLibrary;
using tessaly2::GameNode;
using tessaly2::InputHandlerGroup;
using tessaly2::InputListener;
using tessaly2::Painter;
using tessaly2::Ref;
using tessaly2::Sprite;
using korvane::testing::makeSurface32;
using tessaly2::platform::WM_LBUTTONDOWN;
using tessaly2::platform::WM_LBUTTONUP;
using tessaly2::platform::WM_MOUSEMOVE;
using korvane::testing::pixel32;

using korvane::testing::PresetResource;

namespace {

// The shape of a widget: a node, an input part and a control. It records
// the events it is offered and takes none.
class TestControl : public GameNode, public InputListener, public Callback {
    TESSALY2_CLASS_INFO
public:
    explicit TestControl(std::string name) { setName(std::move(name)); }
    Callback* getCallback() override { return this; }
    InputListener& getInputListener() override { return *this; }
    // Returning false passes the event on, so the dialog behind the control still sees the
    // movement that may start a drag.
    bool onMouseMove(int32_t, int32_t, uint32_t) override { return ++moves, false; }
    int moves = 0;
};

TESSALY2_DEFINE_CLASS_INFO(TestControl, &GameNode::kClassInfo, &InputListener::kClassInfo, &Callback::kClassInfo);

// A control of three input parts, as a slider with its arrow buttons.
class TestSlider : public TestControl {
public:
    using TestControl::TestControl;
    // Each add goes to the front, so the group ends up with decrement, increment and then the
    // slider itself. The group keeps bare pointers to these members.
    void joinInputGroup(InputHandlerGroup& group) override
    {
        group.add(this, true);
        group.add(&increment, true);
        group.add(&decrement, true);
    }
    InputListener increment, decrement;
};

// Counts its own draws, so a test sees whether the tree or the buffer drew it.
class CountingSprite : public Sprite {
public:
    CountingSprite(tessaly2::Point at, tessaly2::Surface* image) : Sprite(at, image) {}
    int draws = 0;

protected:
    void drawSelf(Canvas& canvas) override
    {
        ++draws;
        Sprite::drawSelf(canvas);
    }
};

// Frames whose edges are whole tiles of "tile" pixels, filled with one colour.
class TilePainter : public Painter {
    TESSALY2_CLASS_INFO
public:
    // The definition must hold a "tile" value above zero: it is read without a check and used as a
    // divisor below.
    explicit TilePainter(const tessaly2::Node& data) : Painter(data), m_tile(data.getValue("tile")->toInt()) {}
    static tessaly2::Object* create(tessaly2::Abstract& entry)
    {
        return tessaly2::createFromNode<TilePainter>(entry);
    }
    // Rounds up to whole tiles. With tiles of 10, a width of 25 gives 34 / 10 * 10 = 30, and 30
    // stays 30.
    int32_t adjustWidth(int32_t width) override { return (width + m_tile - 1) / m_tile * m_tile; }
    int32_t adjustHeight(int32_t height) override { return (height + m_tile - 1) / m_tile * m_tile; }
    // Shared by all painters of this class, so a test sets it to zero before it counts.
    static inline int s_paints = 0;

protected:
    void paintFrame(Canvas& canvas) override
    {
        ++s_paints;
        // Channel 1 is the red one, so a painted pixel reads 0x400000 through rgb(), which leaves
        // channel 0 out.
        canvas.fillChannel(0, 0xFF, 0, 0);
        canvas.fillChannel(1, 0x40, 0, 0);
    }

private:
    int32_t m_tile;
};

TESSALY2_DEFINE_CLASS_INFO(TilePainter, &Painter::kClassInfo);

// Gives dialogs a display size for as long as it lives: the constructor makes it the current input
// area and the destructor clears that again.
class DisplayArea : public tessaly2::InputArea {
public:
    DisplayArea(int32_t width, int32_t height) : m_width(width), m_height(height) { setCurrent(this); }
    ~DisplayArea() { setCurrent(nullptr); }
    bool hasInputFocus() const override { return false; }
    bool getInputCursor(int32_t&, int32_t&) const override { return false; }
    int32_t getInputWidth() const override { return m_width; }
    int32_t getInputHeight() const override { return m_height; }

private:
    int32_t m_width, m_height;
};

// The scene's side of disposal: a cache by name and a record of closings.
class CacheOwner : public tessaly2::DialogOwner {
public:
    Dialog* findCachedDialog(const std::string& name) const override
    {
        const auto found = cache.find(name);
        return found == cache.end() ? nullptr : found->second.get();
    }
    // Records the bare pointer without holding the dialog. A test that looks into a closed dialog
    // has to keep a reference of its own.
    void closeDialog(Dialog* dialog) override { closed.push_back(dialog); }
    // Erasing the entry releases the cache's reference, which may be the last one.
    void forgetCachedDialog(const std::string& name) override { cache.erase(name); }

    // After the return only the cache holds the dialog, so the pointer is good just as long as the
    // entry is.
    Dialog* cacheNew(const std::string& name)
    {
        Ref<Dialog> dialog = new Dialog;
        dialog->setName(name);
        dialog->setOwner(this);
        cache[name] = dialog;
        return dialog.get();
    }

    std::map<std::string, Ref<Dialog>> cache;
    std::vector<Dialog*> closed;
};

// The colour without the alpha byte, which drawing leaves to the target.
uint32_t rgb(const tessaly2::Surface& surface, int32_t x, int32_t y)
{
    // For example, 0xFF123456 becomes 0x123456.
    return pixel32(surface, x, y) & 0xFFFFFFu;
}

// No painter or background is set, so the size stays exactly as asked.
Ref<Dialog> sizedDialog(int32_t width, int32_t height)
{
    Ref<Dialog> dialog = new Dialog;
    dialog->setWidth(width);
    dialog->setHeight(height);
    return dialog;
}

class DialogTest : public testing::Test {
protected:
    // Runs once, before the first test, since the definitions in the painter test name TilePainter
    // and need its creator.
    static void SetUpTestSuite()
    {
        tessaly2::registerSceneClasses();
        tessaly2::ObjectFactory::registerCreator("TilePainter", &TilePainter::create);
    }
};

} // namespace

TEST_F(DialogTest, APressMovesTheDialogOnlyPastThreeAndTheReleaseEndsTheDrag)
{
    using State = Dialog::DragState;
    enum Event { Down, Move, Up };
    // One event and the state expected right after it. The press at (100, 100) is the reference
    // for all moves: (104, 100) is 4 away and puts x at 50 + 4 = 54, and (110, 105) gives 60 and
    // 55. Offsets are not added up from one move to the next.
    struct Step {
        Event event;
        int32_t x, y;
        bool handled;
        State state;
        int32_t dialogX, dialogY;
        bool membersActive;
    };
    // The dialog covers (50, 50) to (250, 250).
    const Step steps[] = {
        {Down, 10, 10, false, State::Idle, 50, 50, true}, // outside: goes on to later groups
        {Down, 100, 100, true, State::Pressed, 50, 50, true},
        {Move, 102, 103, false, State::Pressed, 50, 50, true},   // 3 is not past the threshold
        {Move, 104, 100, false, State::Dragging, 54, 50, false}, // moved by the difference from the press;
        {Move, 110, 105, false, State::Dragging, 60, 55, false}, // the controls are off while it moves
        {Up, 110, 105, true, State::Idle, 60, 55, true},
        {Up, 110, 105, false, State::Idle, 60, 55, true}, // idle: not handled
    };
    Ref<Dialog> dialog = sizedDialog(200, 200);
    dialog->setPosition(50, 50);
    dialog->setMovable(true);
    // Shown before the events, because a closed dialog takes none.
    dialog->show();
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "event " << step.event << " at " << step.x << ", " << step.y);
        bool handled = false;
        if (step.event == Down)
            handled = dialog->onLeftButtonDown(step.x, step.y, 0, false);
        else if (step.event == Move)
            handled = dialog->onMouseMove(step.x, step.y, 0);
        else
            handled = dialog->onLeftButtonUp(step.x, step.y, 0);
        // Moves are reported as not handled even while they drag, whereas the press inside and the
        // release that ends it are taken.
        EXPECT_EQ(handled, step.handled);
        EXPECT_EQ(dialog->getDragState(), step.state);
        EXPECT_EQ(dialog->getX(), step.dialogX);
        EXPECT_EQ(dialog->getY(), step.dialogY);
        EXPECT_EQ(dialog->getInputGroup().areMembersActive(), step.membersActive);
    }
}

TEST_F(DialogTest, AFixedDialogTakesAPressInsideWithoutDraggingAndAClosedOneTakesNone)
{
    Ref<Dialog> dialog = sizedDialog(100, 100);
    dialog->show();
    // The press is taken so that nothing behind the dialog gets it, but a fixed dialog stays idle,
    // and so the release that follows is not its own.
    EXPECT_TRUE(dialog->onLeftButtonDown(20, 20, 0, false));
    EXPECT_EQ(dialog->getDragState(), Dialog::DragState::Idle);
    EXPECT_FALSE(dialog->onMouseMove(60, 60, 0));
    EXPECT_EQ(dialog->getX(), 0);
    EXPECT_FALSE(dialog->onLeftButtonUp(20, 20, 0));

    dialog->setMovable(true);
    EXPECT_TRUE(dialog->onLeftButtonDown(20, 20, 0, false));
    // 20 pixels is past the threshold, so this does start a drag although the result is false.
    EXPECT_FALSE(dialog->onMouseMove(40, 20, 0));
    dialog->hide(); // closed mid-drag: the next opening starts idle
    EXPECT_EQ(dialog->getDragState(), Dialog::DragState::Idle);
    EXPECT_FALSE(dialog->onLeftButtonDown(20, 20, 0, false));
}

TEST_F(DialogTest, ADraggedDialogKeepsGettingItsEventsThroughTheManagerWhileItsControlsGetNone)
{
    Ref<Dialog> dialog = sizedDialog(200, 200);
    dialog->setMovable(true);
    auto* control = new TestControl("OK");
    dialog->addComponent(control);
    // Binding is what puts the control into the input group; adding it as a component alone does
    // not.
    ASSERT_EQ(dialog->bind("OK", dialog.get(), [](Dialog*, GameNode&) {}), control);
    Ref<tessaly2::InputManager> manager = new tessaly2::InputManager;
    manager->addHandlerGroup(&dialog->getInputGroup());
    dialog->show();
    // Each message is followed by an update, so the counts below are read after the manager had
    // its turn.
    auto send = [&](uint32_t message, int32_t x, int32_t y) {
        manager->onMessage(message, 0, tessaly2::platform::makeLParam(x, y));
        manager->update(16);
    };
    send(WM_LBUTTONDOWN, 100, 100);
    send(WM_MOUSEMOVE, 101, 100);
    EXPECT_EQ(control->moves, 1);
    // The controls are switched off only once the dialog has handled this move, which comes after
    // the control in the group.
    send(WM_MOUSEMOVE, 110, 100); // offered to the control before it starts the drag
    EXPECT_EQ(control->moves, 2);
    send(WM_MOUSEMOVE, 120, 110);
    // The count stays at 2 although the dialog went on moving: its group still delivers to the
    // dialog, but no longer to the controls.
    EXPECT_EQ(control->moves, 2);
    // The dialog began at (0, 0), so its position is the pointer's distance from the press: 120 -
    // 100 and 110 - 100.
    EXPECT_EQ(dialog->getX(), 20);
    EXPECT_EQ(dialog->getY(), 10);
    send(WM_LBUTTONUP, 120, 110);
    EXPECT_EQ(dialog->getDragState(), Dialog::DragState::Idle);
    // The release has switched the controls on again, so this move counts.
    send(WM_MOUSEMOVE, 121, 110);
    EXPECT_EQ(control->moves, 3);
}

TEST_F(DialogTest, ShowingCentresOnTheDisplayWithAutocenterOnly)
{
    struct Case {
        int32_t width, height;
        bool autocenter;
        int32_t x, y;
    };
    // Half of what the dialog leaves free: (500 - 301) / 2 is 99, and a dialog larger than the
    // display gets a negative position, (500 - 600) / 2 = -50, instead of being held at 0.
    const Case cases[] = {
        {300, 200, true, 100, 100},
        {301, 200, true, 99, 100}, // rounded toward zero
        {300, 200, false, 7, 8},
        {600, 500, true, -50, -50},
    };
    // Has to live through the loop, since show() asks the current input area for its size.
    const DisplayArea display(500, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Ref<Dialog> dialog = sizedDialog(c.width, c.height);
        // A position that centring would not give, so the case without autocenter shows that it is
        // left alone.
        dialog->setPosition(7, 8);
        dialog->setAutoCenter(c.autocenter);
        dialog->show();
        EXPECT_EQ(dialog->getX(), c.x);
        EXPECT_EQ(dialog->getY(), c.y);
        EXPECT_TRUE(dialog->getInputGroup().areMembersActive());
        dialog->hide();
        EXPECT_FALSE(dialog->getInputGroup().areMembersActive());
    }
}

TEST_F(DialogTest, BoundControlsStandBeforeTheDialogTheLastBoundFirst)
{
    Ref<Dialog> dialog = new Dialog;
    auto* ok = new TestControl("OK");
    auto* cancel = new TestControl("CANCEL");
    auto* slider = new TestSlider("VOLUME");
    // The casts give the list one element type; pointers to different classes could not be
    // deduced.
    for (GameNode* node : {static_cast<GameNode*>(ok), static_cast<GameNode*>(cancel), static_cast<GameNode*>(slider)})
        dialog->addComponent(node);
    auto* plain = new GameNode;
    plain->setName("PLAIN");
    dialog->addComponent(plain);
    InputHandlerGroup& group = dialog->getInputGroup();
    // The dialog is a member of its own group from the start, and the controls are placed before
    // it.
    EXPECT_EQ(group.members(), (std::vector<InputListener*>{dialog.get()}));
    EXPECT_EQ(group.getSingleListener(), dialog.get());
    EXPECT_FALSE(group.areMembersActive()); // until shown

    std::vector<std::string> fired;
    auto record = [&](Dialog* owner, GameNode& source) {
        EXPECT_EQ(owner, dialog.get());
        fired.push_back(source.getName());
    };
    EXPECT_EQ(dialog->bind("OK", dialog.get(), record), ok);
    EXPECT_EQ(dialog->bind("CANCEL", dialog.get(), record), cancel);
    EXPECT_EQ(dialog->bind("VOLUME", dialog.get(), record), slider);
    // A node without a callback and a name that is not found both give null and leave the group as
    // it was.
    EXPECT_EQ(dialog->bind("PLAIN", dialog.get(), record), nullptr);
    EXPECT_EQ(dialog->bind("NOWHERE", dialog.get(), record), nullptr);
    // The last bound comes first, and the slider brings its three parts. The dialog stays last, so
    // it gets only what no control has taken.
    EXPECT_EQ(group.members(), (std::vector<InputListener*>{&slider->decrement, &slider->increment, slider, cancel,
                                                             ok, dialog.get()}));
    ok->invoke(*ok);
    slider->invoke(*slider);
    EXPECT_EQ(fired, (std::vector<std::string>{"OK", "VOLUME"}));

    // The other form binds into the group it is given.
    InputHandlerGroup other;
    dialog->bind("OK", dialog.get(), record, other);
    EXPECT_EQ(other.members(), (std::vector<InputListener*>{ok}));
}

TEST_F(DialogTest, ABufferedDialogDrawsItsComponentsOnlyWhenOneChanged)
{
    struct Case {
        bool useBuffer;
        std::vector<int> drawsAfterEachFrame;
    };
    // Frames: first, unchanged, after the component's image changed, unchanged.
    const Case cases[] = {
        {true, {1, 1, 2, 2}},
        {false, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.useBuffer ? "buffered" : "unbuffered");
        Ref<Dialog> dialog = new Dialog;
        // The dialog has to hold its background itself, as the Ref made here ends with the
        // statement.
        dialog->setBackground(makeSurface32(40, 30, 0xFF0000FFu).get());
        dialog->setWidth(40);
        dialog->setHeight(30);
        dialog->setPosition(10, 20);
        dialog->setUseBuffer(c.useBuffer);
        auto* component = new CountingSprite({5, 6}, makeSurface32(4, 4, 0xFF00FF00u).get());
        Ref<tessaly2::MemorySurface32> red = makeSurface32(4, 4, 0xFFFF0000u);
        dialog->addComponent(component);
        Ref<tessaly2::MemorySurface32> screen = makeSurface32(80, 60);
        Ref<Canvas> canvas = screen->createCanvas();
        for (size_t frame = 0; frame < c.drawsAfterEachFrame.size(); ++frame) {
            // Frame 2 is the third one. Changing the image must mark the component as dirty, or
            // the buffered dialog would go on showing the old picture.
            if (frame == 2)
                component->setImage(red.get());
            // A buffered dialog reaches drawSelf only when it fills its buffer, so the count
            // stands still on unchanged frames, while an unbuffered one adds one draw per frame.
            dialog->draw(*canvas);
            EXPECT_EQ(component->draws, c.drawsAfterEachFrame[frame]) << "frame " << frame;
        }
        // (10, 20) is the dialog's own corner; the component at (5, 6) begins at (10 + 5, 20 + 6),
        // the point read next.
        EXPECT_EQ(rgb(*screen, 10, 20), 0x0000FFu); // the background at the dialog's place
        EXPECT_EQ(rgb(*screen, 15, 26), 0xFF0000u); // the changed component over it
    }
}

TEST_F(DialogTest, HidingOrRemovingABufferedComponentRedrawsOnceWithoutIt)
{
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "removed" : "hidden");
        Ref<Dialog> dialog = new Dialog;
        dialog->setBackground(makeSurface32(20, 20, 0xFF000000u).get());
        dialog->setUseBuffer(true);
        auto* component = new CountingSprite({0, 0}, makeSurface32(4, 4, 0xFFFFFFFFu).get());
        dialog->addComponent(component);
        Ref<tessaly2::MemorySurface32> screen = makeSurface32(20, 20);
        Ref<Canvas> canvas = screen->createCanvas();
        dialog->draw(*canvas);
        EXPECT_EQ(rgb(*screen, 1, 1), 0xFFFFFFu);
        // A component that is gone or invisible draws nothing itself, so the dialog has to notice
        // the change another way and draw the buffer again.
        if (remove)
            component->setRemoved(true); // as code outside the dialog marks it
        else
            component->setVisible(false);
        dialog->draw(*canvas);
        // The buffer must be filled from the background again: drawing over the old picture would
        // leave the white pixels of the component.
        EXPECT_EQ(rgb(*screen, 1, 1), 0u);
        // Both marks are cleared by the draw. If one stayed, each later frame would fill the
        // buffer again.
        EXPECT_FALSE(dialog->hasDirtyComponent());
        EXPECT_FALSE(dialog->isRedrawRequested());
    }
}

TEST_F(DialogTest, ARedrawDrawsThePictureAgainInPlaceButLeavesOneHeldElsewhereAsItWas)
{
    Ref<Dialog> dialog = new Dialog;
    dialog->setBackground(makeSurface32(20, 20, 0xFF000000u).get());
    dialog->setUseBuffer(true);
    auto* component = new CountingSprite({0, 0}, makeSurface32(4, 4, 0xFFFFFFFFu).get());
    dialog->addComponent(component);
    const Ref<tessaly2::MemorySurface32> red = makeSurface32(4, 4, 0xFFFF0000u);
    const Ref<tessaly2::MemorySurface32> green = makeSurface32(4, 4, 0xFF00FF00u);
    Ref<tessaly2::MemorySurface32> screen = makeSurface32(20, 20);
    Ref<Canvas> canvas = screen->createCanvas();
    dialog->draw(*canvas);
    // A bare pointer on purpose: it adds no reference, so the dialog stays the only holder and may
    // draw into the same picture. The Ref taken further down changes exactly that.
    tessaly2::Surface* const first = dialog->getImage();
    ASSERT_NE(first, nullptr);

    component->setImage(red.get());
    dialog->draw(*canvas);
    EXPECT_EQ(dialog->getImage(), first) << "no new picture for a redraw";
    EXPECT_EQ(rgb(*first, 1, 1), 0xFF0000u);

    // Someone keeps the picture as it is now: the next redraw goes elsewhere.
    const Ref<tessaly2::Surface> kept = first;
    component->setImage(green.get());
    dialog->draw(*canvas);
    // The held picture stays red, while the screen already shows the green one from the new
    // surface.
    EXPECT_NE(dialog->getImage(), kept.get());
    EXPECT_EQ(rgb(*kept, 1, 1), 0xFF0000u);
    EXPECT_EQ(rgb(*screen, 1, 1), 0x00FF00u);
}

TEST_F(DialogTest, ThePainterComesInlineOrByIdAndAnythingElseLeavesTheAskedSize)
{
    korvane::testing::ScratchFolder folder("dialog");
    korvane::testing::writeBytes(folder / "dialogs.xml", R"(<Definitions>
  <TilePainter id="FRAME" tile="16"/>
  <Node id="dialogs">
    <Dialog id="INLINE" minwidth="150" minheight="50"><TilePainter id="painter" tile="20"/></Dialog>
    <Dialog id="BY_ID" painterid="FRAME" minwidth="150" minheight="50"/>
    <Dialog id="INLINE_FIRST" painterid="FRAME" minwidth="150" minheight="50"><TilePainter id="painter" tile="20"/></Dialog>
    <Dialog id="MISSING_ID" painterid="NOWHERE" width="150" height="50"/>
    <Dialog id="NOT_A_PAINTER" minwidth="150" minheight="50"><GameNode id="painter"/></Dialog>
  </Node>
</Definitions>
)");
    // create() loads the file at once, so the dialogs can be built without a call to load().
    DialogLibrary::create(folder.file("dialogs.xml"));
    struct Case {
        const char* name;
        bool painter;
        int32_t width, height;
    };
    // Tiles of 20 turn 150 x 50 into 160 x 60, and tiles of 16 into 160 x 64. The height therefore
    // tells which painter was used: INLINE_FIRST has both and gives 60, so the inline one wins.
    // Without a usable painter the asked size stays.
    const Case cases[] = {
        {"INLINE", true, 160, 60},
        {"BY_ID", true, 160, 64},
        {"INLINE_FIRST", true, 160, 60},
        {"MISSING_ID", false, 150, 50},
        {"NOT_A_PAINTER", false, 150, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Dialog> dialog = DialogLibrary::instance()->createDialogOfKind<Dialog>(c.name);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->getPainter() != nullptr, c.painter);
        EXPECT_EQ(dialog->getWidth(), c.width);
        EXPECT_EQ(dialog->getHeight(), c.height);
        // The asked size is kept apart from the rounded one, so rounding does not build up when
        // the size is worked out again.
        EXPECT_EQ(dialog->getAskedWidth(), 150);
        EXPECT_EQ(dialog->getAskedHeight(), 50);
    }
    // The fixture has no teardown for the library, so the test removes it here.
    DialogLibrary::destroy();
}

TEST_F(DialogTest, TheFrameIsPaintedOnceAndAgainOnlyWhenTheSizeChanges)
{
    // The same definition that the XML reader would supply, built by hand with tiles of 10.
    Ref<tessaly2::Node> data = new tessaly2::Node("", "TilePainter");
    data->add(new tessaly2::Value("tile", "10", true));
    Ref<Dialog> dialog = new Dialog;
    dialog->setPainter(new TilePainter(*data));
    dialog->setWidth(25);
    dialog->setHeight(15);
    // The painter rounds 25 up to 30 and 15 up to 20.
    EXPECT_EQ(dialog->getSize(), (tessaly2::Size{30, 20}));
    Ref<tessaly2::MemorySurface32> screen = makeSurface32(40, 40);
    Ref<Canvas> canvas = screen->createCanvas();
    // Cleared just before drawing, so only the paints of the draws below are counted.
    TilePainter::s_paints = 0;
    dialog->draw(*canvas);
    dialog->draw(*canvas);
    EXPECT_EQ(TilePainter::s_paints, 1);
    // (29, 19) is the last pixel of a 30 x 20 frame and (30, 20) lies just outside it.
    EXPECT_EQ(rgb(*screen, 29, 19), 0x400000u);
    EXPECT_EQ(rgb(*screen, 30, 20), 0u);
    // 31 rounds up to 40, a new size, so the old frame picture no longer fits. A width that
    // rounded to 30 again would not change the size.
    dialog->setWidth(31);
    dialog->draw(*canvas);
    EXPECT_EQ(TilePainter::s_paints, 2);
    EXPECT_EQ(rgb(*screen, 39, 19), 0x400000u);
}

TEST_F(DialogTest, DisposeForgetsOnlyTheVeryDialogItsOwnerCaches)
{
    CacheOwner owner;
    Dialog* old = owner.cacheNew("QUESTION");
    // Keeps the first dialog alive once its cache entry is erased; without it, dispose() would get
    // a dangling pointer.
    Ref<Dialog> keptOld = old;
    // The question is asked again: the cache now holds a new dialog by that name.
    owner.cache.erase("QUESTION");
    Dialog* fresh = owner.cacheNew("QUESTION");
    // The names match but the cached object is another one, so neither the entry nor the new
    // dialog may be touched. Going by the name alone would close the wrong dialog.
    Dialog::dispose(old);
    EXPECT_EQ(owner.findCachedDialog("QUESTION"), fresh);
    EXPECT_TRUE(owner.closed.empty());

    // Null, a node that is no dialog and a dialog without an owner are all ignored, even with the
    // cached name.
    Dialog::dispose(nullptr);
    Ref<GameNode> plain = new GameNode;
    plain->setName("QUESTION");
    Dialog::dispose(plain.get());
    Ref<Dialog> unowned = new Dialog;
    unowned->setName("QUESTION");
    Dialog::dispose(unowned.get());
    EXPECT_EQ(owner.findCachedDialog("QUESTION"), fresh);

    // Disposing releases the cache's reference, so the checks on fresh below need this one.
    Ref<Dialog> keptFresh = fresh;
    Dialog::dispose(fresh);
    EXPECT_EQ(owner.findCachedDialog("QUESTION"), nullptr);
    EXPECT_EQ(owner.closed, (std::vector<Dialog*>{fresh}));
    // The owner link is cleared, so a dialog that someone still holds does not point to an owner
    // it has left.
    EXPECT_EQ(fresh->getOwner(), nullptr);
}

TEST_F(DialogTest, DisposeServesAsAModifiersCallbackAndAsAControlsHandler)
{
    CacheOwner owner;
    Dialog* byModifier = owner.cacheNew("FADED");
    // dispose() takes the node that the modifier ran on, so it can be passed as the callback
    // directly.
    byModifier->addModifier(new tessaly2::ModifierCallback(Dialog::dispose));
    // The dialog loses its last outside reference while its own modifiers run, so runModifiers()
    // must keep it alive to the end. Afterwards byModifier is not used, and only the owner is
    // looked at.
    byModifier->runModifiers(16); // the cache held the last reference
    EXPECT_EQ(owner.cache.count("FADED"), 0u);
    EXPECT_EQ(owner.closed.size(), 1u);

    Dialog* byButton = owner.cacheNew("YESNO");
    auto* no = new TestControl("BUTTON_NO");
    byButton->addComponent(no);
    // The dialog is bound as the owner, so dispose() closes the dialog and not the button that was
    // pressed.
    ASSERT_EQ(byButton->bind("BUTTON_NO", byButton, Dialog::dispose), no);
    // The button belongs to the dialog and goes with it while its handler runs, so neither pointer
    // is used after this call.
    no->invoke(*no);
    EXPECT_EQ(owner.cache.count("YESNO"), 0u);
    EXPECT_EQ(owner.closed.size(), 2u);
}

TEST_F(DialogTest, ABackgroundImageSizesAndDrawsTheDialogAndAnotherKindOfResourceIsNone)
{
    // The manager and its section have to exist before a dialog is built, because the constructor
    // looks up its background there.
    tessaly2::ResourceManager* manager = tessaly2::ResourceManager::create();
    Ref<tessaly2::Node> entry = new tessaly2::Node("", "Section");
    entry->add(new tessaly2::Value("name", "menu", true));
    Ref<tessaly2::Section> section = new tessaly2::Section(*entry);
    Ref<tessaly2::MemorySurface32> back = makeSurface32(12, 8, 0xFF123456u);
    section->addResource("BACK", new PresetResource(back.get()));
    // A resource that holds a value instead of a surface, for the second dialog.
    section->addResource("TEXT", new PresetResource(new tessaly2::Value("", "x", true)));
    manager->addSection(section.get());
    // Builds a dialog from a definition without width or height, so its size can come only from
    // the background.
    auto dialogOn = [](const char* id) {
        Ref<tessaly2::Node> data = new tessaly2::Node("", "Dialog");
        data->add(new tessaly2::Value("background", id, true));
        data->add(new tessaly2::Value("section", "menu", true));
        data->add(new tessaly2::Value("x", "3", true));
        return Ref<Dialog>(new Dialog(*data));
    };
    Ref<Dialog> dialog = dialogOn("BACK");
    EXPECT_EQ(dialog->getBackground(), back.get());
    EXPECT_EQ(dialog->getSize(), (tessaly2::Size{12, 8}));
    Ref<tessaly2::MemorySurface32> screen = makeSurface32(20, 10);
    Ref<Canvas> canvas = screen->createCanvas();
    dialog->draw(*canvas);
    // The image is 12 x 8 and the dialog stands at x = 3, so it covers x from 3 to 14 and y from 0
    // to 7; (15, 7) is the first column past it.
    EXPECT_EQ(rgb(*screen, 3, 0), 0x123456u);
    EXPECT_EQ(rgb(*screen, 14, 7), 0x123456u);
    EXPECT_EQ(rgb(*screen, 15, 7), 0u);

    Ref<Dialog> textual = dialogOn("TEXT");
    // The resource is found but is no surface, so the dialog has no background and, with nothing
    // else to size it, measures 0 x 0.
    EXPECT_EQ(textual->getBackground(), nullptr);
    EXPECT_EQ(textual->getSize(), (tessaly2::Size{0, 0}));
    tessaly2::ResourceManager::destroy();
}
