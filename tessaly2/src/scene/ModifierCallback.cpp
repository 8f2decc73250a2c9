#include "scene/ModifierCallback.h"

#include <utility>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(ModifierCallback, &Modifier::kClassInfo);

ModifierCallback::ModifierCallback(Callback callback) : m_callback(std::move(callback)) {}

void ModifierCallback::update(int32_t)
{
    setFinished();
    // Taken out first: the call may destroy this modifier, and it runs once
    // even if someone updates a finished modifier again.
    Callback callback = std::exchange(m_callback, nullptr);
    if (callback)
        callback(getTarget());
}

} // namespace tessaly2
