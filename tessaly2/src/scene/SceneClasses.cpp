/*
 * Ties each class name to the static create function that builds it, so that the object factory
 * can make scene objects from data by name. Panel::createComponents relies on these entries for
 * its elements.
 */
#include "scene/SceneClasses.h"

#include "core/ObjectFactory.h"
#include "scene/AlphaTransition.h"
#include "scene/Dialog.h"
#include "scene/DialogPainter.h"
#include "scene/FadeBlackTransition.h"
#include "scene/GameNode.h"
#include "scene/ModifierFrame.h"
#include "scene/Panel.h"
#include "scene/Scene.h"
#include "scene/SoundNode.h"
#include "scene/Sprite.h"

namespace tessaly2 {

void registerSceneClasses()
{
    ObjectFactory::registerCreator("GameNode", &GameNode::create);
    // A painter is an Object but no GameNode, so Panel::createComponents skips one that is listed
    // among the components.
    ObjectFactory::registerCreator("DialogPainter", &DialogPainter::create);
    ObjectFactory::registerCreator("Sprite", &Sprite::create);
    ObjectFactory::registerCreator("Panel", &Panel::create);
    ObjectFactory::registerCreator("Dialog", &Dialog::create);
    ObjectFactory::registerCreator("ModifierFrame", &ModifierFrame::create);
    ObjectFactory::registerCreator("Scene", &Scene::create);
    ObjectFactory::registerCreator("FadeBlackTransition", &FadeBlackTransition::create);
    ObjectFactory::registerCreator("AlphaTransition", &AlphaTransition::create);
    ObjectFactory::registerCreator("SoundNode", &SoundNode::create);
}

} // namespace tessaly2
