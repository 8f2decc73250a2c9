/*
 * Carries a scene change through a colour sheet whose alpha rises to 255, stays there while
 * resources load, and falls back to 0. start() queues the first fade and a callback that moves
 * m_phase to ColorReached; update() polls that phase and, once the wait is over, calls
 * startSecondHalf(). That swaps the pictures while the sheet is opaque, and its own callback ends
 * the transition through finish().
 */
#include "scene/FadeBlackTransition.h"

#include "core/Color.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "graphics/Canvas.h"
#include "graphics/Surface.h"
#include "scene/ModifierCallback.h"
#include "scene/ModifierFade.h"
#include "scene/Sprite.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(FadeBlackTransition, &Transition::kClassInfo);

FadeBlackTransition::FadeBlackTransition()
{
    makePictures();
}

FadeBlackTransition::FadeBlackTransition(const Node& data) : Transition(data)
{
    if (data.hasChild("time"))
        m_time = data.getValue("time")->toBoundedInt();
    if (data.hasChild("wait"))
        m_wait = data.getValue("wait")->toBool();
    if (data.hasChild("color"))
        m_color = static_cast<uint32_t>(data.getValue("color")->toInt());
    // Comes after the keys are read: the sheet is filled with m_color here and not again.
    makePictures();
}

Object* FadeBlackTransition::create(Abstract& entry)
{
    return createFromNode<FadeBlackTransition>(entry);
}

void FadeBlackTransition::makePictures()
{
    m_sourcePicture = addPicture();
    m_targetPicture = addPicture();
    m_colorSheet = addPicture();
    if (Surface* sheet = m_colorSheet->getImage()) {
        Ref<Canvas> canvas(sheet->createCanvas());
        if (canvas) {
            canvas->setColor(Color(m_color));
            canvas->clear();
        }
    }
}

void FadeBlackTransition::start()
{
    Transition::start();
    if (finishWithoutSource())
        return;
    m_sourcePicture->setAlpha(255);
    m_targetPicture->setVisible(false);
    m_colorSheet->setAlpha(0);
    Modifier* fade = m_colorSheet->addModifier(new ModifierFade(0, 255, m_time));
    // Blocking holds the callback behind the fade in the sheet's modifier queue; without it the
    // callback would be updated in the first frame.
    fade->setOptions(fade->getOptions() | Modifier::blocking);
    m_colorSheet->addModifier(new ModifierCallback([this](GameNode*) { m_phase = ColorReached; }));
    captureSource(m_sourcePicture);
}

void FadeBlackTransition::update(int32_t)
{
    if (m_phase != ColorReached)
        return;
    if (m_wait) {
        // Without a manager the second half starts at once; with one, the loader is woken on each
        // update until it is enabled and idle.
        ResourceManager* resources = ResourceManager::instance();
        if (resources) {
            resources->wakeLoader();
            if (!resources->isEnabled() || resources->isLoading())
                return;
        }
    }
    // Set first, so that later updates return at the phase check and the second half starts once.
    m_phase = FadingIn;
    startSecondHalf();
}

void FadeBlackTransition::startSecondHalf()
{
    showTarget();
    captureTarget(m_targetPicture);
    m_sourcePicture->setVisible(false);
    m_targetPicture->setVisible(true);
    m_targetPicture->setAlpha(255);
    Modifier* fade = m_colorSheet->addModifier(new ModifierFade(255, 0, m_time));
    fade->setOptions(fade->getOptions() | Modifier::blocking);
    m_colorSheet->addModifier(new ModifierCallback([this](GameNode*) { finish(); }));
}

} // namespace tessaly2
