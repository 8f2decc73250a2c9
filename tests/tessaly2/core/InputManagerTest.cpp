/*
 * Feeds window messages to an input manager and checks which listeners hear them, in what order
 * and with what values. Messages given to onMessage wait in a queue until update offers each event
 * to the handler groups in turn, while dispatchChar skips the queue. Listeners write to a log and
 * answer whether they consume the event, so the log shows both the order and where the dispatch
 * stopped. Focus, size and cursor come from whichever input area is current.
 */
#include "core/InputManager.h"
#include "core/Ref.h"

#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace tessaly2;
using namespace tessaly2::platform;

namespace {

// Current from construction to destruction. The destructor clears the current area without
// checking whose it is, so two of these must not overlap: the end of one would leave the other
// unregistered.
class FakeArea : public InputArea {
public:
    FakeArea() { InputArea::setCurrent(this); }
    ~FakeArea() { InputArea::setCurrent(nullptr); }
    bool hasInputFocus() const override { return focused; }
    bool getInputCursor(int32_t& x, int32_t& y) const override
    {
        x = cursorX;
        y = cursorY;
        return true;
    }
    int32_t getInputWidth() const override { return 800; }
    int32_t getInputHeight() const override { return 600; }
    bool focused = true;
    int32_t cursorX = 400, cursorY = 300;
};

// Logs events as name:event, for example a:down10,20, and gives the same fixed consume answer to
// each. The log is held by reference and must outlive the recorder. Key releases have no override
// here and leave no entry.
class Recorder : public InputListener {
public:
    Recorder(std::string name, std::vector<std::string>& log, bool consumes)
        : m_name(std::move(name)), m_log(log), m_consumes(consumes)
    {
    }
    bool onKeyDown(int32_t key) override { return note("key" + std::to_string(key)); }
    bool onChar(int32_t code) override { return note("char" + std::to_string(code)); }
    bool onMouseMove(int32_t x, int32_t y, uint32_t) override
    {
        return note("move" + std::to_string(x) + "," + std::to_string(y));
    }
    bool onLeftButtonDown(int32_t x, int32_t y, uint32_t, bool doubleClick) override
    {
        return note(std::string(doubleClick ? "dbl" : "down") + std::to_string(x) + "," + std::to_string(y));
    }
    bool onLeftButtonUp(int32_t x, int32_t y, uint32_t) override
    {
        return note("up" + std::to_string(x) + "," + std::to_string(y));
    }

private:
    bool note(const std::string& what)
    {
        m_log.push_back(m_name + ":" + what);
        return m_consumes;
    }
    std::string m_name;
    std::vector<std::string>& m_log;
    bool m_consumes;
};

// Member order matters: the area is built before the manager and destroyed after it, so the
// fixture creates and releases the manager while an area is registered.
struct Fixture {
    FakeArea area;
    Ref<InputManager> manager{new InputManager()};
    std::vector<std::string> log;
};

} // namespace

