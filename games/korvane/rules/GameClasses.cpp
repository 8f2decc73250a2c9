#include "rules/GameClasses.h"

#include "core/ObjectFactory.h"
#include "graphics/GraphicsClasses.h"
#include "gui/GuiClasses.h"
#include "scene/SceneClasses.h"
#include "sound/SoundClasses.h"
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

void registerAllClasses()
{
    registerGameClasses();
    registerScreenClasses();
    registerDialogClasses();
    tessaly2::registerEngineClasses();
    tessaly2::registerSceneClasses();
    tessaly2::registerGuiClasses();
    tessaly2::registerGraphicsClasses();
    tessaly2::registerSoundClasses();
}

} // namespace korvane
