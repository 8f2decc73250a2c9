/*
 * Fades the incoming picture from clear to opaque over the configured time, and finishes from a
 * callback added behind the fade on the same picture.
 */
#include "scene/AlphaTransition.h"

#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierFade.h"
#include "scene/Sprite.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(AlphaTransition, &Transition::kClassInfo);

AlphaTransition::AlphaTransition()
{
    m_sourcePicture = addPicture();
    m_targetPicture = addPicture();
}

AlphaTransition::AlphaTransition(const Node& data) : Transition(data)
{
    if (data.hasChild("time"))
        m_time = data.getValue("time")->toBoundedInt();
    m_sourcePicture = addPicture();
    m_targetPicture = addPicture();
}

Object* AlphaTransition::create(Abstract& entry)
{
    return createFromNode<AlphaTransition>(entry);
}

void AlphaTransition::start()
{
    Transition::start();
    // Returning here leaves no fade or callback on the target.
    if (finishWithoutSource())
        return;
    showTarget();
    m_targetPicture->setAlpha(0);
    Modifier* fade = m_targetPicture->addModifier(new ModifierFade(0, 255, m_time));
    // Joined to the options already set, which a plain assignment would drop.
    fade->setOptions(fade->getOptions() | Modifier::blocking);
    // Captures a bare this, so it must not run once the transition is gone.
    m_targetPicture->addModifier(new ModifierCallback([this](GameNode*) { finish(); }));
    captureSource(m_sourcePicture);
    captureTarget(m_targetPicture);
}

} // namespace tessaly2