TEST(InputManager, FirstConsumerEndsTheDispatchAcrossGroups)
{
    struct Case {
        const char* name;
        bool firstConsumes;
        bool firstEnabled;
        bool exclusive;
        bool membersActive;
        std::vector<std::string> expected;
    };
    // The second listener is enabled and consumes in each case, so b appears exactly when the
    // first group lets the event through. In the exclusive case a declines and b still hears
    // nothing: the group itself ends the walk.
    const Case cases[] = {
        {"consumer in the first group", true, true, false, true, {"a:down10,20"}},
        {"disabled consumer is skipped", true, false, false, true, {"b:down10,20"}},
        {"declining listener passes it on", false, true, false, true, {"a:down10,20", "b:down10,20"}},
        {"exclusive group shields later ones", false, true, true, true, {"a:down10,20"}},
        {"group with members off gets nothing", true, true, false, false, {"b:down10,20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        Recorder a("a", f.log, c.firstConsumes), b("b", f.log, true);
        a.setEnabled(c.firstEnabled);
        InputHandlerGroup first, second;
        first.add(&a, false);
        first.setExclusive(c.exclusive);
        first.setMembersActive(c.membersActive);
        second.add(&b, false);
        f.manager->addHandlerGroup(&first);
        f.manager->addHandlerGroup(&second);
        f.manager->onMessage(WM_LBUTTONDOWN, MK_LBUTTON, makeLParam(10, 20));
        EXPECT_TRUE(f.log.empty()); // queued until the frame
        f.manager->update(16);
        EXPECT_EQ(f.log, c.expected);
    }
}

TEST(InputManager, AGroupPutInFrontIsOfferedEventsFirstAndNeverTwice)
{
    Fixture f;
    Recorder a("a", f.log, false), b("b", f.log, false);
    InputHandlerGroup first, second;
    first.add(&a, false);
    second.add(&b, false);
    f.manager->addHandlerGroup(&first);
    f.manager->addHandlerGroup(&second);
    // Already registered, so this has to move it: [first, second] becomes [second, first]. The
    // null group that follows must change nothing.
    f.manager->addHandlerGroupAtFront(&second);
    f.manager->addHandlerGroupAtFront(nullptr);
    f.manager->onMessage(WM_LBUTTONDOWN, MK_LBUTTON, makeLParam(1, 2));
    f.manager->update(16);
    EXPECT_EQ(f.log, (std::vector<std::string>{"b:down1,2", "a:down1,2"}));
    // Moved, not copied: one removal takes it out for good.
    f.manager->removeHandlerGroup(&second);
    f.log.clear();
    f.manager->onMessage(WM_LBUTTONDOWN, MK_LBUTTON, makeLParam(1, 2));
    f.manager->update(16);
    EXPECT_EQ(f.log, (std::vector<std::string>{"a:down1,2"}));
}

TEST(InputManager, PositionsAreClampedToTheDrawingArea)
{
    Fixture f;
    Recorder r("r", f.log, true);
    InputHandlerGroup group;
    group.add(&r, false);
    f.manager->addHandlerGroup(&group);
    // The packed 65533 has to be read back as a signed 16-bit value. Taken as it stands, it would
    // be clamped to 800 instead of 0.
    f.manager->onMessage(WM_LBUTTONDOWN, 0, makeLParam(-3, 50));   // arrives as 65533
    f.manager->onMessage(WM_MOUSEMOVE, 0, makeLParam(810, 700));
    f.manager->onMessage(WM_LBUTTONUP, 0, makeLParam(800, 600));
    f.manager->update(16);
    // The upper limits are inclusive: 810,700 becomes 800,600, and 800,600 stays as it is rather
    // than becoming 799,599.
    EXPECT_EQ(f.log, (std::vector<std::string>{"r:down0,50", "r:move800,600", "r:up800,600"}));
    EXPECT_EQ(f.manager->getMouseX(), 800);
}

TEST(InputManager, DoubleClickIsASecondDownWithTheFlag)
{
    Fixture f;
    Recorder r("r", f.log, true);
    InputHandlerGroup group;
    group.add(&r, false);
    f.manager->addHandlerGroup(&group);
    // Windows reports a double click in this order: the second press comes as WM_LBUTTONDBLCLK in
    // place of WM_LBUTTONDOWN, so the manager must turn both messages into a press.
    for (uint32_t m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        f.manager->onMessage(m, 0, makeLParam(5, 5));
    f.manager->update(16);
    EXPECT_EQ(f.log, (std::vector<std::string>{"r:down5,5", "r:up5,5", "r:dbl5,5", "r:up5,5"}));
}

TEST(InputManager, PointerOutsideTheAreaMovesEveryIdleFrame)
{
    Fixture f;
    Recorder r("r", f.log, true);
    InputHandlerGroup group;
    group.add(&r, false);
    f.manager->addHandlerGroup(&group);
    f.manager->update(16); // resting inside: nothing
    // Clamped to 0 while y stays 300. Both updates that follow log a move although no message was
    // queued and the cursor did not change between them.
    f.area.cursorX = -40;
    f.manager->update(16);
    f.manager->update(16);
    // The cursor is still at -40, so only the missing focus can stop a third move.
    f.area.focused = false;
    f.manager->update(16); // without focus: nothing
    EXPECT_EQ(f.log, (std::vector<std::string>{"r:move0,300", "r:move0,300"}));
}

TEST(InputManager, SystemKeysSetTheirStateButReachNoListener)
{
    Fixture f;
    Recorder r("r", f.log, true);
    InputHandlerGroup group;
    group.add(&r, false);
    f.manager->addHandlerGroup(&group);
    f.manager->onMessage(WM_SYSKEYDOWN, VK_MENU, 0);
    // Read before any update, so onMessage itself must have recorded the state.
    EXPECT_TRUE(InputManager::isKeyDown(VK_MENU));
    f.manager->onMessage(WM_KEYDOWN, 'A', 0);
    f.manager->onMessage(WM_CHAR, 'a', 0);
    f.manager->onMessage(WM_PAINT, 0, 0); // not input
    f.manager->update(16);
    // 65 is 'A' and 97 is 'a': the key press and its character are separate events.
    EXPECT_EQ(f.log, (std::vector<std::string>{"r:key65", "r:char97"}));
    f.manager->onMessage(WM_SYSKEYUP, VK_MENU, 0);
    EXPECT_FALSE(InputManager::isKeyDown(VK_MENU));
    f.manager->onMessage(WM_KEYUP, 'A', 0);
    f.manager->update(16);
    EXPECT_FALSE(InputManager::isKeyDown('A'));
}

TEST(InputManager, DeactivatedManagerIgnoresMessagesAndStartsEmpty)
{
    Fixture f;
    f.manager->onMessage(WM_MOUSEMOVE, 0, 0);
    f.manager->setActive(false);
    EXPECT_EQ(f.manager->queuedEvents(), 0u);
    // Dropped on arrival, not held back: otherwise the count would be 1 once the manager is active
    // again.
    f.manager->onMessage(WM_MOUSEMOVE, 0, 0);
    f.manager->setActive(true);
    EXPECT_EQ(f.manager->queuedEvents(), 0u);
}

TEST(InputHandlerGroup, AddMovesAMemberWithoutDuplicating)
{
    std::vector<std::string> log;
    Recorder a("a", log, false), b("b", log, false);
    InputHandlerGroup group;
    group.add(&a, false);
    group.add(&b, false);
    // True puts the member at the front, false at the back. [a, b] becomes [b, a] here, the null
    // add changes nothing, and the later add with false gives [a, b] again.
    group.add(&b, true);
    group.add(nullptr, true);
    EXPECT_EQ(group.members(), (std::vector<InputListener*>{&b, &a}));
    group.add(&b, false);
    EXPECT_EQ(group.members(), (std::vector<InputListener*>{&a, &b}));
    group.remove(&a);
    EXPECT_EQ(group.members(), (std::vector<InputListener*>{&b}));
}

TEST(InputManager, HostThreadQueuesWhileTheGameThreadDispatches)
{
    Fixture f;
    // Only the thread that calls update runs the recorder, so this log needs no lock.
    std::vector<std::string> log;
    Recorder r("r", log, true);
    InputHandlerGroup group;
    group.add(&r, false);
    f.manager->addHandlerGroup(&group);
    constexpr int kMessages = 2000;
    std::thread host([&] {
        for (int i = 0; i < kMessages; ++i)
            f.manager->onMessage(WM_CHAR, 'x', 0);
    });
    while (log.size() < kMessages)
        f.manager->update(1);
    // The thread uses locals of this test by reference, so it must end before they go out of
    // scope.
    host.join();
    EXPECT_EQ(log.size(), static_cast<size_t>(kMessages));
}

// Stands for a scene whose key opens a dialog (its group put in front) or
// closes one (its group taken out) and declines the key.
class GroupChanger : public InputListener {
public:
    GroupChanger(InputManager& manager, InputHandlerGroup& other, bool adds, std::vector<std::string>& log)
        : m_manager(manager), m_other(other), m_adds(adds), m_log(log)
    {
    }
    // Changes the manager's group list from inside the walk over it, then returns false so that
    // the walk has to go on over the changed list.
    bool onChar(int32_t code) override
    {
        m_log.push_back("changer:char" + std::to_string(code));
        if (m_adds)
            m_manager.addHandlerGroupAtFront(&m_other);
        else
            m_manager.removeHandlerGroup(&m_other);
        return false;
    }

private:
    InputManager& m_manager;
    InputHandlerGroup& m_other;
    bool m_adds;
    std::vector<std::string>& m_log;
};

TEST(InputManager, GroupsPutInFrontOrTakenOutDuringADispatchChangeOnlyTheNextEvent)
{
    for (const bool adds : {true, false}) {
        SCOPED_TRACE(adds ? "a dialog opened by the key" : "a dialog closed by the key");
        Fixture f;
        InputHandlerGroup changerGroup, dialogGroup, lastGroup;
        GroupChanger changer(*f.manager, dialogGroup, adds, f.log);
        Recorder dialog("dialog", f.log, false), last("last", f.log, false);
        changerGroup.add(&changer, false);
        dialogGroup.add(&dialog, false);
        lastGroup.add(&last, false);
        f.manager->addHandlerGroup(&changerGroup);
        // When closing, the dialog's group stands between the other two, so the walk has not
        // reached it yet when it is removed.
        if (!adds)
            f.manager->addHandlerGroup(&dialogGroup);
        f.manager->addHandlerGroup(&lastGroup);
        // Delivered at once, without an update. When opening, [changer, last] becomes [dialog,
        // changer, last] while position 0 is being served, so a walk that simply went on to
        // position 1 would meet the changer again.
        f.manager->dispatchChar('p');
        // Opening moved the walk's place; the changer must not hear it twice,
        // and a closed group hears nothing more.
        EXPECT_EQ(f.log, (std::vector<std::string>{"changer:char112", "last:char112"}));
        f.log.clear();
        f.manager->dispatchChar('q');
        if (adds)
            EXPECT_EQ(f.log, (std::vector<std::string>{"dialog:char113", "changer:char113", "last:char113"}));
        else
            EXPECT_EQ(f.log, (std::vector<std::string>{"changer:char113", "last:char113"}));
    }
}
