#pragma once
// Calls a function once, at its first update, and finishes: the step of a
// sequence that does something (close a dialog, end a transition) after the
// animations before it.

#include "scene/Modifier.h"

#include <functional>

namespace tessaly2 {

class ModifierCallback : public Modifier {
    TESSALY2_CLASS_INFO
public:
    // Receives the modifier's target, which may be null. It may release the
    // modifier, its target or the list that holds them.
    using Callback = std::function<void(GameNode* target)>;

    explicit ModifierCallback(Callback callback);

    // Finished before the call, so that the callback sees a finished step.
    void update(int32_t elapsedMs) override;

private:
    Callback m_callback;
};

} // namespace tessaly2
