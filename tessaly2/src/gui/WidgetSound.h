#pragma once
// The effects the widgets play on their clicks: a Sound resource by id and
// section, at full volume, centred, once. Game thread only.

#include <string>

namespace tessaly2 {

// An empty id, a missing resource or one of another kind plays nothing.
void playWidgetSound(const std::string& soundId, const std::string& section);

} // namespace tessaly2
