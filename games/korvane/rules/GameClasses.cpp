#include "rules/GameClasses.h"

#include "core/ObjectFactory.h"
#include "rules/KorvanePlayer.h"
#include "rules/QuestionList.h"

namespace korvane {

void registerGameClasses()
{
    // Each screen, dialog and rules class adds its name here when it lands,
    // e.g. ObjectFactory::registerCreator("SceneGame", &createFromNode<SceneGame>).
    using tessaly2::ObjectFactory;
    using tessaly2::createFromNode;
    ObjectFactory::registerCreator("KorvanePlayer", &createFromNode<KorvanePlayer>);
    ObjectFactory::registerCreator("QuestionList", &createFromNode<QuestionList>);
}

} // namespace korvane
