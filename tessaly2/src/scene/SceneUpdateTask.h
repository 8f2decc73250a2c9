#pragma once
// A scene's per-frame update: each node's modifiers (the node's own update
// first), skipping suspended and removed subtrees, then the animation tree.

#include "core/Ref.h"
#include "core/Task.h"

namespace tessaly2 {

class GameNode;
class Modifier;

class SceneUpdateTask : public Task {
    TESSALY2_CLASS_INFO
public:
    SceneUpdateTask(GameNode* root, Modifier* animationTree);
    void update(uint32_t elapsedMs) override;

private:
    Ref<GameNode> m_root;
    Ref<Modifier> m_animationTree;
};

} // namespace tessaly2
