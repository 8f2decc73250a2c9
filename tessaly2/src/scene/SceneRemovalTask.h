#pragma once
// A scene's end of frame: nodes marked removed are unlinked and released
// (children before parents), then dead animations are cleaned up. Deferred
// so that nodes can be marked while the tree is walked.

#include "core/Ref.h"
#include "core/Task.h"

namespace tessaly2 {

class GameNode;
class Modifier;

class SceneRemovalTask : public Task {
    TESSALY2_CLASS_INFO
public:
    SceneRemovalTask(GameNode* root, Modifier* animationTree);
    void update(uint32_t elapsedMs) override;

private:
    Ref<GameNode> m_root;
    Ref<Modifier> m_animationTree;
};

} // namespace tessaly2
