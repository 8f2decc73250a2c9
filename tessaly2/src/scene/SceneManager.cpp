#include "scene/SceneManager.h"

#include "scene/Scene.h"
#include "scene/SceneDrawTask.h"
#include "scene/SceneRemovalTask.h"
#include "scene/SceneUpdateTask.h"
#include "scene/Transition.h"

#include <mutex>
#include <new>
#include <utility>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(SceneManager, &Task::kClassInfo);

SceneManager* SceneManager::create()
{
    return install(new (std::nothrow) SceneManager());
}

SceneManager::~SceneManager()
{
    withdraw(this);
    // Overlays go first: a tooltip lets go of the scene it follows.
    m_overlays = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_closeLock);
        m_closeTarget = nullptr;
    }
    m_previous = nullptr;
    m_current = nullptr;
    m_next = nullptr;
    m_transition = nullptr;
    m_scenes.clear();
}

void SceneManager::registerScene(const std::string& name, Scene* scene)
{
    if (!scene)
        return;
    scene->setName(name);
    m_scenes[name] = scene;
}

Scene* SceneManager::getScene(const std::string& name) const
{
    const auto found = m_scenes.find(name);
    return found == m_scenes.end() ? nullptr : found->second.get();
}

void SceneManager::requestScene(Scene* next, Transition* transition)
{
    setTransition(transition);
    setNextScene(next);
}

void SceneManager::setTransition(Transition* transition)
{
    m_transition = transition;
}

void SceneManager::setNextScene(Scene* next)
{
    m_next = next;
}

Scene* SceneManager::getActiveScene() const
{
    if (Transition* transition = kindCast<Transition>(m_current.get()))
        return transition->getTargetScene();
    return m_current.get();
}

void SceneManager::addOverlay(Task* task)
{
    // Once: the list would run a task added twice twice a frame.
    if (task && !task->isRegistered())
        m_overlays->add(task);
}

void SceneManager::removeOverlay(Task* task)
{
    if (task)
        m_overlays->remove(task);
}

bool SceneManager::onCloseRequest() const
{
    Ref<Scene> scene;
    {
        std::lock_guard<std::mutex> guard(m_closeLock);
        scene = m_closeTarget;
    }
    // Asked outside the lock, so that a scene's answer may take its time.
    return scene && scene->onCloseRequest();
}

void SceneManager::publishActiveScene()
{
    Ref<Scene> active = getActiveScene();
    {
        std::lock_guard<std::mutex> guard(m_closeLock);
        std::swap(active, m_closeTarget);
    }
    // The old target is let go outside the lock.
}

void SceneManager::update(uint32_t elapsedMs)
{
    for (auto entry = m_scenes.begin(); entry != m_scenes.end();) {
        if (entry->second->isRemoved() && entry->second->getState() != SceneState::Current)
            entry = m_scenes.erase(entry);
        else
            ++entry;
    }

    // Changing to the scene already current, with nothing to play, would
    // make it its own previous scene and hide it while it stays current.
    if (m_next && m_next == m_current && !(m_transition && m_transition.get() != m_current.get()))
        m_next = nullptr;

    if (!m_current) {
        if (!m_next)
            return;
        performChange();
    } else if (m_current->getState() == SceneState::Current) {
        if (m_next) {
            performChange();
            return;
        }
        if (m_previous && m_previous->getState() == SceneState::Current) {
            m_previous->hide();
            m_previous->setState(SceneState::Loaded);
        }
    }
    runCurrent(elapsedMs);
}

void SceneManager::performChange()
{
    const Ref<Scene> old = m_current;
    Transition* const playing = kindCast<Transition>(old.get());
    bool show = true;
    if (m_transition && m_transition.get() != old.get()) {
        m_transition->setScenes(old.get(), m_next.get());
        m_current = m_transition.get();
    } else {
        // A transition that stored its own target has shown it already; any
        // other scene asked for while it played has not.
        if (playing && m_next.get() == playing->getTargetScene() && playing->isTargetShown())
            show = false;
        m_transition = nullptr;
        m_current = m_next;
    }
    m_previous = old;
    m_next = nullptr;
    publishActiveScene();
    if (show)
        m_current->show();
    m_current->setState(SceneState::Current);
}

void SceneManager::runCurrent(uint32_t elapsedMs)
{
    const Ref<Scene> scene = m_current;
    scene->getInputManager()->update(elapsedMs);
    scene->update(static_cast<int32_t>(elapsedMs));
    scene->getUpdateTask()->update(elapsedMs);
    scene->getDrawTask()->update(elapsedMs);
    m_overlays->run(elapsedMs);
    scene->getRemovalTask()->update(elapsedMs);
}

} // namespace tessaly2
