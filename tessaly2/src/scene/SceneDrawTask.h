#pragma once
// A scene's drawing into the display's screen canvas: the scene's own
// background when it is visible, then its node tree. Nothing without a canvas.

#include "core/Ref.h"
#include "core/Task.h"

namespace tessaly2 {

class GameNode;
class Scene;

class SceneDrawTask : public Task {
    TESSALY2_CLASS_INFO
public:
    // The scene owns the task, so the link back is not held.
    SceneDrawTask(GameNode* root, Scene* scene);
    void update(uint32_t elapsedMs) override;

private:
    Ref<GameNode> m_root;
    Scene* m_scene;
};

} // namespace tessaly2
