#include "rules/GameClasses.h"
#include "screens/AdditiveSprite.h"
#include "screens/UIRoll.h"

#include "core/ObjectFactory.h"

namespace korvane {

void registerScreenClasses()
{
    tessaly2::ObjectFactory::registerCreator("AdditiveSprite", &AdditiveSprite::create);
    tessaly2::ObjectFactory::registerCreator("UIRoll", &UIRoll::create);
}

} // namespace korvane
