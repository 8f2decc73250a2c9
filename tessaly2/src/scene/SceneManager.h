#pragma once
// The task that runs the screen: the named scenes, the current one, and the
// changes of scene, performed at the start of a frame, directly or through a
// transition (itself a scene). Every frame runs the current scene's input,
// update, drawing and removal. It is the frame timer's first task, so the
// frame is drawn before the display presents it. Made and released on the
// host thread at start-up and teardown; used on the game thread, but for
// the close request of the window.

#include "core/Ref.h"
#include "core/Service.h"
#include "core/Task.h"
#include "core/TaskManager.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace tessaly2 {

class Scene;
class Transition;

class SceneManager : public Task, public Service<SceneManager> {
    TESSALY2_CLASS_INFO
public:
    // Makes the process-wide manager (no scenes), replacing an earlier one.
    static SceneManager* create();
    using Service::destroy;
    ~SceneManager() override;

    // Names the scene and holds it under the name, replacing an earlier one.
    void registerScene(const std::string& name, Scene* scene);
    // Exact and case-sensitive; no reference added; null when none has the name.
    Scene* getScene(const std::string& name) const;

    // A change of scene for the next frame, through the transition when one
    // is given; each replaces (and releases) the pending one. A null scene
    // requests nothing.
    void requestScene(Scene* next, Transition* transition = nullptr);
    void setTransition(Transition* transition);
    void setNextScene(Scene* next);

    Scene* getCurrentScene() const { return m_current.get(); }
    Scene* getPreviousScene() const { return m_previous.get(); }
    Scene* getNextScene() const { return m_next.get(); }
    Transition* getTransition() const { return m_transition.get(); }
    // The scene that answers a request to close the window: the current
    // one, or a transition's target.
    Scene* getActiveScene() const;
    // The window asks to close: the active scene as of the last change of
    // scene is asked (Scene::onCloseRequest). False, letting the window
    // close, when there is none. Host thread, while the game thread may be
    // changing scenes.
    bool onCloseRequest() const;

    // Tasks run in every frame after the current scene's drawing and before
    // its removal pass, so that what they draw lies over the finished frame
    // (a tooltip); in the order added, each held by one reference. A task
    // that is in a task list already is not added.
    void addOverlay(Task* task);
    void removeOverlay(Task* task);
    const TaskManager& getOverlays() const { return *m_overlays; }

    void update(uint32_t elapsedMs) override;

private:
    SceneManager() = default;
    void performChange();
    void runCurrent(uint32_t elapsedMs);

    // The active scene for the host's thread, which may not read the fields
    // below; set at every change of scene.
    void publishActiveScene();

    mutable std::mutex m_closeLock;
    Ref<Scene> m_closeTarget; // guarded by m_closeLock
    std::unordered_map<std::string, Ref<Scene>> m_scenes;
    Ref<Scene> m_previous;
    Ref<Scene> m_current;
    Ref<Scene> m_next;
    Ref<Transition> m_transition;
    Ref<TaskManager> m_overlays{new TaskManager()};
};

} // namespace tessaly2
