#include "rules/GameClasses.h"

#include "core/ObjectFactory.h"

namespace korvane {

void registerGameClasses()
{
    // Each screen, dialog and rules class adds its name here when it lands,
    // e.g. ObjectFactory::registerCreator("SceneGame", &createFromNode<SceneGame>).
}

} // namespace korvane
