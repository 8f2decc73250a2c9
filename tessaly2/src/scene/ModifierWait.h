#pragma once
// Holds back what follows it (it is blocking): for a time, until a node has
// no modifiers left, or until another modifier has finished. The usual first
// element of a delayed sequence in an animation tree.

#include "core/Ref.h"
#include "scene/Modifier.h"

#include <cstdint>

namespace tessaly2 {

class ModifierWait : public Modifier {
    TESSALY2_CLASS_INFO
public:
    // Finishes at the update that uses up the time; the milliseconds of
    // every update count, the first's included.
    explicit ModifierWait(int32_t durationMs);
    // Holds the node alive while waiting. Its animations list does not count.
    explicit ModifierWait(GameNode* node);
    // Holds the modifier alive while waiting. One that is cancelled (marked
    // dead) before it finishes keeps this wait waiting until it is cancelled
    // or released too.
    explicit ModifierWait(Modifier* modifier);
    ~ModifierWait() override;

    void update(int32_t elapsedMs) override;

private:
    int32_t m_remainingMs = 0;
    Ref<Modifier> m_awaitedModifier;
    Ref<GameNode> m_awaitedNode;
};

} // namespace tessaly2
