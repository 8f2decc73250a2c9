#pragma once
// Shows, hides or toggles its node at its first update, and finishes: the
// visibility step of a sequence.

#include "scene/Modifier.h"

namespace tessaly2 {

class ModifierNodeAction : public Modifier {
    TESSALY2_CLASS_INFO
public:
    enum class Visibility { Hide, Show, Toggle };

    explicit ModifierNodeAction(Visibility change) : m_change(change) {}

    void update(int32_t elapsedMs) override;

private:
    Visibility m_change;
};

} // namespace tessaly2
