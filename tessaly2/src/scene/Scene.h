#pragma once
// One screen: a dialog that owns a node tree under a root layer, a tree of
// animations, its own input manager, the dialogs it has asked for (cached by
// key) and those open on it, and the three tasks that update, draw and clean
// up its tree. Only the scene manager's current scene runs. Game thread only.

#include "core/InputManager.h"
#include "core/Ref.h"
#include "scene/Dialog.h"
#include "scene/DialogOwner.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace tessaly2 {

class Canvas;
class Modifier;
class SceneDrawTask;
class SceneRemovalTask;
class SceneUpdateTask;
class Vector;

namespace SceneState {
enum : int32_t { NeverShown = 0, Current = 1, Loaded = 2 };
}

class Scene : public Dialog, public DialogOwner {
    TESSALY2_CLASS_INFO
public:
    Scene();
    // The dialog's keys; the node name is the definition's id, and a
    // "scenecomponents" list is kept for load.
    explicit Scene(const Node& data);
    ~Scene() override;

    // The factory's creator for "Scene".
    static Object* create(Abstract& entry);

    // The background copied raw at (0, 0); the tree is the draw task's.
    void draw(Canvas& canvas) override;
    // Loads on the first show; then the dialog's show, and the input manager
    // listens to the window with an empty queue.
    void show() override;
    // Member dispatch off, the input manager off the window, and the nodes
    // marked removed are let go.
    void hide() override;

    // The kept components, and the background of the definition's
    // "scenebackground" (in its "section").
    virtual void load();
    // Asked when the window is to close while this scene is active; false
    // lets the window close. Host thread, while the game thread may be
    // running the scene: an answer touches only what it guards itself.
    virtual bool onCloseRequest() { return false; }

    // The cached dialog of the key (the definition name when empty), closed
    // first when open here; else a new one from the definition, exclusive
    // when modal, named by the key and cached. Null, with nothing cached,
    // when the definition builds no dialog.
    Dialog* getDialog(bool modal, const std::string& key, const std::string& definitionName);
    // Last child of the root layer, last among the open dialogs (once, even
    // when it was open already), its group first in the input manager.
    void openDialog(Dialog* dialog);
    // Hidden, marked removed, its group off the input manager and off the
    // open dialogs; it stays cached.
    void closeDialog(Dialog* dialog) override;
    bool isDialogOpen(const std::string& name) const;
    void disposeDialog(const std::string& name);
    void closeAllDialogs();
    const std::vector<Ref<Dialog>>& getOpenDialogs() const { return m_openDialogs; }

    Dialog* findCachedDialog(const std::string& name) const override;
    void forgetCachedDialog(const std::string& name) override;

    int32_t getState() const { return m_state; }
    void setState(int32_t state) { m_state = state; }
    GameNodeLayer* getRootLayer() const { return m_rootLayer.get(); }
    Modifier* getAnimationTree() const { return m_animationTree.get(); }
    InputManager* getInputManager() const { return m_inputManager.get(); }
    SceneUpdateTask* getUpdateTask() const { return m_updateTask.get(); }
    SceneDrawTask* getDrawTask() const { return m_drawTask.get(); }
    SceneRemovalTask* getRemovalTask() const { return m_removalTask.get(); }

private:
    void initScene();

    Ref<SceneUpdateTask> m_updateTask;
    Ref<SceneDrawTask> m_drawTask;
    Ref<SceneRemovalTask> m_removalTask;
    Ref<GameNodeLayer> m_rootLayer;
    Ref<Modifier> m_animationTree;
    Ref<InputManager> m_inputManager;
    int32_t m_state = SceneState::NeverShown;
    std::unordered_map<std::string, Ref<Dialog>> m_dialogCache;
    std::vector<Ref<Dialog>> m_openDialogs;
    Ref<Vector> m_sceneComponents;
    bool m_listening = false;
};

} // namespace tessaly2
