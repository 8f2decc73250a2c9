/*
 * Carries a scene change from a source scene to a target scene through two borrowed pointers that
 * setScenes stores. start cuts the source's input before the base show; showTarget then brings up
 * the target with its input off, and finish hands it to the manager and turns input back on. For
 * the blend, addPicture makes full-size sprites under the root layer, and the capture methods
 * paint a scene into them. A change without a source skips all that and runs showTarget and finish
 * back to back.
 */
#include "scene/Transition.h"

#include "display/DisplayWindow.h"
#include "display/ScreenSurfaces.h"
#include "graphics/Canvas.h"
#include "graphics/MemorySurface32.h"
#include "scene/SceneManager.h"
#include "scene/Sprite.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Transition, &Scene::kClassInfo);

namespace {

// Paints through a canvas made on the picture's own image, not onto the screen. If a piece is
// missing, the picture is left as it was.
void capture(Scene* scene, Sprite* picture)
{
    DisplayWindow* display = DisplayWindow::instance();
    Canvas* screen = display ? display->getCanvas() : nullptr;
    Surface* image = picture ? picture->getImage() : nullptr;
    if (!scene || !screen || !image)
        return;
    screen->prepareSource(image);
    Ref<Canvas> canvas(image->createCanvas());
    if (!canvas)
        return;
    if (scene->isVisible())
        scene->draw(*canvas);
    // Drawn whatever isVisible says, so a hidden scene still yields a picture.
    scene->getRootLayer()->draw(*canvas);
}

} // namespace

void Transition::setScenes(Scene* source, Scene* target)
{
    m_source = source;
    m_target = target;
}

void Transition::showTarget()
{
    if (!m_target)
        return;
    m_target->show();
    m_target->getInputGroup().setMembersActive(false);
    m_targetShown = true;
}

void Transition::finish()
{
    if (!m_target)
        return;
    if (SceneManager* manager = SceneManager::instance())
        manager->setNextScene(m_target);
    m_target->getInputGroup().setMembersActive(true);
    m_target->getInputManager()->clearEvents();
}

void Transition::finishTransition(GameNode* transition)
{
    if (Transition* self = kindCast<Transition>(transition))
        self->finish();
}

void Transition::start()
{
    if (m_source)
        m_source->getInputGroup().setMembersActive(false);
    Scene::show();
}

bool Transition::finishWithoutSource()
{
    if (m_source)
        return false;
    showTarget();
    finish();
    return true;
}

void Transition::captureSource(Sprite* picture)
{
    capture(m_source, picture);
}

void Transition::captureTarget(Sprite* picture)
{
    capture(m_target, picture);
}

// Falls back to 640 x 480 without a display. The raw pointer stays valid after the local Ref goes
// because addChild has already made the root layer a holder. If no surface could be made, the
// sprite is still added, and capturing into it does nothing.
Sprite* Transition::addPicture()
{
    const DisplayWindow* display = DisplayWindow::instance();
    const int32_t width = display ? display->getWidth() : 640;
    const int32_t height = display ? display->getHeight() : 480;
    Ref<Surface> image = createScreenSurface32(width, height);
    if (image)
        image->setPerPixelAlpha(false);
    Ref<Sprite> picture(new Sprite(Point{0, 0}, image.get()));
    getRootLayer()->addChild(picture.get());
    return picture.get();
}

} // namespace tessaly2
