#pragma once
// A completion of the screens' animations: handler(owner, node), where the
// owner is the node that asked for it (the game scene, mostly) and the node
// is the one whose modifier ran it. It runs only when both are given.
// Game thread only.

#include "scene/GameNode.h"

namespace korvane {

struct NodeCallback {
    using Handler = void (*)(tessaly2::GameNode* owner, tessaly2::GameNode* node);

    tessaly2::GameNode* owner = nullptr; // not owned: it outlives the animation
    Handler handler = nullptr;

    bool isSet() const { return owner && handler; }
    void invoke(tessaly2::GameNode* node) const
    {
        if (isSet())
            handler(owner, node);
    }
};

} // namespace korvane
