#pragma once
// The tooltip controller: once a frame it finds the sprite under the mouse
// that has a tooltip text, waits the show delay, then draws its renderer
// (a ToolTipLabel, usually) next to the pointer over the finished frame
// until the remove delay has run out. Losing the sprite starts over. Mouse
// positions come through its input part, which never takes an event.
// Game thread only.

#include "core/InputHandlerGroup.h"
#include "core/InputListener.h"
#include "core/Ref.h"
#include "core/Task.h"
#include "graphics/Geometry.h"
#include "scene/GameNode.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

#include <cstdint>

namespace tessaly2 {

class ToolTip : public Task, public InputListener {
    TESSALY2_CLASS_INFO
public:
    ToolTip();
    // "renderer" (a definition made by its element name: a sprite kind, or
    // nothing), "showdelay" and "removedelay" in milliseconds.
    explicit ToolTip(const Node& data);
    ~ToolTip() override;

    // The factory's creator for "ToolTip".
    static Object* create(Abstract& entry);

    // One frame: search, count down, and draw into the display's canvas.
    void update(uint32_t elapsedMs) override;
    // Keeps the position and lets the event go on.
    bool onMouseMove(int32_t x, int32_t y, uint32_t keyFlags) override;

    // The subtree searched: the root layer of the scene being shown.
    void setRoot(GameNode* root) { m_root = root; }
    GameNode* getRoot() const { return m_root.get(); }
    void setRenderer(Sprite* renderer) { m_renderer = renderer; }
    Sprite* getRenderer() const { return m_renderer.get(); }
    void setShowDelay(int32_t ms) { m_showDelay = ms; }
    int32_t getShowDelay() const { return m_showDelay; }
    void setRemoveDelay(int32_t ms) { m_removeDelay = ms; }
    int32_t getRemoveDelay() const { return m_removeDelay; }

    // The scene whose tree is searched and whose input manager feeds the
    // mouse: root = its root layer, and the input part moves from the old
    // scene's input manager to the front of the new one's (again on each
    // call, so that dialogs opened since, a modal one too, do not shield
    // it). Null lets go of the scene.
    void attachToScene(Scene* scene);
    Scene* getScene() const { return m_scene.get(); }
    // Set by installToolTip: each frame attaches to the scene manager's
    // current scene first.
    void setFollowsCurrentScene(bool follows) { m_followsCurrentScene = follows; }

    // The sprite whose tip is waiting or shown, or null.
    Sprite* getCurrentNode() const { return m_current.get(); }
    // Where the renderer is drawn, in screen coordinates.
    Point getTipPosition() const { return m_tip; }

private:
    // Leaves in m_candidate the last sprite in drawing order under the mouse
    // with a tooltip, with no dialog or panel over it.
    void findNodeUnderMouse(GameNode* node);
    // Below the pointer, or beside it when that does not fit, kept on the
    // display.
    void placeTip();

    Ref<GameNode> m_root;
    Ref<Sprite> m_renderer;
    // Counted, so that a sprite freed while its tip shows cannot pass for a
    // new one made at its address.
    Ref<Sprite> m_current;
    Sprite* m_candidate = nullptr; // valid during a search only
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
    Point m_tip;
    int32_t m_showCountdown = 0;
    int32_t m_showDelay = 1000;
    int32_t m_removeCountdown = 0;
    int32_t m_removeDelay = 10000;
    Ref<Scene> m_scene;
    bool m_followsCurrentScene = false;
    InputHandlerGroup m_inputGroup;
};

// Makes the tooltip an overlay of the scene manager: drawn over every frame
// after the current scene's drawing, following each change of scene (its
// tree searched, its input manager feeding the mouse). For start-up, after
// the scene manager is made: for instance with a tip built from a "ToolTip"
// definition. False without a scene manager or a tip.
bool installToolTip(ToolTip* tip);
// Takes it off the scene manager and lets go of its scene.
void uninstallToolTip(ToolTip* tip);

} // namespace tessaly2
