#include "rules/GameClasses.h"
#include "screens/AdditiveSprite.h"

#include "core/ObjectFactory.h"

namespace korvane {

void registerScreenClasses()
{
    tessaly2::ObjectFactory::registerCreator("AdditiveSprite", &AdditiveSprite::create);
}

} // namespace korvane
