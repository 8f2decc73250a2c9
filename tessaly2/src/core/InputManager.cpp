/*
 * Carries input from the window's thread to the game's. onMessage notes key states and puts key,
 * character and mouse messages in a locked queue; update takes them out one at a time, and
 * dispatch turns each into a typed call. Those calls go through offer, which walks the groups
 * front to back until a listener takes the event or an exclusive group stops it. The lock guards
 * the queue alone: key states and the accepting flag are atomics, and the group list belongs to
 * the game thread.
 */
#include "core/InputManager.h"

#include "platform/WindowMessages.h"

#include <algorithm>

namespace tessaly2 {

using namespace platform;

TESSALY2_DEFINE_CLASS_INFO(InputManager, &Task::kClassInfo);

std::atomic<InputArea*> InputArea::s_current{nullptr};
std::atomic<uint8_t> InputManager::s_keyStates[256] = {};

InputManager::InputManager() = default;

void InputManager::onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (!m_accepting.load())
        return;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Changes at once on the host thread, so isKeyDown can run ahead of the events still
        // queued.
        setKeyState(static_cast<uint32_t>(wParam), true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        setKeyState(static_cast<uint32_t>(wParam), false);
        break;
    case WM_CHAR:
        break;
    default:
        // Relies on the mouse messages being numbered in one run from the move to the middle
        // double click; other messages are not queued.
        if (message < WM_MOUSEMOVE || message > WM_MBUTTONDBLCLK)
            return;
        break;
    }
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_queue.push_back({message, wParam, lParam});
}

void InputManager::addHandlerGroup(InputHandlerGroup* group)
{
    if (group)
        m_groups.push_back(group);
}

void InputManager::addHandlerGroupAtFront(InputHandlerGroup* group)
{
    if (!group)
        return;
    removeHandlerGroup(group);
    m_groups.insert(m_groups.begin(), group);
}

void InputManager::removeHandlerGroup(InputHandlerGroup* group)
{
    // Takes out every entry of the group, and does nothing when there is none.
    m_groups.erase(std::remove(m_groups.begin(), m_groups.end(), group), m_groups.end());
}

void InputManager::removeListener(InputListener* listener)
{
    for (InputHandlerGroup* group : m_groups)
        group->remove(listener);
}

void InputManager::clearEvents()
{
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_queue.clear();
}

size_t InputManager::queuedEvents()
{
    std::lock_guard<std::mutex> guard(m_queueLock);
    return m_queue.size();
}

void InputManager::setActive(bool active)
{
    Task::setActive(active);
    // The flag falls before the queue is emptied; the other way round, a message arriving between
    // the two steps would be accepted and stay queued.
    m_accepting.store(active);
    if (!active)
        clearEvents();
}

void InputManager::update(uint32_t)
{
    InputArea* area = InputArea::current();
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        // Made up only when no real event waits. With a width of 800, an x of 0 or less, or of 800
        // or more, counts as the edge.
        int32_t x = 0, y = 0;
        // A pointer resting on or beyond the edge gets a move every frame, so
        // hover effects end when the mouse leaves the drawing area.
        if (m_queue.empty() && area && area->hasInputFocus() && area->getInputCursor(x, y) &&
            (x <= 0 || x >= area->getInputWidth() || y <= 0 || y >= area->getInputHeight()))
            m_queue.push_back({WM_MOUSEMOVE, 0, makeLParam(x, y)});
    }
    // Runs until the queue is empty, so events arriving meanwhile are taken too. The lock is let
    // go before each dispatch because the mutex is not recursive and a listener may call
    // clearEvents.
    for (;;) {
        InputEvent event;
        {
            std::lock_guard<std::mutex> guard(m_queueLock);
            if (m_queue.empty())
                break;
            event = m_queue.front();
            m_queue.pop_front();
        }
        // No listener runs while the queue's lock is held.
        dispatch(event);
    }
}

