/*
 * Makes the screen classes available by name: one function hands the object factory a creator for
 * each, and the factory can then build such an object from a data entry that names its class. No
 * object is made here.
 */
#include "rules/GameClasses.h"
#include "screens/AdditiveParticle.h"
#include "screens/AdditiveSprite.h"
#include "screens/LabelTicker.h"
#include "screens/KorvaPainter.h"
#include "screens/Particle.h"
#include "screens/ParticleEngine.h"
#include "screens/SceneGame.h"
#include "screens/SceneKorvane.h"
#include "screens/SceneTitle.h"
#include "screens/SpriteLabel.h"
#include "screens/UIRoll.h"
#include "screens/UIWedge.h"

#include "core/ObjectFactory.h"

namespace korvane {

// Has to run before the factory is asked for any of these names. The compiler does not compare the
// text with the class beside it, so a changed name must be changed in the data too.
void registerScreenClasses()
{
    using tessaly2::ObjectFactory;
    ObjectFactory::registerCreator("AdditiveSprite", &AdditiveSprite::create);
    ObjectFactory::registerCreator("SceneKorvane", &SceneKorvane::create);
    ObjectFactory::registerCreator("SceneTitle", &SceneTitle::create);
    ObjectFactory::registerCreator("SceneGame", &SceneGame::create);
    ObjectFactory::registerCreator("UIRoll", &UIRoll::create);
    ObjectFactory::registerCreator("LabelTicker", &LabelTicker::create);
    ObjectFactory::registerCreator("UIWedge", &UIWedge::create);
    // Particles, the dialog painter and the glyph label.
    ObjectFactory::registerCreator("ParticleEngine", &ParticleEngine::createFromData);
    ObjectFactory::registerCreator("Particle", &Particle::create);
    ObjectFactory::registerCreator("AdditiveParticle", &AdditiveParticle::create);
    ObjectFactory::registerCreator("KorvaPainter", &KorvaPainter::create);
    ObjectFactory::registerCreator("SpriteLabel", &SpriteLabel::create);
}

} // namespace korvane
