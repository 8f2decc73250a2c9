#include "scene/SceneClasses.h"

#include "core/ObjectFactory.h"
#include "scene/Dialog.h"
#include "scene/DialogPainter.h"
#include "scene/GameNode.h"
#include "scene/ModifierFrame.h"
#include "scene/Panel.h"
#include "scene/Sprite.h"

namespace tessaly2 {

void registerSceneClasses()
{
    ObjectFactory::registerCreator("GameNode", &GameNode::create);
    ObjectFactory::registerCreator("DialogPainter", &DialogPainter::create);
    ObjectFactory::registerCreator("Sprite", &Sprite::create);
    ObjectFactory::registerCreator("Panel", &Panel::create);
    ObjectFactory::registerCreator("Dialog", &Dialog::create);
    ObjectFactory::registerCreator("ModifierFrame", &ModifierFrame::create);
}

} // namespace tessaly2