void InputManager::dispatch(const InputEvent& event)
{
    InputArea* area = InputArea::current();
    const int32_t width = area ? area->getInputWidth() : 0xFFFF;
    const int32_t height = area ? area->getInputHeight() : 0xFFFF;
    // Positions left of or above the window arrive as large unsigned words.
    auto clamp = [](uint32_t value, int32_t limit) {
        // With a width of 800, an x of -5 arrives as 65531 and becomes 0, while 900 becomes 800:
        // the limit itself is allowed.
        if (value > 60000)
            return 0;
        return std::min(static_cast<int32_t>(value), limit);
    };
    // The low word is x and the next one y: 0x00200010 gives x 16 and y 32.
    const uint32_t word = static_cast<uint32_t>(event.lParam);
    const int32_t x = clamp(word & 0xFFFFu, width);
    const int32_t y = clamp(word >> 16, height);
    const auto flags = static_cast<uint32_t>(event.wParam);
    const auto code = static_cast<int32_t>(event.wParam);

    switch (event.message) {
    case WM_KEYDOWN:
        // Set again although onMessage did so: if press and release were both queued before this
        // frame, the state already reads up, and listeners of the press must see it down.
        setKeyState(flags, true);
        dispatchKeyDown(code);
        break;
    case WM_KEYUP:
        setKeyState(flags, false);
        dispatchKeyUp(code);
        break;
    case WM_CHAR:
        dispatchChar(code);
        break;
    case WM_MOUSEMOVE:
        dispatchMouseMove(x, y, flags);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        dispatchLeftButtonDown(x, y, flags, event.message == WM_LBUTTONDBLCLK);
        break;
    case WM_LBUTTONUP:
        dispatchLeftButtonUp(x, y, flags);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        dispatchRightButtonDown(x, y, flags, event.message == WM_RBUTTONDBLCLK);
        break;
    case WM_RBUTTONUP:
        dispatchRightButtonUp(x, y, flags);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        dispatchMiddleButtonDown(x, y, flags, event.message == WM_MBUTTONDBLCLK);
        break;
    case WM_MBUTTONUP:
        dispatchMiddleButtonUp(x, y, flags);
        break;
    default:
        break; // system keys: their state was recorded when they were queued
    }
}

template <typename Offer>
void InputManager::offer(const Offer& call)
{
    // The groups and members as the event found them: a listener may open or
    // close a dialog, or bind a control, which changes the lists. A group or
    // member added meanwhile waits for the next event; one taken out is
    // skipped, and not touched again, since it may be gone.
    const auto listed = [this](const InputHandlerGroup* group) {
        // Compares addresses only, so it may be asked about a group that no longer exists.
        return std::find(m_groups.begin(), m_groups.end(), group) != m_groups.end();
    };
    const std::vector<InputHandlerGroup*> groups = m_groups;
    for (InputHandlerGroup* group : groups) {
        if (!listed(group))
            continue;
        if (group->areMembersActive()) {
            const std::vector<InputListener*> members = group->members();
            for (InputListener* listener : members) {
                // Asked before the group is touched again, since the previous listener may have
                // removed and destroyed it.
                if (!listed(group))
                    break;
                const std::vector<InputListener*>& current = group->members();
                // The copy gives the order, the live list says who still belongs. With members A,
                // B and C, if A removes B and adds D, the event goes on to C alone.
                if (std::find(current.begin(), current.end(), listener) == current.end())
                    continue;
                if (listener->isListenerEnabled() && call(listener))
                    return;
            }
        } else if (InputListener* single = group->getSingleListener()) {
            if (single->isListenerEnabled() && call(single))
                return;
        }
        // Exclusiveness also holds while the members are inactive. A group removed by its own
        // listener no longer shields those behind it.
        if (listed(group) && group->isExclusive())
            return;
    }
}

void InputManager::dispatchKeyDown(int32_t key)
{
    offer([&](InputListener* l) { return l->onKeyDown(key); });
}

void InputManager::dispatchKeyUp(int32_t key)
{
    offer([&](InputListener* l) { return l->onKeyUp(key); });
}

void InputManager::dispatchChar(int32_t code)
{
    offer([&](InputListener* l) { return l->onChar(code); });
}

void InputManager::dispatchMouseMove(int32_t x, int32_t y, uint32_t keyFlags)
{
    // Stored before the listeners run, and whether or not one takes the move, so getMouseX and
    // getMouseY already give the clamped new position inside onMouseMove. Button events leave them
    // unchanged.
    m_mouseX = x;
    m_mouseY = y;
    offer([&](InputListener* l) { return l->onMouseMove(x, y, keyFlags); });
}

void InputManager::dispatchLeftButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick)
{
    offer([&](InputListener* l) { return l->onLeftButtonDown(x, y, keyFlags, doubleClick); });
}

void InputManager::dispatchLeftButtonUp(int32_t x, int32_t y, uint32_t keyFlags)
{
    offer([&](InputListener* l) { return l->onLeftButtonUp(x, y, keyFlags); });
}

void InputManager::dispatchMiddleButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick)
{
    offer([&](InputListener* l) { return l->onMiddleButtonDown(x, y, keyFlags, doubleClick); });
}

void InputManager::dispatchMiddleButtonUp(int32_t x, int32_t y, uint32_t keyFlags)
{
    offer([&](InputListener* l) { return l->onMiddleButtonUp(x, y, keyFlags); });
}

void InputManager::dispatchRightButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick)
{
    offer([&](InputListener* l) { return l->onRightButtonDown(x, y, keyFlags, doubleClick); });
}

void InputManager::dispatchRightButtonUp(int32_t x, int32_t y, uint32_t keyFlags)
{
    offer([&](InputListener* l) { return l->onRightButtonUp(x, y, keyFlags); });
}

} // namespace tessaly2
