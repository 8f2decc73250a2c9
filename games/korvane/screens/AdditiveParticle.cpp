/*
 * Keeps the behaviour of an ordinary particle and replaces only its drawing, which goes through
 * the same blend routine as additive sprites.
 */
#include "screens/AdditiveParticle.h"

#include "screens/AdditiveSprite.h"

#include "core/ObjectFactory.h"

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(AdditiveParticle, &Particle::kClassInfo);

tessaly2::Object* AdditiveParticle::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<AdditiveParticle>(entry);
}

void AdditiveParticle::drawSelf(tessaly2::Canvas& canvas)
{
    drawAdditive(*this, canvas);
}

} // namespace korvane
