#include "rules/GameClasses.h"

#include "core/ObjectFactory.h"
#include "rules/KorvanePlayer.h"
#include "rules/QuestionList.h"

namespace korvane {

void registerGameClasses()
{
    // Each rules class adds its name here when it lands; the screens' names
    // are in registerScreenClasses.
    using tessaly2::ObjectFactory;
    using tessaly2::createFromNode;
    ObjectFactory::registerCreator("KorvanePlayer", &createFromNode<KorvanePlayer>);
    ObjectFactory::registerCreator("QuestionList", &createFromNode<QuestionList>);
}

} // namespace korvane
