#include "scene/Control.h"

#include "scene/GameNode.h"

namespace tessaly2 {

Control* Control::of(GameNode* node)
{
    // A cross-cast: the widget kinds derive from a node kind and from Control.
    return dynamic_cast<Control*>(node);
}

} // namespace tessaly2
