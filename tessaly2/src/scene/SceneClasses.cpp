#include "scene/SceneClasses.h"

#include "core/ObjectFactory.h"
#include "scene/DialogPainter.h"
#include "scene/GameNode.h"

namespace tessaly2 {

void registerSceneClasses()
{
    ObjectFactory::registerCreator("GameNode", &GameNode::create);
    ObjectFactory::registerCreator("DialogPainter", &DialogPainter::create);
}

} // namespace tessaly2
