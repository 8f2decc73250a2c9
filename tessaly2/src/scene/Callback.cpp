#include "scene/Callback.h"

#include "scene/GameNode.h"

namespace tessaly2 {

namespace {
const ClassInfo* const kNoBases[] = {nullptr};
}

const ClassInfo Callback::kClassInfo{kNoBases};

Callback* Callback::of(GameNode* node)
{
    // The record says whether the node is a control; the node then hands
    // over its part, a cross-cast that the records alone cannot make.
    return node && node->isKindOf(kClassInfo) ? node->getCallback() : nullptr;
}

} // namespace tessaly2
