/*
 * Draws one frame of a scene, fetching the canvas anew on each update and laying the background
 * down first so that the nodes cover it.
 */
#include "scene/SceneDrawTask.h"

#include "display/DisplayWindow.h"
#include "graphics/Canvas.h"
#include "scene/Scene.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(SceneDrawTask, &Task::kClassInfo);

SceneDrawTask::SceneDrawTask(GameNode* root, Scene* scene) : m_root(root), m_scene(scene) {}

void SceneDrawTask::update(uint32_t)
{
    DisplayWindow* display = DisplayWindow::instance();
    Canvas* canvas = display ? display->getCanvas() : nullptr;
    if (!canvas)
        return;
    if (m_scene && m_scene->isVisible())
        m_scene->draw(*canvas);
    // Not bound to the scene's own visibility.
    if (m_root)
        m_root->draw(*canvas);
}

} // namespace tessaly2
