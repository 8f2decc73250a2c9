/*
 * Looks once per update for the sprite under the last known mouse position that has a tooltip
 * text, and runs two countdowns for it: one before the tip shows, one while it is drawn.
 * onMouseMove only records coordinates, so the decisions fall in update, which places the tip when
 * the first countdown ends and then draws the renderer at that fixed spot. attachToScene ties the
 * tree searched and the input manager that feeds the mouse to one scene. installToolTip makes
 * update follow the current scene, and uninstallToolTip undoes that.
 */
#include "gui/ToolTip.h"

#include "core/InputManager.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "display/DisplayWindow.h"
#include "graphics/Canvas.h"
#include "scene/Dialog.h"
#include "scene/Panel.h"
#include "scene/SceneManager.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ToolTip, &Task::kClassInfo, &InputListener::kClassInfo);

namespace {

// Below the pointer: clear of the arrow cursor's height.
constexpr int32_t kBelowPointer = 24;
// Beside the pointer: clear of its width.
constexpr int32_t kBesidePointer = 16;
// Room kept on the display for a box drawn a little past the renderer's
// size, and the gap left of the pointer when the tip goes there.
constexpr int32_t kBoxMargin = 3;
constexpr int32_t kLeftGap = 2;

} // namespace

ToolTip::ToolTip()
{
    m_inputGroup.add(this, false);
}

ToolTip::ToolTip(const Node& data) : ToolTip()
{
    Abstract* definition = data.getChild("renderer");
    // Only a definition makes a renderer: a plain value names nothing.
    if (definition && definition->isNode())
        m_renderer = ObjectFactory::createObjectOfKind<Sprite>(*definition);
    if (data.hasChild("showdelay"))
        m_showDelay = data.getValue("showdelay")->toBoundedInt();
    if (data.hasChild("removedelay"))
        m_removeDelay = data.getValue("removedelay")->toBoundedInt();
}

ToolTip::~ToolTip()
{
    // The input manager was given the address of m_inputGroup, so the group must leave it before
    // this object's members go.
    attachToScene(nullptr);
}

Object* ToolTip::create(Abstract& entry)
{
    return createFromNode<ToolTip>(entry);
}

bool ToolTip::onMouseMove(int32_t x, int32_t y, uint32_t keyFlags)
{
    (void)keyFlags;
    m_mouseX = x;
    m_mouseY = y;
    return false;
}

void ToolTip::attachToScene(Scene* scene)
{
    if (scene != m_scene.get()) {
        // The group leaves the old input manager while m_scene still names the old scene.
        if (m_scene && m_scene->getInputManager())
            m_scene->getInputManager()->removeHandlerGroup(&m_inputGroup);
        m_scene = scene;
        setRoot(scene ? scene->getRootLayer() : nullptr);
    }
    if (m_scene && m_scene->getInputManager())
        m_scene->getInputManager()->addHandlerGroupAtFront(&m_inputGroup);
}

void ToolTip::update(uint32_t elapsedMs)
{
    if (m_followsCurrentScene) {
        const SceneManager* manager = SceneManager::instance();
        attachToScene(manager ? manager->getCurrentScene() : nullptr);
    }
    if (!m_root || !m_renderer) {
        m_current = nullptr;
        return;
    }
    m_candidate = nullptr;
    findNodeUnderMouse(m_root.get());
    Sprite* const found = m_candidate;
    m_candidate = nullptr;
    if (!found || found->getTooltip().empty()) {
        m_current = nullptr;
        return;
    }

    const int32_t ms = static_cast<int32_t>(elapsedMs);
    // Another sprite restarts both countdowns. The renderer gets its text before placeTip runs,
    // because placeTip measures the renderer.
    if (found != m_current.get()) {
        m_current = found;
        m_showCountdown = m_showDelay;
        m_removeCountdown = m_removeDelay;
        m_renderer->setTooltip(found->getTooltip());
        // A tip without delay shows in this very frame, and where the
        // pointer is now, not where an earlier tip was.
        if (m_showCountdown <= 0)
            placeTip();
    } else if (m_showCountdown > 0) {
        // The frame that finds the sprite takes nothing off. With a delay of 1000 and frames of 16
        // ms, the tip is placed on the 63rd frame after it.
        m_showCountdown -= ms;
        if (m_showCountdown <= 0)
            placeTip();
    }

    // Time is taken off before drawing, so the frame that uses up the remove delay still draws. A
    // remove delay of 0 shows no tip.
    if (m_showCountdown > 0 || m_removeCountdown <= 0)
        return;
    m_removeCountdown -= ms;
    DisplayWindow* display = DisplayWindow::instance();
    Canvas* canvas = display ? display->getCanvas() : nullptr;
    if (!canvas)
        return;
    canvas->moveOrigin(m_tip);
    m_renderer->draw(*canvas);
    canvas->moveOrigin(Point{} - m_tip);
}

void ToolTip::placeTip()
{
    // On an 800 by 600 display, a 100 by 30 renderer counts as 103 by 33. With the pointer at 780,
    // 590 the tip does not fit below (614 + 33), so it moves beside, is raised to y 567, and goes
    // left to x 675.
    const int32_t w = m_renderer->getWidth() + kBoxMargin;
    const int32_t h = m_renderer->getHeight() + kBoxMargin;
    m_tip = {m_mouseX, m_mouseY + kBelowPointer};
    const DisplayWindow* display = DisplayWindow::instance();
    if (!display)
        return;
    const int32_t displayWidth = display->getWidth();
    const int32_t displayHeight = display->getHeight();
    bool beside = false;
    if (m_tip.y + h > displayHeight) {
        m_tip = {m_mouseX + kBesidePointer, m_mouseY};
        beside = true;
        if (m_tip.y + h > displayHeight)
            m_tip.y = displayHeight - h;
    }
    // Beside the pointer, a shift back to the display's edge could put the tip over the pointer,
    // so it goes wholly to the left instead.
    if (m_tip.x + w > displayWidth)
        m_tip.x = beside ? m_mouseX - w - kLeftGap : displayWidth - w;
}

void ToolTip::findNodeUnderMouse(GameNode* node)
{
    // Returning before the children are visited leaves out the whole subtree of a hidden or
    // removed node.
    if (node->isRemoved() || !node->isVisible())
        return;
    if (Sprite* sprite = kindCast<Sprite>(node)) {
        // An open dialog covers what was drawn before it, under the mouse
        // or not: its tips alone count.
        if (kindCast<Dialog>(sprite))
            m_candidate = nullptr;
        if (sprite->hitTest(m_mouseX, m_mouseY)) {
            // A panel under the mouse hides the tips of sprites visited earlier, even when it has
            // no text itself.
            if (kindCast<Panel>(sprite))
                m_candidate = nullptr;
            if (!sprite->getTooltip().empty())
                m_candidate = sprite;
        }
    }
    for (GameNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        findNodeUnderMouse(child);
}

bool installToolTip(ToolTip* tip)
{
    SceneManager* manager = SceneManager::instance();
    if (!manager || !tip)
        return false;
    tip->setFollowsCurrentScene(true);
    manager->addOverlay(tip);
    return true;
}

void uninstallToolTip(ToolTip* tip)
{
    if (!tip)
        return;
    // Keeps the tip alive to the end of the call, whatever references are dropped on the way.
    const Ref<ToolTip> keep = tip;
    // Following goes off first, or the next update would attach to the current scene again.
    tip->setFollowsCurrentScene(false);
    tip->attachToScene(nullptr);
    if (SceneManager* manager = SceneManager::instance())
        manager->removeOverlay(tip);
}

} // namespace tessaly2
