#pragma once
// A short-lived scene that the scene manager makes current while it changes
// from one scene to another: still pictures of both, blended by the kinds,
// then the target stored as the manager's next scene. Game thread only.

#include "scene/Scene.h"

namespace tessaly2 {

class Sprite;

class Transition : public Scene {
    TESSALY2_CLASS_INFO
public:
    Transition() = default;
    explicit Transition(const Node& data) : Scene(data) {}

    // Not held: the manager holds both while the transition plays.
    virtual void setScenes(Scene* source, Scene* target);
    // Shows (and on its first show loads) the target, which takes no input
    // until the transition finishes.
    virtual void showTarget();
    // The target becomes the manager's next scene and takes input again,
    // with the clicks made during the blend dropped.
    virtual void finish();

    // What the manager's show of the transition runs.
    void show() final { start(); }

    Scene* getSourceScene() const { return m_source; }
    Scene* getTargetScene() const { return m_target; }
    bool isTargetShown() const { return m_targetShown; }

    // The transition-ending callback for a ModifierCallback.
    static void finishTransition(GameNode* transition);

protected:
    // The source takes no more input, then the scene's show. Without a
    // source there is nothing to blend from, so the kinds end at once
    // (showing the target) instead.
    virtual void start();
    // True when there was nothing to blend from and the change is done.
    bool finishWithoutSource();

    // Draw the scene into the picture's image; nothing without a display canvas.
    void captureSource(Sprite* picture);
    void captureTarget(Sprite* picture);
    // A sprite at (0, 0) with an opaque surface of the display's size, the
    // last child of the root layer, which holds it.
    Sprite* addPicture();

private:
    Scene* m_source = nullptr;
    Scene* m_target = nullptr;
    bool m_targetShown = false;
};

} // namespace tessaly2
