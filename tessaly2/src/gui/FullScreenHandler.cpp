/*
 * Joins the display's message list and the frame timer for as long as it lives, and lines up as
 * many as three buttons leftward from its origin. Window input reaches the buttons through the
 * handler's own input manager and the group that makeButton fills. The click handlers are static
 * and look up the display and the scene at each call, so they keep no pointer to either.
 */
#include "gui/FullScreenHandler.h"

#include "core/FrameTimer.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "display/DisplayWindow.h"
#include "gui/Button.h"
#include "platform/WindowMessages.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sound/SoundManager.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(FullScreenHandler, &GameNode::kClassInfo);

FullScreenHandler::FullScreenHandler(const Node& data) : GameNode(data), m_input(new InputManager)
{
    DisplayWindow* display = DisplayWindow::instance();
    if (display)
        m_listeners = display->getMessageListeners();
    if (m_listeners)
        m_listeners->add(this);
    m_input->addHandlerGroup(&m_group);
    m_tasks = FrameTimer::instance();
    if (m_tasks)
        m_tasks->add(m_input.get());
    if (m_listeners)
        m_listeners->add(m_input.get());

    // Grows with each button made, so the order of the calls is the order from right to left.
    // Three buttons 20 wide land at -20, -40 and -60; without the restore button the minimise
    // button moves up to -40.
    int32_t rowWidth = 0;
    m_quitButton = makeButton(data, "button_quit", &FullScreenHandler::onQuit, rowWidth);
    if (display && display->isModeSwitchAllowed())
        m_restoreButton = makeButton(data, "button_restore", &FullScreenHandler::onRestore, rowWidth);
    m_minimizeButton = makeButton(data, "button_minimize", &FullScreenHandler::onMinimize, rowWidth);
}

FullScreenHandler::~FullScreenHandler()
{
    // Once remove returns the host's thread calls neither again.
    if (m_listeners) {
        m_listeners->remove(this);
        m_listeners->remove(m_input.get());
    }
    if (m_tasks)
        m_tasks->remove(m_input.get());
    // The input manager is reference counted and may outlive this node, while m_group is a plain
    // member that ends with it.
    m_input->removeHandlerGroup(&m_group);
}

Object* FullScreenHandler::create(Abstract& entry)
{
    return createFromNode<FullScreenHandler>(entry);
}

Button* FullScreenHandler::makeButton(const Node& data, const char* key, void (*handler)(), int32_t& rowWidth)
{
    Abstract* entry = data.getChild(key);
    Button* button = entry ? ObjectFactory::createObjectOfKind<Button>(*entry) : nullptr;
    if (!button)
        return nullptr;
    m_group.add(&button->getInputListener(), false);
    addChild(button);
    button->setRemoved(false);
    rowWidth += button->getWidth();
    // The width is added first, so that the button's right edge meets the left edge of the one
    // before.
    button->setX(-rowWidth);
    // The lambda holds only the address of a static function, so it stays valid for a button that
    // outlives this node.
    button->setHandler([handler](GameNode&) { handler(); });
    return button;
}

void FullScreenHandler::onMessage(uint32_t message, uintptr_t, intptr_t)
{
    if (message != NOTIFY_FOCUS_LOST && message != NOTIFY_FOCUS_REGAINED)
        return;
    // Held for the call, whichever thread lets the manager go.
    if (const Ref<SoundManager> sound = SoundManager::hold(); sound && soundAvailable)
        sound->requestMuted(message == NOTIFY_FOCUS_LOST);
}

void FullScreenHandler::onQuit()
{
    const SceneManager* scenes = SceneManager::instance();
    Scene* scene = scenes ? scenes->getCurrentScene() : nullptr;
    // A true answer means that the scene keeps the window open. Without a current scene the click
    // does nothing.
    if (!scene || scene->onCloseRequest())
        return;
    // The scene lets the window close: what the window's default handling
    // does with a close request, as when the player closes it.
    if (DisplayWindow* display = DisplayWindow::instance())
        platform::defWindowProc(display->getHwnd(), platform::WM_CLOSE, 0, 0);
}

void FullScreenHandler::onRestore()
{
    if (DisplayWindow* display = DisplayWindow::instance())
        display->toggleFullScreen();
}

void FullScreenHandler::onMinimize()
{
    if (DisplayWindow* display = DisplayWindow::instance())
        display->minimize();
}

} // namespace tessaly2
